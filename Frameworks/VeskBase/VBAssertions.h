#pragma once

// A call site, filled in by the compiler at the caller (GCC and clang both provide the builtins, while
// clang with libstdc++ 12 lacks std::source_location).
struct VBSourceLocation {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";

    static constexpr VBSourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                              const char* function = __builtin_FUNCTION()) {
        return {file, line, function};
    }
    constexpr const char* file_name() const { return file; }
    constexpr unsigned line_number() const { return line; }
    constexpr const char* function_name() const { return function; }
};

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
[[noreturn]] void VBRejectInvalidCall(const char* reason, VBSourceLocation location = VBSourceLocation::current());
// An implementation kept only to satisfy a base class; calling it is a mistake.
[[noreturn]] void VBRejectUnusedImplementation(VBSourceLocation location = VBSourceLocation::current());
// A base-class operation that every subclass must implement.
[[noreturn]] void VBRequestConcreteImplementation(VBSourceLocation location = VBSourceLocation::current());

// Unfinished work: logs the message once per call site and process, then returns.
void VBFinishPortingLater(const char* message, VBSourceLocation location = VBSourceLocation::current());

// Logs the message once per call site and process, naming the call site. True when it was logged now.
bool VBLogOnce(const char* message, VBSourceLocation location = VBSourceLocation::current());
