/*
 * Runs the palette of named styles in the sidebar: it dresses the table, fills the action menu,
 * and applies alignment and row numbering to the selected styles. Menu items carry action names
 * that the constructor ties to methods, and validateMenuItem sets their check marks from the same
 * selection those methods change. Selecting a row first commits an edit open in the outline; a
 * flag raised before that commit lets the palette keep its selection until setInspectedStyles
 * lowers it. The scroll view and the pop-up are handed in from outside and may be replaced or
 * absent.
 */
#include "App/Inspectors/TLStylePaletteController.h"

#include "App/Application/TandrelAppearance.h"
#include "App/Filters/FilterSymbols.h"
#include "App/Inspectors/TLHeadingController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/ScrollView.h"
#include "Platform/Kit/Window.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int PaletteRowHeight = 19;
const QString TakeHeadingAction = QStringLiteral("takeHeadingFrom:");
const QString TakePrefixAndSuffixAction = QStringLiteral("takePrefixAndSuffixFrom:");
const QString ToggleContinuesAction = QStringLiteral("toggleContinuesAcrossParentsHeading:");
const QString ToggleSkipsAction = QStringLiteral("toggleSkipsNonmatchingHeading:");

// Both scrollers of the palette take the table's background.
// TODO(lead): SidebarScrollView::setScrollerBackgroundColor once the sidebar's scroll view has it.
void setScrollerBackgroundColor(kit::ScrollView& scrollView, const QColor& color) {
    // Both colour roles are set, so the colour holds whichever of the two the widget style paints
    // with.
    for (QScrollBar* bar : {scrollView.verticalScrollBar(), scrollView.horizontalScrollBar()}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Base, color);
        bar->setPalette(palette);
    }
}

kit::Appearance effectiveAppearance() {
    // Without an application object there is no appearance to ask for, so Light stands in.
    return kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
}
} // namespace

TLStylePaletteController::TLStylePaletteController() {
    // These actions need nothing from their sender, so a table of names and member functions
    // serves them all. The names must match those used in buildActionMenu and validateMenuItem.
    const std::pair<const char*, void (TLStylePaletteController::*)()> actions[] = {
        {"alignLeft:", &TLStylePaletteController::alignLeft},
        {"alignRight:", &TLStylePaletteController::alignRight},
        {"alignCenter:", &TLStylePaletteController::alignCenter},
        {"alignJustified:", &TLStylePaletteController::alignJustified},
        {"toggleContinuesAcrossParentsHeading:", &TLStylePaletteController::toggleContinuesAcrossParentsHeading},
        {"toggleSkipsNonmatchingHeading:", &TLStylePaletteController::toggleSkipsNonmatchingHeading},
    };
    // The member pointer is copied into the lambda by an initialiser, since a name from a
    // structured binding cannot be captured directly in C++17.
    for (const auto& [action, perform] : actions)
        Responder::addAction(QString::fromLatin1(action), [this, perform = perform](QObject*) { (this->*perform)(); });
    // These two take the sender because the value to apply travels in the chosen menu item's
    // represented object.
    Responder::addAction(TakeHeadingAction, [this](QObject* sender) { takeHeadingFrom(sender); });
    Responder::addAction(TakePrefixAndSuffixAction, [this](QObject* sender) { takePrefixAndSuffixFrom(sender); });
}

TLStylePaletteController::~TLStylePaletteController() = default;

double TLStylePaletteController::imageInset() {
    // A function's static is initialised on the first call, so a later change of the appearance's
    // value is not picked up.
    static const double inset = TandrelAppearance::appearance().floatForKeyPath(QStringLiteral("TLStylesPaneImageInset"));
    return inset;
}

double TLStylePaletteController::scrollBarInset() {
    static const double inset =
        TandrelAppearance::appearance().floatForKeyPath(QStringLiteral("TLStylesPaneScrollBarInset"));
    return inset;
}

// --- Outlets

