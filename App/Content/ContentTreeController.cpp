/*
 * Loads a window's outline view on first request, sets it up from the outline and the window's
 * editor state, and keeps its table columns matched to the model's. The setters for outline and
 * editor state store the value in the base class, renew the notification observers and refresh the
 * view if it is loaded; the steps behind that return early while the view, outline or editor state
 * is absent, so these may arrive in different orders. Column changes come in pairs: a hook before
 * the change takes view columns out, a hook after it calls synchronizeViewColumns(), and
 * m_hasPerformedColumnRemoval carries the news of a removal from the first to the second. After
 * invalidate() the controller loads no view and accepts no outline or editor state.
 */
#include "App/Content/ContentTreeController.h"

#include "App/Content/TLContentViewController.h"

#include "App/Documents/TLDocument.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeColumn.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/ScrollView.h"

#include <QHash>
#include <QLoggingCategory>

#include <mutex>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcContentTree, "tandrel.contenttree")

const QString ContentOutlineViewSceneName = QStringLiteral("TLContentOutlineView");

// The scene of the content outline view: the outline view inside its scroll view. The owner (a
// ContentTreeController) gets both as its outlets and owns them; without an owner the caller owns the scroll view.
std::any buildContentOutlineViewScene(const kit::SceneContext& context) {
    auto* scrollView = new kit::ScrollView;
    // The outline view is stretched to the viewport rather than kept at a size of its own, which
    // leaves the scroll view nothing to scroll.
    scrollView->setWidgetResizable(true);
    // The outline view scrolls itself.
    scrollView->setHasVerticalScroller(false);
    scrollView->setHasHorizontalScroller(false);
    scrollView->setFrameShape(QFrame::NoFrame);
    auto* outlineView = new TLOutlineView;
    outlineView->setObjectName(QStringLiteral("outlineView"));
    scrollView->setDocumentView(outlineView);
    // Both pointers are handed over while the scene is still being built, so the controller's
    // outlets are filled before m_nibLoaded becomes true.
    if (auto* owner = context.ownerAs<ContentTreeController>())
        owner->setOutlineViewOutlets(outlineView, scrollView);
    return scrollView;
}

} // namespace

ContentTreeController::ContentTreeController(TLWindowController* windowController)
    : m_windowController(windowController)
    , m_columnMap(std::make_unique<ColumnMap>()) {
    m_colorObservations.push_back(
        VFPreference::addObserverForPreference(*TLOutlineView::useTypewriterModePreference(), [this](const auto&) {
            // Nothing is lost when the view is not loaded yet: outlineViewDidLoad() reads the
            // preference again.
            if (TLOutlineView* view = outlineViewIfLoaded())
                view->setAddTopPadding(TLOutlineView::useTypewriterMode());
        }));
    addAction(QStringLiteral("_resizeToFit:"), [this](QObject* sender) { _resizeToFit(sender); });
    addAction(QStringLiteral("toggleAutosize:"), [this](QObject*) { toggleAutosize(); });
    addAction(QStringLiteral("startAudioRecordingAction:"),
              [this](QObject* sender) { startAudioRecordingAction(sender); });
    addAction(QStringLiteral("stopAudioRecordingAction:"), [this](QObject* sender) { stopAudioRecordingAction(sender); });
    addAction(QStringLiteral("pauseResumeAudioRecordingAction:"),
              [this](QObject* sender) { pauseResumeAudioRecordingAction(sender); });
    addAction(QStringLiteral("placeAttachment:"), [this](QObject* sender) { placeAttachment(sender); });
    addValidator(derivedValidatorName(QStringLiteral("toggleAutosize:"), kit::UserInterfaceItem::Kind::MenuItem),
                 [this](kit::UserInterfaceItem&) { return validateToggleAutosize(); });
    // Set last, because setContent() does nothing until it is true.
    m_initialized = true;
}

