/*
 * Holds one shared settings controller and tells the base class how to build each pane from its
 * class name. Constructing a controller registers the panes, and the shared one is built on first
 * request.
 */
#include "App/Preferences/TLPreferenceController.h"

#include "App/Preferences/TLAudioRecordingPreferences.h"
#include "App/Preferences/TLGeneralPreferences.h"
#include "App/Preferences/TLKeyboardPreferences.h"
#include "App/Preferences/TLPlainTextExportPreferences.h"
#include "App/Preferences/TLRTFExportPreferences.h"

#include <memory>

namespace {

// Being a unique_ptr, the holder can be emptied and filled again: after a release the next request
// builds a new controller, and references to the old one dangle.
std::unique_ptr<TLPreferenceController>& shared() {
    static std::unique_ptr<TLPreferenceController> controller;
    return controller;
}

// Title and defaults come from the pane's declaration, so Pane needs a constructor taking title,
// defaults and controller in that order.
template <class Pane>
void registerPane(const QString& className) {
    VAPreferenceController::registerClientClass(
        className, [](const VAPreferencePaneDeclaration& declaration, VAPreferenceController* controller) {
            return std::make_unique<Pane>(declaration.title, declaration.defaults, controller);
        });
}

} // namespace

TLPreferenceController& TLPreferenceController::sharedPreferenceController() {
    if (!shared())
        shared() = std::make_unique<TLPreferenceController>();
    return *shared();
}

void TLPreferenceController::releaseSharedPreferenceController() {
    shared().reset();
}

void TLPreferenceController::registerPaneClasses() {
    // The initialiser of a static local runs once, so later controllers skip the registration.
    static const bool registered = [] {
        registerPane<TLGeneralPreferences>(QStringLiteral("TLGeneralPreferences"));
        registerPane<TLKeyboardPreferences>(QStringLiteral("TLKeyboardPreferences"));
        registerPane<TLAudioRecordingPreferences>(QStringLiteral("TLAudioRecordingPreferences"));
        registerPane<TLPlainTextExportPreferences>(QStringLiteral("TLPlainTextExportPreferences"));
        registerPane<TLRTFExportPreferences>(QStringLiteral("TLRTFExportPreferences"));
        return true;
    }();
    (void)registered;
}

TLPreferenceController::TLPreferenceController() {
    registerPaneClasses();
}
