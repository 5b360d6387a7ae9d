#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "Frameworks/VeskStyle/Inspectors/VSStyleInspector.h"

class TLStyleInspectorOutlineView;
class VIInspectorController;

// The list of attributes set on the inspected styles. It sizes itself to its list: the list's height follows its
// row count and, before the next display, the inspector's minimum height follows the list. Long lines are cut in
// the middle and show whole in their tool tips.
class TLStyleAttributeInspector : public VSStyleInspector, public TLOutlineInspectorTest {
public:
    TLStyleAttributeInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLStyleAttributeInspector() override;

    static QString sceneName() { return QStringLiteral("TLStyleAttributeInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    bool canInspectOutline(const TLOutline* outline) const override;
    bool shouldAutomaticallyResizeForContent() const override { return false; }
    std::unique_ptr<VSStyleInspectorItemCell> newInspectorCellForItem(const QString& item) override;
    void _updateViewFrameForContent() override;
    // Before the next display of any window: the minimum height becomes the view's fitting height and the
    // controller hears that the inspector resized; skipped for whichever of the two has gone.
    void enqueueResizeToFittingSizeBeforeAnyWindowDisplayWithInspectorController(VIInspectorController* controller);
    double inspectorMinimumHeight() override;

    QString outlineViewToolTipForCell(const VSStyleInspectorItemCell& cell) const override;
    QColor outlineViewBackgroundColorForRow(int row) const override;

    double minimumHeight() const { return m_minimumHeight; }
    void setMinimumHeight(double height) { m_minimumHeight = height; }
    TLStyleInspectorOutlineView* tlOutlineView() const;
    // Kept alive by the inspector: what the deferred resize holds weakly.
    std::weak_ptr<void> weakLifetime() const { return m_lifetime; }

private:
    double m_minimumHeight = 0;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
