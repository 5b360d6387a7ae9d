/*
 * Keeps one outline window in step with three things that can be replaced under it: the document,
 * the outline its book holds, and the editor state that stores the window's view settings. Each
 * source has its own list of observers, which is emptied before the source goes and filled again
 * for the next one. Attaching a document ends in _bookOutlineDidChange, which hands the outline to
 * the panes; detaching and reverting first run _bookOutlineWillChange, which makes them let go. A
 * new editor state goes through setEditorState, which restores frame and panes once the window is
 * loaded. Pane toggles travel the other way, into the state, through a save put off to the run
 * loop.
 */
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLScriptingItemTreeController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskAppKit/VAWindowCascade.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFPerform.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"

#include <QScreen>
#include <QSet>
#include <QSplitter>

#include <cmath>

namespace {

// Set only while withInstantiationEditorState runs.
std::shared_ptr<TLEditorState>& instantiationSlot() {
    // A function-local static is built on first use, so the slot does not depend on the order in
    // which other files' statics are initialised.
    static std::shared_ptr<TLEditorState> slot;
    return slot;
}
// Guards against nesting: there is one slot, and an inner call would overwrite the outer call's
// state and then clear it.
bool instantiating = false;

constexpr double kContentMinimumThickness = 215;
constexpr double kInspectorThickness = 257;
constexpr unsigned kMinimumRestoredSidebarWidth = 150;
// Where an untitled window starts, as fractions of its screen's visible area.
constexpr float kUntitledLeftFraction = 0.15f;
constexpr float kUntitledTopFraction = 0.05f;

const QString kLocaleDidChangeNotification = QStringLiteral("NSCurrentLocaleDidChangeNotification");
const QString kSaveSplitViewStateSelector = QStringLiteral("_saveSplitViewStateNow:");
const QString kResetSidebarThicknessSelector = QStringLiteral("delayedResetOfSidebarThickness");

// Null entries are skipped, and the result has neither order nor repeats, so two focus lists
// naming the same items compare equal.
QSet<QString> identifierSet(const QList<TLItem*>& items) {
    QSet<QString> identifiers;
    for (const TLItem* item : items) {
        if (item)
            identifiers.insert(item->identifier());
    }
    return identifiers;
}

} // namespace

// The window starts with an editor state of its own, so m_editorState is set before a document or
// the loading of the window supplies another.
TLWindowController::TLWindowController(kit::Window* window, QObject* parent)
    : VAToolbarWindowController(window, parent)
    , m_editorState(std::make_shared<TLEditorState>()) {
    // Placement is the frame restoration's; resizes are not split state until it has run.
    m_shouldIgnoreWindowResize = true;
    setShouldCascadeWindows(false);
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    m_classObservations.push_back(center.addObserver(
        SectionsTreeControllerDidAddNewlineNotification, nullptr,
        [this](const kit::Notification& notification) { sectionsTreeControllerDidAddNewline(notification.object()); },
        this));
    registerToolbarActions();
    // The View menu's pane commands.
    kit::Responder::addAction(QStringLiteral("toggleSidebarVisibility:"),
                              [this](QObject* sender) { toggleSidebarVisibility(sender); });
    kit::Responder::addAction(QStringLiteral("toggleInspectorPanel:"),
                              [this](QObject* sender) { toggleInspectorPanel(sender); });
    kit::Responder::addAction(QStringLiteral("chooseTemplateThemeForDocument:"),
                              [this](QObject* sender) { chooseTemplateThemeForDocument(sender); });
    addThemePickerValidator();
    addNewWindowCommands();
    kit::Responder::addAction(QStringLiteral("performActionFromDocumentInfoBar"),
                              [this](QObject*) { performActionFromDocumentInfoBar(); });
    kit::Responder::addAction(QStringLiteral("dismissDocumentInfoBar"), [this](QObject*) { dismissDocumentInfoBar(); });
    kit::Responder::addAction(QStringLiteral("displayDocumentInfoExpanation:"),
                              [this](QObject* sender) { displayDocumentInfoExpanation(sender); });
    registerWindowCommands();
    registerCollaborationCommands();
    m_classObservations.push_back(center.addObserver(
        TLSchemaColumnsDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) {
            // The notification is taken from any sender: the columns menu is invalidated each
            // time, and the sender is passed on to _columnsDidChange.
            if (m_contentViewController)
                m_contentViewController->invalidateShowHideColumnsMenu();
            _columnsDidChange(notification.object());
        },
        this));
    registerSearchAndFindCommands();
}

TLWindowController::~TLWindowController() {
    // Everything that could call back into this object is ended first, the delayed performs and
    // then the observers, so that deleting the window further down cannot reach a handler through
    // them.
    kit::RunLoop::main().cancelPerforms(this);
    _stopObservingWindowAppearance();
    _stopObservingDocumentNotifications();
    _stopObservingOutlineNotifications();
    _stopObservingEditorStateNotifications();
    stopObservingCollaboration();
    m_windowObservations.clear();
    m_classObservations.clear();
    if (m_scriptTreeController)
        m_scriptTreeController->invalidate();
    if (isWindowLoaded()) {
        kit::Window* host = window();
        // The window points back here as its delegate and next responder; both links are cut
        // before the delete, so that messages sent during its teardown are not routed to an object
        // under destruction.
        if (host->delegate())
            host->setDelegate(nullptr);
        host->setNextResponder(nullptr);
        // The panes go while this controller is still whole: their teardown may ask it for its state.
        delete host;
    }
}

// --- Class operations ---

void TLWindowController::withInstantiationEditorState(std::shared_ptr<TLEditorState> editorState,
                                                      const std::function<void()>& perform) {
    VB_ASSERT(!instantiating);
    VB_ASSERT(kit::RunLoop::isMainThread());
    instantiating = true;
    instantiationSlot() = std::move(editorState);
    // A window loaded inside perform finds the state in windowDidLoad. One loaded after this
    // method has returned finds an empty slot and gets a fresh state instead.
    if (perform)
        perform();
    instantiationSlot().reset();
    instantiating = false;
}

std::shared_ptr<TLEditorState> TLWindowController::instantiationEditorState() {
    return instantiationSlot();
}

