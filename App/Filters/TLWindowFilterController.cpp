/*
 * Decides what narrows a window's outline: the named filter, the live search and the focus, with
 * the bars and the expansion lock kept in step. A named filter comes in through chooseFilter and
 * goes out through endFiltering followed by setCurrentFilter, which applies it and posts the
 * change for the window. Search text takes its own path through updateSearchFilter, and both paths
 * meet in applyFilters, which hands the tree the two filters together. The flags m_filtering and
 * m_searching must be set before the lock and bar updates that read them. Selected rows are
 * remembered as items and looked up again after the tree is arranged anew.
 */
#include "App/Filters/TLWindowFilterController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Filters/FilterBarViewController.h"
#include "App/Filters/FilterEditor.h"
#include "App/Window/FocusBarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemSet.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/SearchField.h"
#include "Platform/Kit/Window.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace {

TLOutlineFilter::Ptr filterFromUserInfo(const kit::Notification& notification) {
    const QVariant value = notification.userInfo().value(QStringLiteral("filter"));
    // A missing key or a value of another type gives null, which the handlers below take as
    // nothing to do.
    if (!value.canConvert<TLOutlineFilter::Ptr>())
        return {};
    return value.value<TLOutlineFilter::Ptr>();
}

} // namespace

TLWindowFilterController::TLWindowFilterController(TLWindowController* windowController)
    : m_windowController(windowController)
    , m_filterEditor(std::make_shared<FilterEditor>(windowController)) {
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    auto observe = [&](const QString& name, const void* object,
                       void (TLWindowFilterController::*handler)(const kit::Notification&)) {
        m_tokens.push_back(center.addObserver(
            name, object, [this, handler](const kit::Notification& n) { (this->*handler)(n); }, this));
    };
    // These three are observed for every sender, because the window's editor state, item set and
    // outline are looked up when a notice arrives; the handlers compare the sender.
    observe(TLEditorStateFocusedItemIDsDidChangeNotification, nullptr, &TLWindowFilterController::focusItemsDidChange);
    observe(TLItemSetDidUnfocusNotification, nullptr, &TLWindowFilterController::itemSetDidUnfocus);
    observe(TLOutlineFiltersDidChangeNotification, nullptr, &TLWindowFilterController::outlineFiltersDidChange);
    // Limited to this controller's own editor, so that filters edited through another window's
    // editor do not change this one.
    observe(UserDidAddFilterNotification, m_filterEditor.get(), &TLWindowFilterController::userDidAddOrEditFilter);
    observe(UserDidEditFilterNotification, m_filterEditor.get(), &TLWindowFilterController::userDidAddOrEditFilter);
    observe(UserDidDeleteFilterNotification, m_filterEditor.get(), &TLWindowFilterController::userDidDeleteFilter);

    // The search field sends this action by name, with itself as the sender that userDidSearch
    // needs.
    Responder::addAction(QStringLiteral("userDidSearch:"), [this](QObject* sender) { userDidSearch(sender); });
}

TLWindowFilterController::~TLWindowFilterController() {
    // The observers capture this, so their tokens go before the members their handlers use.
    m_tokens.clear();
}

// --- Properties

void TLWindowFilterController::setFiltering(bool filtering) {
    // Changes the flag and the bar only; chooseFilter and endFiltering also update the expansion
    // lock and rebuild the tree.
    m_filtering = filtering;
    updateFilterBar();
}

void TLWindowFilterController::setFocusing(bool focusing) {
    m_focusing = focusing;
    updateFocusBar();
}

void TLWindowFilterController::setCurrentFilter(const TLOutlineFilter::Ptr& filter) {
    // Applies and announces even if the filter is the same as before; chooseFilter does its own
    // comparison first.
    m_currentFilter = filter;
    announceCurrentFilter();
}

// --- Operations

void TLWindowFilterController::cancelFilter() {
    // endFiltering comes first, as it closes the bar and releases the lock but leaves the current
    // filter set.
    if (m_filtering)
        endFiltering();
    // Posts even when no filter was set. If the sidebar still has a row selected, it clears it and
    // calls back here once; the second notice finds no selection, and the exchange ends.
    setCurrentFilter(nullptr);
}

