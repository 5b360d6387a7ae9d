#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Text/AttributedString.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kit {
class Error;
class UndoManager;
} // namespace kit
class QTextDocument;
class VSStyledTextStorage;

// Pasteboard types of styled text.
inline const QString VSStyledTextStoragePboardType = QStringLiteral("com.veskgroup.vesk-style.styled-text");
inline const QString VSStyledTextStorageOldPboardType = QStringLiteral("com.veskgroup.vesk-style.styled-text.1");
inline const QString VSExcelTabbedText1PboardType = QStringLiteral("public.tab-separated-values-text");

// Told around each edit (or each batch between beginEditing and endEditing). Not owned.
class VSTextStorageDelegate {
public:
    enum EditedMask { EditedAttributes = 1, EditedCharacters = 2 };
    virtual ~VSTextStorageDelegate() = default;
    virtual void textStorageWillProcessEditing(VSStyledTextStorage* storage);
    // range: the edited characters after the edit; changeInLength: new length minus old.
    virtual void textStorageDidProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                              int changeInLength);
};

// Rich text whose character formatting is styles: runs of the text carry a style (a VSStyle whose cascade is
// the storage's base style), and everything else the text system knows (links, attachments) as text
// attributes. A run without a style of its own shows the base style.
//
// Copies clone the run styles, so a copy's formatting changes apart from the original; the base style is
// shared (it belongs to the row or column that shows the text).
class VSStyledTextStorage : public std::enable_shared_from_this<VSStyledTextStorage> {
public:
    explicit VSStyledTextStorage(std::shared_ptr<VSStyle> baseStyle = nullptr);
    VSStyledTextStorage(const QString& string, std::shared_ptr<VSStyle> baseStyle);
    // Character formatting becomes run styles holding what differs from the base style.
    VSStyledTextStorage(const kit::AttributedString& text, std::shared_ptr<VSStyle> baseStyle);
    VSStyledTextStorage(const VSStyledTextStorage& other);
    VSStyledTextStorage& operator=(const VSStyledTextStorage& other);
    virtual ~VSStyledTextStorage();

    const std::shared_ptr<VSStyle>& baseStyle() const { return m_baseStyle; }
    // Run styles cascade to the new base style from now on.
    void setBaseStyle(const std::shared_ptr<VSStyle>& baseStyle);

