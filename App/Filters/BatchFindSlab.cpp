/*
 * Finds every match of the field's text in the window's outline and lists the matches, one table
 * row each, so that a row can be revealed or edited in the outline. Text and scope enter through
 * setSearchString, while edits, Sections selections and column changes arrive by observers. Most
 * of these end in searchOrContentChanged, which marks a hidden tab stale or queues an idle
 * notification that waits for a quiet spell. Each search passes through performSearchNow, which
 * replaces m_matchingRanges, reloads the table and puts the selection back. Table rows are plain
 * indexes into m_matchingRanges, so the two must change together. The queue works only between
 * viewDidLoad, which creates the notification, and invalidate, which drops it.
 */
#include "App/Filters/BatchFindSlab.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/BatchFindResultCellView.h"
#include "App/Filters/BatchFindResultTextFieldCell.h"
#include "App/Filters/BatchFindSearchFieldCell.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Window/SectionsTreeController.h"
#include "App/Window/SidebarScrollView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationQueue.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SearchField.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString sceneName = QStringLiteral("BatchFindSlab");
// Ties together the table column, the factory for its cell views and the check in
// tableViewObjectValue; all three must use the same identifier.
const QString resultColumn = QStringLiteral("searchResult");

} // namespace

BatchFindSlab::BatchFindSlab(TLWindowController* windowController, QObject* parent)
    : kit::ViewController(parent)
    , m_windowController(windowController) {
    // The search field sends its action by this name with the tab as target, so the string must
    // match the one given to setAction in loadView.
    Responder::addAction(QStringLiteral("performSearch:"), [this](QObject* sender) { performSearch(sender); });
}

// Turning m_alive false and releasing it makes a late outline callback do nothing. The queued
// notification names this object as its sender, so it is taken out of the queue before the object
// goes.
BatchFindSlab::~BatchFindSlab() {
    *m_alive = false;
    m_tokens.clear();
    if (m_searchQueued && m_searchNotification)
        kit::NotificationQueue::defaultQueue().dequeueMatching(*m_searchNotification,
                                                               kit::NotificationQueue::CoalesceOnNameAndSender);
    if (m_outline && m_outlineBatchObserverToken)
        m_outline->removeBatchObserver(*m_outlineBatchObserverToken);
}

// Both names share one builder, and the hasScene checks let this run more than once without
// replacing a scene that is already registered.
void BatchFindSlab::registerScenes() {
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    auto build = [](const kit::SceneContext& context) -> std::any {
        // std::any gives its value back only under the exact type stored, so the pointer is
        // converted to the base class before it goes in.
        return static_cast<kit::ViewController*>(new BatchFindSlab(context.ownerAs<TLWindowController>()));
    };
    if (!registry.hasScene(sceneName))
        registry.registerScene(sceneName, build);
    const QString tab = kit::SceneRegistry::storyboardSceneName(QStringLiteral("TLDocument"), QStringLiteral("BatchFind"));
    if (!registry.hasScene(tab))
        registry.registerScene(tab, build);
}

TLWindowController* BatchFindSlab::windowController() const {
    return m_windowController;
}

BatchFindSearchField* BatchFindSlab::searchField() const {
    return m_searchField;
}

// --- The view

