/*
 * Lists an outline's filters in the sidebar and turns selecting, clicking and menu commands into
 * calls on the window's filter chooser delegate. The rows and m_filters run in parallel, index for
 * index, so reloadList refills both together. A new selection goes through selectionDidChange to
 * the delegate; the window's current filter comes back as a notification and selects the matching
 * row, where selectRow stops the loop if nothing would change. Edit, duplicate and delete take
 * their filter from the selection, so a row must be selected before its command runs.
 */
#include "App/Filters/SidebarFiltersViewController.h"

#include "App/Filters/FilterChooserDelegate.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/SidebarRoundedButton.h"
#include "App/Window/SidebarScrollView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

// --- The list and its rows

int SidebarFiltersTableView::contentHeight() const {
    int height = 2 * frameWidth();
    // Takes the larger of the two hints for each row and adds the frame on both sides: with no
    // frame, three rows of 22 pixels give 66.
    for (int row = 0; row < count(); ++row)
        height += std::max(sizeHintForRow(row), item(row)->sizeHint().height());
    return height;
}

SidebarFiltersTableView::SidebarFiltersTableView(SidebarFiltersViewController* tab, QWidget* parent)
    : QListWidget(parent)
    , m_tab(tab) {
    setObjectName(QStringLiteral("SidebarFiltersTableView"));
    // selectedFilter looks at the current row alone, which is enough because at most one row can
    // be selected.
    setSelectionMode(QAbstractItemView::SingleSelection);
}

kit::Menu* SidebarFiltersTableView::menuForEvent(const QPoint& viewportPosition) {
    const QModelIndex index = indexAt(viewportPosition);
    // The row is also checked against the tab's filters, since the menu's commands look their
    // filter up there.
    if (!m_tab || !index.isValid() || index.row() >= m_tab->numberOfRows())
        return nullptr;
    // The menu's commands act on the selected filter, not on the clicked point, so the selection
    // has to move first.
    m_tab->selectRow(index.row());
    return m_tab->makeFilterMenu();
}

void SidebarFiltersTableView::contextMenuEvent(QContextMenuEvent* event) {
    kit::Menu* menu = menuForEvent(viewport()->mapFrom(this, event->pos()));
    if (!menu)
        return;
    // The menu has no other owner here. Deletion is deferred because aboutToHide is emitted while
    // the menu is still in use.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popUpContextMenu(event->globalPos());
}

void SidebarFiltersTableView::mousePressEvent(QMouseEvent* event) {
    // Tested before the base handler runs, as that may change the selection and set off the
    // handlers attached to it.
    const bool below = !indexAt(event->position().toPoint()).isValid();
    QListWidget::mousePressEvent(event);
    if (below && m_tab && event->button() == Qt::LeftButton)
        m_tab->tableViewClicked(-1);
}

void SidebarFiltersTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!m_tab || event->button() != Qt::LeftButton || !index.isValid()) {
        QListWidget::mouseDoubleClickEvent(event);
        return;
    }
    // editFilter reads the selected filter, so the row is selected first. The base handler is
    // skipped for a double click on a row.
    m_tab->selectRow(index.row());
    m_tab->editFilter();
}

SidebarFiltersTableCellView::SidebarFiltersTableCellView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SidebarFiltersTableCellView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    auto* icon = new QLabel(this);
    icon->setPixmap(filterSymbolIcon(QStringLiteral("line.3.horizontal.decrease")).pixmap(14, 14));
    layout->addWidget(icon);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("filterName"));
    // The stretch gives the name the width that the icon leaves over.
    layout->addWidget(m_name, 1);
    // Clicks go to the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString SidebarFiltersTableCellView::filterName() const {
    return m_name->text();
}

void SidebarFiltersTableCellView::setFilterName(const QString& name) {
    m_name->setText(name);
}

// --- The tab