void TLStylePaletteController::setStylePaletteScrollView(kit::ScrollView* scrollView) {
    // Leaving early for the same view also keeps the insets below from being added to the column
    // widths a second time.
    if (scrollView == m_scrollView)
        return;
    m_scrollView = scrollView;
    QTableView* table = tableView();
    if (!scrollView)
        return;
    scrollView->setWidgetResizable(true);
    scrollView->setDocumentView(table);
    // A header's minimum section size comes from its style and font and can exceed 19, so it is
    // lowered together with the default. Fixed mode then keeps the user from dragging rows to
    // another height.
    table->verticalHeader()->setMinimumSectionSize(PaletteRowHeight);
    table->verticalHeader()->setDefaultSectionSize(PaletteRowHeight);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The insets are added to the widths the columns already have, and the conversion drops any
    // fraction: an inset of 4.5 widens a column by 4.
    table->setColumnWidth(imageColumn(), table->columnWidth(imageColumn()) + int(imageInset()));
    table->setColumnWidth(checkboxColumn(), table->columnWidth(checkboxColumn()) + int(scrollBarInset()));
    if (backgroundColor().isValid())
        setScrollerBackgroundColor(*scrollView, backgroundColor());
}

void TLStylePaletteController::setActionPopUp(kit::PopUpButton* popUp) {
    // Setting the same pop-up again changes nothing. For another one, or null, the old observation
    // is given up before anything else.
    if (popUp == m_actionPopUp)
        return;
    m_actionPopUp = popUp;
    m_popUpObservation.reset();
    if (!popUp)
        return;
    popUp->setFlat(true);
    if (!popUp->menu())
        popUp->setMenu(new kit::Menu);
    // The menu is filled once right away, so the button has its icon and items before it is first
    // opened; the notification then refills it on each opening.
    actionPopUpWillPopUp();
    m_popUpObservation = kit::NotificationCenter::defaultCenter().addObserver(
        kit::PopUpButtonWillPopUpNotification, popUp, [this](const kit::Notification&) { actionPopUpWillPopUp(); });
}

void TLStylePaletteController::actionPopUpWillPopUp() {
    // The pop-up is held by a guarded pointer and reads as null once it has been deleted, in which
    // case there is nothing to fill.
    kit::Menu* menu = m_actionPopUp ? m_actionPopUp->menu() : nullptr;
    if (!menu)
        return;
    // The menu is open now: its items are replaced rather than the menu itself.
    menu->removeAllItems();
    menu->setAutoenablesItems(true);
    // The first item of a pull-down stands for the button itself, so an item with an icon and no
    // action goes in ahead of the real choices.
    kit::MenuItem* title = menu->addItem(QString(), QString());
    const QIcon icon = filterSymbolIcon(QStringLiteral("gearshape"));
    title->setImage(icon.pixmap(16, 16).toImage());
    m_actionPopUp->setIcon(icon);
    // Copies go into the pop-up, so the action menu keeps its own items when removeAllItems
    // empties this menu at the next opening.
    for (kit::MenuItem* item : actionMenu()->items())
        menu->addItem(item->copy(menu));
}

// --- Look

void TLStylePaletteController::setBackgroundColor(const QColor& color) {
    // The colour is passed on even without a scroll view; setStylePaletteScrollView applies it to
    // the scroll bars later, so the two setters work in either order.
    VSStylePaletteController::setBackgroundColor(color);
    if (m_scrollView)
        setScrollerBackgroundColor(*m_scrollView, color);
}

QFont TLStylePaletteController::titleFont() const {
    return TandrelAppearance::appearance().TLSidebarFont();
}

QColor TLStylePaletteController::titleColor() const {
    return TandrelAppearance::sidebarTextColorForView(m_scrollView);
}

VSStylePaletteInspectorSeparatorRowView* TLStylePaletteController::tableViewRowViewForRow(int row) {
    // The base class may return no view for a row, and that null is passed on as it is.
    VSStylePaletteInspectorSeparatorRowView* view = VSStylePaletteController::tableViewRowViewForRow(row);
    if (view)
        view->setBoxSeparatorColor(TandrelAppearance::appearance().colorForKeyPath(
            QStringLiteral("StyleSeparatorColor"), effectiveAppearance()));
    return view;
}

// --- Selection and editing hand-over

void TLStylePaletteController::setInspectedStyles(const VSStyleList& styles) {
    // The flag is lowered after the base class has taken the new styles. Lowered earlier,
    // shouldNotDeselectTableViewForInspectedStylesChange would answer false during this call and
    // the kept selection could be lost.
    VSStylePaletteController::setInspectedStyles(styles);
    m_isCommittingEditing = false;
}