void BatchFindSlab::loadView() {
    auto* view = new QWidget;
    view->setObjectName(sceneName);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(6, 4, 6, 4);
    m_headingLabel = new QLabel(view);
    m_headingLabel->setObjectName(QStringLiteral("batchFindHeading"));
    QFont bold = m_headingLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.85);
    m_headingLabel->setFont(bold);
    layout->addWidget(m_headingLabel);
    m_searchField = new BatchFindSearchField(view);
    m_searchField->setPlaceholderString(kit::localized(QStringLiteral("Find")));
    m_searchField->setSendsSearchStringImmediately(true);
    // An outline may have been set before the view existed; setOutline skips the menu in that
    // case, and it is built here from the outline held by now.
    updateSearchModesMenu();
    m_searchField->setSearchButtonImage(filterSymbolIcon(QStringLiteral("magnifyingglass")));
    m_searchField->setTarget(this);
    m_searchField->setAction(QStringLiteral("performSearch:"));
    layout->addWidget(m_searchField);
    m_resultsScrollView = new SidebarScrollView(view);
    m_resultsScrollView->setObjectName(QStringLiteral("batchFindScrollView"));
    m_resultsScrollView->setHasBottomEdge(false);
    m_resultsScrollView->setWidgetResizable(true);
    m_resultsScrollView->setHasHorizontalScroller(false);
    m_resultsTableView = new VUITableView;
    m_resultsTableView->setObjectName(QStringLiteral("searchResult"));
    m_resultsTableView->addTableColumn(resultColumn);
    m_resultsTableView->registerViewFactory(resultColumn, [] { return new BatchFindResultCellView; });
    m_resultsTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultsTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultsTableView->setIntercellSpacing(QSizeF(8, 8));
    m_resultsTableView->setTableStyle(VUITableView::TableStyle::FullWidth);
    m_resultsTableView->setFrameShape(QFrame::NoFrame);
    m_resultsTableView->setDataSource(this);
    m_resultsTableView->setDelegate(this);
    // A click on the row already selected changes no selection, so the action is needed besides
    // tableViewSelectionDidChange, which covers the selection changes made without a click.
    m_resultsTableView->setAction([this] { selectMatchRange(); });
    m_resultsTableView->setDoubleAction([this] { selectAndEditMatchRange(); });
    m_resultsScrollView->setDocumentView(m_resultsTableView);
    layout->addWidget(m_resultsScrollView, 1);
    m_noResultsLabelView = new QLabel(kit::localized(QStringLiteral("No Results")), view);
    m_noResultsLabelView->setAlignment(Qt::AlignCenter);
    m_noResultsLabelView->hide();
    layout->addWidget(m_noResultsLabelView, 1);
    setView(view);
    // The list does not scroll itself: its scroll view brings the current row into sight.
    connect(m_resultsTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid() || !m_resultsScrollView)
                    return;
                const QRect rect = m_resultsTableView->rectOfRow(current.row());
                // The vertical margin of half the height plus one takes in the whole row, not just
                // its centre. A row at y 100 and 40 high has its centre at 119 and a margin of 21,
                // so 98 to 140 is brought into sight.
                m_resultsScrollView->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height() / 2 + 1);
            });
}

void BatchFindSlab::viewDidLoad() {
    // Until this exists queueSearch does nothing. The same notification, with this tab as sender,
    // serves to enqueue, to coalesce and to dequeue.
    m_searchNotification = kit::Notification(TLBatchFindControllerPerformSearchNotification, this);
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // Observed with this tab as sender, so a search queued by another window's tab does not run
    // here. The two observers below take any sender, and their handlers compare the outline or
    // schema themselves.
    m_tokens.push_back(center.addObserver(
        TLBatchFindControllerPerformSearchNotification, this, [this](const kit::Notification&) { performQueuedSearch(); },
        this));
    m_tokens.push_back(center.addObserver(
        SectionsTreeControllerOutlineSelectionDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { outlineSelectionDidChange(notification); }, this));
    m_tokens.push_back(center.addObserver(
        TLSchemaColumnsDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { columnsDidChange(notification.object()); }, this));
    m_disableSelectionChanged = false;
    updateUI();
}

void BatchFindSlab::viewDidAppear() {
    if (m_searchField)
        m_searchField->setFocus(Qt::OtherFocusReason);
}

QColor BatchFindSlab::backgroundColor() const {
    return m_resultsTableView ? m_resultsTableView->backgroundColor() : QColor();
}

// The view is loaded first because the table and scroll view do not exist before loadView; the
// getter, by contrast, loads nothing and returns an invalid colour until then.
void BatchFindSlab::setBackgroundColor(const QColor& color) {
    loadViewIfNeeded();
    // The list, and the scroll view with its scrollers.
    m_resultsTableView->setBackgroundColor(color);
    m_resultsScrollView->setBackgroundColor(color);
}

QImage BatchFindSlab::tabImage() const {
    return sidebarTabImage(QStringLiteral("magnifyingglass"));
}

QString BatchFindSlab::title() const {
    return kit::localized(QStringLiteral("Batch Find"));
}

// --- The sidebar's part

