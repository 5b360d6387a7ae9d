/*
 * Forks a child that dies of a real segmentation fault with the catcher enabled, then has the
 * parent check both how the child ended and what was added to the log.
 */
#include "Frameworks/VeskCrashCatcher/VCCCrashCatcher.h"
#include "Platform/Foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(VCCCrashCatcher, AFatalSignalWritesTheReportAndStillEndsTheProcess) {
    VCCCrashCatcher& catcher = VCCCrashCatcher::shared();
    catcher.setCrashEmailAddress(QStringLiteral("reports@example.org"));
    kit::Error error;
    ASSERT_TRUE(catcher.enableCrashCatching(&error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(catcher.crashLogPath().startsWith(kit::FileSystem::stateDirectory()));
    // The log may already hold earlier reports, so only the bytes past this size are read as this
    // run's. QFileInfo gives 0 if the file does not exist yet.
    const qint64 before = QFileInfo(catcher.crashLogPath()).size();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that survived the raise would leave through _exit(0) and count as exited, not
    // signaled.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    QFile log(catcher.crashLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(before);
    const QByteArray report = log.readAll();
    EXPECT_TRUE(report.contains("Tandrel crashed: signal 11")) << report.constData();
    EXPECT_TRUE(report.contains("reports@example.org"));
    EXPECT_GT(report.count('\n'), 3); // the frames
}

} // namespace
