/*
 * Shows a sample of the inspected styles against the background colour of the outline they belong
 * to. inspectObjects stores the styles taken from the inspected rows, and targetStyles later
 * weighs them against the other styles to choose what the sample shows. The background is found
 * separately, by following the inspected styles' chains to an outline.
 */
#include "App/Inspectors/TLStylePreviewInspector.h"

#include "App/Inspectors/TLStyleInspector.h"
#include "App/Inspectors/VSStyleTLExtensions.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"

TLStylePreviewInspector::TLStylePreviewInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VSStylePreviewInspector(dictionary, registry) {}

TLStylePreviewInspector::~TLStylePreviewInspector() = default;

void TLStylePreviewInspector::registerClass() {
    // The static initialiser runs once, so repeated calls register the class a single time.
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLStylePreviewInspector>(
            QStringLiteral("TLStylePreviewInspector"));
        return true;
    }();
    (void)registered;
}

bool TLStylePreviewInspector::canInspectOutline(const TLOutline* outline) const {
    // A missing outline, or one without a feature set, counts as not supporting the preview.
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsPreviewInspector();
}

void TLStylePreviewInspector::inspectObjects(const QList<std::any>& objects) {
    // The item styles are stored before the base class runs, because targetStyles reads them and
    // would otherwise give the previous inspection's styles.
    m_itemStyles = itemStylesFrom(objects);
    VSStylePreviewInspector::inspectObjects(objects);
}

VIObjectPredicate TLStylePreviewInspector::shouldBeUsedForObjectPredicate() const {
    // The predicate uses no member of this object, so one static copy serves all instances.
    static const VIObjectPredicate predicate =
        orPredicate({isKindOfClassPredicate<TLItemTreeNode>(), [](const std::any& object) {
                         return VSSimpleStyleInspector::styleFromObject(object) != nullptr;
                     }});
    return predicate;
}

VSStyleList TLStylePreviewInspector::mostSpecificStyles() const {
    return TLStyleInspector::mostSpecificStyles(*this, m_itemStyles);
}

TLOutline* TLStylePreviewInspector::outlineOfStyles(const VSStyleList& styles) {
    for (const auto& style : styles) {
        if (!style)
            continue;
        TLOutline* outline = nullptr;
        // The walk goes on while a style's owner is not an outline and stops at the first whose
        // owner is. The outline returned is the owner of that style's context, not the style's
        // direct owner. If the context yields none, the outer loop tries the next style.
        style->iterateStyles([&outline](const VSStyle* each) {
            if (!dynamic_cast<TLOutline*>(each->owner()))
                return true;
            const auto context = each->context();
            outline = context ? dynamic_cast<TLOutline*>(context->owner()) : nullptr;
            return false;
        });
        if (outline)
            return outline;
    }
    return nullptr;
}

QColor TLStylePreviewInspector::baseBackgroundColor() const {
    const TLOutline* outline = outlineOfStyles(inspectedStyles());
    // An outline without a valid background colour is treated like no outline, and the base
    // class's colour is used.
    if (outline && outline->backgroundColor().isValid())
        return outline->backgroundColor();
    return VSStylePreviewInspector::baseBackgroundColor();
}
