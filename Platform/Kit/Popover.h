#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>

namespace kit {

class ViewController;

// Told about a popover's showing and closing; may keep a transient popover open.
class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual bool popoverShouldClose(class Popover& /*popover*/) { return true; }
    virtual void popoverWillShow(Popover& /*popover*/) {}
    virtual void popoverDidShow(Popover& /*popover*/) {}
    virtual void popoverWillClose(Popover& /*popover*/) {}
    virtual void popoverDidClose(Popover& /*popover*/) {}
};

// A floating panel next to a rectangle of a view, showing a view controller's view. Transient popovers close
// when the user clicks elsewhere; application-defined ones only when told. Ownership: the content view controller
// is not owned; its view is shown inside while open and handed back when closed.
class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Behavior { ApplicationDefined, Transient, Semitransient };

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    ViewController* contentViewController() const;
    void setContentViewController(ViewController* controller);
    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize& size) { m_contentSize = size; }
    Behavior behavior() const { return m_behavior; }
    void setBehavior(Behavior behavior) { m_behavior = behavior; }
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }
    PopoverDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate* delegate) { m_delegate = delegate; }

    // Shows beside `rect` (in `view`'s coordinates) on the preferred edge.
    void showRelativeToRect(const QRect& rect, QWidget* view, Qt::Edge preferredEdge);
    bool isShown() const { return m_shown; }
    Qt::Edge shownEdge() const { return m_edge; }
    // Closes without asking the delegate.
    void close();
    // Closes when the delegate agrees.
    void performClose(QObject* sender = nullptr);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void finishClosing();

    QPointer<ViewController> m_controller;
    PopoverDelegate* m_delegate = nullptr;
    QSize m_contentSize;
    Behavior m_behavior = Behavior::ApplicationDefined;
    Qt::Edge m_edge = Qt::BottomEdge;
    bool m_animates = true;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace kit