void BatchFindSlab::setOutline(TLOutline* outline) {
    if (outline == m_outline)
        return;
    // The token belongs to the outline that issued it, so it is handed back before m_outline is
    // replaced.
    if (m_outline && m_outlineBatchObserverToken)
        m_outline->removeBatchObserver(*m_outlineBatchObserverToken);
    m_outlineBatchObserverToken.reset();
    m_outline = outline;
    if (m_outline) {
        // The callback holds only a weak reference to the flag, so the outline's copy of the
        // callback does not keep it alive once the tab is destroyed.
        std::weak_ptr<bool> alive = m_alive;
        m_outlineBatchObserverToken = m_outline->addBatchObserver([this, alive](const QList<TLOutlineChange>&) {
            if (auto living = alive.lock(); living && *living)
                searchOrContentChanged();
        });
    }
    // The old matches point at rows of the previous outline, so the string is dropped and the list
    // emptied at once. With no string and scope 0 already held, this call returns early and
    // changes nothing.
    setSearchString(std::nullopt, 0);
    if (isViewLoaded())
        updateSearchModesMenu();
}

// A stale list is searched directly, without the queue or its quiet interval, so the tab opens
// with current matches. However many changes came while it was hidden, one search covers them.
void BatchFindSlab::willBecomeVisible() {
    m_visible = true;
    if (m_searchOrContentChangedWhileHidden) {
        m_searchOrContentChangedWhileHidden = false;
        performSearchNow();
    }
}

void BatchFindSlab::didFinishHiding() {
    m_visible = false;
}

// Cuts every route by which the queue, the notification center or the table could call back into
// this object. Dropping m_searchNotification also keeps later changes from queueing anything,
// since queueSearch returns without it.
void BatchFindSlab::invalidate() {
    if (m_searchQueued && m_searchNotification)
        kit::NotificationQueue::defaultQueue().dequeueMatching(*m_searchNotification,
                                                               kit::NotificationQueue::CoalesceOnNameAndSender);
    m_searchQueued = false;
    m_tokens.clear();
    m_searchNotification.reset();
    if (m_resultsTableView) {
        // The current-row connection was made on the selection model, not on the table, so each of
        // the two needs its own disconnect.
        m_resultsTableView->disconnect(this);
        m_resultsTableView->selectionModel()->disconnect(this);
        m_resultsTableView->setDelegate(nullptr);
        m_resultsTableView->setDataSource(nullptr);
        m_resultsTableView->setAction({});
        m_resultsTableView->setDoubleAction({});
    }
}

// --- Searching

void BatchFindSlab::setSearchString(const std::optional<QString>& searchString, int findScope) {
    // An absent string and an empty one compare as different, so going from one to the other
    // counts as a change although neither gives any match.
    if (searchString == m_searchString && findScope == m_findScope)
        return;
    // The new string is searched at once with the scope held now; the change is then searched again when idle.
    m_searchString = searchString;
    performSearchNow();
    if (m_windowController)
        m_windowController->metadataChanged();
    m_findScope = findScope;
    if (m_windowController)
        m_windowController->metadataChanged();
    searchOrContentChanged();
}

// Reads both the text and the mode from the field, so a caller that changes the mode must store it
// in the field before calling this.
void BatchFindSlab::performSearch(QObject*) {
    const QString text = m_searchField ? m_searchField->stringValue() : QString();
    setSearchString(text, qint32(m_searchField ? m_searchField->searchMode() : 0));
}

void BatchFindSlab::searchOrContentChanged() {
    if (!m_visible) {
        m_searchOrContentChangedWhileHidden = true;
        return;
    }
    // The time is renewed even when a search is already queued, so each further change pushes the
    // search back by a full quiet interval.
    m_lastQueueTimeMs = kit::Clock::current().nowMs();
    queueSearch();
}

void BatchFindSlab::queueSearch() {
    // At most one notification is outstanding; m_searchQueued is cleared when it is delivered,
    // flushed or dropped.
    if (m_searchQueued || !m_searchNotification)
        return;
    m_searchQueued = true;
    kit::NotificationQueue::defaultQueue().enqueue(*m_searchNotification, kit::NotificationQueue::PostingStyle::WhenIdle,
                                                   kit::NotificationQueue::CoalesceOnNameAndSender,
                                                   kit::RunLoopMode::Default);
}

