/*
 * Creates a controller's view on first request and turns the view's Qt show and hide events into
 * appearance callbacks. setView installs this object as event filter on the view, and m_visible
 * pairs the callbacks. Parent and child controllers are plain QObject parenting.
 */
#include "Platform/Kit/ViewController.h"

#include <QEvent>
#include <QWidget>

namespace kit {

ViewController::ViewController(QObject* parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    if (m_view) {
        m_view->removeEventFilter(this);
        // A view with a Qt parent is left for that parent to delete.
        if (!m_view->parent())
            delete m_view.data();
    }
}

QString ViewController::responderName() const {
    return QStringLiteral("ViewController(%1)").arg(m_title);
}

QWidget* ViewController::view() {
    // m_loading stops recursion: a loadView that calls view() gets the current pointer, possibly
    // null, instead of loading again. It is cleared before viewDidLoad, when the view already
    // exists.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view)
            setView(new QWidget);
        m_loading = false;
        viewDidLoad();
    }
    return m_view.data();
}

void ViewController::loadView() {
    setView(new QWidget);
}

void ViewController::setView(QWidget* view) {
    if (m_view == view)
        return;
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    // A view already on screen gets no appear callbacks here, but its next hide runs the disappear
    // pair.
    m_visible = view && view->isVisible();
    if (view)
        view->installEventFilter(this);
}

ViewController* ViewController::parentViewController() const {
    return qobject_cast<ViewController*>(parent());
}

QList<ViewController*> ViewController::childViewControllers() const {
    return findChildren<ViewController*>(QString(), Qt::FindDirectChildrenOnly);
}

void ViewController::addChildViewController(ViewController* child) {
    if (child && child != this)
        child->setParent(this);
}

void ViewController::removeFromParentViewController() {
    if (parentViewController())
        setParent(nullptr);
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Show && !m_visible) {
            viewWillAppear();
            m_visible = true;
            viewDidAppear();
        } else if (event->type() == QEvent::Hide && m_visible) {
            viewWillDisappear();
            m_visible = false;
            viewDidDisappear();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
