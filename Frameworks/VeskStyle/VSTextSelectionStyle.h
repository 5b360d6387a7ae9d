#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Text/TextRange.h"

class VSStyledTextStorage;

// The formatting of the characters selected in a text being edited, as one style: it reads as the first
// selected character and writes to every selected character (paragraph values to the whole paragraphs).
// Making one gives the selected runs styles of their own, so writes stay within the selection.
class VSTextSelectionStyle : public VSStyle {
public:
    VSTextSelectionStyle(std::shared_ptr<VSStyledTextStorage> storage, kit::TextRange range, QString selectionName);

    const QString& selectionName() const { return m_selectionName; }
    kit::TextRange range() const { return m_range; }
    const std::shared_ptr<VSStyledTextStorage>& textStorage() const { return m_storage; }

    // The styles of the selected characters.
    const VSStyleList& characterStyles() const { return m_characterStyles; }
    // The styles of the whole paragraphs the selection touches.
    VSStyleList selectedParagraphStyles() const override;

    // Character values go to the selected characters, paragraph values to their paragraphs.
    bool setValue(const QVariant& value, const VSStyleAttribute* attribute, bool isExplicitUserAction) override;

private:
    std::shared_ptr<VSStyledTextStorage> m_storage;
    kit::TextRange m_range;
    QString m_selectionName;
    VSStyleList m_characterStyles;
};