const QList<float>& TLWindowController::zoomLevels() {
    static const QList<float> levels{0.5f, 0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    return levels;
}

// --- Model ---

TLOutline* TLWindowController::outline() const {
    return m_book ? m_book->outline() : nullptr;
}

// The cast gives null both for no document and for a document of another class, so callers have
// one case to test.
TLDocument* TLWindowController::document() const {
    return dynamic_cast<TLDocument*>(typedDocument());
}

// --- Panes ---

kit::SplitViewController* TLWindowController::mainSplitViewController() const {
    // The split view controller is the window's content view controller. With other content, or
    // none, this is null, and the pane getters find nothing until that changes.
    return qobject_cast<kit::SplitViewController*>(contentViewController());
}

QSplitter* TLWindowController::mainSplitView() const {
    kit::SplitViewController* split = mainSplitViewController();
    return split ? split->splitView() : nullptr;
}

TLContentViewController* TLWindowController::tlContentViewController() const {
    return m_contentViewController.data();
}

void TLWindowController::updateSortingMenu(kit::Menu* menu) {
    if (ContentTreeController* tree = treeController())
        tree->updateSortingMenu(menu);
}

ContentTreeController* TLWindowController::treeController() const {
    return m_contentViewController ? m_contentViewController->treeController() : nullptr;
}

TLSidebarViewController* TLWindowController::sidebarViewController() {
    if (m_sidebarViewController)
        return m_sidebarViewController.data();
    kit::SplitViewController* split = mainSplitViewController();
    if (!split)
        return nullptr;
    TLSidebarViewController* sidebar = viewControllerOfClass<TLSidebarViewController>(*split);
    // Stored before the sidebar is attached, so that if attaching asks this controller for its
    // sidebar, the inner call returns at the top instead of attaching a second time.
    m_sidebarViewController = sidebar;
    if (sidebar)
        sidebar->setParentWindowController(this);
    return sidebar;
}

TLInspectorContainerViewController* TLWindowController::inspectorViewController() {
    if (m_inspectorViewController)
        return m_inspectorViewController.data();
    kit::SplitViewController* split = mainSplitViewController();
    if (!split)
        return nullptr;
    TLInspectorContainerViewController* inspector = viewControllerOfClass<TLInspectorContainerViewController>(*split);
    m_inspectorViewController = inspector;
    if (inspector)
        attachInspectorContainer(*inspector);
    return inspector;
}

QString TLWindowController::inspectorSelectionRelativeNameForObject(const std::any& object,
                                                                  const QList<std::any>& objects,
                                                                  const VIInspectionSet&) const {
    return m_contentViewController ? m_contentViewController->selectionRelativeNameForObject(object, objects)
                                   : QString();
}

void TLWindowController::outlineViewDraggingPerformed(TLOutlineView*, QDropEvent*) {
    if (TLSectionsViewController* sections = sectionsViewController())
        sections->contentTreeControllerDidPerformDrag();
}

TLSectionsViewController* TLWindowController::sectionsViewController() {
    // This route looks up and attaches the sidebar if that has not happened yet. Code that must
    // not cause this, such as setIsClosing and _bookOutlineWillChange, tests
    // m_sidebarViewController instead.
    TLSidebarViewController* sidebar = sidebarViewController();
    return sidebar ? sidebar->sectionsViewController() : nullptr;
}

TLStylesViewController* TLWindowController::stylesViewController() {
    TLSidebarViewController* sidebar = sidebarViewController();
    return sidebar ? sidebar->stylesTabController() : nullptr;
}

kit::SplitViewItem* TLWindowController::sidebarSplitViewItem() {
    // The item is configured once, when it is first found, and returned from the stored pointer
    // afterwards. A null result is not remembered: the next call looks again, so asking too early
    // costs nothing.
    if (!m_sidebarSplitViewItem) {
        kit::SplitViewController* split = mainSplitViewController();
        TLSidebarViewController* sidebar = sidebarViewController();
        if (!split || !sidebar)
            return nullptr;
        kit::SplitViewItem* item = split->splitViewItemForViewController(sidebar);
        if (!item)
            return nullptr;
        item->setCanCollapse(true);
        item->setCanCollapseFromWindowResize(true);
        // Full screen may begin before this item is first asked for, in which case setInFullScreen
        // had nothing to set; the flag makes up for that here.
        item->setSpringLoaded(m_inFullScreen);
        m_sidebarSplitViewItem = item;
    }
    return m_sidebarSplitViewItem.data();
}

kit::SplitViewItem* TLWindowController::contentSplitViewItem() {
    if (!m_contentSplitViewItem) {
        kit::SplitViewController* split = mainSplitViewController();
        if (!split || !m_contentViewController)
            return nullptr;
        kit::SplitViewItem* item = split->splitViewItemForViewController(m_contentViewController.data());
        if (!item)
            return nullptr;
        item->setMinimumThickness(kContentMinimumThickness);
        m_contentSplitViewItem = item;
    }
    return m_contentSplitViewItem.data();
}

kit::SplitViewItem* TLWindowController::inspectorSplitViewItem() {
    if (!m_inspectorSplitViewItem) {
        kit::SplitViewController* split = mainSplitViewController();
        TLInspectorContainerViewController* inspector = inspectorViewController();
        if (!split || !inspector)
            return nullptr;
        kit::SplitViewItem* item = split->splitViewItemForViewController(inspector);
        if (!item)
            return nullptr;
        // Equal minimum and maximum hold the inspector at 257, so dragging its divider cannot
        // resize it; it is either that wide or collapsed.
        item->setMinimumThickness(kInspectorThickness);
        item->setMaximumThickness(kInspectorThickness);
        item->setCanCollapse(true);
        m_inspectorSplitViewItem = item;
    }
    return m_inspectorSplitViewItem.data();
}

TLScriptingItemTreeController* TLWindowController::scriptTreeController() {
    // Callers never ask a closing window; it answers none rather than a tree over a departing outline.
    VB_ASSERT(!m_isClosing);
    if (m_isClosing)
        return nullptr;
    if (!m_scriptTreeController) {
        TLOutline* current = outline();
        if (!current)
            return nullptr;
        // The tree gets raw pointers to the state and the outline. setEditorState therefore hands
        // it each new state, and _bookOutlineWillChange drops it before the outline goes.
        m_scriptTreeController = std::make_unique<TLScriptingItemTreeController>(m_editorState.get(), current);
    }
    return m_scriptTreeController.get();
}

TLOutlineView* TLWindowController::outlineView() const {
    // The content pane's own outline view comes first; the one given to setOutlineView serves
    // while there is no pane or the pane has no view.
    if (m_contentViewController) {
        if (TLOutlineView* view = m_contentViewController->outlineView())
            return view;
    }
    return m_outlineView.data();
}

void TLWindowController::setOutlineView(TLOutlineView* outlineView) {
    m_outlineView = outlineView;
}

kit::SegmentedControl* TLWindowController::styleToolbarSegmentedControl() const {
    return m_styleToolbarSegmentedControl.data();
}

void TLWindowController::setStyleToolbarSegmentedControl(kit::SegmentedControl* control) {
    m_styleToolbarSegmentedControl = control;
}

kit::PopUpButton* TLWindowController::scalePopUpButton() const {
    return m_scalePopUpButton.data();
}

void TLWindowController::setScalePopUpButton(kit::PopUpButton* popUp) {
    m_scalePopUpButton = popUp;
}

// --- Flags ---

void TLWindowController::setIsClosing(bool closing) {
    m_isClosing = closing;
    if (TLOutlineView* view = outlineView())
        view->setIsClosing(closing);
    // The stored pointer is used, not sidebarViewController(), so that closing does not look up
    // and attach a sidebar that was not in use.
    if (m_sidebarViewController)
        m_sidebarViewController->setIsClosing(closing);
}

void TLWindowController::setInFullScreen(bool inFullScreen) {
    // While this flag is set _saveSplitViewStateWhenIdle asks for no save, which keeps the pane
    // layout of a full-screen window out of the editor state.
    m_inFullScreen = inFullScreen;
    if (kit::SplitViewItem* item = sidebarSplitViewItem())
        item->setSpringLoaded(inFullScreen);
    _updateOutlineViewCanResizeColumns();
}

bool TLWindowController::hasUnsavedMetadata() const {
    return m_editorState && m_editorState->hasUnsavedMetadata();
}

int TLWindowController::screenMode() {
    // The leading :: picks the free function taking a window; inside the class the bare name would
    // mean this method. A window that is not loaded counts as normal, and asking does not load it.
    return isWindowLoaded() ? ::screenMode(*window()) : TLWindowScreenModeNormal;
}

void TLWindowController::_updateOutlineViewCanResizeColumns() {
    if (TLOutlineView* view = outlineView())
        view->setCanResizeColumns(true);
}

// --- Window loading ---

void TLWindowController::windowWillLoad() {
    VAToolbarWindowController::windowWillLoad();
    makeInspectorRegistry();
}

void TLWindowController::windowDidLoad() {
    kit::Window* host = window();
    VAWindowUseExpandedToolbarStyle(host);
    host->setDelegate(this);
    VAToolbarWindowController::windowDidLoad();
    // Picks up the state parked by withInstantiationEditorState. An empty slot passes null, for
    // which setEditorState makes a new state.
    setEditorState(instantiationSlot() ? instantiationSlot() : nullptr);
    // Called for its effect: setEditorState has just found the content pane and cleared the stored
    // split item, and this call finds the item again and sets its minimum thickness.
    contentSplitViewItem();
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    if (QSplitter* splitView = mainSplitView()) {
        m_windowObservations.push_back(center.addObserver(
            kit::SplitViewDidResizeSubviewsNotification, splitView,
            [this](const kit::Notification&) { _splitViewDidResizeSubviews(); },
            this));
    }
    m_windowObservations.push_back(center.addObserver(
        kLocaleDidChangeNotification, nullptr,
        [this](const kit::Notification&) {
            if (m_contentViewController)
                m_contentViewController->updateLocaleSpecificSettings();
        },
        this));
    _startObservingWindowAppearance();
    // Gives the title bar its starting look; later changes of appearance arrive through
    // appearanceDidChange.
    setTitlebarAppearanceDark(kit::isDarkAppearance(window()->effectiveAppearance()));
    if (kit::SplitViewItem* item = sidebarSplitViewItem())
        item->setSpringLoaded(m_inFullScreen);
}

// --- Editor state ---

void TLWindowController::setEditorState(std::shared_ptr<TLEditorState> editorState) {
    // The observers are bound to the old state object, so they end before m_editorState is
    // replaced and start again on the new one.
    _stopObservingEditorStateNotifications();
    if (!editorState) {
        kit::Document* owner = typedDocument();
        // The new state gets the document's undo manager when there is a document, and null
        // otherwise, as when the window is loaded before a document is attached.
        editorState = std::make_shared<TLEditorState>(owner ? owner->undoManager() : nullptr);
    }
    m_editorState = std::move(editorState);
    // The script tree holds the previous state as a raw pointer, and the assignment above may have
    // released the last reference to it, so it is given the new one at once.
    if (m_scriptTreeController)
        m_scriptTreeController->setEditorState(m_editorState.get());
    _startObservingEditorStateNotifications();
    if (isObservingOutline()) {
        // The editor-change observer belongs to the state it was started for.
        _stopObservingOutlineNotifications();
        _startObservingOutlineNotifications();
    }
    if (!isWindowLoaded())
        return; // the window's own loading wires the panes with this state
    if (kit::SplitViewController* split = mainSplitViewController()) {
        m_contentViewController = viewControllerOfClass<TLContentViewController>(*split);
        // The stored split item belongs to the pane found earlier; clearing it makes
        // contentSplitViewItem() look it up for the present pane.
        m_contentSplitViewItem = nullptr;
    }
    if (m_contentViewController) {
        m_contentViewController->setParentWindowController(this);
        m_filterChooserDelegate = m_contentViewController->filterController();
        m_contentViewController->parentWindowDidLoad();
    }
    // Comes after the content pane has been wired, because the frame is worked out from the size
    // that pane wants for the stored content size.
    _restoreWindowFrame();
}

// --- Observation ---

void TLWindowController::_startObservingDocumentNotifications() {
    // A filled list means the observers are running, so a second start adds no duplicates. The
    // outline and editor-state versions test the same way, which lets revertSucceeded start them
    // again after _bookOutlineDidChange already has.
    if (!m_documentObservations.empty())
        return;
    TLDocument* owner = document();
    if (!owner)
        return;
    if (m_book) {
        // With Prior the observer runs twice for one replacement: before it, while the panes can
        // still let go of the old outline, and after it, when the new one can be handed out.
        m_documentObservations.push_back(kit::observe(m_book, TLBookOutlineBinding, kit::KeyValueObservingOption::Prior,
                                                      [this](const kit::KeyValueChange& change) {
                                                          if (change.isPrior)
                                                              _bookOutlineWillChange();
                                                          else
                                                              _bookOutlineDidChange();
                                                      }));
    }
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    m_documentObservations.push_back(center.addObserver(
        TLDocumentWillSaveNotification, owner, [this](const kit::Notification&) { _documentWillSave(); }, this));
    m_documentObservations.push_back(center.addObserver(
        TLDocumentNameDidChangeNotification, owner,
        [this](const kit::Notification&) { synchronizeWindowTitleWithDocumentName(); }, this));
}

void TLWindowController::_stopObservingDocumentNotifications() {
    m_documentObservations.clear();
}

void TLWindowController::_startObservingOutlineNotifications() {
    if (!m_outlineObservations.empty())
        return;
    TLOutline* current = outline();
    if (!current)
        return;
    // The title carries a read-only mark that depends on whether the outline is editable, so it is
    // rebuilt when that changes.
    m_outlineObservations.push_back(
        kit::observe(current, TLOutlineIsEditableBinding, {},
                     [this](const kit::KeyValueChange&) { synchronizeWindowTitleWithDocumentName(); }));
    // The outline's own light or dark look is set apart from its base style.
    m_outlineObservations.push_back(kit::NotificationCenter::defaultCenter().addObserver(
        TLOutlineAutothemingDidChangeNotification, current, [this](const kit::Notification&) { updateChromeLater(); },
        this));
    startListeningToBaseStyle();
    if (m_editorState) {
        m_outlineObservations.push_back(kit::NotificationCenter::defaultCenter().addObserver(
            TLEditorDidChangeNotification, m_editorState.get(),
            [this](const kit::Notification& notification) {
                _editorDidChange(notification.userInfo().value(TLEditorChangeOperationKey).toString());
            },
            this));
    }
}

void TLWindowController::_stopObservingOutlineNotifications() {
    m_outlineObservations.clear();
    // The base style listener is not part of the list, so clearing the list does not end it.
    stopListeningToBaseStyle();
}

void TLWindowController::_startObservingEditorStateNotifications() {
    if (!m_editorStateObservations.empty() || !m_editorState)
        return;
    for (const QString& key : {TLEditorStateScaleForMacBinding, TLEditorStateSidebarVisibleBinding,
                               TLEditorStateInspectorVisibleBinding, TLEditorStateToolbarVisibleBinding}) {
        // The key is captured by value, since the observer outlives both the loop and the
        // temporary list it runs over.
        m_editorStateObservations.push_back(kit::observe(
            m_editorState.get(), key, {}, [this, key](const kit::KeyValueChange&) { editorStateValueChanged(key); }));
    }
}

void TLWindowController::_stopObservingEditorStateNotifications() {
    m_editorStateObservations.clear();
}

void TLWindowController::_startObservingWindowAppearance() {
    if (m_windowAppearanceObservation.isActive() || !kit::Application::exists())
        return;
    m_windowAppearanceObservation = kit::observe(&kit::Application::shared(), QStringLiteral("effectiveAppearance"), {},
                                                 [this](const kit::KeyValueChange&) { appearanceDidChange(); });
}

void TLWindowController::_stopObservingWindowAppearance() {
    m_windowAppearanceObservation.reset();
}

void TLWindowController::editorStateValueChanged(const QString& key) {
    // Each branch changes the window only where it differs from the stored value. A toggle made
    // here leads to a save into the same state, which may notify again; by then both sides agree
    // and the exchange ends. Without the comparison, value and pane could keep switching each
    // other.
    if (!m_editorState)
        return;
    if (key == TLEditorStateScaleForMacBinding) {
        // The content pane applies the scale itself; the window shows it in the zoom pop-up.
        selectScalePopUpItemForEditorState();
        return;
    }
    if (key == TLEditorStateSidebarVisibleBinding) {
        if (m_editorState->sidebarVisible() != sidebarVisible())
            toggleSidebarVisibility(nullptr);
        return;
    }
    if (key == TLEditorStateInspectorVisibleBinding) {
        kit::SplitViewItem* item = inspectorSplitViewItem();
        // Equality means a mismatch here, because one side says visible and the other collapsed:
        // visible true with collapsed true calls for a toggle, visible true with collapsed false
        // does not.
        if (item && m_editorState->isInspectorSidebarVisible() == item->isCollapsed())
            toggleInspectorPanel(nullptr);
        return;
    }
    if (key == TLEditorStateToolbarVisibleBinding) {
        if (kit::Toolbar* bar = toolbar(); bar && bar->isVisible() != m_editorState->toolbarVisible())
            bar->setVisible(m_editorState->toolbarVisible());
        return;
    }
    // A key added to the list in _startObservingEditorStateNotifications needs a branch above;
    // otherwise its changes end here as a recorded backtrace.
    VBRecordBacktrace(VBNotReachedMessage);
}

void TLWindowController::appearanceDidChange() {
    tellStyleContextAppearance();
    _updateChromeBackgroundToMatchBaseStyle();
}

// --- Attaching and detaching ---

void TLWindowController::setDocument(kit::Responder* newDocument) {
    if (newDocument == document())
        return;
    auto* typed = dynamic_cast<TLDocument*>(newDocument);
    if (typed) {
        if (document())
            setDocument(nullptr); // a controller shows one document at a time
        // Set ahead of the calls below, because outline() reads through the book and the document
        // observers watch it.
        m_book = typed->book();
        tellStyleContextAppearance();
        VAToolbarWindowController::setDocument(newDocument);
        _startObservingDocumentNotifications();
        // The old value is put back afterwards instead of false. The constructor sets the flag and
        // _restoreWindowFrame clears it, so a window still waiting for its frame must come out of
        // this with the flag set.
        const bool ignoring = m_shouldIgnoreWindowResize;
        m_shouldIgnoreWindowResize = true;
        _bookOutlineDidChange();
        m_shouldIgnoreWindowResize = ignoring;
        clearMetadataChanges();
        // A document may have several window controllers; leaving the alerts to the front one
        // avoids showing them once per window.
        if (typed->frontWindowControllerOfClass<TLWindowController>() == this)
            showLoadAlerts();
        return;
    }
    // With nothing attached there is nothing to take down, so null or a responder of another class
    // goes straight to the base class.
    if (!document()) {
        VAToolbarWindowController::setDocument(newDocument);
        return;
    }
    // Detaching, in reverse of the set-up.
    setIsClosing(true);
    clearInspectionSet();
    // Called by hand, as the book is not replacing its outline here. It has to run while m_book is
    // still set, so that the panes let go of an outline that can still be reached.
    _bookOutlineWillChange();
    _stopObservingDocumentNotifications();
    _stopObservingEditorStateNotifications();
    // From here on outline() is null. The call to _bookOutlineDidChange further down therefore
    // takes its early exit and does no more than invalidate the sections pane.
    m_book = nullptr;
    if (m_contentViewController)
        m_contentViewController->invalidate();
    m_filterChooserDelegate = nullptr;
    if (m_scriptTreeController) {
        m_scriptTreeController->invalidate();
        m_scriptTreeController.reset();
    }
    VAToolbarWindowController::setDocument(nullptr);
    _bookOutlineDidChange();
    if (m_sidebarViewController)
        m_sidebarViewController->invalidate();
    // The split view is emptied after the content pane and the sidebar have been invalidated, so
    // neither is taken out while still tied to the outline.
    if (kit::SplitViewController* split = mainSplitViewController())
        split->setSplitViewItems({});
    m_inspectorRegistry.reset();
}

void TLWindowController::showLoadAlerts() {
    TLOutline* current = outline();
    if (!current || !isWindowLoaded())
        return;
    // The alert is shown from a later pass of the run loop, when the window may be gone. The
    // QPointer turns null if this controller has been deleted, and the loaded test covers a
    // controller without a window.
    QPointer<TLWindowController> self(this);
    auto showAlert = [self](const QString& message, const QString& informative) {
        VFAfterDelayPerformBlock(kit::Interval(0), [self, message, informative] {
            if (!self || !self->isWindowLoaded())
                return;
            auto alert = kit::Alert::make();
            alert->setMessageText(message);
            alert->setInformativeText(informative);
            alert->addButtonWithTitle(VAOK());
            alert->beginSheetModalForWindow(self->window(), [alert](int) {});
        });
    };
    // This alert takes precedence. If the outline was also modified on load, the return leaves
    // that mark and its reason on the outline.
    if (current->onLoadNewerVersion()) {
        showAlert(kit::localized(QStringLiteral("Newer Document Version")),
                  kit::localized(QStringLiteral(
                      "This document was created with a newer version of Tandrel than the one you are using. Parts "
                      "of this document may not be displayed correctly, and if you save from this version of "
                      "Tandrel you may lose those features of this document that only work in newer versions.")));
        return;
    }
    if (current->wasModifiedOnLoad()) {
        const QVariantMap reason = current->onLoadModificationReason();
        const QString title = reason.value(QStringLiteral("TLModificationReasonTitle")).toString();
        const QString description = reason.value(QStringLiteral("TLModificationReasonDescription")).toString();
        if (TLDocument* owner = document())
            owner->updateChangeCount(kit::ChangeType::Done | kit::ChangeType::Discardable);
        // Title and description have been copied out above, so the mark and the reason can be
        // cleared before the alert appears. Another window attaching to the same outline then does
        // not announce the change again.
        current->setWasModifiedOnLoad(false);
        current->setOnLoadModificationReason({});
        showAlert(title, description);
    }
}

void TLWindowController::setDocumentEdited(bool edited) {
    if (edited)
        metadataChanged();
    else
        clearMetadataChanges();
    // Needed beside the calls above: metadataChanged and clearMetadataChanges return early,
    // without touching the title, when the mark already stands as wanted.
    synchronizeWindowTitleWithDocumentName();
    VAToolbarWindowController::setDocumentEdited(edited);
}

QString TLWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
    TLDocument* owner = document();
    QString title = displayName;
    if (m_book && m_book->isInsideApplicationWrapper() && owner) {
        // For a book inside the application wrapper, the file name without its extension serves as
        // the key into the InternalDocumentNames table.
        title = kit::localized(owner->displayNameSansFilenameExtension(), QStringLiteral("InternalDocumentNames"));
        if (title == owner->displayNameSansFilenameExtension())
            title = displayName; // no table entry: the given name stands
    }
    // The suffixes add up. With untranslated strings a template shown as Plan reads "Plan
    // [TEMPLATE]", and an uneditable outline of a legacy type then adds " (Read Only - Legacy)"
    // after whatever stands there.
    if (owner && TLBook::isTemplateType(owner->fileType()))
        title += kit::localizedFormat(QStringLiteral(" [%@]"), {kit::localized(QStringLiteral("TEMPLATE"))});
    TLOutline* current = outline();
    if (current && !current->isEditable() && m_book && TLDocumentController::isLegacyFileType(m_book->fileType()))
        title += kit::localizedFormat(QStringLiteral(" (%@ - %@)"), {kit::localized(QStringLiteral("Read Only")),
                                                                     kit::localized(QStringLiteral("Legacy"))});
    return title;
}