void BatchFindSlab::performQueuedSearch() {
    // Cleared before the checks, since queueSearch would otherwise take the search as still queued
    // and the wait would end without one.
    m_searchQueued = false;
    const double quiet = double(quietInterval) * 1000.0;
    // With the last change at 1000 ms, an idle pass at 1200 ms has seen only 200 of the 350 ms and
    // queues again; one at 1400 ms searches, unless a key press is waiting.
    if (double(kit::Clock::current().nowMs() - m_lastQueueTimeMs) < quiet ||
        kit::Application::shared().isKeyPressPending()) {
        queueSearch();
        return;
    }
    performSearchNow();
}

// Brings the list up to date before a click is acted on. The queued notification is removed first,
// so the same search does not run a second time when the loop goes idle.
void BatchFindSlab::performSearchIfNeeded() {
    if (!m_searchQueued)
        return;
    if (m_searchNotification)
        kit::NotificationQueue::defaultQueue().dequeueMatching(*m_searchNotification,
                                                               kit::NotificationQueue::CoalesceOnNameAndSender);
    m_searchQueued = false;
    performSearchNow();
}

void BatchFindSlab::performSearchNow() {
    // Taken before the ranges are replaced, because the selected row is an index into the old list
    // and could name another match in the new one.
    const std::optional<TLSelection> remembered = selectedFindRange();
    m_matchingRanges = rangesMatchingString(m_searchString, m_findScope);
    updateUI();
    restoreSelection(remembered);
}

// Gives no matches for an absent or empty string, or when the window or its tree is gone. The
// search itself goes through the window's tree controller, not through m_outline.
QList<TLSelection> BatchFindSlab::rangesMatchingString(const std::optional<QString>& string, int scope) const {
    if (!string || string->isEmpty() || !m_windowController)
        return {};
    ContentTreeController* tree = m_windowController->treeController();
    if (!tree)
        return {};
    TLFindPattern pattern;
    pattern.findString = *string;
    return tree->selectionsMatchingPattern(pattern, scope);
}

std::optional<TLSelection> BatchFindSlab::selectedFindRange() const {
    if (!m_resultsTableView)
        return std::nullopt;
    const int row = m_resultsTableView->selectedRow();
    // The table's row and the list are separate state, so the index is checked against the current
    // list before use.
    if (row < 0 || row >= m_matchingRanges.size())
        return std::nullopt;
    return m_matchingRanges.at(row);
}

// Finds the remembered match by value, since its row may have moved: a match at row 4 is selected
// at row 2 if two matches before it are gone. It stays selected only while its item is visible in
// the current focus; otherwise the selection is cleared and the note opened for it is let go.
void BatchFindSlab::restoreSelection(const std::optional<TLSelection>& remembered) {
    if (!m_resultsTableView)
        return;
    // Selecting here would otherwise reach tableViewSelectionDidChange and refocus and scroll the
    // outline after every search, even while the user is typing in it.
    m_disableSelectionChanged = true;
    const int index = remembered ? int(m_matchingRanges.indexOf(*remembered)) : -1;
    TLItem* row = remembered ? remembered->row() : nullptr;
    if (index >= 0 && row && m_windowController && m_windowController->isItemVisibleInFocus(row)) {
        m_resultsTableView->selectRow(index);
    } else {
        m_resultsTableView->deselectAll();
        TLContentViewController* content = m_windowController ? m_windowController->tlContentViewController() : nullptr;
        if (TLOutlineView* outlineView = content ? content->outlineView() : nullptr)
            outlineView->setAutoExpandedNoteRow(nullptr);
    }
    m_disableSelectionChanged = false;
}

// --- The results table

int BatchFindSlab::numberOfRowsInTableView(VUITableView*) {
    return int(m_matchingRanges.size());
}

std::any BatchFindSlab::tableViewObjectValue(VUITableView*, const QString& column, int row) {
    if (column != resultColumn || row < 0 || row >= m_matchingRanges.size())
        return {};
    // The whole selection is the cell's value, so the cell has the item, column and range at hand.
    return m_matchingRanges.at(row);
}

