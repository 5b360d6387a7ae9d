#pragma once

#include "Platform/Text/ParagraphStyle.h"
#include "Platform/Text/TextAttachment.h"
#include "Platform/Text/TextAttributes.h"
#include "Platform/Text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

#include <functional>
#include <memory>

class QTextCursor;
class QTextDocument;

namespace kit {

// A maximal run of characters sharing one set of attributes.
struct AttributeRun {
    TextRange range;
    TextAttributes attributes;

    bool operator==(const AttributeRun&) const = default;
};

class AttributedStringData;

// Text with attributes over ranges (rich text). A value type with implicit sharing: copies are cheap and a
// copy changes independently. The same class serves the immutable and the mutable uses.
//
// Runs always cover the whole text, and neighbouring runs never hold equal attributes, so the effective
// range of attributes() is also the longest one. Ranges outside the text are clamped to it. Paragraph
// attributes (ParagraphStyle) apply per paragraph by convention of the writers; the string itself does not
// force them to be uniform over a paragraph. The readers set ParagraphStyle only where it differs from the
// default, so an absent paragraph style and a default one mean the same.
class AttributedString {
public:
    AttributedString();
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});
    AttributedString(const AttributedString&);
    AttributedString(AttributedString&&) noexcept;
    AttributedString& operator=(const AttributedString&);
    AttributedString& operator=(AttributedString&&) noexcept;
    ~AttributedString();

    // Builds a string from consecutive runs over text in one pass (readers use it); runs must cover text in
    // order, gaps and overlaps are repaired by clamping.
    static AttributedString fromRuns(const QString& text, const QList<AttributeRun>& runs);

    // One AttachmentCharacter carrying the attachment (plus the given attributes).
    static AttributedString fromAttachment(const TextAttachment& attachment, const TextAttributes& attributes = {});

    const QString& string() const;
    int length() const;
    bool isEmpty() const { return length() == 0; }
    TextRange fullRange() const { return TextRange(0, length()); }

    // --- Reading attributes
    // The attributes at index (0 <= index < length); effectiveRange receives the run's range.
    TextAttributes attributes(int index, TextRange* effectiveRange = nullptr) const;
    // As above, with the longest range holding equal attributes clipped to inRange.
    TextAttributes attributes(int index, TextRange* longestEffectiveRange, TextRange inRange) const;
    // One attribute at index (invalid QVariant when absent); the range is the longest over which that attribute
    // alone holds the same value (absent counts as a value), clipped to inRange when given.
    QVariant attribute(const QString& key, int index, TextRange* longestEffectiveRange = nullptr) const;
    QVariant attribute(const QString& key, int index, TextRange* longestEffectiveRange, TextRange inRange) const;

    // The runs intersecting range, clipped to it, in order.
    QList<AttributeRun> runs(TextRange range) const;
    QList<AttributeRun> runs() const { return runs(fullRange()); }
    // Calls fn for each run in range; fn may set *stop to end early.
    void enumerateAttributes(TextRange range,
                             const std::function<void(const TextAttributes&, TextRange, bool* stop)>& fn) const;
    // Calls fn for each longest range in which one attribute is constant (including ranges where it is absent).
    void enumerateAttribute(const QString& key, TextRange range,
                            const std::function<void(const QVariant&, TextRange, bool* stop)>& fn) const;

    // Typed conveniences over attribute().
    ParagraphStyle paragraphStyle(int index) const;
    TextAttachment attachment(int index) const; // null when the character has none
    QFont font(int index, const QFont& base = QFont()) const;
    QColor foregroundColor(int index) const; // invalid when absent

    // --- Editing
    // Replaces the characters; the new text takes the attributes of the first replaced character, or of the
    // character before when the range is empty (none at the very start of an empty string).
    void replaceCharacters(TextRange range, const QString& text);
    void replaceCharacters(TextRange range, const AttributedString& text);
    void insert(int index, const AttributedString& text);
    void append(const AttributedString& text);
    // Appends text taking the attributes of the last character.
    void appendString(const QString& text);
    void deleteCharacters(TextRange range);

    void setAttributes(const TextAttributes& attributes, TextRange range);
    void addAttribute(const QString& key, const QVariant& value, TextRange range);
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void removeAttribute(const QString& key, TextRange range);
    // Sets font family, size, weight and italic from a font.
    void setFont(const QFont& font, TextRange range);

    // --- Derived values
    AttributedString attributedSubstring(TextRange range) const;
    // Pieces between occurrences of separator, each keeping its attributes (an empty string gives one piece).
    QList<AttributedString> componentsSeparatedByString(const QString& separator) const;
    // The range of the paragraphs (up to and including their terminator) that range touches.
    TextRange paragraphRange(TextRange range) const;
    // Whether any character in range carries the attribute.
    bool containsAttribute(const QString& key, TextRange range) const;
    bool containsAttribute(const QString& key) const { return containsAttribute(key, fullRange()); }

    // --- Qt's rich text document
    // Character formats, block formats (paragraph styles) and tables map both ways; attachments become
    // inline images (for image contents) or object characters carrying the attachment.
    void writeToTextDocument(QTextDocument* document) const;
    std::unique_ptr<QTextDocument> toTextDocument() const;
    static AttributedString fromTextDocument(const QTextDocument& document);
    // Inserts the characters (paragraph styles left out) at the cursor of a document, as writeToTextDocument would.
    void insertAtTextCursor(QTextCursor& cursor) const;

    bool operator==(const AttributedString& other) const;
    bool operator!=(const AttributedString& other) const { return !(*this == other); }

private:
    QSharedDataPointer<AttributedStringData> d;
};

// A readable dump of text, runs and attribute values, for tests and logs.
QString debugDescription(const AttributedString& text);
QDebug operator<<(QDebug debug, const AttributedString& text);

} // namespace kit

Q_DECLARE_METATYPE(kit::AttributedString)
