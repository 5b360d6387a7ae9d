/*
 * Brings styled text into cells and out again, and reports changes of its characters. The
 * pasteboard readers let the base class parse the data and copy the result into a storage of this
 * type; pastedStorage does the same for attributed strings and picks how much of their styling
 * survives. Both rely on the two clean-up methods, one dropping values that repeat the base look,
 * the other dropping paragraph values. Export resolves the attributes and filters them run by run.
 * Observers are counted per storage, and didProcessEditing consults that count before it posts.
 */
#include "Frameworks/TLDataTypes/TLTextStorage.h"

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/Pasteboard.h"

#include <QCoreApplication>

namespace T = kit::TextAttribute;
using A = VSStyleAttribute;

TLTextStorage::TLTextStorage(const VSStyledTextStorage& other)
    : VSStyledTextStorage(other) {}

std::shared_ptr<TLTextStorage>
TLTextStorage::fromXMLPasteboardData(const QByteArray& data, std::shared_ptr<VSStyle> baseStyle, kit::Error* error) {
    std::unique_ptr<VSStyledTextStorage> read = VSStyledTextStorage::fromXMLPasteboardData(data, baseStyle, error);
    // The reader hands back the base type, so its content is copied into a new TLTextStorage.
    return read ? std::make_shared<TLTextStorage>(*read) : nullptr;
}

std::shared_ptr<TLTextStorage> TLTextStorage::fromPasteboard(const kit::Pasteboard& pasteboard, const QString& type,
                                                             std::shared_ptr<VSStyle> baseStyle,
                                                             bool stripStructuralStyleAttributes, kit::Error* error) {
    const QByteArray data = pasteboard.dataForType(type);
    // Tests for null, not for empty: data that is present but has no bytes still goes to the
    // reader.
    if (data.isNull()) {
        kit::Error::assign(
            error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                                    QCoreApplication::translate("TLTextStorage", "The pasteboard holds no text of "
                                                                                 "that kind.")));
        return nullptr;
    }
    std::unique_ptr<VSStyledTextStorage> read = VSStyledTextStorage::fromPasteboardData(data, type, baseStyle, error);
    if (!read)
        return nullptr;
    auto storage = std::make_shared<TLTextStorage>(*read);
    if (stripStructuralStyleAttributes)
        storage->stripStructuralStyleAttributes();
    return storage;
}

void TLTextStorage::simplifyStyleInRange(kit::TextRange range, const QFont& baseFont,
                                         const QColor& baseForegroundColor) {
    // Clips the range to the text, so a caller may pass one that runs past the end.
    range = range.intersected(kit::TextRange(0, length()));
    QList<std::pair<kit::TextRange, std::shared_ptr<VSStyle>>> simplified;
    for (int index = range.location; index < range.end();) {
        kit::TextRange run;
        std::shared_ptr<VSStyle> style = styleAtIndex(index, &run);
        const kit::TextRange part = run.intersected(range);
        // A run can begin before the range or end after it. With the range 5 to 12 and a run 3 to
        // 8, the part is 5 to 8 and the walk goes on at 8. Moving at least one character keeps the
        // loop from standing still on an empty part.
        index = std::max(part.end(), index + 1);
        if (!style)
            continue;
        // A copy for the range only: the run may go on outside it.
        auto copy = VSStyle::createWithStyle(*style);
        // The predicate returns true for values to keep. Each of the three is judged alone, so a
        // run with the base family but another size loses only its family.
        copy->filterLocallyDefinedAttributesUsingPredicate(
            [&](const VSStyleAttribute* attribute, const QVariant& value) {
                if (attribute == A::fontFamilyName())
                    return value.toString() != baseFont.family();
                if (attribute == A::fontSize())
                    return value.toDouble() != baseFont.pointSizeF();
                if (attribute == A::fontFillColor())
                    return value.value<QColor>() != baseForegroundColor;
                return true;
            },
            false);
        // A style left with no values of its own and nothing inherited becomes null, so the part
        // carries no style at all. A copy that still inherits is kept even when its own values are
        // gone.
        simplified.append(
            {part, copy->hasLocallyDefinedAttributes() || !copy->inheritedStyles().isEmpty() ? copy : nullptr});
    }
    // The new styles are set only after the walk, because setting them earlier would change the
    // runs being walked. The bracket makes them one batch of edits.
    beginEditing();
    for (const auto& [part, style] : simplified)
        setStyle(style, part);
    endEditing();
}

