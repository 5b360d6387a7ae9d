/*
 * Turns the current call stack into readable text, logs it, and hands a record of each diagnostic
 * to the captures alive at that moment. A capture owns its State through a shared pointer, while a
 * process-wide list holds only weak ones, so the list never keeps a capture's records alive.
 * Constructing a capture adds it to the list and destroying it takes it out. One mutex guards the
 * list and another guards each State's records, since diagnostics may come from several threads.
 */
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskBase/VBLogger.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// "binary(mangled+0x1f) [0x...]" with the symbol demangled when it can be.
QString demangledFrame(const char* frame) {
    const QByteArray text(frame);
    const qsizetype open = text.indexOf('(');
    const qsizetype plus = text.indexOf('+', open);
    // "app(_Z3foov+0x1f)" gives open 3 and plus 11, so the name between them is demangled.
    // "app(+0x1f)" gives open 3 and plus 4, which leaves no name, and the frame is returned as it
    // came, as it is when there is no '+'.
    if (open < 0 || plus <= open + 1)
        return QString::fromLocal8Bit(text);
    const QByteArray mangled = text.mid(open + 1, plus - open - 1);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || !name)
        return QString::fromLocal8Bit(text);
    QString result = QString::fromLocal8Bit(text.left(open + 1)) + QString::fromLocal8Bit(name) +
                     QString::fromLocal8Bit(text.mid(plus));
    // __cxa_demangle allocated the name with malloc, so free releases it, after its text has been
    // copied into the result.
    std::free(name);
    return result;
}

} // namespace

QStringList VBCurrentBacktrace() {
    constexpr int MaxFrames = 64;
    void* frames[MaxFrames];
    // Deeper stacks are cut at MaxFrames, which loses the outermost callers.
    const int count = backtrace(frames, MaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    QStringList result;
    if (!symbols)
        return result;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        result.append(demangledFrame(symbols[i]));
    // backtrace_symbols returns one block holding both the array and its strings, so a single free
    // releases everything; the strings must not be freed one by one.
    std::free(symbols);
    return result;
}

void VBRecordBacktrace(const char* message) {
    const QString text = QString::fromUtf8(message ? message : "");
    QStringList frames = VBCurrentBacktrace();
    if (!frames.isEmpty())
        frames.removeFirst(); // VBRecordBacktrace itself
    qCWarning(lcVeskBase).noquote().nospace() << "Backtrace: " << text << "\n  " << frames.join(QStringLiteral("\n  "));
    VBDiagnosticCapture::deliver({VBDiagnosticRecord::Kind::Backtrace, text});
}

// Captures -----------------------------------------------------------------------------------------------------

struct VBDiagnosticCapture::State {
    mutable std::mutex mutex;
    QList<VBDiagnosticRecord> records;
};

namespace {

// A function-local static is built on first use, so captures and diagnostics work even during
// static initialisation.
std::mutex& capturesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<VBDiagnosticCapture::State>>& liveCaptures() {
    static std::vector<std::weak_ptr<VBDiagnosticCapture::State>> captures;
    return captures;
}

} // namespace

VBDiagnosticCapture::VBDiagnosticCapture()
    : m_state(std::make_shared<State>()) {
    std::lock_guard lock(capturesMutex());
    liveCaptures().push_back(m_state);
}

VBDiagnosticCapture::~VBDiagnosticCapture() {
    std::lock_guard lock(capturesMutex());
    auto& captures = liveCaptures();
    // m_state is still held here, so its own entry has not expired and must be matched by pointer.
    // Entries that have expired go in the same pass.
    std::erase_if(captures, [this](const auto& weak) {
        const auto state = weak.lock();
        return !state || state == m_state;
    });
}

QList<VBDiagnosticRecord> VBDiagnosticCapture::records() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->records;
}

QStringList VBDiagnosticCapture::backtraceMessages() const {
    QStringList result;
    // records() returns a copy taken under the lock, so the loop runs unlocked while other threads
    // go on delivering.
    for (const auto& record : records())
        if (record.kind == VBDiagnosticRecord::Kind::Backtrace)
            result.append(record.message);
    return result;
}

QStringList VBDiagnosticCapture::assertionMessages() const {
    QStringList result;
    for (const auto& record : records())
        if (record.kind == VBDiagnosticRecord::Kind::Assertion)
            result.append(record.message);
    return result;
}

bool VBDiagnosticCapture::isActive() {
    std::lock_guard lock(capturesMutex());
    for (const auto& weak : liveCaptures())
        if (!weak.expired())
            return true;
    return false;
}

bool VBDiagnosticCapture::deliver(const VBDiagnosticRecord& record) {
    // The strong pointers keep each State alive if its capture is destroyed before the append.
    // Collecting them first also means that the list's mutex is released before a State's mutex is
    // taken, so the two are never held together.
    std::vector<std::shared_ptr<State>> targets;
    {
        std::lock_guard lock(capturesMutex());
        for (const auto& weak : liveCaptures())
            if (auto state = weak.lock())
                targets.push_back(std::move(state));
    }
    for (const auto& state : targets) {
        std::lock_guard lock(state->mutex);
        state->records.append(record);
    }
    return !targets.empty();
}
