#pragma once

#include "Frameworks/VeskStyle/VSStyledTextStorage.h"

#include <QColor>
#include <QFont>
#include <QMetaType>

#include <functional>
#include <memory>

namespace kit {
class ObserverToken;
class Pasteboard;
} // namespace kit

// Posted, object the storage, after a text storage's text changed (an edit or a batch of them); only while
// someone observes that storage through observeModifications, so unobserved cells cost nothing.
inline const QString TLValueTextStorageWasModified = QStringLiteral("TLValueTextStorageWasModified");

// The rich text of a cell: styled text with the operations importers, exporters and scripts use.
// Cells hold it shared (TLTextStoragePtr, also inside QVariants).
class TLTextStorage : public VSStyledTextStorage {
public:
    using VSStyledTextStorage::VSStyledTextStorage; // (baseStyle), (string, baseStyle), (attributed string, baseStyle)
    explicit TLTextStorage(const VSStyledTextStorage& other); // initWithStyledTextStorage:

    std::shared_ptr<TLTextStorage> copy() const { return std::make_shared<TLTextStorage>(*this); }

    // Styled text read from pasteboard data (initFromXMLPasteboardData:baseStyle:); null and an error for
    // damaged data.
    static std::shared_ptr<TLTextStorage>
    fromXMLPasteboardData(const QByteArray& data, std::shared_ptr<VSStyle> baseStyle, kit::Error* error = nullptr);
    // The pasteboard's data of type read as text (styled text, RTF, HTML, plain text). With
    // stripStructuralStyleAttributes the paragraph formatting of the source goes, so the text takes the
    // destination's.
    static std::shared_ptr<TLTextStorage> fromPasteboard(const kit::Pasteboard& pasteboard, const QString& type,
                                                         std::shared_ptr<VSStyle> baseStyle,
                                                         bool stripStructuralStyleAttributes,
                                                         kit::Error* error = nullptr);

    // Drops the own font family and size of runs in range that equal the base font, and their own text
    // colour when it equals the base colour, so that imported plain text follows the base style.
    void simplifyStyleInRange(kit::TextRange range, const QFont& baseFont, const QColor& baseForegroundColor);
    // Removes the paragraph values of every run style.
    void stripStructuralStyleAttributes();
    // Styled text from elsewhere for a cell of the style, as each paste kind takes it: 0 keeps its styling but
    // drops the font and colour that equal the style's, 1 takes the style's attributes (its own links and
    // attachments stay), 2 keeps everything, 3 keeps it without its paragraph formatting.
    static std::shared_ptr<TLTextStorage> pastedStorage(const kit::AttributedString& string,
                                                        const std::shared_ptr<VSStyle>& style, int pasteKind);

    // The text with resolved attributes, only those the text system's writers know.
    kit::AttributedString attributedStringSuitableForRTFExport() const;
    // The attributes of one run as attributedStringSuitableForRTFExport keeps them.
    static kit::TextAttributes attributesSuitableForRTFExport(const kit::TextAttributes& attributes);

    // Observes TLValueTextStorageWasModified of this storage (default centre) until the token ends.
    [[nodiscard]] kit::ObserverToken observeModifications(std::function<void()> callback);
    bool isObservedForModifications() const {
        return m_modificationObservers.count && *m_modificationObservers.count > 0;
    }

protected:
    void didProcessEditing(int editedMask) override;

private:
    // A copy is observed by no one: the count is the storage's own, made when first observed (most cells never
    // are, and a document holds hundreds of thousands).
    struct ObserverCount {
        std::shared_ptr<int> count;
        ObserverCount() = default;
        ObserverCount(const ObserverCount&) {}
        ObserverCount& operator=(const ObserverCount&) { return *this; }
    };
    ObserverCount m_modificationObservers;
};

using TLTextStoragePtr = std::shared_ptr<TLTextStorage>;
// Two pointers, safe to move as bytes: a QVariant holds a cell's text inline instead of in a block of its own.
Q_DECLARE_TYPEINFO(TLTextStoragePtr, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(TLTextStoragePtr)