std::shared_ptr<TLTextStorage> TLTextStorage::pastedStorage(const kit::AttributedString& string,
                                                            const std::shared_ptr<VSStyle>& style, int pasteKind) {
    if (pasteKind == 2 || pasteKind == 3) {
        auto storage = std::make_shared<TLTextStorage>(string, style);
        if (pasteKind == 3)
            storage->stripStructuralStyleAttributes();
        return storage;
    }
    const kit::TextAttributes styleAttributes = style ? style->textAttributes() : kit::TextAttributes();
    if (pasteKind == 0) {
        auto storage = std::make_shared<TLTextStorage>(string, style);
        // One space carrying the style's attributes, used only to ask which font and text colour
        // they resolve to.
        const kit::AttributedString probe(QStringLiteral(" "), styleAttributes);
        storage->simplifyStyleInRange(kit::TextRange(0, storage->length()), probe.font(0), probe.foregroundColor(0));
        return storage;
    }
    // Any paste kind other than 0, 2 and 3 gets here, not just 1. The loop reads the runs of the
    // original and writes to this copy.
    kit::AttributedString restyled = string;
    for (const kit::AttributeRun& run : string.runs()) {
        kit::TextAttributes attributes = styleAttributes;
        for (const QString& key : {T::Link, T::Attachment}) {
            // The style's own link or attachment is removed first, so it can't spread over the
            // pasted text; a run then gets back only what it had itself.
            attributes.remove(key);
            if (run.attributes.contains(key))
                attributes.insert(key, run.attributes.value(key));
        }
        restyled.setAttributes(attributes, run.range);
    }
    return std::make_shared<TLTextStorage>(restyled, style);
}

void TLTextStorage::stripStructuralStyleAttributes() {
    // Changes the run styles in place, unlike simplifyStyleInRange, which works on copies. The
    // base style is passed over, so its paragraph values stay.
    for (const std::shared_ptr<VSStyle>& style : stylesForRange(kit::TextRange(0, length())))
        if (style != baseStyle())
            style->filterLocallyDefinedAttributesUsingPredicate(
                [](const VSStyleAttribute* attribute, const QVariant&) {
                    return attribute->group() != VSStyleAttribute::Group::Paragraph;
                },
                false);
}

kit::TextAttributes TLTextStorage::attributesSuitableForRTFExport(const kit::TextAttributes& attributes) {
    // A list of what to keep: an attribute with a key not named here is left out of the export.
    static const QStringList known{T::FontFamily,
                                   T::FontSize,
                                   T::FontWeight,
                                   T::Italic,
                                   T::Underline,
                                   T::UnderlineColor,
                                   T::Strikethrough,
                                   T::StrikethroughColor,
                                   T::ForegroundColor,
                                   T::BackgroundColor,
                                   T::BaselineOffset,
                                   T::Superscript,
                                   T::Link,
                                   T::Attachment,
                                   T::ParagraphStyle};
    kit::TextAttributes kept;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (known.contains(it.key()))
            kept.insert(it.key(), it.value());
    return kept;
}

kit::AttributedString TLTextStorage::attributedStringSuitableForRTFExport() const {
    const kit::AttributedString text = attributedString();
    QList<kit::AttributeRun> runs;
    // Ranges and characters stay as they were; only the attributes of each run shrink.
    for (const kit::AttributeRun& run : text.runs())
        runs.append({run.range, attributesSuitableForRTFExport(run.attributes)});
    return kit::AttributedString::fromRuns(text.string(), runs);
}

kit::ObserverToken TLTextStorage::observeModifications(std::function<void()> callback) {
    kit::ObserverToken observer = kit::NotificationCenter::defaultCenter().addObserver(
        TLValueTextStorageWasModified, this, [callback](const kit::Notification&) { callback(); });
    if (!m_modificationObservers.count)
        m_modificationObservers.count = std::make_shared<int>(0);
    // The token shares the counter instead of pointing to the storage, so ending it after the
    // storage is gone still touches a live int.
    std::shared_ptr<int> count = m_modificationObservers.count;
    ++*count;
    // The inner token sits behind a shared pointer so that the closure can be copied. Ending the
    // outer token lowers the count and then ends the observation.
    return kit::ObserverToken([count, held = std::make_shared<kit::ObserverToken>(std::move(observer))] {
        --*count;
        held->reset();
    });
}

void TLTextStorage::didProcessEditing(int editedMask) {
    // Changes of attributes alone post nothing; the edit must have touched characters.
    if ((editedMask & VSTextStorageDelegate::EditedCharacters) && isObservedForModifications())
        kit::NotificationCenter::defaultCenter().post(TLValueTextStorageWasModified, this);
}
