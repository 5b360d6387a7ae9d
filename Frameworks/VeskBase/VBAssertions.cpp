/*
 * Reports programming errors and ends the process for the fatal ones. A failed assertion is first
 * offered to a diagnostic capture and aborts only in a debug build where none took it, whereas the
 * three functions for invalid, unused and unimplemented calls abort in every build. VBLogOnce and
 * VBFinishPortingLater only warn, once per call site, with the text from where() as the key.
 */
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskBase/VBLogger.h"

#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

bool debugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

QString where(const VBSourceLocation& location) {
    return QStringLiteral("%1:%2 (%3)")
        .arg(QString::fromUtf8(location.file_name()))
        .arg(location.line_number())
        .arg(QString::fromUtf8(location.function_name()));
}

[[noreturn]] void stop(const QString& text) {
    qCCritical(lcVeskBase).noquote().nospace() << text << "\n  " << VBCurrentBacktrace().join(QStringLiteral("\n  "));
    // Also straight to standard error: the message handler may buffer or filter.
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    // abort() need not flush open streams, so the text is pushed out before it.
    std::fflush(stderr);
    std::abort();
}

} // namespace

bool VBAssertionsAbort() {
    // A capture means a test is watching for the failure; let it see the record instead of dying.
    return debugBuild() && !VBDiagnosticCapture::isActive();
}

void VBAssertionFailed(const char* expression, const char* file, int line) {
    const QString text = QStringLiteral("Assertion failed: %1 at %2:%3")
                             .arg(QString::fromUtf8(expression), QString::fromUtf8(file))
                             .arg(line);
    const bool captured = VBDiagnosticCapture::deliver({VBDiagnosticRecord::Kind::Assertion, text});
    if (debugBuild() && !captured)
        stop(text);
    // Reached in a release build or after a capture took the record. The function then returns,
    // and the code after the failed assertion runs on.
    qCCritical(lcVeskBase).noquote().nospace() << text << "\n  " << VBCurrentBacktrace().join(QStringLiteral("\n  "));
}

void VBRejectInvalidCall(const char* reason, VBSourceLocation location) {
    stop(QStringLiteral("Invalid call of %1: %2").arg(where(location), QString::fromUtf8(reason ? reason : "")));
}

void VBRejectUnusedImplementation(VBSourceLocation location) {
    stop(QStringLiteral("Unused implementation called: %1").arg(where(location)));
}

void VBRequestConcreteImplementation(VBSourceLocation location) {
    stop(QStringLiteral("Concrete implementation required: %1").arg(where(location)));
}

bool VBLogOnce(const char* message, VBSourceLocation location) {
    static std::mutex mutex;
    static QSet<QString> seen;
    // The site alone is the key, so a second message from the same place is dropped even if its
    // text differs.
    const QString site = where(location);
    {
        // Only the test and the insert are locked. Logging comes after the unlock, so a message
        // handler that calls VBLogOnce itself does not deadlock on this non-recursive mutex.
        std::lock_guard lock(mutex);
        if (seen.contains(site))
            return false;
        seen.insert(site);
    }
    qCWarning(lcVeskBase).noquote() << QString::fromUtf8(message ? message : "") << "at" << site;
    return true;
}

void VBFinishPortingLater(const char* message, VBSourceLocation location) {
    // Passing the caller's location on keeps each caller a site of its own; with this line's
    // location only the first caller would be logged. The joined text is a temporary that lives
    // until the call returns.
    VBLogOnce((QByteArrayLiteral("Finish porting later: ") + (message ? message : "")).constData(), location);
}