TLOutlineFilter::Ptr TLWindowFilterController::filterWithSearchString(const QString& searchString, int searchScope,
                                                                      const TLColumn* column,
                                                                      FilterDisplayStyle displayStyle) {
    TLOutlineFilter::Ptr filter =
        TLOutlineFilter::filterWithSearchString(searchString, searchScope, column, displayStyle);
    // A null result is passed on as it is.
    if (filter)
        filter->setSummariesIncludeVisibleNodesOnly(false);
    return filter;
}

// --- Selection carried across re-arrangements, by row identity

void TLWindowFilterController::cacheSelection() {
    ContentTreeController* tree = m_windowController ? m_windowController->treeController() : nullptr;
    if (!tree) {
        // No value means that nothing was remembered, and restoreSelection then leaves the
        // selection alone. An empty list means that no row was selected, and restoring it clears
        // the selection.
        m_cachedSelectedItems.reset();
        return;
    }
    QList<TLItem*> items;
    // Items are kept, not nodes, because a rebuild of the tree may replace its nodes.
    for (TLItemTreeNode* node : tree->selectedNodes())
        if (TLItem* item = node ? node->directlyRepresentedObject() : nullptr)
            items.append(item);
    m_cachedSelectedItems = items;
}

void TLWindowFilterController::restoreSelection() {
    if (!m_windowController || !m_cachedSelectedItems)
        return;
    ContentTreeController* tree = m_windowController->treeController();
    if (!tree)
        return;
    QList<TLItemTreeNode*> nodes;
    // Items without a node in the new arrangement are dropped: with three rows remembered and one
    // of them filtered out, two are selected again.
    for (TLItem* item : *m_cachedSelectedItems)
        if (TLItemTreeNode* node = tree->nodeForObject(item))
            nodes.append(node);
    tree->setSelectedNodes(nodes);
}

// --- Applying filters

void TLWindowFilterController::applyFilters() {
    // Must come before the tree is arranged, while the old selection can still be read.
    cacheSelection();
    if (m_windowController)
        if (ContentTreeController* tree = m_windowController->treeController()) {
            // Both filters are set before the single arrangeTree, so the tree is not arranged with
            // one new and one old filter.
            tree->setOutlineFilter(m_currentFilter);
            tree->setSearchFilter(m_searchFilter);
            tree->arrangeTree();
        }
    restoreSelection();
    updateFilterBarName();
}

void TLWindowFilterController::announceCurrentFilter() {
    // The outline is arranged before the notice goes out, so observers find it in its new state.
    applyFilters();
    if (!m_windowController)
        return;
    QVariantMap userInfo;
    // Without a current filter the key is left out; receivers read its absence as null.
    if (m_currentFilter)
        userInfo.insert(QStringLiteral("filter"), QVariant::fromValue(m_currentFilter));
    // The window controller is the sender, which lets each receiver pick out the notices of its
    // own window.
    kit::NotificationCenter::defaultCenter().post(CurrentFilterDidChangeNotification, m_windowController.data(),
                                                  userInfo);
}

void TLWindowFilterController::chooseFilter(const TLOutlineFilter::Ptr& filter) {
    // Only the step from unfiltered to filtered needs the bar, the lock and a rebuild; a change
    // from one filter to another goes straight to setCurrentFilter.
    if (!m_filtering) {
        cacheSelection();
        // Set first, since updateFilterBar and updateExpansionLock both read it.
        m_filtering = true;
        updateFilterBar();
        updateExpansionLock();
        if (m_windowController)
            if (ContentTreeController* tree = m_windowController->treeController())
                tree->setSelectedNodes({});
        refreshOutline();
        restoreSelection();
    }
    // Compared by object, not by identifier: another object with the same identifier is applied
    // anew, while the same one coming back from the sidebar stops here.
    if (m_currentFilter.get() != filter.get())
        setCurrentFilter(filter);
}

void TLWindowFilterController::endFiltering() {
    cacheSelection();
    // The current filter stays set here. Each caller goes on to setCurrentFilter, which replaces
    // it and tells the observers.
    m_filtering = false;
    updateFilterBar();
    updateExpansionLock();
    if (m_windowController)
        if (ContentTreeController* tree = m_windowController->treeController()) {
            // Puts the tree back on the outline's root item before the rebuild below.
            if (TLOutline* outline = m_windowController->outline())
                tree->setContent(outline->rootItem());
            tree->setSelectedNodes({});
        }
    refreshOutline();
    restoreSelection();
}

