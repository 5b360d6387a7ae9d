/*
 * Runs the live search bar: it builds the search field, sends its searches to the window filter
 * controller and posts notifications when the bar should appear or go away. The view is loaded
 * from a scene whose builder hands the field to setSearchField. The field and the filter
 * controller can arrive in either order, so wireSearchField is called from each place where one of
 * them may have changed. startLiveSearch switches the search on or off by focus, and cancel ends
 * it and empties the field.
 */
#include "App/Filters/LiveSearchViewController.h"

#include "App/Filters/BarScene.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Filters/TLWindowFilterController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/Window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>

namespace {

// The field is given to the owner while the view is still being built, so it is already set when
// viewDidLoad runs.
std::any buildLiveSearchBar(const kit::SceneContext& context) {
    auto* owner = context.ownerAs<LiveSearchViewController>();
    QHBoxLayout* layout = nullptr;
    QWidget* bar = makeBarRoot(QStringLiteral("LiveSearchBar"), layout, 4);
    auto* field = new kit::SearchField(bar);
    field->setPlaceholderString(kit::localized(QStringLiteral("Search")));
    field->setSendsSearchStringImmediately(true);
    layout->addWidget(field);
    if (owner)
        owner->setSearchField(field);
    return static_cast<QWidget*>(bar);
}

} // namespace

LiveSearchViewController::LiveSearchViewController(QObject* parent)
    : kit::ViewController(parent) {
    Responder::addAction(QStringLiteral("startLiveSearch:"), [this](QObject* sender) { startLiveSearch(sender); });
    Responder::addAction(QStringLiteral("cancel:"), [this](QObject* sender) { cancel(sender); });
}

LiveSearchViewController::~LiveSearchViewController() = default;

QString LiveSearchViewController::startSearchingNotification() {
    static const QString name = QStringLiteral("LiveSearchViewControllerWillStartSearching");
    return name;
}

QString LiveSearchViewController::endSearchingNotification() {
    static const QString name = QStringLiteral("LiveSearchViewControllerDidEndSearching");
    return name;
}

void LiveSearchViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildLiveSearchBar);
}

void LiveSearchViewController::viewDidLoad() {
    wireSearchField();
    if (m_searchField)
        m_searchField->setSearchButtonImage(filterSymbolIcon(QStringLiteral("line.3.horizontal.decrease")));
}

// Setting the same field twice returns early, which keeps its signals from being connected a
// second time. A replaced field is disconnected from this controller first.
void LiveSearchViewController::setSearchField(kit::SearchField* field) {
    if (m_searchField == field)
        return;
    if (m_searchField)
        disconnect(m_searchField, nullptr, this, nullptr);
    m_searchField = field;
    if (!field)
        return;
    // The field's delegate messages; its clear button is its cancel button.
    connect(field, &kit::SearchField::didStartSearching, this, [this] { searchFieldDidStartSearching(m_searchField); });
    connect(field, &kit::SearchField::didEndSearching, this, [this] { searchFieldDidEndSearching(m_searchField); });
    // The field's clear button becomes the bar's cancel: the bar hides before the field empties.
    if (QAction* clear = field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        // Removes the line edit's own clearing from the button, so that pressing it runs cancel
        // alone. The action is found by an internal Qt object name; if it is not found, the button
        // keeps its usual behaviour.
        disconnect(clear, &QAction::triggered, nullptr, nullptr);
        connect(clear, &QAction::triggered, this, [this] { cancel(m_searchField); });
    }
    wireSearchField();
}

// Before the view is loaded nothing is wired here; viewDidLoad does it later with the controller
// stored now.
void LiveSearchViewController::setFilterController(TLWindowFilterController* filterController) {
    m_filterController = filterController;
    if (isViewLoaded())
        wireSearchField();
}

// Safe to repeat, as it just sets the target and action again. Without a filter controller the
// target is null.
void LiveSearchViewController::wireSearchField() {
    if (!m_searchField)
        return;
    m_searchField->setTarget(m_filterController.data());
    m_searchField->setAction(QStringLiteral("userDidSearch:"));
}

bool LiveSearchViewController::searchFieldHoldsFocus() const {
    // A field hidden with its bar holds no focus, whatever the window last recorded.
    if (!m_searchField || !m_searchField->isVisibleTo(m_searchField->window()))
        return false;
    // Focus may sit on a child widget inside the field, so descendants count as the field itself.
    auto holds = [this](const QWidget* widget) {
        return widget && (widget == m_searchField || m_searchField->isAncestorOf(widget));
    };
    if (auto* window = qobject_cast<kit::Window*>(m_searchField->window()); window && holds(window->firstResponder()))
        return true;
    // The window's own record is tried first; Qt's application-wide focus covers a field in
    // another kind of window or a record that differs.
    return holds(QApplication::focusWidget());
}

// Acts as a toggle: the first call shows the bar and focuses the field, and a second call with the
// focus still there posts the end notification. The focus is tested before anything is posted,
// since showing or hiding the bar can change it.
void LiveSearchViewController::startLiveSearch(QObject*) {
    loadViewIfNeeded();
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    if (searchFieldHoldsFocus()) {
        center.post(endSearchingNotification(), this);
    } else {
        // The content pane shows the bar before the field takes the focus.
        center.post(startSearchingNotification(), this);
        if (m_searchField) {
            if (auto* window = qobject_cast<kit::Window*>(m_searchField->window()))
                window->makeFirstResponder(m_searchField);
            else
                m_searchField->setFocus(Qt::ShortcutFocusReason);
        }
    }
    // Runs in both cases, so the filter controller takes in the field's present text whether the
    // search has just started or ended. Unlike cancel, this leaves the text in the field.
    if (m_filterController && m_searchField)
        m_filterController->userDidSearch(m_searchField);
}

void LiveSearchViewController::cancel(QObject*) {
    // The field empties itself on the next turn, after the bar is hidden.
    QPointer<kit::SearchField> field = m_searchField;
    // Although scheduled first, this runs after the notification below, because a zero delay still
    // waits for the run loop. The field is held weakly, as it may be deleted before then.
    kit::RunLoop::main().performAfterDelay(this, QStringLiteral("cancel:"), {}, kit::Interval(0),
                                           [field](const QVariant&) {
                                               // Emptying the field sends its action.
                                               if (field)
                                                   field->setStringValue(QString());
                                           });
    kit::NotificationCenter::defaultCenter().post(endSearchingNotification(), this);
}

// The sender is passed on unchanged, so the filter controller sees the search field and not this
// controller.
void LiveSearchViewController::searchFieldDidStartSearching(QObject* sender) {
    if (m_filterController)
        m_filterController->searchFieldDidStartSearching(sender);
}

void LiveSearchViewController::searchFieldDidEndSearching(QObject* sender) {
    if (m_filterController)
        m_filterController->searchFieldDidEndSearching(sender);
}

TLWindowFilterController* LiveSearchViewController::filterController() const {
    return m_filterController;
}