ContentTreeController::~ContentTreeController() {
    // Does the whole tear-down for a controller that was not invalidated by its owner; after an
    // earlier invalidate() it merely clears observers again.
    invalidate();
    if (TLOutlineView* view = outlineViewIfLoaded())
        view->setDelegate(nullptr);
}

// The QPointer clears itself when the window controller is destroyed, so this can turn null during
// the controller's life and callers must test the result.
TLWindowController* ContentTreeController::windowController() const {
    return m_windowController.data();
}

// Never loads the scene, unlike outlineView(). Observers and column hooks use it so that a model
// change does not create the view as a side effect.
TLOutlineView* ContentTreeController::outlineViewIfLoaded() const {
    return m_outlineView.data();
}

kit::UndoManager* ContentTreeController::undoManager() const {
    TLWindowController* controller = windowController();
    return controller ? controller->undoManager() : nullptr;
}

// Setting null leaves the view's settings as they are. The configuring step reads the outline and
// editor state, not the document, so it has no effect until both are set and the view is loaded.
void ContentTreeController::setDocument(TLDocument* document) {
    if (document == m_document)
        return;
    m_document = document;
    if (document)
        configureViewWithDocumentProperties();
}

void ContentTreeController::setOutline(TLOutline* outline) {
    // An invalidated controller has no view or column map left, so it must not register new
    // observers that would call back into it.
    if (m_controllerInvalidated)
        return;
    // Comes first because the two calls below read the new outline back through outline().
    CommonContentItemTreeController::setOutline(outline);
    observeOutlineNotifications();
    refreshLoadedView();
}

// Skipping an unloaded view is enough, since outlineViewDidLoad() makes the same two calls once
// there is one.
void ContentTreeController::refreshLoadedView() {
    if (!outlineViewIfLoaded())
        return;
    configureViewWithDocumentProperties();
    synchronizeViewColumns();
}

void ContentTreeController::setEditorState(TLEditorState* editorState) {
    if (m_controllerInvalidated)
        return;
    // As in setOutline(), the base must hold the new state before the observers and the refresh
    // ask for it through editorState().
    CommonContentItemTreeController::setEditorState(editorState);
    observeEditorStateNotifications();
    refreshLoadedView();
}

void ContentTreeController::observeOutlineNotifications() {
    // Holds the colour and theming observers as well as the did-change one, so clearing it
    // detaches the controller from the previous outline even when the new one is null.
    m_outlineObservations.clear();
    // The outline view posts through its outline's centre.
    observeOutlineViewNotifications();
    TLOutline* o = outline();
    if (!o)
        return;
    kit::NotificationCenter& center = o->notificationCenter();
    for (const QString& name :
         {TLOutlineAlternateColorDidChangeNotification, TLOutlineVerticalGridColorDidChangeNotification,
          TLOutlineHorizontalGridColorDidChangeNotification, TLOutlineMarginColorDidChangeNotification,
          TLOutlineAutothemingDidChangeNotification})
        m_outlineObservations.push_back(center.addObserver(
            name, nullptr, [this](const kit::Notification& n) { colorDidChange(n); }, this));
    m_outlineObservations.push_back(center.addObserver(
        TLOutlineDidChangeNotification, o, [this](const kit::Notification& n) { outlineDidChangeNotification(n); },
        this));
}

void ContentTreeController::observeEditorStateNotifications() {
    // Both are dropped before the null test, so a controller whose editor state is cleared keeps
    // no observer on the old one.
    m_editorStateObservation.reset();
    m_statusVisibilityObservation.reset();
    if (TLEditorState* state = editorState()) {
        m_editorStateObservation = state->notificationCenter().addObserver(
            TLEditorDidChangeNotification, state, [this](const kit::Notification& n) { editorStateDidChange(n); },
            this);
        // Showing or hiding the status check boxes adds or removes the status view column.
        m_statusVisibilityObservation = kit::observe(state, QStringLiteral("statusColumnVisible"), {},
                                                     [this](const kit::KeyValueChange&) { synchronizeViewColumns(); });
    }
}