SidebarFiltersViewController::SidebarFiltersViewController(QObject* parent)
    : kit::ViewController(parent) {
    // A virtual call in a constructor does not reach subclasses, so this uses the title defined in
    // this class.
    setTitle(title());
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    // Observed for every sender, because the window controller is set later and can change; the
    // handlers compare the sender themselves.
    m_tokens.push_back(center.addObserver(
        TLOutlineFiltersDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { outlineFiltersDidChange(notification); }, this));
    m_tokens.push_back(center.addObserver(
        CurrentFilterDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { currentFilterDidChange(notification); }, this));
    // The names must match the action strings of the add button and of makeFilterMenu, which
    // target this tab.
    Responder::addAction(QStringLiteral("addFilter:"), [this](QObject* sender) { addFilter(sender); });
    Responder::addAction(QStringLiteral("editFilter:"), [this](QObject* sender) { editFilter(sender); });
    Responder::addAction(QStringLiteral("duplicate:"), [this](QObject* sender) { duplicate(sender); });
    Responder::addAction(QStringLiteral("delete:"), [this](QObject* sender) { deleteFilter(sender); });
}

SidebarFiltersViewController::~SidebarFiltersViewController() {
    // The observers capture this, so their tokens go before any member is destroyed.
    m_tokens.clear();
}

TLWindowController* SidebarFiltersViewController::windowController() const {
    return m_windowController;
}

void SidebarFiltersViewController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    // Works before the view is loaded too: only m_filters is filled then, and loadView builds the
    // rows later.
    reloadList();
}

void SidebarFiltersViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SidebarFilters"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list grows with its rows; the scroll view around it scrolls them and shows its edge lines.
    m_scrollView = new SidebarScrollView(view);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHasHorizontalScroller(false);
    // The list shows no scroll bars of its own: reloadList gives it a minimum height that fits its
    // rows, and the surrounding scroll view moves it.
    m_tableView = new SidebarFiltersTableView(this);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setDocumentView(m_tableView);
    layout->addWidget(m_scrollView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    auto* add = new SidebarRoundedButton(SidebarRoundedButtonCell::SmallSquare, view);
    add->setTitle(QStringLiteral("+"));
    add->setObjectName(QStringLiteral("addFilter"));
    add->setToolTip(kit::localized(QStringLiteral("New Filter…")));
    add->setTarget(this);
    add->setAction(QStringLiteral("addFilter:"));
    buttons->addWidget(add);
    m_gearButton = new SidebarRoundedButton(SidebarRoundedButtonCell::SmallSquare, view);
    m_gearButton->setObjectName(QStringLiteral("gearButton"));
    m_gearButton->setToolTip(kit::localized(QStringLiteral("Filter Actions")));
    m_gearButton->setImage(filterSymbolIcon(QStringLiteral("gearshape")).pixmap(14, 14).toImage());
    m_gearButton->setImagePosition(kit::Button::ImagePosition::ImageOnly);
    kit::Menu* gearMenu = makeFilterMenu();
    // The button becomes the menu's owner. The window flags are passed along because setParent
    // without them would turn the popup into an ordinary child widget.
    gearMenu->setParent(m_gearButton, gearMenu->windowFlags());
    m_gearButton->setMenu(gearMenu);
    buttons->addWidget(m_gearButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setView(view);
    // User choices and selectRow both arrive here; reloadList blocks the list's signals to keep
    // its own changes out.
    connect(m_tableView, &QListWidget::itemSelectionChanged, this, [this] { selectionDidChange(); });
    // The list does not scroll itself: its scroll view brings the current row into sight.
    connect(m_tableView, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that there is no current row, so there is nothing to bring into sight.
        if (row < 0 || !m_scrollView)
            return;
        const QRect rect = m_tableView->visualItemRect(m_tableView->item(row));
        // The margin is half the row's height plus one, so the whole row shows and not just its
        // middle: a row of 22 pixels asks for 12 above and below its centre.
        m_scrollView->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height() / 2 + 1);
    });
    // The rows must exist before the current filter can be looked up among them.
    reloadList();
    if (FilterChooserDelegate* delegate = chooserDelegate())
        selectFilter(delegate->currentFilter());
}

void SidebarFiltersViewController::viewDidLoad() {
    // Once the sidebar has placed the tab: the list again, with the window's current filter.
    QPointer<SidebarFiltersViewController> self(this);
    // The weak pointer covers a tab that is destroyed before the next turn of the run loop.
    kit::RunLoop::runOnMainAsync([self] {
        if (!self)
            return;
        self->reloadList();
        if (FilterChooserDelegate* delegate = self->chooserDelegate())
            self->selectFilter(delegate->currentFilter());
    });
}

