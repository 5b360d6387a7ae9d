#pragma once

#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/Responder.h"

#include <QImage>
#include <QString>

#include <memory>

namespace kit {

class TouchBar;

// One item of a touch bar. Linux has no touch bar: items are plain state that the Parts fill and tests inspect;
// perform() sends the action as pressing the button would. Observable key: "visible".
class TouchBarItem : public Observable {
public:
    enum class Kind { Button, Popover, Group, Custom };

    TouchBarItem(QString identifier, Kind kind = Kind::Button);
    ~TouchBarItem() override;

    const QString& identifier() const { return m_identifier; }
    Kind kind() const { return m_kind; }

    QString customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(const QString& label) { m_customizationLabel = label; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }

    // The action goes to the target, or along the responder chain when there is none.
    QString action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    Responder* target() const { return m_target.get(); }
    void setTarget(Responder* target) { m_target = target; }
    bool performAction(QObject* sender = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { setAndAnnounce(QStringLiteral("visible"), m_visible, visible); }

    // Popovers: the bar shown when the item is opened (owned by the item).
    TouchBar* popoverTouchBar() const { return m_popoverTouchBar.get(); }
    void setPopoverTouchBar(std::unique_ptr<TouchBar> bar);
    bool showsCloseButton() const { return m_showsCloseButton; }
    void setShowsCloseButton(bool shows) { m_showsCloseButton = shows; }
    // Whether the popover's bar is open in place of the collapsed item. Opening an open popover, or closing a
    // closed one, does nothing. Observable key: "popoverShown".
    bool isPopoverShown() const { return m_popoverShown; }
    void showPopover(QObject* sender = nullptr);
    void dismissPopover(QObject* sender = nullptr);

    QVariant valueForKey(const QString& key) const override;

private:
    QString m_identifier;
    Kind m_kind;
    QString m_customizationLabel;
    QString m_title;
    QString m_imageName;
    QImage m_image;
    QString m_action;
    ResponderRef m_target;
    bool m_enabled = true;
    bool m_visible = true;
    std::unique_ptr<TouchBar> m_popoverTouchBar;
    bool m_showsCloseButton = false;
    bool m_popoverShown = false;
};

} // namespace kit