// --- The outline view

QString ContentTreeController::sharedNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        kit::SceneRegistry::shared().registerScene(ContentOutlineViewSceneName, buildContentOutlineViewScene);
    });
    return ContentOutlineViewSceneName;
}

void ContentTreeController::setOutlineViewOutlets(TLOutlineView* outlineView, kit::ScrollView* scrollView) {
    m_outlineView = outlineView;
    m_outlineScrollView = scrollView;
}

// Can still answer null: after invalidate() or a failed load the loading step returns without
// making a view.
TLOutlineView* ContentTreeController::outlineView() {
    loadOutlineView();
    return outlineViewIfLoaded();
}

kit::ScrollView* ContentTreeController::outlineScrollView() {
    loadOutlineView();
    return m_outlineScrollView.data();
}

void ContentTreeController::loadOutlineView() {
    // A failed load invalidates the controller, so this test also prevents a second attempt.
    if (m_controllerInvalidated || m_nibLoaded)
        return;
    kit::Error error;
    kit::SceneContext context;
    // The scene builder delivers the two views through this owner. Without it the outlets would
    // stay null and the load would count as failed even though a scroll view was made.
    context.owner = this;
    const std::any root = kit::loadScene(sharedNib(), context, &error);
    // Must be set before outlineViewDidLoad(): configureViewWithDocumentProperties() returns while
    // it is false, and updateOutlineViewSupportedFeatures() goes through outlineView(), which
    // would load the scene a second time.
    m_nibLoaded = root.has_value() && outlineViewIfLoaded();
    if (m_nibLoaded) {
        outlineViewDidLoad();
    } else {
        qCWarning(lcContentTree) << "Could not load the content outline view:" << error.localizedDescription();
        // Puts the controller in its final state: later calls to setOutline() and setEditorState()
        // are ignored, and outlineView() answers null.
        invalidate();
    }
}

void ContentTreeController::outlineViewDidLoad() {
    TLOutlineView* view = outlineViewIfLoaded();
    configureViewWithDocumentProperties();
    synchronizeViewColumns();
    // Without a window the view keeps answering the outline's undo manager (the book's, which is the document's).
    if (kit::UndoManager* undo = undoManager())
        view->setUndoManager(undo);
    // Installed after the columns are in place, so delegate calls the view makes while they are
    // being built do not reach the controller.
    view->setDelegate(this);
    // The view follows this controller's selected nodes from here on (and stops when the controller is cleared).
    view->setTreeController(this);
    view->setAddTopPadding(TLOutlineView::useTypewriterMode());
    view->setAddBottomPadding(true);
    // Repeated here because the attempt made from setOutline() finds no view when the outline is
    // set before loading.
    observeOutlineViewNotifications();
    TLEditorState* state = editorState();
    // In a new document the outline column is widened to fill the view. The resulting width is
    // stored in the editor state because updateTableColumn() takes a column's width from there;
    // otherwise the next copy of the settings could bring back the earlier width.
    if (state && state->isNewDocument() && outline()) {
        view->sizeOutlineColumnToSpanWidth();
        if (TLTableColumn* outlineColumn = view->defaultRowLayout()->outlineColumn())
            state->editorStateForColumn(outline()->baseSchema()->outlineColumn())->setWidth(outlineColumn->width());
    }
    updateOutlineViewSupportedFeatures();
}

void ContentTreeController::observeOutlineViewNotifications() {
    // The observer is tied to one view and one outline's centre, so it is made again whenever
    // either changes; with one of them absent, none is left.
    m_outlineViewObservation.reset();
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view || !outline())
        return;
    // Registered for this view alone, so editing that begins in another view posting to the same
    // centre is not taken for this one's.
    m_outlineViewObservation = outline()->notificationCenter().addObserver(
        TLOutlineViewDidBeginEditingNotification, view,
        [this](const kit::Notification&) {
            if (TLOutlineView* v = outlineViewIfLoaded())
                didBeginEditingNode(v->editingNode());
        },
        this);
}

