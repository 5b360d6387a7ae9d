#pragma once

#include "Platform/Kit/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

namespace kit {

// Loads its view in code (loadView, then viewDidLoad) and hears when it appears and disappears. A view controller is
// not put into the responder chain by itself: whoever wants it there sets next responders (R2).
// Ownership: owns its view unless a Qt parent took it (the view is deleted with the controller if still alive);
// owns its child view controllers.
class ViewController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(QWidget* view);
    void loadViewIfNeeded() { view(); }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QVariant representedObject() const { return m_representedObject; }
    virtual void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    ViewController* parentViewController() const;
    QList<ViewController*> childViewControllers() const;
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();

    // Whether the view is on screen now (between viewDidAppear and viewWillDisappear).
    bool isViewVisible() const { return m_visible; }

    QString responderName() const override;

protected:
    // Makes the view; the default makes an empty widget.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    QString m_title;
    QVariant m_representedObject;
    bool m_visible = false;
    bool m_loading = false;
};

} // namespace kit