// --- The book's outline ---

void TLWindowController::_bookOutlineWillChange() {
    if (m_contentViewController)
        m_contentViewController->outlineWillChange();
    // Like setIsClosing, this tests the stored pointer, so a sidebar that was never attached is
    // not attached just to be invalidated.
    if (m_sidebarViewController) {
        if (TLSectionsViewController* sections = m_sidebarViewController->sectionsViewController())
            sections->invalidate();
    }
    if (m_scriptTreeController) {
        // The tree is dropped as well as invalidated; scriptTreeController() builds another over
        // the next outline when one is asked for.
        m_scriptTreeController->invalidate();
        m_scriptTreeController.reset();
    }
    _stopObservingOutlineNotifications();
    _stopObservingEditorStateNotifications();
    // Stays set until _bookOutlineDidChange has an outline to show; its early exit for a missing
    // outline leaves the flag as it is.
    m_outlineInvalid = true;
}

void TLWindowController::_bookOutlineDidChange() {
    TLOutline* current = outline();
    if (!current) {
        if (m_sidebarViewController) {
            if (TLSectionsViewController* sections = m_sidebarViewController->sectionsViewController())
                sections->invalidate();
        }
        return;
    }
    // Called for its effect: asking for the window loads it, so the panes exist before they are
    // given the outline. Loading runs windowDidLoad, which may replace m_editorState, so the focus
    // is read from the state after this line and not before.
    window();
    // The panes' set-up below may pass through an empty selection of sections; the stored focus is the one to
    // restore.
    const QStringList focusedIDs = m_editorState ? m_editorState->focusedItemIDs() : QStringList();
    _startObservingOutlineNotifications();
    // The will-change half stopped the editor-state observers too; without this the window would stop following
    // its editor state after the book's outline is replaced.
    _startObservingEditorStateNotifications();
    if (m_contentViewController)
        m_contentViewController->documentSettingsDidChange();
    m_outlineInvalid = false;
    // A document that does not allow user interaction has its outline made uneditable here, before
    // the panes are given it.
    if (TLDocument* owner = document(); owner && !owner->isUserInteractionAllowed())
        current->setIsEditable(false);
    updateInspectorTabs();
    updateForSupportedFeatures(current->supportedFeatures().get());
    if (m_contentViewController)
        m_contentViewController->outlineDidChangeTo(current);
    // The accessor is used here, unlike in the will-change half, because the new outline needs the
    // sidebar and this call attaches it if that is still to be done.
    if (TLSectionsViewController* sections = sectionsViewController()) {
        // The will-change half invalidated the pane; it takes the window again for the new outline.
        sections->setParentWindowController(this);
        sections->outlineDidChangeTo(current);
    }
    stylesOutlineDidChange(current);
    _updateChromeBackgroundToMatchBaseStyle();
    _updateOutlineViewCanResizeColumns();
    updateExplanationBar();
    if (kit::SearchField* field = searchField())
        _updateSearchFieldMenu(field);
    clearMetadataChanges();
    if (m_editorState) {
        const QList<TLItem*> focused = current->itemsForIdentifiers(focusedIDs);
        // When none of the remembered items is found in the new outline, the focus is left as the
        // panes' set-up made it.
        if (!focused.isEmpty()) {
            setFocusItems(focused);
            // Not a repeat of the line above: setFocusItems returns without writing when the set
            // of identifiers is unchanged, while this passes the list through the state's setter
            // in either case.
            m_editorState->setFocusedItemIDs(m_editorState->focusedItemIDs());
        }
    }
}