void ContentTreeController::updateOutlineViewSupportedFeatures() {
    // Uses the loading accessor, so calling this on a controller without a view creates one.
    // During loading itself m_nibLoaded is already true and the view is simply returned.
    TLOutlineView* view = outlineView();
    if (!view || !outline())
        return;
    const auto& features = outline()->supportedFeatures();
    view->setCanChangeOutlineStyle(features->supportsStyling());
    view->setCanPlaceAttachments(features->supportsAttachments());
    view->setUsesFontPanel(features->supportsFontPanel());
    view->setSupportsOnlyLimitedStyling(features->supportsOnlyLimitedStyling());
    view->setSupportsLinkDisplayTitles(features->supportsLinkDisplayTitles());
    // The field editor and touch bar are refreshed after the flags above, so that they are brought
    // up to date against the new values and not the previous outline's.
    view->updateFieldEditor();
    view->updateTouchBarForCurrentState(true);
}

kit::Appearance ContentTreeController::outlineViewAppearance(const TLOutline& outline) {
    if (outline.isAutothemingEnabled())
        return kit::Appearance::System;
    return outline.autothemingInDarkMode() ? kit::Appearance::Dark : kit::Appearance::Light;
}

void ContentTreeController::configureViewWithDocumentProperties() {
    TLOutlineView* view = outlineViewIfLoaded();
    TLOutline* o = outline();
    TLEditorState* state = editorState();
    // The view pointer alone does not show that loading is complete, because the scene builder
    // fills it early; m_nibLoaded is tested as well. With the outline or editor state absent
    // nothing is changed, and the setter that supplies the last one runs this again.
    if (!m_nibLoaded || !view || !o || !state)
        return;
    view->setContinuousSpellCheckingEnabled(state->continuousSpellCheckingEnabled());
    view->setAlternateColor(o->alternateColor());
    view->setHorizontalGridColor(o->horizontalGridColor());
    view->setVerticalGridColor(o->verticalGridColor());
    view->setMarginColor(o->marginColor());
    view->setAppearance(outlineViewAppearance(*o));
    const int mode = state->columnHeaderDisplayMode();
    // The stored mode is a plain integer, so it is checked before the cast: 0, 1 and 2 are
    // converted, while -1 or 3 falls back to Visible.
    view->setHeaderDisplayMode(mode >= 0 && mode <= 2 ? TLOutlineViewHeaderDisplayMode(mode)
                                                      : TLOutlineViewHeaderDisplayMode::Visible);
    view->defaultRowLayout()->setInlineNotesSpanView(state->inlineNotesSpanDocument());
    view->setShouldDrawFolded(state->foldedEditingEnabled());
    // outlineDidChangeNotification() sets the same three flags when editability changes later; a
    // flag added here for editability is needed there too.
    view->setCanChangeOutlineContent(o->isEditable());
    view->setCanChangeOutlineStructure(o->isEditable());
    view->setCanChangeOutlineStyle(o->isEditable());
}

bool ContentTreeController::isEditing() const {
    TLOutlineView* view = outlineViewIfLoaded();
    return view && view->isEditing();
}

QString ContentTreeController::statusKeyPathForNode(const TLItemTreeNode*) const {
    // The node plays no part: the answer is the value key of the layout's status column for every
    // row, and an empty string while the view is not loaded or shows no status column.
    TLOutlineView* view = outlineViewIfLoaded();
    TLTableColumn* status = view ? view->defaultRowLayout()->statusColumn() : nullptr;
    return status ? status->valueKey() : QString();
}

// --- Notifications

