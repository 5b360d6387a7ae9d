/*
 * Carries out a touch bar item's behaviour: sending its action through the application, opening
 * and closing its popover, and answering key lookups. Popover changes go through setAndAnnounce
 * under the same key that valueForKey answers.
 */
#include "Platform/Kit/TouchBarItem.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/TouchBar.h"

namespace kit {

TouchBarItem::TouchBarItem(QString identifier, Kind kind)
    : m_identifier(std::move(identifier))
    , m_kind(kind) {}

TouchBarItem::~TouchBarItem() = default;

bool TouchBarItem::performAction(QObject* sender) {
    // A disabled item or an empty action sends nothing and answers false.
    if (!m_enabled || m_action.isEmpty())
        return false;
    return Application::shared().sendAction(m_action, m_target.get(), sender);
}

void TouchBarItem::setPopoverTouchBar(std::unique_ptr<TouchBar> bar) {
    m_popoverTouchBar = std::move(bar);
}

void TouchBarItem::showPopover(QObject*) {
    // Other kinds of item ignore the call, and testing the flag first means an already open
    // popover announces no change.
    if (m_kind == Kind::Popover && !m_popoverShown)
        setAndAnnounce(QStringLiteral("popoverShown"), m_popoverShown, true);
}

void TouchBarItem::dismissPopover(QObject*) {
    if (m_kind == Kind::Popover && m_popoverShown)
        setAndAnnounce(QStringLiteral("popoverShown"), m_popoverShown, false);
}

QVariant TouchBarItem::valueForKey(const QString& key) const {
    if (key == QLatin1String("visible"))
        return m_visible;
    if (key == QLatin1String("enabled"))
        return m_enabled;
    if (key == QLatin1String("popoverShown"))
        return m_popoverShown;
    if (key == QLatin1String("identifier"))
        return m_identifier;
    // Keys not handled above are left to the base class.
    return Observable::valueForKey(key);
}

} // namespace kit