void TLWindowController::_documentWillSave() {
    TLDocument* owner = document();
    if (m_contentViewController && owner)
        m_contentViewController->documentWillSaveWithAutosaving(owner->autosavingIsImplicitlyCancellable());
    if (TLSectionsViewController* sections = sectionsViewController())
        if (SectionsTreeController* tree = sections->sectionsTreeController())
            tree->documentWillSave();
}

void TLWindowController::_editorDidChange(const QString& operation) {
    // Marks the metadata for each operation, known or not. The further calls below return at once,
    // because the mark is already set by then.
    metadataChanged();
    if (operation == TLEditorNoteHeight) {
        if (m_contentViewController)
            m_contentViewController->documentSettingsDidChange();
    } else if (operation == TLEditorContinuousSpellChecking) {
        metadataChanged();
    } else if (operation == TLEditorToolbarConfiguration) {
        const QVariantMap wanted = m_editorState ? m_editorState->toolbarConfiguration() : QVariantMap();
        const QVariantMap current = toolbar() ? toolbar()->configurationDictionary() : QVariantMap();
        // The toolbar is rebuilt when it does not match the stored configuration. A missing
        // toolbar counts as an empty configuration, so a non-empty stored one leads to a toolbar
        // being made.
        if (wanted != current) {
            metadataChanged();
            createToolbar();
        }
    }
    updateInspectorsOfWindow();
}

