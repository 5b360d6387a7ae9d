#pragma once

#include "Frameworks/VeskAppKit/VAController.h"

// The maker's application controller with the documents layer: the shared application controller that the
// application's own controller derives from.
class VUIController : public VAController {
public:
    VUIController();
    ~VUIController() override;

    // The shared controller when it is one of these, else null.
    static VUIController* sharedController();

    // Reviews unsaved documents before the quit goes on (titled ones are autosaved, untitled ones ask); a
    // "Cancel" cancels the quit. Subclasses call up.
    kit::TerminateReply applicationShouldTerminate(kit::Application& application) override;
    // New untitled document when asked at launch or reactivation.
    bool applicationOpenUntitledFile(kit::Application& application) override;
    void openURLs(kit::Application& application, const QList<QUrl>& urls) override;

private:
    bool m_reviewing = false;
};