void ContentTreeController::colorDidChange(const kit::Notification& notification) {
    TLOutline* o = outline();
    TLOutlineView* view = outlineViewIfLoaded();
    // The colour observers are registered without a sender, so a notification posted by a
    // different outline on the same centre also arrives and is dropped here.
    if (!o || notification.object() != o || !view)
        return;
    const QString& name = notification.name();
    if (name == TLOutlineAlternateColorDidChangeNotification) {
        view->setAlternateColor(o->alternateColor());
    } else if (name == TLOutlineVerticalGridColorDidChangeNotification) {
        view->setVerticalGridColor(o->verticalGridColor());
        // The header is handed the view to update from, so the view must have its new colour
        // first. The horizontal case keeps the same order.
        view->headerView()->updateGridColorWithView(view);
    } else if (name == TLOutlineHorizontalGridColorDidChangeNotification) {
        view->setHorizontalGridColor(o->horizontalGridColor());
        view->headerView()->updateGridColorWithView(view);
    } else if (name == TLOutlineMarginColorDidChangeNotification) {
        view->setMarginColor(o->marginColor());
    } else if (name == TLOutlineAutothemingDidChangeNotification) {
        view->setAppearance(outlineViewAppearance(*o));
    }
}

void ContentTreeController::outlineDidChangeNotification(const kit::Notification& notification) {
    TLOutlineView* view = outlineViewIfLoaded();
    const QVariantMap& info = notification.userInfo();
    // The notification covers several kinds of change, told apart by the operation in its user
    // info; only the one for editability matters here.
    if (!view || info.value(TLOutlineChangeOperationKey).toString() != TLOutlineChangeIsEditable)
        return;
    const bool editable = info.value(TLOutlineIsEditableUserInfoKey).toBool();
    view->setCanChangeOutlineContent(editable);
    view->setCanChangeOutlineStructure(editable);
    view->setCanChangeOutlineStyle(editable);
}

void ContentTreeController::editorStateDidChange(const kit::Notification& notification) {
    const QString operation = notification.userInfo().value(TLEditorChangeOperationKey).toString();
    // The note-span setting is one of the properties copied by the configuring step. Showing notes
    // inline instead adds or removes a column, which synchronizeViewColumns() does through
    // updateInlineNoteColumnForRowLayout(). Other operations are ignored.
    if (operation == TLEditorInlineNotesSpanDocument)
        configureViewWithDocumentProperties();
    else if (operation == TLEditorNotesDisplayedInline)
        synchronizeViewColumns();
}

// --- Content

void ContentTreeController::setContent(TLItem* content) {
    if (!m_initialized)
        return;
    CommonContentItemTreeController::setContent(content);
    // Clearing the content leaves the view columns standing; they depend on the outline and editor
    // state, not on the rows shown.
    if (!content)
        return;
    synchronizeViewColumns();
    if (TLOutlineView* view = outlineViewIfLoaded())
        view->defaultRowLayout()->updateTableColumnHeaderCells();
}

// The link between the two columns is the identifier the column map derives from the model column.
// The map is gone after invalidate(), but so is the view, so the first test also protects the use
// of m_columnMap.
TLTableColumn* ContentTreeController::viewColumnForModelColumn(const TLColumn* column) const {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view || !column)
        return nullptr;
    return view->defaultRowLayout()->tableColumnWithIdentifier(m_columnMap->viewColumnIdentifierForModelColumn(column));
}

