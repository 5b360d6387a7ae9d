/*
 * Builds the content pane's view tree and connects it to a window, its filter state and one
 * content tree controller at a time. The views come first: setParentWindowController loads them if
 * needed, creates the bars and takes the window's editor state, and parentWindowDidLoad then
 * attaches the delegates. _createContentTreeController later puts the outline view in the pane's
 * own scroll view, and _releaseContentTreeController undoes that before another outline or
 * teardown. Bar visibility is kept as flags, which _updateContentStackView turns into the layout
 * of bars, dividers and status bar.
 */
#include "App/Content/TLContentViewController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentView.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "App/Content/TLDocumentContentBackgroundView.h"
#include "App/Documents/TLDocument.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Window/FocusBarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskBase/VBExpectedDeallocation.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Box.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/ScrollView.h"
#include "Platform/Kit/StackView.h"
#include "Platform/Kit/TextField.h"
#include "Platform/Kit/Window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace {

QColor windowBackgroundColor() {
    return QApplication::palette().color(QPalette::Window);
}

// A plain widget does not paint the palette's Window colour unless auto-fill is on, so both
// settings are needed. The palette is copied and changed in one role, which keeps the box's other
// colours.
void fillBox(kit::Box* box, const QColor& color) {
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, color);
    box->setPalette(palette);
}

} // namespace

// Only the title and the actions are set up here. The views and bars do not exist until loadView
// and setParentWindowController have run, so code called from here must not rely on them.
TLContentViewController::TLContentViewController(QObject* parent)
    : kit::ViewController(parent) {
    setTitle(QStringLiteral("Content"));
    registerActions();
    registerFocusAndNoteActions();
    registerColumnActions();
    registerSortingActions();
}

// Runs after invalidate or without it. Each step tests its pointer or can be repeated, so what
// invalidate has already released is simply passed over. The views are held by QPointer because
// their Qt parents may have deleted them first.
TLContentViewController::~TLContentViewController() {
    // What is left after invalidate: the notification observers end with their tokens.
    kit::cancelPerforms(static_cast<const QObject*>(this));
    m_liveSearchObservations.clear();
    m_focusObservations.clear();
    m_inspectionSetObservation.reset();
    if (m_tlContentView)
        m_tlContentView->setViewController(nullptr);
    if (m_outlineScrollView)
        m_outlineScrollView->setScrollDelegate({});
    if (m_noteTextScrollView)
        m_noteTextScrollView->setScrollDelegate({});
    if (m_noteTextView) {
        // The signal connections and the delegate are separate links back to this controller, and
        // both have to be cut, since the text view can outlive it.
        m_noteTextView->disconnect(this);
        m_noteTextView->setDelegate(nullptr);
    }
    if (m_splitView)
        m_splitView->setDelegate(nullptr);
    // The order matters: the shown note is given up while its outline is still attached, then the
    // tree controller goes, and the editor state is let go last.
    _stopDisplayingNoteItem();
    _releaseContentTreeController();
    _setEditorState(nullptr);
    // The split view is ours while it is out of the pane (notes inline).
    if (m_splitView && !m_splitView->parent())
        delete m_splitView.data();
}

// --- Views

