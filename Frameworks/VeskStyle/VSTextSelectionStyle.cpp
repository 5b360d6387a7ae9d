/*
 * Presents a text selection as one style. Construction clips the range to the text and has the
 * storage isolate the selected runs' styles; the first of them becomes the whole cascade. A write
 * goes to the isolated styles, or to those of the touched paragraphs, between one pair of change
 * notifications.
 */
#include "Frameworks/VeskStyle/VSTextSelectionStyle.h"

#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"

VSTextSelectionStyle::VSTextSelectionStyle(std::shared_ptr<VSStyledTextStorage> storage, kit::TextRange range,
                                           QString selectionName)
    : VSStyle(storage && storage->baseStyle() ? storage->baseStyle()->context() : nullptr)
    , m_storage(std::move(storage))
    , m_range(range)
    , m_selectionName(std::move(selectionName)) {
    if (!m_storage)
        return;
    m_range = range.intersected(kit::TextRange(0, m_storage->length()));
    m_characterStyles = m_storage->isolateStylesInRange(m_range);
    // An insertion point reads as the text before it.
    const VSStyleList shown = m_characterStyles.isEmpty() ? m_storage->stylesForRange(m_range) : m_characterStyles;
    setCascadeStyles(shown.isEmpty() ? VSStyleList{} : VSStyleList{shown.first()});
}

VSStyleList VSTextSelectionStyle::selectedParagraphStyles() const {
    if (!m_storage || m_storage->isEmpty())
        return {};
    return m_storage->isolateStylesInRange(m_storage->paragraphRange(m_range));
}

bool VSTextSelectionStyle::setValue(const QVariant& value, const VSStyleAttribute* attribute,
                                    bool isExplicitUserAction) {
    if (!attribute)
        return false;
    // Checked once before anything is announced, so a rejected value causes no notification and
    // reaches no target. The targets still receive the value as passed in, not the validated
    // result.
    bool ok = false;
    attribute->validatedValue(value, &ok);
    if (!ok)
        return false;
    const VSStyleChange change{VSStyleChange::Kind::Value, attribute, isExplicitUserAction};
    notifyWillChange(change);
    // Paragraph styles are isolated at the time of each write, whereas the character styles are
    // those gathered at construction.
    const VSStyleList targets =
        attribute->group() == VSStyleAttribute::Group::Paragraph ? selectedParagraphStyles() : m_characterStyles;
    for (const auto& style : targets)
        style->setValue(value, attribute, isExplicitUserAction);
    notifyDidChange(change);
    return true;
}
