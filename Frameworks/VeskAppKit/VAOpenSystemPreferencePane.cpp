/*
 * Maps a pane and anchor to a desktop program and starts it. VAOpenSystemPreferencePane asks
 * VASystemPreferencePaneProgram for the first listed program that the finder locates, then hands
 * its path and arguments to the starter. Finder and starter are replaceable functions held for the
 * whole process, so a replacement affects later calls until it is set again.
 */
#include "Frameworks/VeskAppKit/VAOpenSystemPreferencePane.h"

#include <QProcess>
#include <QStandardPaths>

#include <vector>

namespace {

// One row of the table: a pane and anchor with one program that can show them. Several rows may
// share the same pane and anchor, as alternatives.
struct PaneProgram {
    QString pane;
    QString anchor;
    VASystemSettingsProgram program;
};

// In order of preference; the first installed one is used.
const std::vector<PaneProgram>& panePrograms() {
    static const std::vector<PaneProgram> table = {
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}}},
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}}},
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_pulseaudio")}}},
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}}},
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}}},
        {QStringLiteral("com.apple.preference.sound"), QStringLiteral("input"),
         {QStringLiteral("mate-volume-control"), {QStringLiteral("--page=input")}}},
    };
    return table;
}

// Answers a reference to the function itself, so the setter below replaces it by assigning to the
// result.
std::function<QString(const QString&)>& finder() {
    static std::function<QString(const QString&)> find = [](const QString& program) {
        return QStandardPaths::findExecutable(program);
    };
    return find;
}

std::function<bool(const QString&, const QStringList&)>& starter() {
    static std::function<bool(const QString&, const QStringList&)> start = [](const QString& path,
                                                                             const QStringList& arguments) {
        return QProcess::startDetached(path, arguments);
    };
    return start;
}

} // namespace

std::optional<VASystemSettingsProgram> VASystemPreferencePaneProgram(const QString& paneIdentifier,
                                                                     const QString& anchor) {
    // Pane and anchor must both match exactly. For the sound pane at "input", if the finder
    // answers empty for gnome-control-center but finds systemsettings, the result is that
    // program's path with kcm_pulseaudio; any other anchor gives nullopt.
    for (const PaneProgram& entry : panePrograms()) {
        if (entry.pane != paneIdentifier || entry.anchor != anchor)
            continue;
        const QString path = finder()(entry.program.program);
        if (!path.isEmpty())
            return VASystemSettingsProgram{path, entry.program.arguments};
    }
    return std::nullopt;
}

bool VAOpenSystemPreferencePane(const QString& paneIdentifier, const QString& anchor) {
    const std::optional<VASystemSettingsProgram> program = VASystemPreferencePaneProgram(paneIdentifier, anchor);
    // The starter runs only when a program was found, and its answer becomes the result.
    return program && starter()(program->program, program->arguments);
}

void VASetSystemSettingsProgramFinder(std::function<QString(const QString& program)> find) {
    // An empty function brings back the search with QStandardPaths.
    finder() = find ? std::move(find) : [](const QString& program) { return QStandardPaths::findExecutable(program); };
}

void VASetSystemSettingsProgramStarter(std::function<bool(const QString&, const QStringList&)> start) {
    // An empty function brings back the detached start.
    starter() = start ? std::move(start) : [](const QString& path, const QStringList& arguments) {
        return QProcess::startDetached(path, arguments);
    };
}
