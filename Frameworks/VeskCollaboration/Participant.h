#pragma once

#include "Frameworks/VeskCollaboration/EditPath.h"

#include <QColor>
#include <QString>
#include <QUuid>

#include <any>
#include <memory>
#include <optional>

class Collaboration;

// One person in a session: a name, an identity and where their cursor is. The application keeps its own mark of
// the participant (a highlight in the outline) in `highlight`.
class Participant {
public:
    explicit Participant(QString name, QUuid uuid = QUuid::createUuid())
        : m_name(std::move(name))
        , m_uuid(uuid) {}

    // The login's full name (the passwd entry's first comment field), else the login name.
    static QString fullUserName();

    const QString& name() const { return m_name; }
    const QUuid& uuid() const { return m_uuid; }

    // The participant's editor number in its session (the host is 1); 0 until the session gave one.
    qint64 editor() const { return m_editor; }
    void setEditor(qint64 editor) { m_editor = editor; }

    // Distinct colours by editor number, the same for a participant on every peer.
    QColor color(const Collaboration& collaboration) const;

    const std::optional<EditPath>& cursorPath() const { return m_cursorPath; }
    void setCursorPath(std::optional<EditPath> path) { m_cursorPath = std::move(path); }

    std::any highlight;

private:
    QString m_name;
    QUuid m_uuid;
    qint64 m_editor = 0;
    std::optional<EditPath> m_cursorPath;
};
