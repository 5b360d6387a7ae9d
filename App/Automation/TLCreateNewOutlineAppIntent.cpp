/*
 * Builds and registers the action that starts a new outline. Its perform step passes the request
 * to the shared document controller, and makeResult answers with an empty result whatever perform
 * returned.
 */
#include "App/Automation/TLCreateNewOutlineAppIntent.h"

#include "App/Automation/TLAppIntentFrame.h"
#include "App/Documents/TLDocumentController.h"
#include "Platform/Kit/Window.h"

kit::ActionType CreateNewOutlineAppIntent::type() {
    kit::ActionType type = TLMakeAppIntentType("CreateNewOutlineAppIntent", "Create New Outline");
    type.openAppWhenRun = true;
    // No front outline is looked for: the action works with none open.
    type.perform = [](const kit::ActionParameterSource&, kit::Error* error) -> std::any {
        Q_ASSERT(kit::RunLoop::isMainThread());
        TLDocumentController* controller = TLDocumentController::sharedDocumentController();
        // Success and failure both return an empty value, so only the error tells a caller that no
        // controller was there.
        if (!controller) {
            kit::Error::assign(error, makeError(TandrelAppIntentError::resourceBrowserError));
            return {};
        }
        controller->newDocumentForAppIntent(nullptr);
        return {};
    };
    type.makeResult = [](const std::any&) { return kit::ActionResult::empty(); };
    return type;
}

void TLRegisterCreateNewOutlineAppIntent(kit::ActionRegistry& registry) {
    registry.registerAction(CreateNewOutlineAppIntent::type());
}
