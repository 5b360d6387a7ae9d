/*
 * Writes a crash report from inside a signal handler. Setup does the work that needs allocation:
 * it copies the address into a fixed array, opens the log and installs the handlers. After a fatal
 * signal, handleFatalSignal has writeReport print through the raw write helpers and then raises
 * the signal again.
 */
#include "Frameworks/VeskCrashCatcher/VCCCrashCatcher.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handler reads is prepared here beforehand: it may not allocate.
int crashFd = -1;
char addressLine[512] = {};
constexpr std::array<int, 5> fatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The handler's own stack, so that a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

void writeText(int fd, const char* text) {
    size_t left = std::strlen(text);
    // write may take only part of the text, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other failure drops the rest, as a handler has nowhere to
    // report it.
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

// Fills the buffer from its end, without printf. For -120 it stores 0, 2, 1 and then the minus
// sign, and prints from there.
void writeNumber(int fd, long value) {
    char digits[24];
    int at = int(sizeof digits) - 1;
    digits[at] = '\0';
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest long has no positive counterpart.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    writeText(fd, digits + at);
}

void handleFatalSignal(int signalNumber) {
    if (crashFd >= 0)
        VCCCrashCatcher::writeReport(crashFd, signalNumber);
    // The default action ends the process (and makes a core file where the user allows one).
    std::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

} // namespace

VCCCrashCatcher& VCCCrashCatcher::shared() {
    static VCCCrashCatcher catcher;
    return catcher;
}

void VCCCrashCatcher::setCrashEmailAddress(const QString& address) {
    m_address = address;
    // At most 511 bytes are copied, which keeps a terminating zero. Clearing the array first
    // removes the tail of a longer earlier address.
    const QByteArray line = address.toUtf8().left(int(sizeof addressLine) - 1);
    std::memset(addressLine, 0, sizeof addressLine);
    std::memcpy(addressLine, line.constData(), size_t(line.size()));
}

void VCCCrashCatcher::writeReport(int fd, int signalNumber) {
    writeText(fd, "\n--- Tandrel crashed: signal ");
    writeNumber(fd, signalNumber);
    writeText(fd, ", process ");
    writeNumber(fd, long(::getpid()));
    writeText(fd, "\nPlease send this report to: ");
    writeText(fd, addressLine[0] ? addressLine : "(no address set)");
    writeText(fd, "\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
}

bool VCCCrashCatcher::enableCrashCatching(kit::Error* error) {
    if (m_enabled)
        return true;
    const QString state = kit::FileSystem::stateDirectory(error);
    if (state.isEmpty())
        return false;
    const QString folder = kit::Paths::appendingPathComponent(state, QStringLiteral("Crashes"));
    if (!kit::FileSystem::createDirectory(folder, error))
        return false;
    m_path = kit::Paths::appendingPathComponent(folder, QStringLiteral("crash.log"));
    const QByteArray path = QFile::encodeName(m_path);
    // Append mode keeps earlier reports, and the mode gives access to the owner only.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileWriteUnknown, m_path,
                                                             QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Set before the handlers are installed, so the first signal already finds an open log.
    crashFd = fd;
    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = handleFatalSignal;
    // SA_ONSTACK selects the stack registered above. SA_RESETHAND restores the default action on
    // entry, so a second fault of the same kind in the handler ends the process.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : fatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    m_enabled = true;
    return true;
}
