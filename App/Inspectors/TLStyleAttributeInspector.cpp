/*
 * Builds the inspector's scene around one list view and keeps the inspector's minimum height in
 * step with that list. The scene builder hands the list to the inspector that owns the scene, and
 * later code reaches it through tlOutlineView. A content update adjusts the list at once but
 * measures the whole view later, in a block queued for just before a window display. That block
 * can outlive the inspector or its controller, so it tests a weak lifetime token for each.
 */
#include "App/Inspectors/TLStyleAttributeInspector.h"

#include "App/Inspectors/TLStyleInspectorOutlineView.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/Window.h"

#include <QVBoxLayout>

TLStyleAttributeInspector::TLStyleAttributeInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VSStyleInspector(dictionary, registry) {}

TLStyleAttributeInspector::~TLStyleAttributeInspector() = default;

// The static local's initializer runs on the first call only, so repeated calls register nothing
// twice.
void TLStyleAttributeInspector::registerClass() {
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLStyleAttributeInspector>(
            QStringLiteral("TLStyleAttributeInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            // An owner of another type gives an empty result before any widget has been created.
            auto* inspector = context.ownerAs<TLStyleAttributeInspector>();
            if (!inspector)
                return {};
            auto* view = new QWidget;
            view->setObjectName(sceneName());
            auto* layout = new QVBoxLayout(view);
            layout->setContentsMargins(10, 2, 10, 4);
            auto* outline = new TLStyleInspectorOutlineView(view);
            layout->addWidget(outline);
            inspector->setOutlineView(outline);
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

TLStyleInspectorOutlineView* TLStyleAttributeInspector::tlOutlineView() const {
    return qobject_cast<TLStyleInspectorOutlineView*>(outlineView());
}

bool TLStyleAttributeInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsStyleAttributesInspector();
}

// Eliding in the middle keeps both the start and the end of a long line readable.
std::unique_ptr<VSStyleInspectorItemCell> TLStyleAttributeInspector::newInspectorCellForItem(const QString& item) {
    std::unique_ptr<VSStyleInspectorItemCell> cell = VSStyleInspector::newInspectorCellForItem(item);
    cell->lineBreakMode = Qt::ElideMiddle;
    return cell;
}

// The list's height is adjusted first because the queued block derives the minimum height from the
// view that contains it.
void TLStyleAttributeInspector::_updateViewFrameForContent() {
    if (TLStyleInspectorOutlineView* view = tlOutlineView())
        view->adjustHeightConstraintForRowCount();
    enqueueResizeToFittingSizeBeforeAnyWindowDisplayWithInspectorController(inspectorController());
}

void TLStyleAttributeInspector::enqueueResizeToFittingSizeBeforeAnyWindowDisplayWithInspectorController(
    VIInspectorController* controller) {
    // The block captures raw pointers, and these tokens tell whether they may still be used. A
    // null controller gets an empty token, which counts as expired, so one test covers both null
    // and destroyed.
    std::weak_ptr<void> inspectorAlive = m_lifetime;
    std::weak_ptr<void> controllerAlive = controller ? controller->weakLifetime() : std::weak_ptr<void>();
    kit::Window::beforeAnyDisplayIfNeededPerformBlock([this, controller, inspectorAlive, controllerAlive] {
        if (inspectorAlive.expired())
            return;
        setMinimumHeight(inspectorMinimumHeight());
        if (!controllerAlive.expired())
            controller->inspectorDidResize(this);
    });
}

double TLStyleAttributeInspector::inspectorMinimumHeight() {
    QWidget* widget = view();
    if (!widget)
        return 0;
    // Applies pending layout changes first, so the size hint reflects the list's current height.
    if (widget->layout())
        widget->layout()->activate();
    return widget->sizeHint().height();
}

QString TLStyleAttributeInspector::outlineViewToolTipForCell(const VSStyleInspectorItemCell& cell) const {
    return cell.toolTip;
}

QColor TLStyleAttributeInspector::outlineViewBackgroundColorForRow(int) const {
    return outlineView() ? outlineView()->backgroundColor() : QColor();
}