VUITableCellView* BatchFindSlab::tableViewViewForTableColumn(VUITableView* tableView, const QString& column, int) {
    auto* view = qobject_cast<BatchFindResultCellView*>(tableView->makeViewWithIdentifier(column));
    // The tree controller is passed on every request, so the cell works with the one the window
    // has now, or with none once the window is gone.
    if (view)
        view->setTreeController(m_windowController ? m_windowController->treeController() : nullptr);
    return view;
}

void BatchFindSlab::tableViewSelectionDidChange(VUITableView*) {
    if (!m_disableSelectionChanged)
        selectMatchRangeAndEdit(false);
}

// --- Acting on a match

void BatchFindSlab::selectMatchRange(QObject*) {
    performSearchIfNeeded();
    selectMatchRangeAndEdit(false);
}

void BatchFindSlab::selectAndEditMatchRange(QObject*) {
    performSearchIfNeeded();
    selectMatchRangeAndEdit(true);
}

// Reveals the selected match and, with edit set, starts editing with the matched range. It gives
// up without a word when the row, window, outline view or node is missing, so callers need no
// checks of their own.
void BatchFindSlab::selectMatchRangeAndEdit(bool edit) {
    const std::optional<TLSelection> match = selectedFindRange();
    TLItem* item = match ? match->row() : nullptr;
    if (!item || !m_windowController)
        return;
    TLContentViewController* content = m_windowController->tlContentViewController();
    TLOutlineView* outlineView = content ? content->outlineView() : nullptr;
    if (!outlineView)
        return;
    // The focus moves before the node is looked up, so the lookup sees the tree as the new focus
    // leaves it and the outline view can scroll to that node.
    m_windowController->refocusForItem(item);
    ContentTreeController* tree = m_windowController->treeController();
    TLItemTreeNode* node = tree ? tree->nodeForObject(item) : nullptr;
    if (!node)
        return;
    outlineView->revealSelectAndScrollNodeToVisible(node);
    TLOutlineRow* rowView = outlineView->rowForNode(node, true);
    TLSchema* schema = item->schema();
    TLColumn* column = schema ? schema->columnForIdentifier(match->column) : nullptr;
    // A match in the note needs the note opened, not just its row shown. Editing opens it through
    // the window controller; otherwise an inline note is expanded as the automatic one, which
    // restoreSelection can undo, and a note shown in another way is expanded on its row view.
    if (column && column->isNoteColumn()) {
        if (edit) {
            m_windowController->editNoteAndSelectRange(match->range);
        } else if (TLEditorState* state = m_windowController->editorState(); state && state->notesDisplayedInline()) {
            outlineView->setAutoExpandedNoteRow(rowView);
        } else if (rowView) {
            rowView->setNoteExpanded(true);
        }
        return;
    }
    // For a match in any other column, revealing the row was enough unless the user asked to edit.
    if (edit)
        outlineView->editNode(node, match->column, match->range);
}

// --- The interface

void BatchFindSlab::updateUI() {
    if (!m_resultsTableView)
        return;
    // Reloaded here, right after performSearchNow replaces the ranges and before the selection is
    // restored, so the row indexes fit the new list.
    m_resultsTableView->reloadData();
    const bool empty = !m_searchString || m_searchString->isEmpty();
    if (empty) {
        // Sets the base class title, which heading() reads; the tab's own title() is overridden
        // and stays the same whatever is searched.
        setTitle(kit::localized(QStringLiteral("BATCH FIND")));
        m_noResultsLabelView->hide();
    } else {
        setTitle(kit::localizedFormat(QStringLiteral("BATCH FIND (%ld)"), {qlonglong(m_matchingRanges.size())}));
        m_noResultsLabelView->setVisible(m_matchingRanges.isEmpty());
    }
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // whole tab is off screen, and the list would then be shown beside the label.
    m_resultsScrollView->setVisible(m_noResultsLabelView->isHidden());
    if (m_headingLabel)
        m_headingLabel->setText(heading());
}

