#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A desktop settings program and its fixed arguments.
struct VASystemSettingsProgram {
    QString program;
    QStringList arguments;
};

// The installed settings program that shows a system settings pane ("com.apple.preference.sound" at "input": the
// sound input settings), from a fixed list of desktop programs; none when no listed program is installed.
std::optional<VASystemSettingsProgram> VASystemPreferencePaneProgram(const QString& paneIdentifier,
                                                                     const QString& anchor);
// Starts that program detached with its fixed arguments (never through a shell); false when none is installed or
// it could not start.
bool VAOpenSystemPreferencePane(const QString& paneIdentifier, const QString& anchor);

// Tests replace how programs are found (a full path, or empty when missing) and started.
void VASetSystemSettingsProgramFinder(std::function<QString(const QString& program)> finder);
void VASetSystemSettingsProgramStarter(std::function<bool(const QString& path, const QStringList& arguments)> starter);