    const QString& string() const { return m_text.string(); }
    int length() const { return m_text.length(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // --- Styles
    // The distinct styles over range, in order; the base style for runs without their own (and for an empty
    // range inside or at the end of the text, the style at that place).
    VSStyleList stylesForRange(kit::TextRange range) const;
    // The run's own style at index, or null; effectiveRange receives the run.
    std::shared_ptr<VSStyle> styleAtIndex(int index, kit::TextRange* effectiveRange = nullptr) const;
    // Gives the range its own style (null: none, the base style shows). The style cascades to the base
    // style from then on; a named style is not changed: the range gets a new style inheriting it.
    void setStyle(const std::shared_ptr<VSStyle>& style, kit::TextRange range);
    // Gives every run in range a style of its own that no character outside the range shares (cloning
    // shared ones), and answers those styles in order: writing to them changes just that range.
    VSStyleList isolateStylesInRange(kit::TextRange range);
    // The paragraphs (with their terminators) that range touches.
    kit::TextRange paragraphRange(kit::TextRange range) const { return m_text.paragraphRange(range); }
    // The style a new run would get for these text attributes: what differs from the base; null when nothing.
    std::shared_ptr<VSStyle> newStyleForTextAttributes(const kit::TextAttributes& attributes) const;
    // The text attributes of a style, to append text with (copyTextAttributesFromStyle:).
    static kit::TextAttributes copyTextAttributesFromStyle(const VSStyle& style);

    // --- Text with resolved attributes (for the view, exporters and the text system)
    kit::AttributedString attributedString() const;
    // Virtual: a storage that mirrors an editor replaces the editor's text too.
    virtual void setAttributedString(const kit::AttributedString& text);
    std::unique_ptr<QTextDocument> toTextDocument() const;
    static VSStyledTextStorage fromTextDocument(const QTextDocument& document, std::shared_ptr<VSStyle> baseStyle);

    // --- Editing; each edit (or batch) tells the delegate before and after.
    void beginEditing();
    void endEditing();
    // New text takes the run style and text attributes of the first replaced character (the one before for
    // an insertion).
    void replaceCharacters(kit::TextRange range, const QString& string);
    void replaceCharacters(kit::TextRange range, const VSStyledTextStorage& text);
    void replaceCharacters(kit::TextRange range, const kit::AttributedString& text);
    void appendString(const QString& string, const kit::TextAttributes& attributes);
    void appendAttributedString(const kit::AttributedString& text);
    void appendStyledText(const VSStyledTextStorage& text);
    void deleteCharacters(kit::TextRange range);
    // Text attributes that don't come from styles (links, attachments, others of higher layers).
    void addAttribute(const QString& key, const QVariant& value, kit::TextRange range);
    void removeAttribute(const QString& key, kit::TextRange range);
    QVariant attribute(const QString& key, int index, kit::TextRange* effectiveRange = nullptr) const;

    VSTextStorageDelegate* delegate() const { return m_delegate; }
    void setDelegate(VSTextStorageDelegate* delegate) { m_delegate = delegate; }

    // --- Links and attachments
    // Marks web and mail addresses in the text as links (where no link is yet).
    void detectLinks();
    kit::TextAttachment attachmentAtIndex(int index) const;
    // Where the attachment stands (the first equal one); {length, 0} when it is not in the text.
    kit::TextRange rangeOfAttachment(const kit::TextAttachment& attachment) const;
    QList<int> attachmentIndexes() const;
    // Replace the attachment at index (false when none is there); undoable with an undo manager when the
    // storage is held by a std::shared_ptr (the undo step keeps it alive).
    bool replaceAttachment(int index, const kit::TextAttachment& attachment, kit::UndoManager* undoManager = nullptr);
    bool setAttachmentName(int index, const QString& name, kit::UndoManager* undoManager = nullptr);

    // --- Pasteboard data: text, run styles (with the named styles they inherit, by identifier), links
    // and attachments. Reading resolves named styles in the base style's context; unknown ones are dropped.
    QByteArray xmlPasteboardData() const;
    static std::unique_ptr<VSStyledTextStorage>
    fromXMLPasteboardData(const QByteArray& data, std::shared_ptr<VSStyle> baseStyle, kit::Error* error = nullptr);
    // Reads the data the pasteboard holds for type: styled text, RTF, HTML or plain text.
    static std::unique_ptr<VSStyledTextStorage> fromPasteboardData(const QByteArray& data, const QString& type,
                                                                   std::shared_ptr<VSStyle> baseStyle,
                                                                   kit::Error* error = nullptr);

    // Equal text, run formatting (effective values, not style identity) and other attributes.
    bool isEqualToStorage(const VSStyledTextStorage& other) const;

protected:
    void edited(int mask, kit::TextRange range, int changeInLength);
    // After the delegate heard of an edit (or a batch of them).
    virtual void didProcessEditing(int /*editedMask*/) {}
    kit::AttributedString& rawText() { return m_text; }
    const kit::AttributedString& rawText() const { return m_text; }

private:
    void cloneRunStyles();
    std::shared_ptr<VSStyle> runStyleFor(const VSAttributeValues& values) const;
    kit::AttributedString styledFromAttributed(const kit::AttributedString& text) const;
    kit::AttributedString styledFromStorage(const VSStyledTextStorage& text) const;

    kit::AttributedString m_text; // characters; runs carry VSStyledTextStorageStyleKey and non-style attributes
    std::shared_ptr<VSStyle> m_baseStyle;
    VSTextStorageDelegate* m_delegate = nullptr;
    int m_editingDepth = 0;
    int m_pendingMask = 0;
    kit::TextRange m_pendingRange;
    int m_pendingDelta = 0;
};

// The text attribute holding a run's style (a std::shared_ptr<VSStyle>).
inline const QString VSStyledTextStorageStyleKey = QStringLiteral("VSStyle");