void TLWindowFilterController::refreshOutline() {
    if (!m_windowController)
        return;
    ContentTreeController* tree = m_windowController->treeController();
    if (!tree)
        return;
    // Summaries are computed from the shown rows when asked for, so a rebuild brings them up to date.
    tree->rebuildTree();
    tree->didChangeArrangementCriteria();
    updateFilterBarName();
}

void TLWindowFilterController::updateExpansionLock() {
    if (!m_windowController)
        return;
    ContentTreeController* tree = m_windowController->treeController();
    // Either reason is enough to lock: when a search ends while a filter is on, the expansion
    // state stays locked until filtering ends too.
    if (TLEditorState* state = tree ? tree->editorState() : nullptr)
        state->setIsExpansionStateLocked(m_filtering || m_searching);
}

// --- Bars

void TLWindowFilterController::updateFilterBarName() {
    TLContentViewController* content = m_windowController ? m_windowController->tlContentViewController() : nullptr;
    if (FilterBarViewController* bar = content ? content->filterBarViewController() : nullptr)
        bar->setFilterName(m_currentFilter ? m_currentFilter->name() : QString());
}

void TLWindowFilterController::updateFilterBar() {
    // The name is set first, so that the bar does not open with an old one.
    updateFilterBarName();
    if (TLContentViewController* content = m_windowController ? m_windowController->tlContentViewController() : nullptr)
        content->setShowingFilterBar(m_filtering);
}

