#pragma once

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Responder.h"

#include <QString>

namespace kit {

// The target/action pair a control sends when used, with its tag. A null target sends along the responder chain; a
// target that was set and has since been destroyed sends nothing.
class ControlAction {
public:
    QString action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    Responder* target() const { return m_target.get(); }
    void setTarget(Responder* target) { m_target = target; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool send(QObject* sender) const {
        if (m_action.isEmpty() || m_target.isExpired())
            return false;
        return Application::shared().sendAction(m_action, m_target.get(), sender);
    }

private:
    QString m_action;
    ResponderRef m_target;
    int m_tag = 0;
};

} // namespace kit