kit::Box* TLContentViewController::makeBox(bool divider) {
    auto* box = new kit::Box;
    box->setTitlePosition(kit::Box::TitlePosition::NoTitle);
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    box->setContentViewMargins({});
    // One pixel is the default height; loadView raises the three thick dividers to two afterwards.
    if (divider) {
        box->setFixedHeight(1);
        fillBox(box, QApplication::palette().color(QPalette::Mid));
        return box;
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    box->setContentView(content);
    return box;
}

void TLContentViewController::loadView() {
    // The pane as the window's storyboard lays it out: the bar stack, the outline area, the status bar.
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_contentStackView = new kit::StackView(Qt::Vertical);
    m_contentStackView->setSpacing(0);
    m_topDividerBox = makeBox(true);
    m_documentInfoBarBox = makeBox(false);
    m_thickDividerBox = makeBox(true);
    m_focusBarBox = makeBox(false);
    m_secondThickDividerBox = makeBox(true);
    m_filterBarBox = makeBox(false);
    m_thirdThickDividerBox = makeBox(true);
    m_liveSearchBarBox = makeBox(false);
    m_thinDividerBox = makeBox(true);
    m_thickDividerBox->setFixedHeight(2);
    m_secondThickDividerBox->setFixedHeight(2);
    m_thirdThickDividerBox->setFixedHeight(2);
    // The list order is the order from top to bottom. Everything starts as not visible, so the
    // pane opens without bars until _updateContentStackView finds a flag set.
    for (kit::Box* box :
         {m_topDividerBox, m_documentInfoBarBox, m_thickDividerBox, m_focusBarBox, m_secondThickDividerBox,
          m_filterBarBox, m_thirdThickDividerBox, m_liveSearchBarBox, m_thinDividerBox}) {
        m_contentStackView->addArrangedSubview(box);
        m_contentStackView->setVisibilityPriority(kit::StackViewVisibilityPriorityNotVisible, box);
    }
    column->addWidget(m_contentStackView);

    auto* contentView = new TLContentView;
    m_tlContentView = contentView;
    m_splitView = new TLContentNoteSplitView;
    m_outlineScrollView = new TLContentScrollView;
    m_noteTextScrollView = new TLContentScrollView;
    m_noteTextView = new TLContentNoteTextView;
    m_noteTextScrollView->setDocumentView(m_noteTextView);
    // The order of insertion fixes the indexes used below: 0 is the outline, 1 the note. The
    // outline cannot be collapsed and has the only non-zero stretch factor, so extra height goes
    // to it and the note keeps its size.
    m_splitView->addWidget(m_outlineScrollView);
    m_splitView->addWidget(m_noteTextScrollView);
    m_splitView->setCollapsible(0, false);
    m_splitView->setCollapsible(1, true);
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 0);
    // The split view is given a parent but no layout, because the content view sizes its subviews
    // to its own bounds.
    m_splitView->setParent(contentView);
    column->addWidget(contentView, 1);
    contentView->setViewController(this);

    auto* statusBox = new kit::Box;
    statusBox->setTitlePosition(kit::Box::TitlePosition::NoTitle);
    statusBox->setFlat(true);
    statusBox->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    statusBox->setContentViewMargins({});
    auto* statusContent = new QWidget;
    auto* statusLayout = new QHBoxLayout(statusContent);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusBox->setContentView(statusContent);
    // The status bar takes no room until _updateContentStackView finds the counts bar switched on.
    statusBox->setFixedHeight(0);
    m_statusBarBox = statusBox;
    column->addWidget(statusBox);

    setView(top);
}

void TLContentViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // The background wraps the loaded view, so from here on view() answers the background and no
    // longer the widget made in loadView. The box pointers stay valid, since the boxes only move
    // one level down.
    _addBackgroundView();
    _updateContentStackView();
    for (kit::Box* box : {m_documentInfoBarBox, m_focusBarBox, m_filterBarBox, m_liveSearchBarBox, m_statusBarBox})
        fillBox(box, windowBackgroundColor());

    // The scene is looked up by name, so it has to be registered before it is loaded.
    registerStatusStackViewScene();
    kit::SceneContext context;
    context.owner = this;
    auto* stack = kit::loadSceneAs<kit::StackView*>(statusStackViewSceneName(), context);
    // Loading the scene may already have set the outlets through setStatusStackViewOutlets; the
    // returned stack is stored only when it differs.
    if (stack && stack != m_statusStackView)
        m_statusStackView = stack;
    if (m_statusStackView && m_statusBarBox) {
        m_statusStackView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The cast relies on loadView having given the status box's content a QHBoxLayout.
        // Changing the layout there means changing this line too.
        auto* layout = static_cast<QHBoxLayout*>(m_statusBarBox->contentView()->layout());
        layout->addWidget(m_statusStackView, 0, Qt::AlignHCenter);
    }
    // The second pass is needed because the status stack did not exist during the first: only now
    // can it be hidden or shown to match the counts bar.
    _updateContentStackView();

    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // The null sender means that changes from any editor state arrive, including those of other
    // windows, so the handler cannot assume that the notification concerns this pane.
    m_focusObservations.push_back(center.addObserver(
        TLEditorStateFocusedItemIDsDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { _focusItemIDsDidChange(notification); }, this));
    m_focusObservations.push_back(center.addObserver(
        TLItemSetDidUnfocusNotification, nullptr,
        [this](const kit::Notification& notification) { _itemSetDidUnfocus(notification); }, this));
}

