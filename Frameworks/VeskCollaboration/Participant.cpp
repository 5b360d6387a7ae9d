/*
 * Finds a display name for the local user in the passwd database and picks a participant's colour
 * from its editor number.
 */
#include "Frameworks/VeskCollaboration/Participant.h"

#include <QList>

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString Participant::fullUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for no fixed limit. The strings in entry point into this buffer, so
    // they are copied out before it goes.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return qEnvironmentVariable("USER");
    // The comment field is "Full Name,room,phone,...": the name is its first part.
    const QString gecos = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "").section(u',', 0, 0).trimmed();
    if (!gecos.isEmpty())
        return gecos;
    return QString::fromLocal8Bit(found->pw_name ? found->pw_name : "");
}

QColor Participant::color(const Collaboration&) const {
    static const QList<QColor> palette = {
        QColor(0x1f, 0x77, 0xd4), QColor(0xe0, 0x5a, 0x1c), QColor(0x2c, 0xa0, 0x3c), QColor(0xc2, 0x2f, 0x8e),
        QColor(0x8c, 0x5a, 0xd6), QColor(0xd4, 0xa0, 0x10), QColor(0x16, 0x9f, 0xa8), QColor(0xb0, 0x3a, 0x3a),
    };
    // Editors 1 to 8 get entries 0 to 7, and 9 starts again at 0.
    const qint64 index = m_editor > 0 ? m_editor - 1 : 0;
    return palette.at(int(index % palette.size()));
}
