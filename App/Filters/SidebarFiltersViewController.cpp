#include "App/Filters/SidebarFiltersViewController.h"

#include "App/Filters/FilterChooserDelegate.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Button.h"

#include <QVBoxLayout>

SidebarFiltersViewController::SidebarFiltersViewController(QObject* parent)
    : kit::ViewController(parent) {
    setTitle(title());
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(
        TLOutlineFiltersDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { outlineFiltersDidChange(notification); }, this));
    m_tokens.push_back(center.addObserver(
        CurrentFilterDidChangeNotification, nullptr,
        [this](const kit::Notification& notification) { currentFilterDidChange(notification); }, this));
    Responder::addAction(QStringLiteral("addFilter:"), [this](QObject* sender) { addFilter(sender); });
    Responder::addAction(QStringLiteral("editFilter:"), [this](QObject* sender) { editFilter(sender); });
    Responder::addAction(QStringLiteral("duplicate:"), [this](QObject* sender) { duplicate(sender); });
    Responder::addAction(QStringLiteral("delete:"), [this](QObject* sender) { deleteFilter(sender); });
}

SidebarFiltersViewController::~SidebarFiltersViewController() {
    m_tokens.clear();
}

TLWindowController* SidebarFiltersViewController::windowController() const {
    return m_windowController;
}

void SidebarFiltersViewController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    reloadList();
}

void SidebarFiltersViewController::loadView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SidebarFilters"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QListWidget(view);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tableView, 1);
    auto* add = new kit::Button(QStringLiteral("+"), kit::Button::ButtonType::MomentaryPushIn, view);
    add->setToolTip(kit::localized(QStringLiteral("New Filter…")));
    add->setTarget(this);
    add->setAction(QStringLiteral("addFilter:"));
    layout->addWidget(add, 0, Qt::AlignLeft);
    setView(view);
    connect(m_tableView, &QListWidget::itemSelectionChanged, this, [this] { selectionDidChange(); });
    connect(m_tableView, &QListWidget::itemDoubleClicked, this, [this] { editFilter(); });
    reloadList();
    if (FilterChooserDelegate* delegate = chooserDelegate())
        selectFilter(delegate->currentFilter());
}

FilterChooserDelegate* SidebarFiltersViewController::chooserDelegate() const {
    return m_windowController ? m_windowController->filterChooserDelegate() : nullptr;
}

TLOutlineFilter::Ptr SidebarFiltersViewController::selectedFilter() const {
    if (!m_tableView)
        return nullptr;
    const int row = m_tableView->currentRow();
    const bool selected = row >= 0 && m_tableView->item(row) && m_tableView->item(row)->isSelected();
    return selected && row < m_filters.size() ? m_filters.at(row) : nullptr;
}

void SidebarFiltersViewController::reloadList() {
    const TLOutlineFilter::Ptr remembered = selectedFilter();
    TLOutline* outline = m_windowController ? m_windowController->outline() : nullptr;
    m_filters = outline ? TLOutlineFilter::sorted(outline->filters().values()) : QList<TLOutlineFilter::Ptr>();
    if (!m_tableView)
        return;
    {
        // Rebuilding the rows is no choice of the user's.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->clear();
        for (const TLOutlineFilter::Ptr& filter : m_filters)
            m_tableView->addItem(filter->name());
        m_tableView->setCurrentRow(-1);
        m_tableView->clearSelection();
    }
    if (remembered)
        for (int i = 0; i < m_filters.size(); ++i)
            if (m_filters[i]->identifier() == remembered->identifier()) {
                const QSignalBlocker blocker(m_tableView);
                m_tableView->setCurrentRow(i);
                return;
            }
    // The remembered filter is gone: the empty selection ends filtering.
    if (remembered)
        selectionDidChange();
}

void SidebarFiltersViewController::selectRow(int row) {
    if (!m_tableView)
        return;
    const bool alreadySelected = row >= 0 && m_tableView->currentRow() == row && m_tableView->item(row) &&
                                 m_tableView->item(row)->isSelected() && m_tableView->selectedItems().size() == 1;
    if (alreadySelected)
        return;
    if (row < 0) {
        if (m_tableView->selectedItems().isEmpty())
            return;
        m_tableView->clearSelection();
    } else {
        m_tableView->setCurrentRow(row);
    }
}

void SidebarFiltersViewController::selectFilter(const TLOutlineFilter::Ptr& filter) {
    int row = -1;
    if (filter)
        for (int i = 0; i < m_filters.size() && row < 0; ++i)
            if (m_filters[i]->identifier() == filter->identifier())
                row = i;
    selectRow(row);
}

void SidebarFiltersViewController::selectionDidChange() {
    FilterChooserDelegate* delegate = chooserDelegate();
    if (!delegate)
        return;
    if (TLOutlineFilter::Ptr filter = selectedFilter())
        delegate->filterChooserDidChoose(this, filter);
    else
        delegate->filterChooserDidEndFiltering(this);
}

void SidebarFiltersViewController::outlineFiltersDidChange(const kit::Notification& notification) {
    if (!m_windowController || notification.object() != static_cast<const void*>(m_windowController->outline()))
        return;
    reloadList();
}

void SidebarFiltersViewController::currentFilterDidChange(const kit::Notification& notification) {
    if (!m_windowController || notification.object() != static_cast<const void*>(m_windowController.data()))
        return;
    const QVariant value = notification.userInfo().value(QStringLiteral("filter"));
    selectFilter(value.canConvert<TLOutlineFilter::Ptr>() ? value.value<TLOutlineFilter::Ptr>() : nullptr);
}

void SidebarFiltersViewController::addFilter(QObject*) {
    if (FilterChooserDelegate* delegate = chooserDelegate())
        delegate->filterChooserShouldAddFilter(this);
}

void SidebarFiltersViewController::editFilter(QObject*) {
    FilterChooserDelegate* delegate = chooserDelegate();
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
    if (TLOutlineFilter::Ptr filter = selectedFilter(); filter && delegate)
        delegate->filterChooserShouldDelete(this, filter);
}

bool SidebarFiltersViewController::validateUserInterfaceItem(kit::UserInterfaceItem& item) {
    if (item.action() == QStringLiteral("addFilter:"))
        return true;
    return bool(selectedFilter());
}

QImage SidebarFiltersViewController::tabImage() const {
    return filterSymbolIcon(QStringLiteral("line.3.horizontal.decrease.circle")).pixmap(16, 16).toImage();
}

QString SidebarFiltersViewController::title() const {
    return kit::localized(QStringLiteral("Filters"));
}