// --- Split state ---

void TLWindowController::_saveSplitViewStateWhenIdle() {
    if (TLDocument* owner = document(); owner && !owner->isUserInteractionAllowed())
        return;
    // Requests are merged: while one save is pending the rest return, so twenty calls before the
    // run loop comes round lead to one write.
    if (m_pendingSaveSplitViewState || m_isEnteringFullScreen || m_inFullScreen)
        return;
    m_pendingSaveSplitViewState = true;
    kit::RunLoop::main().performAfterDelay(
        this, kSaveSplitViewStateSelector, {}, kit::Interval(0), [this](const QVariant&) { _saveSplitViewStateNow(); },
        kit::RunLoopMode::Default);
}

void TLWindowController::_saveSplitViewStateNow() {
    if (!m_editorState)
        return;
    // Full screen can begin between the request and this call. Nothing is stored then, but the
    // pending flag is still cleared, as it would otherwise block later requests.
    if (m_inFullScreen) {
        VBRecordBacktrace(VBNotReachedMessage);
        m_pendingSaveSplitViewState = false;
        return;
    }
    const bool visible = sidebarVisible();
    m_editorState->setSidebarVisible(visible);
    // sidebarWidth() gives 0 for a collapsed sidebar. Storing that would lose the width the
    // sidebar should have when it is shown again, so a hidden one leaves the stored width alone.
    if (visible) {
        const unsigned width = sidebarWidth();
        if (double(width) != m_editorState->sidebarWidth())
            m_editorState->setSidebarWidth(width);
    }
    kit::SplitViewItem* inspector = inspectorSplitViewItem();
    // A window without an inspector item is stored as having its inspector hidden.
    m_editorState->setInspectorSidebarVisible(inspector && !inspector->isCollapsed());
    m_pendingSaveSplitViewState = false;
}