TLOutlineView* TLStylePaletteController::windowOutlineView() const {
    // The view is checked first, so that asking for the window does not touch the table before the
    // view is loaded. A window of another kind, or one with a different controller, ends as null
    // here.
    auto* window = isViewLoaded() ? qobject_cast<kit::Window*>(const_cast<TLStylePaletteController*>(this)
                                                                   ->tableView()
                                                                   ->window())
                                  : nullptr;
    auto* controller = window ? dynamic_cast<TLWindowController*>(window->windowController()) : nullptr;
    return controller ? controller->outlineView() : nullptr;
}

bool TLStylePaletteController::tableViewShouldSelectRow(int row) {
    // The base class is asked first, so a row that may not be selected leaves the outline's edit
    // open.
    if (!VSStylePaletteController::tableViewShouldSelectRow(row))
        return false;
    if (TLOutlineView* outline = windowOutlineView(); outline && outline->isEditing()) {
        // The flag goes up before the commit because committing can change the inspected styles
        // within the call, and setInspectedStyles lowers it again.
        m_isCommittingEditing = true;
        outline->commitEditing();
    }
    return true;
}

bool TLStylePaletteController::shouldNotDeselectTableViewForInspectedStylesChange() const {
    if (!m_isCommittingEditing)
        return false;
    const VSStyleList& selected = selectedStyles();
    const VSStyleList& appDefined = const_cast<TLStylePaletteController*>(this)->cachedAppDefinedStyles();
    // The selection is kept if each selected style is a named or an app-defined one. A single null
    // or other style makes the answer false, while an empty selection gives true.
    return std::all_of(selected.begin(), selected.end(), [&](const std::shared_ptr<VSStyle>& style) {
        return style && (style->isNamedStyle() || appDefined.contains(style));
    });
}

void TLStylePaletteController::tableViewSelectionDidChange() {
    // The base class handles the change first, and the listener then gets the selection as it
    // stands afterwards. The listener is a plain pointer, so it has to be cleared before its
    // object goes away.
    VSStylePaletteController::tableViewSelectionDidChange();
    if (m_listener)
        m_listener->stylePaletteSelectionDidChange(selectedStyles());
}

void TLStylePaletteController::tableDoubleClick() {
    auto* table = qobject_cast<VSStylePaletteTableView*>(tableView());
    // The clicked row is -1 when the click hit no row, and the same value covers a table of
    // another class.
    const int row = table ? table->clickedRow() : -1;
    if (row < 0)
        return;
    // The style is remembered rather than the row number, because rows can move before the block
    // runs. If row 4 was clicked and a row is then inserted above it, the lookup finds the style
    // at 5 and edits there. The weak pointer keeps a removed style from being held alive.
    const std::weak_ptr<VSStyle> style = styleAtRow(row);
    QPointer<QTableView> view = table;
    // After the click has been handled; the row may have gone by then.
    kit::runOnMainAsync([this, view, style] {
        const auto alive = style.lock();
        if (!view || !alive)
            return;
        const int current = rowForStyle(alive.get());
        if (current < 0)
            return;
        const QModelIndex index = view->model()->index(current, NameColumn);
        view->setCurrentIndex(index);
        view->edit(index);
    });
}

// --- Menu

void TLStylePaletteController::buildActionMenu(kit::Menu& menu) {
    // The base class's items come first; the alignments and the numbering submenu follow, each
    // group after a separator.
    VSStylePaletteController::buildActionMenu(menu);
    menu.addSeparatorItem();
    const std::pair<const char*, const char*> alignments[] = {
        {"Align Left", "alignLeft:"},
        {"Center", "alignCenter:"},
        {"Justify", "alignJustified:"},
        {"Align Right", "alignRight:"},
    };
    // The target is set to this controller, so the action reaches the methods tied to these names
    // in the constructor.
    for (const auto& [title, action] : alignments)
        menu.addItem(kit::localized(QString::fromLatin1(title)), QString::fromLatin1(action))->setTarget(this);
    menu.addSeparatorItem();
    auto* numbering = new kit::Menu(kit::localized(QStringLiteral("Row Numbering")));
    TLHeadingController::addHeadingsToMenu(*numbering, this, TakeHeadingAction);
    numbering->addSeparatorItem();
    for (const QVariantMap& pair : TLHeadingController::standardPrefixSuffixPairs()) {
        kit::MenuItem* item =
            numbering->addItem(TLHeadingController::titleForPrefixSuffixPair(pair), TakePrefixAndSuffixAction);
        // The pair travels with the item: validateMenuItem reads it to set the mark, and
        // takePrefixAndSuffixFrom reads it to apply it.
        item->setRepresentedObject(pair);
        item->setTarget(this);
    }
    menu.addItem(kit::localized(QStringLiteral("Row Numbering")), QString())->setSubmenu(numbering);
}