void TLWindowFilterController::updateFocusBarText() {
    TLContentViewController* content = m_windowController ? m_windowController->tlContentViewController() : nullptr;
    FocusBarViewController* bar = content ? content->focusBarViewController() : nullptr;
    if (!bar)
        return;
    QString name;
    bool italics = false;
    // Without focus both values keep their defaults, which clears the bar. One focused item shows
    // its own text, two or more share a general title in italics.
    if (m_focusing && m_windowController) {
        const QList<TLItem*> items = m_windowController->focusItems();
        if (items.size() >= 2) {
            name = kit::localized(QStringLiteral("Multiple Sections"));
            italics = true;
        } else if (items.size() == 1 && items.first()) {
            name = items.first()->displayStringForOutlineColumn();
            // The bar's name is kept to one line. Each character is replaced on its own, so a
            // carriage return with a line feed becomes two spaces.
            name.replace(QLatin1Char('\n'), QLatin1Char(' '));
            name.replace(QLatin1Char('\r'), QLatin1Char(' '));
            name.replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
    }
    bar->setFocusedRowName(name);
    bar->setUseItalics(italics);
}

void TLWindowFilterController::updateFocusBar() {
    updateFocusBarText();
    if (TLContentViewController* content = m_windowController ? m_windowController->tlContentViewController() : nullptr)
        content->setShowingFocusBar(m_focusing);
}

// --- Focus

void TLWindowFilterController::updateFocusing() {
    TLEditorState* state = m_windowController ? m_windowController->editorState() : nullptr;
    // Without an editor state nothing can be focused, so a bar that is still open is closed.
    if (!state) {
        if (m_focusing)
            setFocusing(false);
        return;
    }
    const bool focused = !state->focusedItemIDs().isEmpty();
    if (focused != m_focusing)
        setFocusing(focused);
    // Runs even if the flag stays the same: moving the focus from one section to another leaves it
    // true but changes which rows belong in the outline.
    refreshOutline();
}

void TLWindowFilterController::focusItemsDidChange(const kit::Notification& notification) {
    // The null check matters: a notice without a sender would otherwise match a window that has no
    // editor state.
    if (!m_windowController || !notification.object() ||
        notification.object() != static_cast<const void*>(m_windowController->editorState()))
        return;
    updateFocusing();
    // updateFocusing sets the text only when focusing begins or ends, so a move between sections
    // needs this call.
    updateFocusBarText();
}

void TLWindowFilterController::itemSetDidUnfocus(const kit::Notification& notification) {
    ContentTreeController* tree = m_windowController ? m_windowController->treeController() : nullptr;
    // The item set is part of the tree controller, so its address tells whose focus ended.
    if (!tree || notification.object() != static_cast<const void*>(&tree->focusItemSet()))
        return;
    updateFocusing();
    updateFocusBarText();
}

// --- Filters of the outline

void TLWindowFilterController::outlineFiltersDidChange(const kit::Notification& notification) {
    if (!m_currentFilter || !m_windowController)
        return;
    TLOutline* outline = m_windowController->outline();
    if (!outline || notification.object() != static_cast<const void*>(outline))
        return;
    // The current filter is looked up again by its identifier: the same object needs nothing,
    // another object takes its place, and null means that it was removed.
    TLOutlineFilter::Ptr entry = outline->filterForIdentifier(m_currentFilter->identifier());
    if (entry.get() == m_currentFilter.get())
        return;
    // A filter in force that left the outline ends filtering, whichever notice comes first; the bar does not stay
    // open over an unfiltered outline.
    if (!entry && m_filtering)
        endFiltering();
    setCurrentFilter(entry);
}

void TLWindowFilterController::userDidAddOrEditFilter(const kit::Notification& notification) {
    // A filter that was just added or edited becomes the current one, and filtering starts if it
    // was off.
    if (TLOutlineFilter::Ptr filter = filterFromUserInfo(notification))
        chooseFilter(filter);
}

void TLWindowFilterController::userDidDeleteFilter(const kit::Notification& notification) {
    TLOutlineFilter::Ptr filter = filterFromUserInfo(notification);
    // Deleting some other filter changes nothing here. If outlineFiltersDidChange came first, the
    // current filter is already null and this returns too.
    if (!filter || !m_currentFilter || filter->identifier() != m_currentFilter->identifier())
        return;
    if (m_filtering)
        endFiltering();
    setCurrentFilter(nullptr);
}

// --- Live search

void TLWindowFilterController::updateSearchFilter() {
    // The window controller builds the filter from its current search; a null result takes the
    // search's narrowing away.
    m_searchFilter = m_windowController ? m_windowController->filterForCurrentSearch() : nullptr;
    applyFilters();
}

void TLWindowFilterController::userDidSearch(QObject* sender) {
    auto* field = qobject_cast<kit::SearchField*>(sender);
    if (!m_windowController || !field)
        return;
    // Text in a hidden bar narrows nothing, so it locks nothing either.
    TLContentViewController* content = m_windowController->tlContentViewController();
    const bool hasText = !field->stringValue().isEmpty() && content && content->showingLiveSearchBar();
    // The lock changes only when searching begins or ends. Typing "a" and then "ab" sets it once,
    // while the search filter below is renewed both times.
    if (hasText != m_searching) {
        m_searching = hasText;
        updateExpansionLock();
    }
    updateSearchFilter();
}

void TLWindowFilterController::searchFieldDidStartSearching(QObject*) {
    // The first character may already have started the search through userDidSearch; nothing is
    // repeated then.
    if (m_searching)
        return;
    m_searching = true;
    updateExpansionLock();
    updateSearchFilter();
}

void TLWindowFilterController::searchFieldDidEndSearching(QObject*) {
    // Skipped when emptying the field has already ended the search; the focus step below runs
    // either way.
    if (m_searching) {
        m_searching = false;
        updateExpansionLock();
        updateSearchFilter();
    }
    // One turn later, once the field has given up the keyboard focus.
    QPointer<TLWindowFilterController> self(this);
    kit::RunLoop::runOnMainAsync([self] {
        // By this turn the controller or its window may be gone, so everything is looked up again.
        if (!self || !self->m_windowController)
            return;
        TLWindowController* windowController = self->m_windowController;
        if (!windowController->isWindowLoaded())
            return;
        kit::Window* window = windowController->window();
        TLContentViewController* content = windowController->tlContentViewController();
        TLOutlineView* outlineView = content ? content->outlineView() : nullptr;
        if (!window || !outlineView)
            return;
        QWidget* first = window->firstResponder();
        // The outline takes the keyboard only if no view holds it; a view that has received the
        // focus in the meantime keeps it.
        if (!first || first == window)
            window->makeFirstResponder(outlineView);
    });
}

// --- FilterChooserDelegate

void TLWindowFilterController::filterChooserDidChoose(QObject*, const TLOutlineFilter::Ptr& filter) {
    chooseFilter(filter);
}

void TLWindowFilterController::filterChooserDidEndFiltering(QObject*) {
    cancelFilter();
}

void TLWindowFilterController::filterChooserShouldRefreshOutline(QObject*) {
    // Without a filter in force there is nothing to bring up to date.
    if (m_filtering)
        refreshOutline();
}

void TLWindowFilterController::filterChooserShouldAddFilter(QObject*) {
    if (m_windowController)
        m_filterEditor->add();
}

void TLWindowFilterController::filterChooserShouldEdit(QObject*, const TLOutlineFilter::Ptr& filter) {
    if (m_windowController)
        m_filterEditor->edit(filter);
}

void TLWindowFilterController::filterChooserShouldEditCurrentFilter(QObject*) {
    if (m_currentFilter && m_windowController)
        m_filterEditor->edit(m_currentFilter);
}

void TLWindowFilterController::filterChooserShouldDelete(QObject*, const TLOutlineFilter::Ptr& filter) {
    // The current filter is not touched here; userDidDeleteFilter deals with it when the editor's
    // notice arrives.
    m_filterEditor->deleteFilter(filter);
}

void TLWindowFilterController::filterChooserShouldDuplicate(QObject*, const TLOutlineFilter::Ptr& filter) {
    duplicateFilter(filter);
}

// --- Duplicating

void TLWindowFilterController::duplicateFilter(const TLOutlineFilter::Ptr& filter) {
    if (!m_windowController || !filter)
        return;
    TLOutline* outline = m_windowController->outline();
    if (!outline)
        return;
    QSet<QString> names;
    // The original's own name is among them when it belongs to this outline, so its copy gets a
    // different one.
    for (const TLOutlineFilter::Ptr& existing : outline->filters())
        if (existing)
            names.insert(existing->name());
    auto copy =
        std::make_shared<TLOutlineFilter>(QString(), uniqueFilterName(filter->name(), names), filter->predicate(),
                                          filter->displayStyle(), filter->summariesIncludeVisibleNodesOnly());
    copy->setJson(filter->json());
    if (kit::UndoManager* undoManager = m_windowController->undoManager()) {
        // The editor's deletion registers the redo.
        undoManager->registerUndo(copy.get(), [editor = m_filterEditor, copy] { editor->deleteFilter(copy); });
        undoManager->setActionName(kit::localized(QStringLiteral("Duplicate Filter")));
    }
    // Added before it is chosen, so that observers of the current filter can find it among the
    // outline's filters.
    outline->addFilter(copy);
    chooseFilter(copy);
}

namespace {

// One more than a decimal number of any length.
QString incrementedDecimal(QString digits) {
    // Adds one from the right with a carry: in "129" the 9 becomes 0 and the 2 becomes 3, which
    // gives "130".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    // Reached when every digit was a 9: "99" has become "00" and gets a leading 1, making "100".
    return QLatin1Char('1') + digits;
}

} // namespace

QString TLWindowFilterController::uniqueFilterName(const QString& name, const QSet<QString>& namesInUse) {
    // Greedy; "." does not cross line breaks.
    static const QRegularExpression numbered(QStringLiteral("(.*) ([0-9]+)"));
    QString base = name;
    // The counter is raised before it is used, so the first copy of "Inbox" is "Inbox 2"; copying
    // "Inbox 2" goes on with "Inbox 3".
    qint64 counter = 1;
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        base = match.captured(1);
        bool ok = false;
        // A number too large for 64 bits fails to convert, and the count starts over, with 2 as
        // the first number tried.
        counter = match.captured(2).toLongLong(&ok);
        if (!ok)
            counter = 1;
    }
    // Past the largest 64-bit number the counter goes on as decimal text.
    std::optional<QString> bigCounter;
    QString candidate = name;
    // A name that is still free is returned unchanged. Otherwise numbers are tried in turn until
    // one is free, so with "Inbox", "Inbox 2" and "Inbox 3" in use the result is "Inbox 4".
    while (namesInUse.contains(candidate)) {
        // Raising the largest value would overflow a signed integer, so the count moves to text
        // first: 9223372036854775807 is followed by 9223372036854775808.
        if (!bigCounter && counter == std::numeric_limits<qint64>::max())
            bigCounter = QString::number(counter);
        if (bigCounter)
            bigCounter = incrementedDecimal(*bigCounter);
        else
            ++counter;
        candidate = base + QLatin1Char(' ') + (bigCounter ? *bigCounter : QString::number(counter));
    }
    return candidate;
}

TLWindowController* TLWindowFilterController::windowController() const {
    return m_windowController;
}
