/*
 * Filters what the inspectors of a window get to see, according to the outline being inspected.
 * The base registry collects the objects, an outline is found among them or through a book, and an
 * inspector that implements one of the two test interfaces may decline it, which leaves it with an
 * empty list.
 */
#include "App/Inspectors/TLInspectorRegistry.h"

#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskInspector/VIInspector.h"
#include "Platform/Kit/Window.h"

TLInspectorRegistry::TLInspectorRegistry() = default;
TLInspectorRegistry::TLInspectorRegistry(const ControllerFactory& defaultControllerFactory)
    : VIInspectorRegistry(defaultControllerFactory) {}
TLInspectorRegistry::TLInspectorRegistry(const ControllerFactory& defaultControllerFactory,
                                         const QVariant& inspectorList)
    : VIInspectorRegistry(defaultControllerFactory, inspectorList) {}
TLInspectorRegistry::~TLInspectorRegistry() = default;

void TLInspectorRegistry::updateInspectorForWindow(kit::Window& window) {
    // The Style control refreshes from the same selection as the inspectors, so it goes first.
    if (auto* windowController = qobject_cast<TLWindowController*>(window.windowController()))
        windowController->inspectorUpdated();
    VIInspectorRegistry::updateInspectorForWindow(window);
}

QList<std::any> TLInspectorRegistry::copyObjectsInterestingToInspector(const VIInspector* inspector) const {
    QList<std::any> objects = VIInspectorRegistry::copyObjectsInterestingToInspector(inspector);
    const TLOutline* outline = VIInspectionSet::firstObjectOfType<TLOutline>(objects);
    // std::any matches the exact type, so an outline stored as a pointer to const needs a lookup
    // of its own.
    if (!outline)
        outline = VIInspectionSet::firstObjectOfType<const TLOutline>(objects);
    // The document inspectors are given the book: its outline decides, so an OPML section stays off other documents.
    if (!outline)
        if (const TLBook* book = VIInspectionSet::firstObjectOfType<TLBook>(objects))
            outline = book->outline();
    // Without an outline there is nothing to test, and the objects pass unfiltered.
    if (!outline)
        return objects;
    bool canInspect = true;
    // The test that also sees the objects takes precedence; an inspector with neither test accepts
    // every outline.
    if (auto* test = dynamic_cast<const TLOutlineObjectsInspectorTest*>(inspector))
        canInspect = test->canInspectOutline(outline, objects);
    else if (auto* simpleTest = dynamic_cast<const TLOutlineInspectorTest*>(inspector))
        canInspect = simpleTest->canInspectOutline(outline);
    return canInspect ? objects : QList<std::any>();
}
