// Main of the host tests: the program's own QApplication subclass instead of the shared test main's plain one
// (this main wins over the shared one at link time, so the shared main's object is never pulled in).
#include "Platform/Kit/ApplicationHost.h"
#include "Tests/Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!test::usePrivateHome(home))
        return 2;
    kit::ApplicationHost app(argc, argv);
    kit::ApplicationHost::setOrganizationName(QStringLiteral("Tandrel Tests"));
    kit::ApplicationHost::setApplicationName(QStringLiteral("Tandrel"));
    return RUN_ALL_TESTS();
}