void TLContentViewController::_addBackgroundView() {
    QWidget* content = view();
    // The colour is given as a function and not as a value, so a changed application palette is
    // picked up at the next draw.
    auto* background =
        new TLDocumentContentBackgroundView(content, [](kit::Appearance) { return windowBackgroundColor(); });
    setView(background);
}

// --- Set-up

DocumentInfoBarViewController* TLContentViewController::documentInfoBarViewController() const {
    return m_documentInfoBar.data();
}

FocusBarViewController* TLContentViewController::focusBarViewController() const {
    return m_focusBar.data();
}

FilterBarViewController* TLContentViewController::filterBarViewController() const {
    return m_filterBar.data();
}

LiveSearchViewController* TLContentViewController::liveSearchViewController() const {
    return m_liveSearch.data();
}

TLOutlineView* TLContentViewController::outlineView() const {
    return m_outlineView.data();
}

TLWindowController* TLContentViewController::parentWindowController() const {
    return m_parentWindowController.data();
}

// Can be called repeatedly. The same window with a filter controller in place only swaps the
// editor state; a different window, or the same one after invalidate has dropped the filter
// controller, goes through the full set-up. A null window ends with a null editor state.
void TLContentViewController::setParentWindowController(TLWindowController* windowController) {
    // The bars are put into boxes made by loadView, so the views must exist before anything else
    // happens here.
    loadViewIfNeeded();
    if (windowController && windowController == m_parentWindowController && m_filterController) {
        // The window took another editor state: the bars and the filter state stay.
        _setEditorState(windowController->editorState());
        _updateContentStackView();
        return;
    }
    m_parentWindowController = windowController;

    m_filterController = std::make_unique<TLWindowFilterController>(windowController);

    // The info, focus and live search bars are made once and kept for later windows. The filter
    // bar is remade each time because it takes its filter controller in its constructor.
    if (!m_documentInfoBar) {
        m_documentInfoBar = new DocumentInfoBarViewController;
        addChildViewController(m_documentInfoBar);
    }
    m_documentInfoBar->setTlWindowController(windowController);
    // The collaboration bar belongs to the window's collaboration session; it is given through its setter.

    if (m_filterBar) {
        // Its view sits in the filter bar box, which would keep it.
        if (m_filterBar->isViewLoaded())
            delete m_filterBar->view();
        delete m_filterBar.data();
    }
    m_filterBar = new FilterBarViewController(m_filterController.get());
    addChildViewController(m_filterBar);
    if (!m_focusBar) {
        m_focusBar = new FocusBarViewController;
        addChildViewController(m_focusBar);
    }
    if (!m_liveSearch) {
        m_liveSearch = new LiveSearchViewController;
        addChildViewController(m_liveSearch);
    }
    m_liveSearch->setFilterController(m_filterController.get());

    // Old observations are dropped first; otherwise a second call would make every search start
    // and end arrive twice. The live search bar is the sender filter, so searches in other
    // windows' bars do not open this one.
    m_liveSearchObservations.clear();
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    const void* liveSearch = m_liveSearch.data();
    m_liveSearchObservations.push_back(center.addObserver(
        LiveSearchViewController::startSearchingNotification(), liveSearch,
        [this](const kit::Notification& notification) { liveSearchStart(notification); }, this));
    m_liveSearchObservations.push_back(center.addObserver(
        LiveSearchViewController::endSearchingNotification(), liveSearch,
        [this](const kit::Notification& notification) { liveSearchEnd(notification); }, this));

    // The document info bar is missing here because it shares its box with the collaboration bar;
    // _updateContentStackView decides which of the two goes in.
    _putStackedViewControllerInBox(m_filterBar, m_filterBarBox);
    _putStackedViewControllerInBox(m_focusBar, m_focusBarBox);
    _putStackedViewControllerInBox(m_liveSearch, m_liveSearchBarBox);

    // All bars start hidden again, and the update at the end raises those whose flags are set.
    for (kit::Box* box : {m_documentInfoBarBox, m_filterBarBox, m_focusBarBox, m_liveSearchBarBox})
        m_contentStackView->setVisibilityPriority(kit::StackViewVisibilityPriorityNotVisible, box);

    _setEditorState(windowController ? windowController->editorState() : nullptr);
    _updateContentStackView();
}