kit::Menu* SidebarFiltersViewController::makeFilterMenu(const QString& title) {
    auto* menu = new kit::Menu(title);
    menu->setAutoenablesItems(true);
    // The action strings must be among those registered in the constructor. The titles are read as
    // UTF-8 because of the ellipsis in the first one.
    const QList<std::pair<const char*, const char*>> commands = {
        {"Edit…", "editFilter:"}, {"Duplicate", "duplicate:"}, {"Delete", "delete:"}};
    for (const auto& [name, action] : commands) {
        kit::MenuItem* item = menu->addItem(kit::localized(QString::fromUtf8(name)),
                                            QString::fromLatin1(action));
        item->setTarget(this);
    }
    return menu;
}

void SidebarFiltersViewController::tableViewClicked(int clickedRow) {
    // A click on a row needs no work here, as the list selects the row and reports it through
    // itemSelectionChanged.
    if (clickedRow < 0)
        selectRow(-1);
}

SidebarFiltersTableCellView* SidebarFiltersViewController::viewForRow(int row) const {
    if (!m_tableView || row < 0 || row >= m_filters.size())
        return nullptr;
    // Made without a parent: the caller takes it over, and reloadList hands it to the list with
    // setItemWidget.
    auto* cell = new SidebarFiltersTableCellView;
    cell->setFilterName(m_filters.at(row)->name());
    return cell;
}

void SidebarFiltersViewController::updateGearButton() {
    // Called by hand in reloadList as well, where the blocked signals would leave the button out
    // of date.
    if (m_gearButton)
        m_gearButton->setEnabled(bool(selectedFilter()));
}

FilterChooserDelegate* SidebarFiltersViewController::chooserDelegate() const {
    return m_windowController ? m_windowController->filterChooserDelegate() : nullptr;
}

TLOutlineFilter::Ptr SidebarFiltersViewController::selectedFilter() const {
    if (!m_tableView)
        return nullptr;
    const int row = m_tableView->currentRow();
    // Current and selected are separate states in Qt: clearSelection leaves the current row in
    // place, so a current row 2 without selection must still give null.
    const bool selected = row >= 0 && m_tableView->item(row) && m_tableView->item(row)->isSelected();
    return selected && row < m_filters.size() ? m_filters.at(row) : nullptr;
}

void SidebarFiltersViewController::reloadList() {
    // Read before m_filters is replaced, because selectedFilter maps the row through it. If B is
    // selected in row 1 of A, B, C and a new filter sorts to the front, row 1 would afterwards
    // give A.
    const TLOutlineFilter::Ptr remembered = selectedFilter();
    TLOutline* outline = m_windowController ? m_windowController->outline() : nullptr;
    m_filters = outline ? TLOutlineFilter::sorted(outline->filters().values()) : QList<TLOutlineFilter::Ptr>();
    if (!m_tableView)
        return;
    {
        // Rebuilding the rows is no choice of the user's.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->clear();
        for (int row = 0; row < numberOfRows(); ++row) {
            auto* item = new QListWidgetItem(m_tableView);
            item->setData(Qt::AccessibleTextRole, m_filters.at(row)->name());
            if (SidebarFiltersTableCellView* cell = viewForRow(row)) {
                // The list does not measure item widgets, so the cell's size is copied to the
                // item, where contentHeight finds it too.
                item->setSizeHint(cell->sizeHint());
                m_tableView->setItemWidget(item, cell);
            }
        }
        // The rebuilt list starts with neither a current nor a selected row; the remembered filter
        // is looked up below.
        m_tableView->setCurrentRow(-1);
        m_tableView->clearSelection();
    }
    m_tableView->setMinimumHeight(m_tableView->contentHeight());
    updateGearButton();
    if (remembered)
        for (int i = 0; i < m_filters.size(); ++i)
            if (m_filters[i]->identifier() == remembered->identifier()) {
                // The same filter stays chosen, perhaps in another row or as another object with
                // the same identifier, so the delegate is not told. The gear button is updated by
                // hand for that reason.
                const QSignalBlocker blocker(m_tableView);
                m_tableView->setCurrentRow(i);
                updateGearButton();
                return;
            }
    // The remembered filter is gone: the empty selection ends filtering.
    if (remembered)
        selectionDidChange();
}