void ContentTreeController::synchronizeViewColumns() {
    TLOutlineView* view = outlineViewIfLoaded();
    TLOutline* o = outline();
    TLEditorState* state = editorState();
    if (!view || !o || !state)
        return;
    TLSchema* schema = o->baseSchema();
    TLRowLayout* layout = view->defaultRowLayout();
    // Takes over and resets the note left by an earlier removal. When a column is hidden, the hook
    // before the change removes its view column and sets the flag; synchronizeLayoutColumns() then
    // finds nothing to move or insert and answers false, yet changed is still true and the view is
    // laid out again.
    bool changed = std::exchange(m_hasPerformedColumnRemoval, false);
    // Both flags are true because the window also shows non-printing columns and the note column's
    // icon column; that leaves being hidden in the editor state as the reason to omit a column.
    changed |= synchronizeLayoutColumns(
        layout, [&](TLColumn* column) { return isColumnShownInView(column, state, true, true); },
        [&](TLColumn* column, int position) { insertColumn(column, position); }, true);
    updateInlineNoteColumnForRowLayout(layout);
    if (changed) {
        // Stores the width the outline column has after the change, so the editor state agrees
        // with the view when settings are next copied onto the column.
        if (TLTableColumn* outlineColumn = layout->outlineColumn())
            state->editorStateForColumn(schema->outlineColumn())->setWidth(outlineColumn->width());
        columnSortOrderChanged(true);
        view->scheduleTile();
    }
}

void ContentTreeController::updateInlineNoteColumnForRowLayout(TLRowLayout* layout) {
    TLEditorState* state = editorState();
    if (!layout || !state || !outline())
        return;
    TLTableColumn* current = layout->inlineNoteTextColumn();
    if (state->notesDisplayedInline()) {
        TLColumn* noteColumn = outline()->baseSchema()->noteColumn();
        // Equal means nothing to do, in two cases: the inline column already presents this note
        // column, or the schema has no note column and the layout has no inline one. Otherwise the
        // old column is removed before a new one is made.
        if (noteColumn == (current ? m_columnMap->modelColumnForViewColumn(current) : nullptr))
            return;
        // The observer belongs to the previous note column, so it goes before a replacement is set
        // up.
        m_inlineNoteColorObservation.reset();
        if (current)
            m_columnMap->removeInlineNoteTextColumnFromLayout(layout, this);
        if (noteColumn) {
            m_columnMap->makeInlineNoteTextColumnFromModelColumn(noteColumn, layout, *this);
            // The inline notes take the note column's colour even when no note-icon column observes it.
            m_inlineNoteColorObservation = kit::observe(noteColumn, TLColumnBackgroundColorBinding, {},
                                                        [this, noteColumn](const kit::KeyValueChange&) {
                                                            // If the note column also has an icon column,
                                                            // insertColumn() already observes its colour, and
                                                            // acting here too would handle each change twice.
                                                            // The test runs at the time of the change because
                                                            // the icon column can come and go while the inline
                                                            // one stays.
                                                            if (!m_observedColumns.contains(noteColumn))
                                                                columnBackgroundColorDidChange(noteColumn);
                                                        });
        }
    } else if (current) {
        m_inlineNoteColorObservation.reset();
        m_columnMap->removeInlineNoteTextColumnFromLayout(layout, this);
    }
}

TLTableColumn* ContentTreeController::insertColumn(TLColumn* column, int index) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view || !column)
        return nullptr;
    TableColumn::Ptr viewColumn = m_columnMap->makeTableColumnFromItemTreeColumn(
        itemTreeColumnForColumn(column), view->defaultRowLayout(), index, *this);
    // This list and m_columnObservations are matched by index. The column is appended here and its
    // observers at the end of the method, so both grow by one entry; a return added in between
    // would leave them out of step.
    m_observedColumns << column;
    std::vector<kit::ObserverToken> tokens;
    tokens.push_back(kit::observe(column, TLColumnTitleBinding, {},
                                  [this, column](const kit::KeyValueChange&) { columnTitleDidChange(column); }));
    // The prior option makes the handler run twice for a change, once before the new formatter is
    // in place and once after, with isPrior telling the calls apart.
    tokens.push_back(kit::observe(
        column, TLColumnFormatterBinding, kit::KeyValueObservingOption::Prior,
        [this, column](const kit::KeyValueChange& change) { columnFormatterDidChange(column, change.isPrior); }));
    tokens.push_back(
        kit::observe(column, TLColumnBackgroundColorBinding, {},
                     [this, column](const kit::KeyValueChange&) { columnBackgroundColorDidChange(column); }));
    m_columnObservations.push_back(std::move(tokens));
    return viewColumn.get();
}

