/*
 * Keeps an item's own state in step with the widget action that stands for it in a Qt toolbar: the
 * setters store a value, then push it to the action and, for tool tip and enabled state, to the
 * custom view. Triggering the action runs performAction, which sends the item's action through the
 * application. Validation goes the other way: the application's answer comes back through
 * setEnabled.
 */
#include "Platform/Kit/ToolbarItem.h"

#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Toolbar.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <QWidgetAction>

namespace kit {

ToolbarItem::ToolbarItem(const QString& itemIdentifier, QObject* parent)
    : QObject(parent)
    , m_identifier(itemIdentifier)
    , m_qaction(new QWidgetAction(this)) {
    connect(m_qaction, &QAction::triggered, this, [this] { performAction(); });
}

ToolbarItem::~ToolbarItem() {
    // The guarded pointer is null if the menu item already died elsewhere, so nothing is deleted
    // twice.
    delete m_menuForm.data();
}

Toolbar* ToolbarItem::toolbar() const {
    return qobject_cast<Toolbar*>(parent());
}

void ToolbarItem::setLabel(const QString& label) {
    m_label = label;
    m_qaction->setText(label);
    emit changed();
}

void ToolbarItem::setToolTip(const QString& toolTip) {
    m_toolTip = toolTip;
    m_qaction->setToolTip(toolTip);
    if (m_view)
        m_view->setToolTip(toolTip);
}

void ToolbarItem::setImage(const QImage& image) {
    m_image = image;
    m_qaction->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    emit changed();
}

void ToolbarItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_qaction->setEnabled(enabled);
    if (m_view)
        m_view->setEnabled(enabled);
}

void ToolbarItem::setView(QWidget* view) {
    if (m_view == view)
        return;
    // The widget action owns its default widget; an old view goes with the swap.
    static_cast<QWidgetAction*>(m_qaction)->setDefaultWidget(view);
    m_view = view;
    // A new view knows nothing of earlier setEnabled and setToolTip calls, so the stored state is
    // applied to it here.
    if (view) {
        view->setEnabled(m_enabled);
        if (!m_toolTip.isEmpty())
            view->setToolTip(m_toolTip);
    }
    emit changed();
}

MenuItem* ToolbarItem::menuFormRepresentation() const {
    return m_menuForm.data();
}

void ToolbarItem::setMenuFormRepresentation(MenuItem* item) {
    if (m_menuForm == item)
        return;
    delete m_menuForm.data();
    m_menuForm = item;
}

void ToolbarItem::validate() {
    if (!m_autovalidates || m_action.isEmpty())
        return;
    // Validators run code outside this class that may delete the item, so the guard is checked
    // before setEnabled touches members. An expired target disables the item without asking the
    // application.
    const QPointer<ToolbarItem> self(this);
    const bool enabled =
        !m_target.isExpired() && Application::shared().validateUserInterfaceItemAtTarget(*this, m_target.get());
    if (self)
        setEnabled(enabled);
}

bool ToolbarItem::performAction() {
    if (m_action.isEmpty() || !m_enabled || m_target.isExpired())
        return false;
    return Application::shared().sendAction(m_action, m_target.get(), this);
}

} // namespace kit