void TLContentViewController::parentWindowDidLoad() {
    loadViewIfNeeded();
    if (TLContentNoteTextView* noteView = m_noteTextView.data()) {
        noteView->setAcceptRichText(true);
        noteView->setEditable(true);
        // The window calls this again for each editor state it takes.
        noteView->disconnect(this);
        noteView->setDelegate(this);
        connect(noteView, &TLContentNoteTextView::textDidChange, this, [this] { noteTextDidChange(); });
        connect(noteView, &TLContentNoteTextView::textDidEndEditing, this, [this] { noteTextDidEndEditing(); });
    }
    // Assigning a new token replaces the previous observation, so repeated calls leave just one.
    m_inspectionSetObservation = kit::NotificationCenter::defaultCenter().addObserver(
        VIInspectionSetChangedNotification, nullptr,
        [this](const kit::Notification& notification) { _inspectorDidUpdate(notification); },
        this);

    // The scroll views keep this callback and may outlive the controller. The weak pointer expires
    // together with m_alive, after which the callback does nothing and does not touch a dead
    // object.
    std::weak_ptr<int> alive = m_alive;
    auto willScroll = [this, alive](TLContentScrollView* scrollView, const QPointF& point) {
        if (!alive.expired())
            scrollViewWillScrollToPoint(scrollView, point);
    };
    if (m_outlineScrollView)
        m_outlineScrollView->setScrollDelegate(willScroll);
    if (m_noteTextScrollView)
        m_noteTextScrollView->setScrollDelegate(willScroll);
    if (m_splitView)
        m_splitView->setDelegate(this);
    // Has no effect while no outline view exists, which is the case until the tree controller has
    // been created.
    makeOutlineViewFirstResponder();
}

QWidget* TLContentViewController::windowFirstResponder() const {
    TLWindowController* windowController = m_parentWindowController.data();
    if (!windowController || !windowController->isWindowLoaded())
        return nullptr;
    return windowController->window()->firstResponder();
}

// False means either that there is no loaded window or that the window did not accept the change.
// A null widget is passed on as it is; invalidate uses that to take the focus away from the note.
bool TLContentViewController::makeWindowFirstResponder(QWidget* widget) {
    TLWindowController* windowController = m_parentWindowController.data();
    if (!windowController || !windowController->isWindowLoaded())
        return false;
    return windowController->window()->makeFirstResponder(widget);
}

void TLContentViewController::makeOutlineViewFirstResponder() {
    if (m_outlineView)
        makeWindowFirstResponder(m_outlineView);
}

// --- The tree controller