// Erasing the tokens ends the observation. The index must be valid in both lists, and both must
// lose the same entry or later columns would be paired with the wrong observers.
void ContentTreeController::stopObservingColumnAt(int index) {
    m_columnObservations.erase(m_columnObservations.begin() + index);
    m_observedColumns.removeAt(index);
}

// The index is the column's position in the row layout. Its place in m_observedColumns can differ,
// since that list is in order of insertion, and is therefore looked up separately.
void ContentTreeController::removeColumn(TLColumn* column, int index) {
    const int observed = int(m_observedColumns.indexOf(column));
    if (observed >= 0)
        stopObservingColumnAt(observed);
    else
        qCWarning(lcContentTree) << "Removing a view column whose model column is not observed";
    if (TLOutlineView* view = outlineViewIfLoaded())
        m_columnMap->removeColumnFromLayout(view->defaultRowLayout(), index, this);
}

void ContentTreeController::removeViewColumnsOfItemTreeColumns(const QList<TLItemTreeColumn*>& columns) {
    TLOutlineView* view = outlineViewIfLoaded();
    if (!view)
        return;
    // Model columns are keyed by view identifier so that one pass over the layout finds them; view
    // columns without an entry are left alone.
    QHash<QString, TLColumn*> byIdentifier;
    for (TLItemTreeColumn* treeColumn : columns) {
        if (!treeColumn || !treeColumn->column()) {
            qCWarning(lcContentTree) << "An item-tree column without a model column";
            continue;
        }
        byIdentifier.insert(m_columnMap->viewColumnIdentifierForModelColumn(treeColumn->column()),
                            treeColumn->column());
    }
    TLRowLayout* layout = view->defaultRowLayout();
    // Runs from the end because a removal shifts the columns after it. Going upwards, removing
    // columns 0 and 1 would fail: once 0 is gone the second column moves to 0 while the index goes
    // on to 1, and it would be missed.
    for (int index = layout->countOfTableColumns() - 1; index >= 0; --index) {
        TLColumn* column = byIdentifier.value(layout->tableColumnAtIndex(index)->identifier());
        if (!column)
            continue;
        removeColumn(column, index);
        // Tells the next synchronizeViewColumns() that the layout changed, as it cannot detect a
        // column that has already been taken out.
        m_hasPerformedColumnRemoval = true;
    }
}

// --- Item-tree column hooks

void ContentTreeController::itemTreeColumnsWillRemove(const QList<TLItemTreeColumn*>& columns) {
    CommonContentItemTreeController::itemTreeColumnsWillRemove(columns);
    removeViewColumnsOfItemTreeColumns(columns);
}

void ContentTreeController::itemTreeColumnsDidChange() {
    // The view columns are settled before the sort descriptors are updated and the notification is
    // posted, so its observers find the new columns in place.
    synchronizeViewColumns();
    updateSortDescriptors();
    CommonContentItemTreeController::itemTreeColumnsDidChange();
    kit::NotificationCenter::defaultCenter().post(ContentTreeControllerViewColumnsDidChangeNotification, this);
}

void ContentTreeController::itemTreeColumnChangingHidden(TLItemTreeColumn* column, bool before) {
    CommonContentItemTreeController::itemTreeColumnChangingHidden(column, before);
    // Serves both directions. On hiding, the call before the change removes the view column and
    // the one after finds nothing to insert; on showing, the first finds no view column to remove
    // and the second inserts it.
    if (before)
        removeViewColumnsOfItemTreeColumns({column});
    else
        synchronizeViewColumns();
}