void SidebarFiltersViewController::selectRow(int row) {
    if (!m_tableView)
        return;
    // Selecting the row again would send the same choice to the delegate once more; this stops the
    // echo when the window reports the filter just chosen here.
    const bool alreadySelected = row >= 0 && m_tableView->currentRow() == row && m_tableView->item(row) &&
                                 m_tableView->item(row)->isSelected() && m_tableView->selectedItems().size() == 1;
    if (alreadySelected)
        return;
    if (row < 0) {
        // With nothing selected there is no end of filtering to report.
        if (m_tableView->selectedItems().isEmpty())
            return;
        m_tableView->clearSelection();
    } else {
        // In single selection mode this also selects the row, which leads to selectionDidChange.
        m_tableView->setCurrentRow(row);
    }
}

void SidebarFiltersViewController::selectFilter(const TLOutlineFilter::Ptr& filter) {
    // A null filter, or one that is not in m_filters, leaves -1 and clears the selection, which
    // the delegate hears as the end of filtering. The list must therefore be reloaded before a new
    // filter is made current.
    int row = -1;
    if (filter)
        for (int i = 0; i < m_filters.size() && row < 0; ++i)
            if (m_filters[i]->identifier() == filter->identifier())
                row = i;
    selectRow(row);
}

void SidebarFiltersViewController::selectionDidChange() {
    // Done before the delegate is looked up, so that the button is right even without a window.
    updateGearButton();
    FilterChooserDelegate* delegate = chooserDelegate();
    if (!delegate)
        return;
    if (TLOutlineFilter::Ptr filter = selectedFilter())
        delegate->filterChooserDidChoose(this, filter);
    else
        delegate->filterChooserDidEndFiltering(this);
}

void SidebarFiltersViewController::outlineFiltersDidChange(const kit::Notification& notification) {
    // Other windows' outlines post the same notification; senders are compared by address only.
    if (!m_windowController || notification.object() != static_cast<const void*>(m_windowController->outline()))
        return;
    reloadList();
}

void SidebarFiltersViewController::currentFilterDidChange(const kit::Notification& notification) {
    if (!m_windowController || notification.object() != static_cast<const void*>(m_windowController.data()))
        return;
    // The key is left out when the window has no current filter; the value then does not convert,
    // and the null filter clears the selection.
    const QVariant value = notification.userInfo().value(QStringLiteral("filter"));
    selectFilter(value.canConvert<TLOutlineFilter::Ptr>() ? value.value<TLOutlineFilter::Ptr>() : nullptr);
}

void SidebarFiltersViewController::addFilter(QObject*) {
    if (FilterChooserDelegate* delegate = chooserDelegate())
        delegate->filterChooserShouldAddFilter(this);
}

void SidebarFiltersViewController::editFilter(QObject*) {
    FilterChooserDelegate* delegate = chooserDelegate();
    // Without a selected filter or a delegate the command does nothing; duplicate and deleteFilter
    // keep the same rule.
    if (TLOutlineFilter::Ptr filter = selectedFilter(); filter && delegate)
        delegate->filterChooserShouldEdit(this, filter);
}

void SidebarFiltersViewController::duplicate(QObject*) {
    FilterChooserDelegate* delegate = chooserDelegate();
    if (TLOutlineFilter::Ptr filter = selectedFilter(); filter && delegate)
        delegate->filterChooserShouldDuplicate(this, filter);
}

void SidebarFiltersViewController::deleteFilter(QObject*) {
    FilterChooserDelegate* delegate = chooserDelegate();
    // The row is not removed here: the list follows once the outline announces that its filters
    // changed.
    if (TLOutlineFilter::Ptr filter = selectedFilter(); filter && delegate)
        delegate->filterChooserShouldDelete(this, filter);
}

bool SidebarFiltersViewController::validateUserInterfaceItem(kit::UserInterfaceItem& item) {
    // Adding needs no selection; every other command validated here does.
    if (item.action() == QStringLiteral("addFilter:"))
        return true;
    return bool(selectedFilter());
}

// Looked up on each call, so that it follows the appearance.
QImage SidebarFiltersViewController::tabImage() const {
    return sidebarTabImage(QStringLiteral("line.3.horizontal.decrease.circle"));
}

QString SidebarFiltersViewController::title() const {
    return kit::localized(QStringLiteral("Filters"));
}