unsigned TLWindowController::_normalizedSidebarWidthFromEditorState() const {
    const double stored = m_editorState ? m_editorState->sidebarWidth() : 0;
    // A missing state, zero or a negative width gives the default, which is not held to the
    // minimum. Otherwise the fraction is cut and the minimum applied: 212.7 gives 212, and 90
    // gives 150.
    if (stored <= 0)
        return unsigned(TLEditorState::defaultSidebarWidth());
    return std::max(unsigned(stored), kMinimumRestoredSidebarWidth);
}

void TLWindowController::_restoreWindowFrame() {
    if (!isWindowLoaded() || !m_editorState)
        return;
    kit::Window* host = window();
    const QRect oldFrame = host->frame();
    // The top left corner is the fixed point: a saved document's window changes size around it,
    // while an untitled window is given another corner below.
    const QPoint topLeft = oldFrame.topLeft();
    QSizeF contentSize = QSizeF(host->contentLayoutRect().size());
    // A state that never stored a content size (a new document) keeps the window at the size it was made.
    if (m_contentViewController && !m_editorState->preferredContentSize().isEmpty()) {
        contentSize = m_contentViewController->viewSizeForPreferredContentSize();
        // The stored size covers the content pane alone, so the panes beside it are added. Content
        // 600 wide with a sidebar of 200 and a divider of 1 makes 801, and a visible inspector
        // adds its own width to that.
        if (m_editorState->sidebarVisible()) {
            kit::SplitViewController* split = mainSplitViewController();
            contentSize.rwidth() += (split ? split->dividerThickness() : 0) + _normalizedSidebarWidthFromEditorState();
        }
        if (m_editorState->isInspectorSidebarVisible())
            contentSize.rwidth() += registryInspectorWidth();
    }
    // The window's frame around that content: what the window adds beside its content (toolbar, bars).
    const QSize chrome = oldFrame.size() - host->contentLayoutRect().size();
    // Negative differences count as 0, so what surrounds the content can never shrink it. Content
    // of 801 by 500 in a window that adds 0 by 52 gives a frame of 801 by 552.
    QRect frame(topLeft, contentSize.toSize() + chrome.expandedTo(QSize(0, 0)));
    // A window restored before its document is attached is placed as an untitled one.
    TLDocument* owner = document();
    if (!owner || owner->fileURL().isEmpty()) {
        // The size is applied before the screen is asked for, so that screen() answers for the
        // window as it will be, and the starting point is then taken from that screen.
        host->setFrame(frame, false, false);
        if (const QScreen* screen = host->screen()) {
            const QRect visible = screen->availableGeometry();
            // On a visible area 1440 wide from x 0 the window starts at 216; for the top edge, an
            // area 900 high from y 25 gives 70.
            const int left = visible.left() + int(std::nearbyint(float(visible.width()) * kUntitledLeftFraction));
            const int top = visible.top() + int(std::nearbyint(float(visible.height()) * kUntitledTopFraction));
            const QRect start(QPoint(left, top), frame.size());
            frame = VAWindowCascade::sharedInstance().nextWindowFrameFromStartingFrame(start, {});
        }
        host->setFrame(frame, false, owner && owner->isUserInteractionAllowed());
    } else {
        host->setFrame(frame, true, host->isVisible() && frame != oldFrame);
    }
    if (TLSidebarViewController* sidebar = sidebarViewController())
        sidebar->switchToSidebarTab(m_editorState->selectedSidebarTab().toInt());
    // Queued instead of called, so the divider is placed after the collapse states below have been
    // applied and the new frame has been set.
    queueSelector(this, kResetSidebarThicknessSelector, [this] { delayedResetOfSidebarThickness(); });
    if (kit::SplitViewItem* item = sidebarSplitViewItem())
        item->setCollapsed(!m_editorState->sidebarVisible());
    if (kit::SplitViewItem* item = inspectorSplitViewItem())
        item->setCollapsed(!m_editorState->isInspectorSidebarVisible());
    // Cleared last, so that resizes caused by the steps above still fall under the flag.
    m_shouldIgnoreWindowResize = false;
}