bool TLStylePaletteController::validateMenuItem(kit::MenuItem& item) {
    const QString action = item.action();
    const VSStyleList& styles = selectedStyles();
    if (action == ToggleContinuesAction || action == ToggleSkipsAction) {
        const VSStyleAttribute* attribute = action == ToggleContinuesAction
                                                ? TLHeading::continuesAcrossParentsStyleAttribute()
                                                : TLHeading::skipsNonMatchingTypeStyleAttribute();
        // The last selected style decides the mark. With two styles selected, the first on and the
        // last off, the item shows Off. The check for an empty list has to come first, because
        // last() needs an element.
        const bool on = !styles.isEmpty() && styles.last()->valueForAttribute(attribute).toBool();
        item.setState(on ? kit::ControlState::On : kit::ControlState::Off);
    } else if (action == TakeHeadingAction || action == TakePrefixAndSuffixAction) {
        bool only = false;
        const auto heading = item.representedObject().value<TLHeadingController::HeadingPtr>();
        const bool used = action == TakeHeadingAction
                              ? heading && TLHeadingController::headingIsUtilizedByStyles(heading.get(), styles, &only)
                              : TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles(
                                    item.representedObject().toMap(), styles, &only);
        // An unused value is Off whatever the second flag holds. A used one is On when the flag
        // says it is the only one in use, and Mixed otherwise: used true with only false gives
        // Mixed.
        item.setState(!used ? kit::ControlState::Off : only ? kit::ControlState::On : kit::ControlState::Mixed);
    }
    // The code above sets check marks and nothing else; whether the item is enabled is the base
    // class's answer.
    return VSStylePaletteController::validateMenuItem(item);
}

// --- Actions

void TLStylePaletteController::changeAlignment(long alignment, const char* undoName) {
    // The list is copied, so the change works through the same styles even if the selection alters
    // meanwhile. The number comes from the caller: alignCenter, for one, passes 2 with the undo
    // name "Center".
    const VSStyleList styles = selectedStyles();
    if (styles.isEmpty())
        return;
    VSStyle::changeAlignment(styles, alignment);
    // The name is given after the change has been made, and left out when there is no undo
    // manager.
    if (kit::UndoManager* manager = undoManager())
        setActionNameIfGrouped(*manager, kit::localized(QString::fromLatin1(undoName)));
}

void TLStylePaletteController::takeHeadingFrom(QObject* sender) {
    kit::MenuItem* item = TLHeadingController::senderMenuItem(sender);
    // A sender that yields no menu item, or an item without a heading, gives null here, and the
    // selected styles stay as they are.
    const auto heading = item ? item->representedObject().value<TLHeadingController::HeadingPtr>() : nullptr;
    if (heading && !selectedStyles().isEmpty())
        TLHeadingController::setHeadingTypeOfStyles(heading->identifier(), heading->isLowercase(), selectedStyles());
}

void TLStylePaletteController::takePrefixAndSuffixFrom(QObject* sender) {
    kit::MenuItem* item = TLHeadingController::senderMenuItem(sender);
    // An empty selection is turned away here, so the shared setter is not called without styles.
    if (item && !selectedStyles().isEmpty())
        TLHeadingController::setPrefixAndSuffixOfStyles(item->representedObject().toMap(), selectedStyles());
}

void TLStylePaletteController::toggleContinuesAcrossParentsHeading() {
    if (!selectedStyles().isEmpty())
        TLHeadingController::toggleHeadingAttributeOfStyles(TLHeading::continuesAcrossParentsStyleAttribute(),
                                                            selectedStyles());
}

void TLStylePaletteController::toggleSkipsNonmatchingHeading() {
    if (!selectedStyles().isEmpty())
        TLHeadingController::toggleHeadingAttributeOfStyles(TLHeading::skipsNonMatchingTypeStyleAttribute(),
                                                            selectedStyles());
}