// The notification comes from any window, so it counts only when the outline in its user info is
// the one shown here. The pointers are compared as addresses and not followed.
void BatchFindSlab::outlineSelectionDidChange(const kit::Notification& notification) {
    const QVariant outline = notification.userInfo().value(SectionsTreeControllerOutlineKey);
    if (!m_outline || !outline.isValid() || outline.value<void*>() != static_cast<void*>(m_outline))
        return;
    searchOrContentChanged();
}

// --- The search modes

void BatchFindSlab::updateSearchModesMenu() {
    if (!m_searchField)
        return;
    const TLSchema* schema = m_outline ? m_outline->baseSchema() : nullptr;
    int mode = m_searchField->searchMode();
    // A chosen column takes its current position; one that is gone leaves the whole document searched.
    if (TLSearchScopeKind(mode) == TLSearchScopeColumn) {
        const TLColumn* chosen = schema ? schema->columnForIdentifier(m_searchColumnIdentifier) : nullptr;
        // The column list holds shared pointers, so the plain pointer is turned into its shared
        // one before its position is looked up.
        const qsizetype index = chosen ? schema->columns().indexOf(schema->sharedColumn(chosen)) : -1;
        // If the chosen column stood at index 3 and a column before it was removed, it is found at
        // 2 and the mode becomes the scope for index 2.
        mode = index >= 0 ? TLSearchScopeForColumnAtIndex(int(index)) : TLSearchScopeEntireDocument;
        if (index < 0)
            m_searchColumnIdentifier.clear();
    }
    m_searchField->setSearchMode(mode);
    auto* modes = new kit::Menu;
    auto add = [&](const QString& title, int scope, const QString& column = {}) {
        kit::MenuItem* item = modes->addItem(title, QString());
        item->setTag(scope);
        item->setRepresentedObject(column);
        item->setCheckable(true);
        item->setChecked(scope == mode);
        // The scope and identifier are captured by value because the item outlives this call; the
        // menu is a snapshot, replaced whenever the columns change.
        connect(item, &QAction::triggered, this, [this, scope, column] { chooseSearchMode(scope, column); });
    };
    auto columnTitle = [](const TLColumn* column) {
        return kit::localizedFormat(QStringLiteral("Column: %@"), {column->label()});
    };
    add(kit::localized(QStringLiteral("Entire Document")), TLSearchScopeEntireDocument);
    if (schema && schema->outlineColumn())
        add(columnTitle(schema->outlineColumn()), TLSearchScopeOutlineColumn);
    if (schema && schema->statusColumn())
        add(columnTitle(schema->statusColumn()), TLSearchScopeStatusColumn);
    // The index counts all columns, including those skipped because they have entries of their
    // own. With topic, status and one user column in that order, the user column gets the scope
    // for index 2, not 0.
    for (qsizetype index = 0; schema && index < schema->columns().size(); ++index) {
        const TLColumn* column = schema->columns().at(index).get();
        if (column != schema->outlineColumn() && column != schema->statusColumn() && column != schema->noteColumn())
            add(columnTitle(column), TLSearchScopeForColumnAtIndex(int(index)), column->identifier());
    }
    if (schema && schema->noteColumn())
        add(kit::localized(QStringLiteral("Notes")), TLSearchScopeNotes);
    m_searchField->setSearchMenuTemplate(modes);
}

void BatchFindSlab::chooseSearchMode(int scope, const QString& columnIdentifier) {
    if (!m_searchField)
        return;
    m_searchField->setSearchMode(scope);
    // Stored before the rebuild, which looks the column up by this identifier; with the old one it
    // would turn the mode back to the former column. The fixed modes pass an empty identifier.
    m_searchColumnIdentifier = columnIdentifier;
    // The menu goes with the rebuild (deleted later): the item that sent this is not touched again.
    updateSearchModesMenu();
    performSearch(m_searchField);
}

// Schemas are compared by address only, and changes to those of other outlines are ignored. The
// menu is rebuilt first, since that is what moves the field's mode to the column's new position.
void BatchFindSlab::columnsDidChange(const void* schema) {
    if (!m_outline || schema != m_outline->baseSchema() || !m_searchField)
        return;
    updateSearchModesMenu();
    // A chosen column that moved or went away gives another scope: search with it.
    if (m_searchString && m_searchField->searchMode() != m_findScope)
        performSearch(m_searchField);
}
