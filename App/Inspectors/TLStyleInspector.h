#pragma once

#include "Frameworks/VeskStyle/Inspectors/VSSimpleStyleInspector.h"
#include "Platform/Kit/MenuItem.h"

#include <QVariantList>

class TLOutline;

// The pattern the program's style inspectors share. The target styles (mostSpecificStyles) are the text-selection
// styles while text is edited, else the item styles (itemStylesFrom of the inspected objects), else the inspected
// styles. An attribute is read as its distinct values over the target styles and written with the last of the
// given values (none removes the styles' own value) as an explicit user action, naming the undo step. Controls are
// enabled while canEdit holds.
class TLStyleInspector : public VSSimpleStyleInspector {
public:
    TLStyleInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLStyleInspector() override;

    TLOutline* outline() const { return m_outline; }
    const VSStyleList& itemStyles() const { return m_itemStyles; }
    bool hasItemStyles() const { return !m_itemStyles.isEmpty(); }
    VSStyleList mostSpecificStyles() const;
    // The rule for any style inspector: its text-selection styles, else the item styles, else its inspected styles.
    static VSStyleList mostSpecificStyles(const VSSimpleStyleInspector& inspector, const VSStyleList& itemStyles);
    // Each target style's paragraph styles when it has some (a text selection), else the style itself.
    VSStyleList bestStylesForParagraphAttributes() const;
    // Every inspected style and the outline are editable, the outline supports styling, and a style is inspected.
    bool canEdit() const;

    void inspectObjects(const QList<std::any>& objects) override;
    bool updatedEnabledness() override;
    // A row's tree node stands for the row's style.
    VSStyle* styleForInspectedObject(const std::any& object) const override;

    QVariantList valuesForAttribute(const VSStyleAttribute* attribute) const;
    QList<int> enumValuesForAttribute(const VSStyleAttribute* attribute) const;
    // Writes the last value (none for an empty list) to every target style and names the undo step.
    void setValuesForAttribute(const VSStyleAttribute* attribute, const QVariantList& values,
                               const QString& actionName);
    void setEnumValuesForAttribute(const VSStyleAttribute* attribute, const QList<int>& values,
                                   const QString& actionName);
    // Names the open undo group of the target styles.
    void nameUndoAction(const QString& actionName) const;

    // The localized "Multiple", looked up once.
    static const QString& multipleText();
    // On when the value is the only current one, mixed when it is one of several, off when it is not among them.
    static kit::ControlState cellState(const QVariant& value, const QVariantList& values);
    // The one value's text, "Multiple" for several, empty for none.
    static QString displayText(const QVariantList& values, const std::function<QString(const QVariant&)>& text);

private:
    TLOutline* m_outline = nullptr;
    VSStyleList m_itemStyles;
};
