/*
 * Assembles the script runtime configuration and creates contexts over it. make passes that
 * configuration by value into a new TLScriptingContext, with the outline wrapped in a proxy. The
 * checker for object compatibility comes from the factory function handed to
 * TLRuntimeConfiguration.
 */
#include "App/Automation/TLScriptingContext.h"

#include "App/Automation/TLJavaScriptModule.h"
#include "Frameworks/VeskJS/VJSEngineClasses.h"

std::unique_ptr<VeskJS::CompatibleObjectsChecker> compatibleObjectsCheckerFactory(const VeskJS::ValidationCall* call) {
    // The null test comes first so that TLHasLocalValidation is asked only about a real call.
    if (call && TLHasLocalValidation(call))
        return std::make_unique<VeskJS::AlwaysCompatibleObjectsChecker>();
    return std::make_unique<CompatibleObjectsChecker>();
}

const VeskJS::Runtime::Configuration& TLScriptingContext::runtimeConfiguration() {
    static const VeskJS::Runtime::Configuration configuration = [] {
        VeskJS::Runtime::Configuration base =
            TLRuntimeConfiguration({TandrelJavaScriptModule()}, &compatibleObjectsCheckerFactory);
        // These classes extend what TLRuntimeConfiguration has set up, so base has to exist first.
        // Only Application, Document and OutlineDocument are given a name here.
        base.add<VeskJS::Application>(QStringLiteral("Application"));
        base.add<VeskJS::Email>();
        base.add<VeskJS::NSDocumentProxy>(QStringLiteral("Document"));
        base.add<OutlineDocument>(QStringLiteral("OutlineDocument"));
        base.add<VeskJS::ToolbarItemProxy>();
        base.add<VeskJS::MenuItemProxy>();
        base.ignore<VeskJS::ProxyObject<kit::Window>>();
        return base;
    }();
    return configuration;
}

std::unique_ptr<VJSContext> TLScriptingContext::make(TLOutline* outline) {
    return std::make_unique<TLScriptingContext>(runtimeConfiguration(), outline ? VeskJS::Proxy(outline)
                                                                                 : VeskJS::Proxy(),
                                                QString());
}
