#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Kit/ApplicationDelegate.h"
#include "Platform/Kit/Responder.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class VAAboutPanelController;

// The maker's application controller: the application's delegate and the last link of the responder chain. It
// supplies the launch and terminate handlers its subclasses call up to, the message of the day (release notes shown
// once per new version), the feedback mail, the About panel, and the preference-change URL handler.
//
// One per process: the first made is shared (the program makes its subclass before launching). Main thread only.
class VAController : public kit::ApplicationDelegate, public kit::Responder {
public:
    VAController();
    ~VAController() override;

    static VAController* sharedController();

    // The bundle's display name, else its name.
    virtual QString applicationName() const;

    // --- Launch and terminate (subclasses call up) ---
    void applicationWillFinishLaunching(kit::Application& application) override;
    void applicationDidFinishLaunching(kit::Application& application) override;
    void applicationWillTerminate(kit::Application& application) override;
    bool hasFinishedLaunching() const { return m_launched; }

    // --- Message of the day ---
    // Shows the release notes when this version's were not shown yet (remembered in user defaults).
    void checkMessageOfTheDay();
    // The release notes page ("MessageOfTheDay.html" among the bundle's resources), through the help opener.
    virtual void showMessageOfTheDay(QObject* sender = nullptr);
    QUrl messageOfTheDayURL() const;

    // --- Feedback ---
    // A mail to the Info table's "VAFeedbackAddress" with the application's name and version as subject.
    virtual void sendFeedback(QObject* sender = nullptr);
    QUrl feedbackURL() const;
    // Opens mail and web URLs (the desktop's handler; tests install their own).
    void setURLOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }

    // --- About panel ---
    // The panel's controller, made on first use by makeAboutPanelController.
    VAAboutPanelController& aboutPanelController();

    // --- Preference URLs ---
    // Sets preferences from a URL's query ("key=value&..."). The URL comes from outside, so only keys registered
    // with registerURLChangeablePreference may change, values are "YES"/"NO"/"true"/"false", numbers or text,
    // and anything else fails with a validation error and changes nothing.
    static bool handleChangePreferenceURL(const QUrl& url, kit::Error* error = nullptr);
    // The changes such a URL asks for, checked as above, without making them; nullopt with the error.
    static std::optional<QList<QPair<QString, QVariant>>> preferenceChangesForURL(const QUrl& url,
                                                                                  kit::Error* error = nullptr);
    static void registerURLChangeablePreference(const QString& key);
    static void resetURLChangeablePreferencesForTesting();

protected:
    virtual std::unique_ptr<VAAboutPanelController> makeAboutPanelController();
    void openURL(const QUrl& url);

private:
    std::function<void(const QUrl&)> m_opener;
    std::unique_ptr<VAAboutPanelController> m_aboutPanel;
    bool m_launched = false;
};