void ContentTreeController::itemTreeColumnChangingRank(TLItemTreeColumn*, bool before) {
    // Nothing is taken out beforehand, because synchronizeLayoutColumns() moves existing view
    // columns to their new places.
    if (before)
        return;
    synchronizeViewColumns();
    updateSortDescriptors();
    if (TLOutlineView* view = outlineViewIfLoaded())
        view->forceLayout();
}

// --- Edits

bool ContentTreeController::indentNodes(const QList<TLItemTreeNode*>& nodes, QObject* editor, kit::Error* error) {
    // The row, not its node: moving a row makes its node anew, so the nodes given do not outlive the indent.
    TLItem* item = nodes.isEmpty() || !nodes.first() ? nullptr : nodes.first()->directlyRepresentedObject();
    const bool indented = CommonContentItemTreeController::indentNodes(nodes, editor, error);
    TLWindowController* controller = windowController();
    if (item && controller) {
        // The parent is read after the indent, so the sections controller is told about the row's
        // new parent. It is told whether or not the indent succeeded, and only the first node's
        // row is considered.
        if (TLSectionsViewController* sections = controller->sectionsViewController())
            sections->contentTreeControllerDidUpdateChildItemsForParent(item->parent());
    }
    return indented;
}

void ContentTreeController::didBeginEditingNode(TLItemTreeNode* node) {
    // The node may be null, since the editing observer passes on whatever editingNode() answers;
    // the collaboration cursor is updated even then.
    if (node && outlineFilter())
        node->setTransientlyAdded(true);
    if (TLWindowController* window = windowController())
        window->updateCollaborationCursor(outlineView());
}

// --- Tear-down

void ContentTreeController::invalidate() {
    // Cleared ahead of the already-invalidated test, so that a repeated call still drops these
    // observers.
    m_colorObservations.clear();
    m_outlineObservations.clear();
    m_editorStateObservation.reset();
    m_statusVisibilityObservation.reset();
    m_outlineViewObservation.reset();
    m_inlineNoteColorObservation.reset();
    if (m_controllerInvalidated)
        return;
    // Set before the view is touched, so that a call coming back into outlineView() during
    // tear-down cannot start a load.
    m_controllerInvalidated = true;
    TLOutlineView* view = outlineViewIfLoaded();
    // Editing is ended while the delegate, window controller and document are still set, so
    // whatever the view reports in doing so can still be handled.
    if (view)
        view->discardEditingIfNecessary();
    m_windowController = nullptr;
    m_document = nullptr;
    if (view) {
        // The view is detached from the controller before it is deleted, so its destruction does
        // not call back into an object whose column map is already gone.
        view->setDelegate(nullptr);
        view->setTreeController(nullptr);
        view->invalidate();
    }
    m_columnObservations.clear();
    m_observedColumns.clear();
    m_columnMap.reset();
    // The pane may have moved the outline view into a scroll view of its own; either may already be gone with the
    // parent it was given.
    delete m_outlineView.data();
    // A QPointer reads null once its object has been destroyed, and deleting null does nothing, so
    // neither view is freed twice whichever parent owned it.
    delete m_outlineScrollView.data();
    m_outlineView = nullptr;
    m_outlineScrollView = nullptr;
    setRecordAudioItem(nullptr);
    m_rowEditingOnColumnTypeChange = nullptr;
    // Comes last so that what the base class holds, such as the outline and editor state, remains
    // available during the steps above.
    CommonContentItemTreeController::invalidate();
}

void ContentTreeController::outlineViewNoteIconCellClickedInRow(TLOutlineView*, int row,
                                                                Qt::KeyboardModifiers modifiers) {
    TLWindowController* window = windowController();
    // The click is dropped when the window controller is gone or has no content view controller.
    if (TLContentViewController* content = window ? window->tlContentViewController() : nullptr)
        content->noteIconCellClickedInRow(row, modifiers);
}