void TLContentViewController::_createContentTreeController() {
    if (m_treeController)
        return;
    TLWindowController* windowController = m_parentWindowController.data();
    if (!windowController)
        return;
    // The editor state is refreshed before the tree controller is made, because the controller and
    // the outline's autosize setting below both read m_editorState.
    _setEditorState(windowController->editorState());

    m_treeController = std::make_unique<ContentTreeController>(windowController);
    ContentTreeController* treeController = m_treeController.get();
    treeController->setEditorState(m_editorState);
    treeController->setDocument(windowController->document());
    treeController->setOutline(windowController->outline());

    // The sender is this one tree controller, so the observation has to be renewed with each new
    // controller; _releaseContentTreeController resets it.
    m_viewColumnsObservation = kit::NotificationCenter::defaultCenter().addObserver(
        ContentTreeControllerViewColumnsDidChangeNotification, static_cast<const void*>(treeController),
        [this](const kit::Notification& notification) { _treeControllerViewColumnsDidChange(notification); }, this);

    m_outlineView = treeController->outlineView();
    if (TLOutlineView* outlineView = m_outlineView.data()) {
        if (m_editorState)
            outlineView->setShouldFillAvailableWidth(m_editorState->outlineColumnShouldAutosize());
        // The pane's own scroll view shows the outline; the tree controller's would go on sizing it.
        if (kit::ScrollView* loaded = treeController->outlineScrollView(); loaded && loaded->widget() == outlineView)
            loaded->takeWidget();
        if (m_outlineScrollView) {
            m_outlineScrollView->setAutomaticallyAdjustsContentInsets(false);
            m_outlineScrollView->setContentInsets({});
            m_outlineScrollView->setDocumentView(outlineView);
        }
        observeOutlineView();
    }

    std::weak_ptr<int> alive = m_alive;
    // Later count changes go through the queued update, while the direct call below fills the
    // fields at once for the new outline.
    treeController->setCounterObserver([this, alive] {
        if (!alive.expired())
            _queueUpdateStatusTextField();
    });

    _updateStatusTextField();
    invalidateShowHideColumnsMenu();
}

// Selection and editing notices are taken from this outline view only. The centre can belong to
// the outline, so the tokens must be cleared before that outline goes away, which is why the
// release starts with them.
void TLContentViewController::observeOutlineView() {
    TLOutlineView* outlineView = m_outlineView.data();
    TLOutline* outline = m_treeController ? m_treeController->outline() : nullptr;
    // The outline view posts through its outline's notification centre.
    kit::NotificationCenter& center =
        outline ? outline->notificationCenter() : kit::NotificationCenter::defaultCenter();
    const void* sender = static_cast<const void*>(outlineView);
    m_outlineViewObservations.clear();
    m_outlineViewObservations.push_back(center.addObserver(
        TLOutlineViewSelectionDidChangeNotification, sender,
        [this](const kit::Notification& notification) { _outlineViewSelectionDidChange(&notification); }, this));
    m_outlineViewObservations.push_back(center.addObserver(
        TLOutlineViewWillBeginEditingNotification, sender,
        [this](const kit::Notification& notification) { _outlineViewWillBeginEditing(notification); }, this));
}

// Can be called with nothing to release, as happens when the destructor follows invalidate. The
// order is observers, then the view's links to the controller, then the controller, then any view
// left in the scroll view.
void TLContentViewController::_releaseContentTreeController() {
    m_outlineViewObservations.clear();
    if (TLOutlineView* outlineView = m_outlineView.data()) {
        outlineView->setDelegate(nullptr);
        outlineView->setTreeController(nullptr);
    }
    m_outlineView = nullptr;
    m_viewColumnsObservation.reset();
    // Moving the controller into a local leaves m_treeController null while invalidate runs, so
    // code called back from there sees no tree controller instead of a half-dismantled one. The
    // controller is destroyed at the end of this block.
    if (std::unique_ptr<ContentTreeController> treeController = std::move(m_treeController)) {
        treeController->setCounterObserver({});
        treeController->invalidate();
    }
    // An outline view the tree controller left behind goes with it.
    if (m_outlineScrollView && m_outlineScrollView->documentView()) {
        // The view is taken out of the scroll view before it is deleted, so the scroll view never
        // holds a deleted document view.
        QWidget* leftover = m_outlineScrollView->documentView();
        m_outlineScrollView->setDocumentView(nullptr);
        delete leftover;
    }
}

