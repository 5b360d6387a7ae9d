#pragma once

#include "Frameworks/VeskAppKit/VAPreferenceController.h"

// The application's settings window: General, Keyboard, Audio Recording, Plain Text and RTF export.
class TLPreferenceController : public VAPreferenceController {
    Q_OBJECT
public:
    // Made on first use and kept for the process.
    static TLPreferenceController& sharedPreferenceController();
    // Lets the shared one go (tests, quitting).
    static void releaseSharedPreferenceController();
    // The pane classes by name.
    static void registerPaneClasses();

    TLPreferenceController();
};