void TLWindowController::delayedResetOfSidebarThickness() {
    kit::SplitViewItem* item = sidebarSplitViewItem();
    kit::SplitViewController* split = mainSplitViewController();
    if (!item || !split || !m_editorState)
        return;
    // The sidebar is opened for the placement and closed again if the state says hidden, so that a
    // hidden sidebar has its stored width given to it as well.
    item->setCollapsed(false);
    split->setPositionOfDividerAtIndex(int(m_editorState->sidebarWidth()), 0);
    if (!m_editorState->sidebarVisible())
        item->setCollapsed(true);
}

void TLWindowController::sectionsTreeControllerDidAddNewline(const void* sender) {
    TLSectionsViewController* sections = sectionsViewController();
    // The constructor observes this notification from any sender. Comparing pointers drops
    // newlines added in the sections trees of other windows.
    if (!sections || sender != sections->sectionsTreeController())
        return;
    TLOutlineView* view = outlineView();
    if (!view)
        return;
    if (isWindowLoaded())
        window()->makeFirstResponder(view);
    if (ContentTreeController* tree = treeController()) {
        if (TLItemTreeNode* first = tree->firstSelectableNode()) {
            // The edit: action is sent without an argument, so the row to edit is named by the
            // selection, which has to be made first.
            tree->setSelectedNodes({first});
            view->tryToPerform(QStringLiteral("edit:"), nullptr);
        }
    }
}

// --- Focus ---

bool TLWindowController::isItemVisibleInFocus(const TLItem* item) const {
    ContentTreeController* tree = treeController();
    // An item without a node in the content tree counts as outside the focus, and so does every
    // item while there is no tree.
    return tree && item && tree->nodeForObject(item) != nullptr;
}

QList<TLItem*> TLWindowController::focusItems() const {
    TLOutline* current = outline();
    if (!current || !m_editorState)
        return {};
    return current->itemsForIdentifiers(m_editorState->focusedItemIDs());
}

void TLWindowController::setFocusItems(const QList<TLItem*>& items) {
    _setFocusedItems(items, false);
}

void TLWindowController::sidebarSetFocusedNodes(const QList<TLItemTreeNode*>& nodes, bool temporarily) {
    QList<TLItem*> items;
    for (TLItemTreeNode* node : nodes) {
        // Null nodes and nodes that stand for no item are dropped. If nothing is left, the empty
        // list is still passed on and clears the focus.
        if (TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr)
            items.append(item);
    }
    _setFocusedItems(items, temporarily);
}

void TLWindowController::_setFocusedItems(const QList<TLItem*>& items, bool /*temporarily*/) {
    if (!m_editorState)
        return;
    const QSet<QString> identifiers = identifierSet(items);
    const QStringList currentList = m_editorState->focusedItemIDs();
    // Order does not matter in this test: stored A, B against a new B, A is no change and writes
    // nothing.
    if (identifiers == QSet<QString>(currentList.cbegin(), currentList.cend()))
        return;
    // A QSet has no fixed order, so the stored identifiers need not follow the order of the items
    // passed in.
    m_editorState->setFocusedItemIDs(identifiers.values());
    TLOutlineView* view = outlineView();
    if (!view || !view->isEditing())
        return;
    const TLItemTreeNode* editingNode = view->editingNode();
    const TLItem* editing = editingNode ? editingNode->directlyRepresentedObject() : nullptr;
    // Typing in a row that is no longer within the focus is committed here, since that row is no
    // longer there to finish the edit in.
    if (editing && !isItemVisibleInFocus(editing))
        view->commitEditing();
}

