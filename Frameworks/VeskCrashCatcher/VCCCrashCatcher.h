#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

// Catches fatal signals (segmentation fault, bus error, illegal instruction, arithmetic fault, abort): the handler
// appends the signal, the report address and a backtrace to "Crashes/crash.log" in the XDG state folder, then lets
// the signal end the process as it would have. The file is opened when catching is enabled, because a signal
// handler may only make async-signal-safe calls. One per process.
class VCCCrashCatcher {
public:
    static VCCCrashCatcher& shared();

    // Where reports should be sent; written into each report. Set before enableCrashCatching.
    void setCrashEmailAddress(const QString& address);
    QString crashEmailAddress() const { return m_address; }

    // Opens the crash log and installs the handlers. Calling it again does nothing and answers true.
    bool enableCrashCatching(kit::Error* error = nullptr);
    bool isEnabled() const { return m_enabled; }
    QString crashLogPath() const { return m_path; }

    // The report a signal writes, to a descriptor; async-signal-safe (tests call it on a file of their own).
    static void writeReport(int fd, int signalNumber);

private:
    VCCCrashCatcher() = default;
    QString m_address;
    QString m_path;
    bool m_enabled = false;
};
