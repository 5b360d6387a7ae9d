#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace test {

// Points HOME and every XDG folder into `home`, so that no test reads or writes the user's settings, data or caches.
// Call before the Qt application object is made.
inline bool usePrivateHome(const QTemporaryDir& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!home.isValid())
        return false;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    return true;
}

} // namespace test