void TLWindowController::refocusForItem(TLItem* item) {
    ContentTreeController* tree = treeController();
    // Without a focus the whole outline is shown, and adding one item would narrow it to that
    // item; so an unfocused tree is left alone.
    if (!tree || !item || !tree->focusItemSet().isFocused())
        return;
    if (tree->focusItemSet().focusContainsItem(item))
        return;
    // The focus is widened, not replaced: with A and B in focus, a call for C ends with A, B and
    // C.
    QList<TLItem*> items = tree->focusItemSet().rankPathSortedTopItems();
    items.append(item);
    setFocusItems(items);
}

// --- Window state ---

unsigned TLWindowController::sidebarWidth() {
    if (!sidebarVisible())
        return 0;
    TLSidebarViewController* sidebar = sidebarViewController();
    // The isViewLoaded test keeps a question about the width from loading the view. A negative
    // width is raised to 0 first, because the conversion to unsigned would turn it into a huge
    // number.
    return sidebar && sidebar->isViewLoaded() ? unsigned(std::max(0, sidebar->view()->width())) : 0;
}

unsigned TLWindowController::inspectorWidth() {
    kit::SplitViewItem* item = inspectorSplitViewItem();
    if (!item || item->isCollapsed())
        return 0;
    TLInspectorContainerViewController* inspector = inspectorViewController();
    return inspector && inspector->isViewLoaded() ? unsigned(std::max(0, inspector->view()->width())) : 0;
}

void TLWindowController::metadataChanged() {
    // Work is done on the step from unmarked to marked alone, so the frequent calls from
    // _editorDidChange do not rebuild the title each time.
    if (!m_editorState || m_editorState->hasUnsavedMetadata())
        return;
    m_editorState->setHasUnsavedMetadata(true);
    synchronizeWindowTitleWithDocumentName();
}

void TLWindowController::clearMetadataChanges() {
    // What the window's own set-up wrote into its view state (the first row put into editing) is no change either.
    if (!m_editorState || (!m_editorState->hasUnsavedMetadata() && !m_editorState->isDirty()))
        return;
    m_editorState->setHasUnsavedMetadata(false);
    m_editorState->setIsDirty(false);
    synchronizeWindowTitleWithDocumentName();
}

void TLWindowController::prepareToRevert() {
    // First half of a revert; revertSucceeded has to follow whether or not the read worked, as it
    // brings back the observers ended here. The document's go first, so that a book that swaps its
    // outline during the read does not run the will-change half again.
    _stopObservingDocumentNotifications();
    _stopObservingEditorStateNotifications();
    _bookOutlineWillChange();
}

void TLWindowController::revertSucceeded(bool succeeded, std::shared_ptr<TLEditorState> editorState) {
    // The state is replaced before the outline is handed out below, so the panes are set up, and
    // the focus is read, from the new state.
    if (succeeded)
        setEditorState(std::move(editorState));
    // After a failed read the window keeps the state it had: its observers come back with the outline.
    _bookOutlineDidChange();
    // _bookOutlineDidChange starts these too, but not when it leaves early for want of an outline.
    // This call covers that case and adds nothing in the other.
    _startObservingEditorStateNotifications();
    _startObservingDocumentNotifications();
}

kit::UndoManager* TLWindowController::undoManager() const {
    kit::Document* owner = typedDocument();
    return owner ? owner->undoManager() : nullptr;
}

kit::UndoManager* TLWindowController::undoManagerForTextView(QWidget* /*textView*/) const {
    // Text views are given the document's undo manager, so typing and changes to the outline share
    // one undo history.
    return undoManager();
}

// --- Pane visibility ---

bool TLWindowController::sidebarVisible() {
    kit::SplitViewItem* item = sidebarSplitViewItem();
    // A missing item, as before the split view is there, counts as hidden.
    return item && !item->isCollapsed();
}

void TLWindowController::toggleSidebarVisibility(QObject* /*sender*/) {
    kit::SplitViewItem* item = sidebarSplitViewItem();
    if (!item)
        return;
    const bool visible = !item->isCollapsed();
    TLOutline* current = outline();
    // The feature test applies to showing alone: a sidebar that is already open can still be
    // closed over an outline that does not support one.
    if (!visible && current && current->supportedFeatures() && !current->supportedFeatures()->supportsSidebar())
        return;
    // A focus that goes away with the sidebar goes to the outline, before Qt hands it to the next widget.
    TLSidebarViewController* sidebar = visible ? sidebarViewController() : nullptr;
    QWidget* first = isWindowLoaded() ? window()->firstResponder() : nullptr;
    if (sidebar && sidebar->isViewLoaded() && first && (first == sidebar->view() || sidebar->view()->isAncestorOf(first)))
        if (TLOutlineView* view = outlineView())
            window()->makeFirstResponder(view);
    // visible holds the state from before the toggle, which makes it the right value for collapsed
    // now: a sidebar that was visible is to be collapsed.
    item->setCollapsedAnimated(visible);
    _saveSplitViewStateWhenIdle();
}

void TLWindowController::toggleInspectorPanel(QObject* /*sender*/) {
    kit::SplitViewItem* item = inspectorSplitViewItem();
    if (!item)
        return;
    TLOutline* current = outline();
    // As with the sidebar, an outline without inspectors keeps the pane from opening but not from
    // closing.
    if (item->isCollapsed() && current && current->supportedFeatures() &&
        !current->supportedFeatures()->supportsInspectors())
        return;
    item->setCollapsedAnimated(!item->isCollapsed());
    _saveSplitViewStateWhenIdle();
}

// --- Closing ---

void TLWindowController::windowWillClose() {
    // Set before the other steps, so that code they reach, observers of the closing notification
    // included, already finds the window marked as closing.
    setIsClosing(true);
    inspectorRegistryWindowWillClose();
    _stopObservingWindowAppearance();
    kit::NotificationCenter::defaultCenter().post(TLWindowControllerWillCloseNotification, this);
    if (isWindowLoaded()) {
        finishedLongOperationForWindow(window());
        // The window takes the focus itself, which ends any edit (a cell being typed into is kept).
        window()->commitEditingInResponderChain();
        window()->makeFirstResponder(nullptr);
    }
    // The content pane hears of the close after the edit has been ended above, so what was being
    // typed is already in place, and before the base class goes on with closing.
    if (m_contentViewController)
        m_contentViewController->parentWindowWillClose();
    VAToolbarWindowController::windowWillClose();
}
