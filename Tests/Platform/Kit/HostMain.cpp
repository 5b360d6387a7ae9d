// Main of the host tests: the program's own QApplication subclass instead of the shared test main's plain one
// (this main wins over the shared one at link time, so the shared main's object is never pulled in).
#include "Platform/Kit/ApplicationHost.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    kit::ApplicationHost app(argc, argv);
    kit::ApplicationHost::setOrganizationName(QStringLiteral("Tandrel Tests"));
    kit::ApplicationHost::setApplicationName(QStringLiteral("Tandrel"));
    return RUN_ALL_TESTS();
}
