#pragma once

#include <source_location>

// Assertions for internal invariants. A failed VB_ASSERT aborts with its message in debug builds and is logged with
// a backtrace in release builds, where the code goes on (callers keep a sound fallback after the check).
#define VB_ASSERT(condition)                                                                                           \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            VBAssertionFailed(#condition, __FILE__, __LINE__);                                                         \
    } while (false)

void VBAssertionFailed(const char* expression, const char* file, int line);

// Whether a failed assertion aborts (debug builds, unless a VBDiagnosticCapture is alive).
bool VBAssertionsAbort();

// Programming errors that ordinary use never reaches: each logs and aborts the process.
// A call the class does not support for its use (an initialiser that must not be used, say).
[[noreturn]] void VBRejectInvalidCall(const char* reason,
                                      std::source_location location = std::source_location::current());
// An implementation kept only to satisfy a base class; calling it is a mistake.
[[noreturn]] void VBRejectUnusedImplementation(std::source_location location = std::source_location::current());
// A base-class operation that every subclass must implement.
[[noreturn]] void VBRequestConcreteImplementation(std::source_location location = std::source_location::current());

// Unfinished work: logs the message once per call site and process, then returns.
void VBFinishPortingLater(const char* message, std::source_location location = std::source_location::current());

// Logs the message once per call site and process, naming the call site. True when it was logged now.
bool VBLogOnce(const char* message, std::source_location location = std::source_location::current());
