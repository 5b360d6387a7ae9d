#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "Frameworks/VeskStyle/Inspectors/VSStylePreviewInspector.h"

// The sample of the target styles (the text-selection styles, else the item styles, else the inspected styles),
// drawn on the background of the outline the styles belong to.
class TLStylePreviewInspector : public VSStylePreviewInspector, public TLOutlineInspectorTest {
public:
    TLStylePreviewInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLStylePreviewInspector() override;

    static void registerClass();

    bool canInspectOutline(const TLOutline* outline) const override;
    void inspectObjects(const QList<std::any>& objects) override;
    // Rows' tree nodes and styles.
    VIObjectPredicate shouldBeUsedForObjectPredicate() const override;

    const VSStyleList& itemStyles() const { return m_itemStyles; }
    bool hasItemStyles() const { return !m_itemStyles.isEmpty(); }
    VSStyleList mostSpecificStyles() const;
    VSStyleList targetStyles() const override { return mostSpecificStyles(); }
    // The background of the first inspected style's outline (through its chain), else the base class's.
    QColor baseBackgroundColor() const override;
    // The outline whose style the first of the styles to reach one inherits or cascades from; none when none does.
    static TLOutline* outlineOfStyles(const VSStyleList& styles);

private:
    VSStyleList m_itemStyles;
};