// --- Teardown

void TLContentViewController::invalidate() {
    if (VBExpectedDeallocationCheckEnabled()) {
        VBExpectDeallocation(this);
        // The outline view has to be registered here, since the release further down clears the
        // pointer to it.
        if (m_outlineView)
            VBExpectDeallocation(m_outlineView.data());
    }
    m_inspectionSetObservation.reset();
    if (m_noteTextView && windowFirstResponder() == m_noteTextView.data())
        makeWindowFirstResponder(nullptr);
    if (m_tlContentView)
        m_tlContentView->setViewController(nullptr);
    // The live search bar was handed a raw pointer to the filter controller, so it must let go
    // before the controller is destroyed.
    if (m_liveSearch)
        m_liveSearch->setFilterController(nullptr);
    m_filterController.reset();
    _stopDisplayingNoteItem();
    _releaseContentTreeController();
    m_parentWindowController = nullptr;
}

// --- The bar stack

void TLContentViewController::setShowingDocumentInfoBar(bool showing) {
    if (m_showingDocumentInfoBar == showing)
        return;
    m_showingDocumentInfoBar = showing;
    _updateContentStackView();
}

void TLContentViewController::setShowingCollaborationBar(bool showing) {
    if (m_showingCollaborationBar == showing)
        return;
    m_showingCollaborationBar = showing;
    _updateContentStackView();
}

void TLContentViewController::setShowingFocusBar(bool showing) {
    if (m_showingFocusBar == showing)
        return;
    m_showingFocusBar = showing;
    _updateContentStackView();
}

void TLContentViewController::setShowingFilterBar(bool showing) {
    if (m_showingFilterBar == showing)
        return;
    m_showingFilterBar = showing;
    _updateContentStackView();
    // Reached only on a real change, because an unchanged flag returns early.
    if (m_treeController)
        m_treeController->updateSortingMenus();
}

void TLContentViewController::liveSearchStart(const kit::Notification&) {
    // Unlike the other bar setters, this one only stores the flag, so the stack has to be updated
    // explicitly.
    setShowingLiveSearchBar(true);
    _updateContentStackView();
}

void TLContentViewController::liveSearchEnd(const kit::Notification&) {
    setShowingLiveSearchBar(false);
    _updateContentStackView();
}

bool TLContentViewController::showingCountsBar() const {
    return m_editorState && m_editorState->bottomBarVisible();
}

// The setting lives in the editor state and not in the pane. Without one the request is not
// remembered, and the update lays the status bar out at height 0.
void TLContentViewController::setShowingCountsBar(bool showing) {
    if (m_editorState)
        m_editorState->setBottomBarVisible(showing);
    _updateContentStackView();
}

