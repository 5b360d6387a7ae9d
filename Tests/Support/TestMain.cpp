// Shared main of every test executable: offscreen Qt, and private XDG folders so that
// no test reads or writes the user's settings, data or caches.
#include "Tests/Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>

#ifdef TANDREL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!test::usePrivateHome(home))
        return 2;

    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Tandrel Tests"));
    TestApplication::setApplicationName(QStringLiteral("Tandrel"));
    return RUN_ALL_TESTS();
}
