#pragma once

#include <QStringList>

// The program's start: names the process, registers the defaults, turns crash catching on, hands the launch's
// open requests to a running instance when there is one, else makes the application, its delegate and document
// controller and runs the main loop. Needs the QApplication made first; answers the exit status.
class TLLaunch {
public:
    static int run(const QStringList& arguments);

    // The first steps, also what tests need: application and organisation names, the registration defaults.
    static void configureProcess();
    // The "RegistrationDefaults" table of the main bundle.
    static void registerDefaults();
    // "Tandrel 6", for the platform's application object and the kernel's process name.
    static void setProcessName();
    // The program's icon for its windows and panels, and the desktop entry it belongs to ("tandrel").
    static void setApplicationIcon();
};
