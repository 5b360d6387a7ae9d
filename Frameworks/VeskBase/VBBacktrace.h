#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The message the callers record for branches that should never be taken.
inline constexpr const char* VBNotReachedMessage = "NOTREACHED";

// Logs the message with the current call stack and returns; the caller continues with its fallback.
// Safe from any thread.
void VBRecordBacktrace(const char* message);

// The current call stack, innermost frame first, without the frames of this library.
QStringList VBCurrentBacktrace();

// What a capture collects: recorded backtraces and failed assertions.
struct VBDiagnosticRecord {
    enum class Kind { Backtrace, Assertion };
    Kind kind = Kind::Backtrace;
    QString message;
};

// While one exists, every recorded backtrace and every failed assertion (VB_ASSERT) is also collected here, and
// failed assertions do not abort even in debug builds. For tests that check an unreachable branch is reported.
// Captures nest; each one collects what happens during its own lifetime.
class VBDiagnosticCapture {
public:
    VBDiagnosticCapture();
    ~VBDiagnosticCapture();
    VBDiagnosticCapture(const VBDiagnosticCapture&) = delete;
    VBDiagnosticCapture& operator=(const VBDiagnosticCapture&) = delete;

    QList<VBDiagnosticRecord> records() const;
    QStringList backtraceMessages() const;
    QStringList assertionMessages() const;
    bool isEmpty() const { return records().isEmpty(); }

    // True when at least one capture is alive.
    static bool isActive();
    // Called by the diagnostics: hands the record to every live capture; true when there was one.
    static bool deliver(const VBDiagnosticRecord& record);

    struct State; // shared with the diagnostics that deliver to it

private:
    std::shared_ptr<State> m_state;
};