// Works out the whole stack from the flags each time, so it can be called after any change and in
// any order. Before the views are loaded it returns at once, and the flags take effect when
// viewDidLoad calls it.
void TLContentViewController::_updateContentStackView() {
    if (!m_contentStackView)
        return;
    // The flag is tested first, so a bar that is switched off is not asked for its view here. A
    // set flag without a controller counts as hidden: with the collaboration flag on but no such
    // bar given, the document info bar keeps its place.
    auto hasView = [](kit::ViewController* controller) { return controller && controller->view(); };
    const bool d = m_showingDocumentInfoBar && hasView(m_documentInfoBar);
    const bool c = m_showingCollaborationBar && hasView(m_collaborationBar);
    const bool f = m_showingFocusBar && hasView(m_focusBar);
    const bool r = m_showingFilterBar && hasView(m_filterBar);
    const bool l = m_showingLiveSearchBar;

    // The collaboration bar takes the document info bar's place; only one of them is in the box.
    kit::ViewController* infoBar = c ? m_collaborationBar.data() : m_documentInfoBar.data();
    kit::ViewController* otherBar = c ? m_documentInfoBar.data() : m_collaborationBar.data();
    // Only a view that sits in this box is taken out, and an unloaded one is not loaded just to be
    // removed. It is hidden first because a widget without a parent is a window of its own in Qt.
    if (otherBar && otherBar->isViewLoaded() &&
        otherBar->view()->parentWidget() == m_documentInfoBarBox->contentView()) {
        otherBar->view()->hide();
        otherBar->view()->setParent(nullptr);
    }
    if (infoBar && infoBar->view()->parentWidget() != m_documentInfoBarBox->contentView())
        _putStackedViewControllerInBox(infoBar, m_documentInfoBarBox);

    const bool any = d || c || f || r || l;
    _barViewShowOrHideInStackView(m_documentInfoBarBox, d || c);
    // A divider shows only when its own bar and some bar below it are visible, so neighbours get
    // exactly one line between them. With focus and live search alone, f and l are true: the
    // second thick divider shows, while the first (no info bar) and the third (no filter bar) stay
    // hidden. The thin and top dividers frame the stack whenever any bar is visible.
    _barViewShowOrHideInStackView(m_thickDividerBox, (d || c) && (f || r || l));
    _barViewShowOrHideInStackView(m_focusBarBox, f);
    _barViewShowOrHideInStackView(m_secondThickDividerBox, f && (r || l));
    _barViewShowOrHideInStackView(m_filterBarBox, r);
    _barViewShowOrHideInStackView(m_thirdThickDividerBox, r && l);
    _barViewShowOrHideInStackView(m_liveSearchBarBox, l);
    _barViewShowOrHideInStackView(m_thinDividerBox, any);
    _barViewShowOrHideInStackView(m_topDividerBox, any);

    const bool counts = showingCountsBar();
    m_statusBarBoxHeight = counts ? 22.0 : 0.0;
    if (m_statusBarBox)
        m_statusBarBox->setFixedHeight(int(m_statusBarBoxHeight));
    if (m_statusStackView)
        m_statusStackView->setHidden(!counts);
}

void TLContentViewController::_barViewShowOrHideInStackView(QWidget* box, bool show) {
    if (!box || !m_contentStackView)
        return;
    const float wanted = show ? kit::StackViewVisibilityPriorityMustHold : kit::StackViewVisibilityPriorityNotVisible;
    // The priority is set only when it differs, so repeated updates do not touch boxes that are
    // already right.
    if (m_contentStackView->visibilityPriorityForView(box) != wanted)
        m_contentStackView->setVisibilityPriority(wanted, box);
}

void TLContentViewController::_putStackedViewControllerInBox(kit::ViewController* controller, kit::Box* box) {
    if (!controller || !box || !box->contentView())
        return;
    QWidget* barView = controller->view();
    QWidget* content = box->contentView();
    barView->setParent(content);
    if (QLayout* layout = content->layout())
        layout->addWidget(barView);
    // Qt hides a widget when its parent changes, so it must be shown again explicitly. Whether it
    // is seen still depends on the box's visibility priority.
    barView->show();
}

// --- Background

void TLContentViewController::updateBackgroundColor() {
    _updateNoteViewBackgroundColor();
    // The background view paints the window background colour on every draw.
    if (QWidget* root = view())
        root->update();
}

void TLContentViewController::_updateNoteViewBackgroundColor() {
    // The note takes the outline's background so that both halves of the split match. While there
    // is no outline view, the note keeps the colour it had.
    if (m_noteTextView && m_outlineView)
        m_noteTextView->setBackgroundColor(m_outlineView->backgroundColor());
}
