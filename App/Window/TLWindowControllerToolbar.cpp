// The window's toolbar: its identity and document-specific configuration, the items the window makes itself
// (Action, Zoom, Visibility, Share, Style) and the hooks of script items.

#include "App/Application/TandrelAppearance.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Filters/LiveSearchViewController.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Window/TLToolbarItem.h"
#include "App/Window/TLWindowController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/VeskAppKit/VAToolbarItem.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/Window.h"

#include <QLoggingCategory>
#include <QUuid>

#include <cmath>

Q_LOGGING_CATEGORY(lcWindowToolbar, "tandrel.window.toolbar")

namespace {

// Identifiers are more than internal names: a document's toolbar configuration lists items by
// them. Renaming one would leave configurations already saved pointing at an item that
// itemForItemIdentifier no longer recognises.
const QString ActionButtonIdentifier = QStringLiteral("ActionButton");
const QString ScaleButtonIdentifier = QStringLiteral("ScaleButton");
const QString ShowHideColumnsButtonIdentifier = QStringLiteral("ShowHideColumnsButton");
const QString ShareIdentifier = QStringLiteral("Share");
const QString StyleIdentifier = QStringLiteral("Style");
const QString SearchFieldIdentifier = QStringLiteral("SearchField");
const QString ToggleSidebarIdentifier = QStringLiteral("ToggleSidebar");
const QString ShowInfoIdentifier = QStringLiteral("ShowInfo");

const QString DummyActionForActionMenu = QStringLiteral("_dummyActionForActionMenu:");
const QString DummyActionForScalePopUp = QStringLiteral("_dummyActionForScalePopUp:");
const QString UpdateOutlineViewScaleFromMenuItem = QStringLiteral("_updateOutlineViewScaleFromMenuItem:");
const QString StyleSegmentedControlSelected = QStringLiteral("_styleSegmentedControlSelected:");
const QString RecordDocumentToolbarConfigurationKey = QStringLiteral("recordDocumentToolbarConfiguration");

// Pop-up items are this wide times their appearance factor.
constexpr double PopUpBaseWidth = 32;
constexpr int PopUpHeight = 32;
// A zoom item is "the" level of a scale this close to it (the check mark and the pop-up selection agree).
constexpr double ZoomLevelTolerance = 0.005;

// The configuration a document-specific toolbar starts from: the three default items. An empty configuration in
// the editor state means the window uses the shared toolbar.
QVariantMap initialDocumentToolbarConfiguration() {
    return {{QStringLiteral("TB Item Identifiers"),
             QStringList{ToggleSidebarIdentifier, kit::ToolbarFlexibleSpaceItemIdentifier, ShowInfoIdentifier}}};
}

// The menu form is what a toolbar offers when an item's view can't be shown, so items with a
// custom view need one to stay usable there.
kit::MenuItem* submenuForm(const QString& title, kit::Menu* submenu) {
    auto* form = new kit::MenuItem(title);
    form->setSubmenu(submenu);
    return form;
}

int popUpWidth(const QString& factorKey) {
    const double factor = TandrelAppearance::appearance().floatForKeyPath(factorKey);
    // A missing or non-positive factor counts as 1. Rounding up keeps the width from falling below
    // the scaled value: a factor of 1.1 gives 35.2 and so 36.
    return int(std::ceil((factor > 0 ? factor : 1) * PopUpBaseWidth));
}

} // namespace

// Connects action names to this controller's methods and gives some of them validators. The names
// must match those set on the items in itemForItemIdentifier, since the string is the only link
// between the two.
void TLWindowController::registerToolbarActions() {
    using Kind = kit::UserInterfaceItem::Kind;
    // The two dummy actions do nothing when sent. They give the pop-up items an action name under
    // which a validator can be registered, and those validators do the real work of keeping the
    // items up to date.
    Responder::addAction(DummyActionForActionMenu, [](QObject*) {});
    Responder::addAction(DummyActionForScalePopUp, [](QObject*) {});
    Responder::addAction(UpdateOutlineViewScaleFromMenuItem,
                         [this](QObject* sender) { _updateOutlineViewScaleFromMenuItem(sender); });
    Responder::addAction(StyleSegmentedControlSelected,
                         [this](QObject* sender) { _styleSegmentedControlSelected(sender); });
    Responder::addAction(QStringLiteral("share:"), [this](QObject* sender) { share(sender); });
    Responder::addAction(QStringLiteral("shareFromMenu:"), [this](QObject* sender) { shareFromMenu(sender); });
    // Wraps a validation method that takes a toolbar item as a general validator. It captures the
    // controller pointer, so the result must not be used after the controller is gone.
    auto toolbarValidator = [](bool (TLWindowController::*validate)(kit::ToolbarItem&), TLWindowController* self) {
        return [self, validate](kit::UserInterfaceItem& item) {
            auto* toolbarItem = dynamic_cast<kit::ToolbarItem*>(&item);
            // Something that is not a toolbar item is disabled without the method being called.
            return toolbarItem && (self->*validate)(*toolbarItem);
        };
    };
    addValidator(derivedValidatorName(DummyActionForActionMenu, Kind::ToolbarItem),
                 toolbarValidator(&TLWindowController::_validateDummyActionForActionMenuToolbarItem, this));
    addValidator(derivedValidatorName(DummyActionForScalePopUp, Kind::ToolbarItem),
                 toolbarValidator(&TLWindowController::_validateDummyActionForScalePopUpToolbarItem, this));
    addValidator(derivedValidatorName(QStringLiteral("share:"), Kind::ToolbarItem),
                 toolbarValidator(&TLWindowController::validateShareToolbarItem, this));
    addValidator(derivedValidatorName(UpdateOutlineViewScaleFromMenuItem, Kind::MenuItem),
                 [this](kit::UserInterfaceItem& item) {
                     auto* menuItem = qobject_cast<kit::MenuItem*>(item.itemObject());
                     // A menu item is required here because the method sets its check mark.
                     return menuItem && _validateUpdateOutlineViewScaleFromMenuItemMenuItem(*menuItem);
                 });
}

// --- Identity and configuration

void TLWindowController::createToolbar() {
    // The toolbar's configuration may live in the editor state; without one there is nothing to make it from.
    if (!m_editorState)
        return;
    VAToolbarWindowController::createToolbar();
    // The platform's unified title-and-toolbar style has no counterpart on this desktop.
}

QString TLWindowController::toolbarIdentifier() const {
    // A fresh identifier keeps a document's own toolbar out of every shared, autosaved configuration.
    if (hasDocumentSpecificToolbar())
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return VAToolbarWindowController::toolbarIdentifier();
}

bool TLWindowController::shouldAutosaveToolbarConfiguration() const {
    // A document's own toolbar is kept in the editor state instead, so it must not be written to
    // the shared configuration as well.
    return !hasDocumentSpecificToolbar();
}

QVariantMap TLWindowController::toolbarConfigurationDictionary() const {
    // An empty map means there is no document configuration, whether the editor state is missing
    // or just holds none.
    return m_editorState ? m_editorState->toolbarConfiguration() : QVariantMap();
}

kit::ToolbarItem* TLWindowController::makeToolbarItem(const QString& identifier) {
    return new TLToolbarItem(identifier);
}

QStringList TLWindowController::defaultItemIdentifiers(kit::Toolbar& toolbar) {
    // The same three items as in initialDocumentToolbarConfiguration; the two lists have to be
    // changed together.
    if (hasDocumentSpecificToolbar())
        return {ToggleSidebarIdentifier, kit::ToolbarFlexibleSpaceItemIdentifier, ShowInfoIdentifier};
    return VAToolbarWindowController::defaultItemIdentifiers(toolbar);
}

bool TLWindowController::hasDocumentSpecificToolbar() const {
    // There is no separate flag: a configuration that is not empty is itself the sign of a
    // document's own toolbar. Storing an empty map therefore switches the window back to the
    // shared one.
    return m_editorState && !m_editorState->toolbarConfiguration().isEmpty();
}

// Switches between the shared toolbar and the document's own by writing the editor state, then
// opens the customization palette when the document has just gained its own toolbar.
void TLWindowController::setHasDocumentSpecificToolbar(bool documentSpecific) {
    kit::Toolbar* bar = toolbar();
    // The switch replaces the toolbar, which must not happen under an open palette; the request is
    // refused with a beep.
    if (bar && bar->customizationPaletteIsRunning()) {
        if (kit::Application::exists())
            kit::Application::shared().beep();
        return;
    }
    // Asking for the kind already in use stops here. Going on would overwrite a customized toolbar
    // with the three initial items.
    if (!m_editorState || documentSpecific == hasDocumentSpecificToolbar())
        return;
    // The editor state reports the change, and the window makes its toolbar anew from it.
    m_editorState->setToolbarConfiguration(documentSpecific ? initialDocumentToolbarConfiguration() : QVariantMap());
    if (documentSpecific) {
        // The toolbar is fetched again because the one held in bar was made before the change and
        // may have been replaced.
        if (kit::Toolbar* made = toolbar())
            made->runCustomizationPalette(this);
    }
}

// Copies the toolbar as it stands into the editor state. It checks for a document's own toolbar
// itself, so callers may call it for any toolbar change; with the shared toolbar, writing a
// configuration would turn it into a document's own.
void TLWindowController::recordDocumentToolbarConfiguration() {
    kit::Toolbar* bar = toolbar();
    if (!bar || !m_editorState || !hasDocumentSpecificToolbar())
        return;
    const QVariantMap configuration = bar->configurationDictionary();
    // An unchanged configuration is not written, as each write is reported as a change and could
    // have the toolbar rebuilt for nothing.
    if (configuration != m_editorState->toolbarConfiguration())
        m_editorState->setToolbarConfiguration(configuration);
}

void TLWindowController::recordDocumentToolbarConfigurationLater() {
    // An added item is in the toolbar only once the toolbar's own change is over.
    kit::RunLoop::main().performAfterDelay(this, RecordDocumentToolbarConfigurationKey, {}, kit::Interval(0),
                                           [this](const QVariant&) { recordDocumentToolbarConfiguration(); });
}

void TLWindowController::toolbarWillAddItem(kit::Toolbar& bar, kit::ToolbarItem& item) {
    VAToolbarWindowController::toolbarWillAddItem(bar, item);
    // Items added while the toolbar is being created are not user changes, and recording then
    // would save a half-built toolbar. The comparison with toolbar() leaves out notices from any
    // toolbar that is not the window's current one.
    if (hasDocumentSpecificToolbar() && !isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfigurationLater();
}

void TLWindowController::toolbarDidRemoveItem(kit::Toolbar& bar, kit::ToolbarItem& item) {
    VAToolbarWindowController::toolbarDidRemoveItem(bar, item);
    // Unlike an addition, a removal is reported after the fact, so the configuration can be read
    // at once.
    if (!isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfiguration();
}

void TLWindowController::toolbarDidMoveItem(kit::Toolbar& bar) {
    VAToolbarWindowController::toolbarDidMoveItem(bar);
    if (!isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfiguration();
}

void TLWindowController::toolbarDidSetVisible(kit::Toolbar& bar, bool visible) {
    VAToolbarWindowController::toolbarDidSetVisible(bar, visible);
    // Visibility is recorded in the same way as the items, as are the display and size modes
    // below.
    if (!isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfiguration();
}

void TLWindowController::toolbarDidSetDisplayMode(kit::Toolbar& bar, kit::Toolbar::DisplayMode mode) {
    VAToolbarWindowController::toolbarDidSetDisplayMode(bar, mode);
    if (!isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfiguration();
}

void TLWindowController::toolbarDidSetSizeMode(kit::Toolbar& bar, kit::Toolbar::SizeMode mode) {
    VAToolbarWindowController::toolbarDidSetSizeMode(bar, mode);
    if (!isCreatingToolbar() && &bar == toolbar())
        recordDocumentToolbarConfiguration();
}

void TLWindowController::toolbarWillSetSizeMode(kit::Toolbar& bar, kit::Toolbar::SizeMode) {
    // Views of the custom items are made with fixed sizes, so the items are made anew when the
    // size mode is about to change.
    _reloadCustomViewToolbarItems(bar);
}

// --- The items

kit::ToolbarItem* TLWindowController::itemForItemIdentifier(kit::Toolbar& bar, const QString& identifier,
                                                            bool willBeInserted) {
    if (identifier == QLatin1String("SelectSection") || identifier == QLatin1String("RemoveItem") ||
        identifier == QLatin1String("ToggleSections"))
        return nullptr; // items of earlier toolbars
    if (identifier == QLatin1String("ToggleRuler")) {
        // This identifier is not expected, so a request for it leaves a backtrace to show where it
        // came from, and no item is made.
        VBRecordBacktrace(VBNotReachedMessage);
        return nullptr;
    }
    // One text serves as the toolbar label and the palette label, and it is also the localization
    // key. An empty tool tip is skipped.
    const auto labelled = [](kit::ToolbarItem* item, const QString& label, const QString& toolTip) {
        item->setLabel(kit::localized(label));
        item->setPaletteLabel(kit::localized(label));
        if (!toolTip.isEmpty())
            item->setToolTip(kit::localized(toolTip));
        return item;
    };
    if (identifier == ActionButtonIdentifier) {
        kit::ToolbarItem* item = labelled(makeToolbarItem(identifier), QStringLiteral("Action"),
                                          QStringLiteral("Context sensitive actions"));
        auto* button = new VAContextPopUpButton;
        // The button asks this controller for its menu through menuForContextControl, so the menu
        // can follow the focus instead of being fixed here.
        button->setDelegate(this);
        button->setFixedSize(popUpWidth(QStringLiteral("TLToolbarActionButtonWidthMultiplier")), PopUpHeight);
        item->setView(button);
        item->setAction(DummyActionForActionMenu);
        item->setTarget(this);
        return item;
    }
    if (identifier == ScaleButtonIdentifier) {
        kit::ToolbarItem* item = labelled(makeToolbarItem(identifier), QStringLiteral("Zoom"),
                                          QStringLiteral("Set the zoom level of the outline."));
        auto* popUp = new kit::PopUpButton(false);
        // Fills both the pop-up and the menu form, so the two offer the same levels with the same
        // action.
        const auto fill = [this](kit::Menu& menu) {
            for (const float level : zoomLevels()) {
                kit::MenuItem* entry = menu.addItem(zoomLevelTitle(level), UpdateOutlineViewScaleFromMenuItem);
                // The level itself is attached to the entry; later code reads this number and
                // never parses the title.
                entry->setRepresentedObject(QVariant::fromValue(level));
                entry->setTarget(this);
            }
        };
        fill(*popUp->menu());
        popUp->setTarget(this);
        popUp->setAction(DummyActionForScalePopUp);
        // The size hint is read after filling, so it takes the level titles into account. The
        // appearance factor can widen the pop-up but not make it narrower than the hint.
        popUp->setFixedSize(
            qMax(popUp->sizeHint().width(), popUpWidth(QStringLiteral("TLToolbarScaleButtonWidthMultiplier"))),
            PopUpHeight);
        item->setView(popUp);
        item->setAction(DummyActionForScalePopUp);
        item->setTarget(this);
        auto* submenu = new kit::Menu;
        fill(*submenu);
        item->setMenuFormRepresentation(submenuForm(item->label(), submenu));
        // Has to be set before the next call, which finds the pop-up through this member. If
        // another Zoom item is made, the newest pop-up is the one kept in step.
        m_scalePopUpButton = popUp;
        selectScalePopUpItemForEditorState();
        return item;
    }
    if (identifier == ShowHideColumnsButtonIdentifier) {
        kit::ToolbarItem* item = labelled(makeToolbarItem(identifier), QStringLiteral("Visibility"),
                                          QStringLiteral("Show or hide columns."));
        auto* popUp = new kit::PopUpButton(true);
        popUp->addItemWithTitle(kit::localized(QStringLiteral("Columns")));
        kit::MenuItem* showAll = popUp->addItemWithTitle(kit::localized(QStringLiteral("Show All Columns")));
        showAll->setAction(QStringLiteral("showAllColumns:"));
        popUp->menu()->addItem(kit::MenuItem::separatorItem());
        popUp->setFixedHeight(PopUpHeight);
        item->setView(popUp);
        item->setAction(QStringLiteral("showHideColumns:"));
        // The content pane fills the rest of the menu when it validates the item.
        item->setTarget(m_contentViewController.data());
        return item;
    }
    kit::ToolbarItem* item = nullptr;
    if (identifier == StyleIdentifier) {
        item = makeToolbarItem(identifier);
        item->setLabel(kit::localized(QStringLiteral("Style")));
        item->setPaletteLabel(kit::localized(QStringLiteral("Style")));
        // Sets both members that are read just below, the control and its menu form, so it has to
        // come first.
        makeStyleToolbarControl();
        item->setView(m_styleToolbarSegmentedControl.data());
        item->setAction(StyleSegmentedControlSelected);
        item->setTarget(this);
        item->setMenuFormRepresentation(m_styleToolbarMenuItem.data());
        inspectorUpdated();
        return item;
    }
    // Everything not built above comes from the base class; the branches below only adapt its
    // item. An identifier unknown there as well gives null.
    item = VAToolbarWindowController::itemForItemIdentifier(bar, identifier, willBeInserted);
    if (!item)
        return nullptr;
    if (identifier == ShareIdentifier) {
        auto* button = new kit::Button(QString(), kit::Button::ButtonType::MomentaryPushIn);
        // An image the base class already gave the item wins; the named icon is used only when
        // there is none.
        button->setImage(item->image().isNull()
                             ? toolbarImage(QStringLiteral("document-send"), QStringLiteral("Share-Toolbar"))
                             : item->image());
        button->setImagePosition(kit::Button::ImagePosition::ImageOnly);
        // The picker is opened by the press itself, not by the release.
        button->setSendsActionOnMouseDown(true);
        button->setFixedSize(44, PopUpHeight);
        button->setAction(QStringLiteral("share:"));
        // The button sends the action itself, because share needs a widget as sender to place the
        // picker against. The item is given the same action so that validateShareToolbarItem is
        // asked for it.
        button->setTarget(this);
        item->setView(button);
        item->setAction(QStringLiteral("share:"));
        item->setTarget(this);
        item->setVisibilityPriority(1999);
    } else if (identifier == SearchFieldIdentifier) {
        // The search item works on the content pane's live search; without a content pane it keeps
        // the target it came with.
        if (m_contentViewController)
            item->setTarget(m_contentViewController->liveSearchViewController());
    } else if (identifier == ToggleSidebarIdentifier) {
        item->setNavigational(true);
    }
    return item;
}

void TLWindowController::makeStyleToolbarControl() {
    // Each Style item gets its own control: the toolbar item owns its view and goes with its toolbar.
    auto* control = new kit::SegmentedControl;
    control->setSegmentCount(4);
    // The traits are independent of each other, so several segments may be on at once, such as
    // bold with italic.
    control->setTrackingMode(kit::SegmentedControl::TrackingMode::SelectAny);
    // Tags run from 1 to 4 while segment positions run from 0 to 3. _styleSegmentedControlSelected
    // asks by tag, so the tags have to keep their meaning even if the order of the segments
    // changes.
    const struct {
        int tag;
        const char* icon;
        const char* fallback;
        const char* toolTip;
    } segments[] = {
        {1, "format-text-bold", "Bold-Toolbar", "Bold"},
        {2, "format-text-italic", "Italic-Toolbar", "Italic"},
        {3, "format-text-underline", "Underline-Toolbar", "Underline"},
        {4, "format-text-strikethrough", "Strikethrough-Toolbar", "Strikethrough"},
    };
    auto* menu = new kit::Menu;
    for (int segment = 0; segment < 4; ++segment) {
        control->setTagForSegment(segments[segment].tag, segment);
        control->setImage(
            toolbarImage(QString::fromLatin1(segments[segment].icon), QString::fromLatin1(segments[segment].fallback)),
            segment);
        const QString name = kit::localized(QString::fromLatin1(segments[segment].toolTip));
        control->setToolTip(name, segment);
        kit::MenuItem* entry = menu->addItem(name, StyleSegmentedControlSelected);
        entry->setTag(segments[segment].tag);
        entry->setTarget(this);
    }
    control->setAction(StyleSegmentedControlSelected);
    control->setTarget(this);
    // The members follow the control made last, which is the one itemForItemIdentifier puts into
    // the item right after this.
    setStyleToolbarSegmentedControl(control);
    m_styleToolbarMenuItem = submenuForm(kit::localized(QStringLiteral("Style")), menu);
}

kit::MenuItem* TLWindowController::styleToolbarMenuItem() const {
    return m_styleToolbarMenuItem.data();
}

// --- Style control

VSStyleList TLWindowController::effectiveSelectedStyles() const {
    TLOutlineView* view = outlineView();
    if (!view)
        return {};
    // A single node that has left the tree empties the whole answer, so no styles are read through
    // a selection that is out of date.
    for (const TLItemTreeNode* node : view->selectedNodeArray())
        if (!node || !node->inTree())
            return {};
    // During text editing the styles come from the field editor, so a trait applies to what is
    // being edited and not to the selected rows as a whole.
    if (view->isEditing())
        if (const TLFieldEditor* editor = qobject_cast<TLFieldEditor*>(view->fieldEditor()))
            return editor->effectiveSelectedStyles();
    return view->effectiveSelectedStyles();
}

// Compares each segment with the state of the current styles and writes only the traits that
// differ. Turning on Bold thus leaves the other three alone as long as their segments agree with
// the styles.
void TLWindowController::_styleSegmentedControlSelected(QObject* sender) {
    auto* control = qobject_cast<kit::SegmentedControl*>(sender);
    if (!control)
        return;
    const VSStyleList styles = effectiveSelectedStyles();
    kit::UndoManager* undo = undoManager();
    // Turns the segment's on or off into 1 or 0, the form the font inspector's cell states are
    // compared in and set with.
    const auto wanted = [control](int tag) { return tl_selectedForTag(*control, tag) ? 1 : 0; };
    // Only a trait whose segment changed is written: the segments of mixed selections show off, and writing
    // them all would clear the italics (or lines) of rows that have them.
    if (wanted(1) != TLFontInspector::boldedCellStateForStyles(styles))
        TLFontInspector::setBoldedCellStateForStyles(wanted(1), styles, undo);
    if (wanted(2) != TLFontInspector::italicCellStateForStyles(styles))
        TLFontInspector::setItalicCellStateForStyles(wanted(2), styles, undo);
    if (wanted(3) != TLFontInspector::underlineCellStateForStyles(styles))
        TLFontInspector::setUnderlineCellStateForStyles(wanted(3), styles, undo);
    if (wanted(4) != TLFontInspector::strikethroughCellStateForStyles(styles))
        TLFontInspector::setStrikethroughCellStateForStyles(wanted(4), styles, undo);
}

// --- Action pop-up

namespace {
// The first responder of the window's chain that makes menus for context controls, other than `except`.
VAContextPopUpButtonDelegate* contextMenuSource(kit::Window* window, const VAContextPopUpButtonDelegate* except) {
    if (!window || !kit::Application::exists())
        return nullptr;
    for (kit::Responder* candidate : kit::Application::shared().responderChainOfWindow(window)) {
        // Being a menu source is a matter of the interface, not of the class, so any responder in
        // the chain can provide the menu. The chain's order decides between several.
        auto* source = dynamic_cast<VAContextPopUpButtonDelegate*>(candidate);
        // The caller passes itself as the exception. If it were found here, menuForContextControl
        // would call itself without end.
        if (source && source != except)
            return source;
    }
    return nullptr;
}
// The first view of the chain with a menu of its own.
kit::View* viewWithMenu(kit::Window* window) {
    if (!window || !kit::Application::exists())
        return nullptr;
    for (kit::Responder* candidate : kit::Application::shared().responderChainOfWindow(window))
        if (auto* view = dynamic_cast<kit::View*>(candidate); view && view->menu())
            return view;
    return nullptr;
}
} // namespace

// Looks in the same order as menuForContextControl: a menu source, then a view with a menu, then
// the outline. The orders have to stay the same, or the menu of one object would act on another.
QObject* TLWindowController::targetViewForContextControl(VAContextPopUpButton*) {
    kit::Window* host = isWindowLoaded() ? window() : nullptr;
    if (VAContextPopUpButtonDelegate* source = contextMenuSource(host, this))
        if (auto* object = dynamic_cast<QObject*>(source))
            return object;
    if (kit::View* view = viewWithMenu(host))
        return view;
    return outlineView();
}

kit::Menu* TLWindowController::menuForContextControl(VAContextPopUpButton* control) {
    kit::Window* host = isWindowLoaded() ? window() : nullptr;
    if (VAContextPopUpButtonDelegate* source = contextMenuSource(host, this))
        return source->menuForContextControl(control);
    if (kit::View* view = viewWithMenu(host))
        return view->menu();
    // The outline's context menu for its selection, made anew each time (the last one is kept until then).
    TLOutlineView* view = outlineView();
    // The delegate makes the outline's menu, so without one there is nothing to show.
    if (!view || !view->delegate())
        return nullptr;
    // The pointer is static, so all windows share a single kept menu, and making one for another
    // window deletes it. QPointer turns null if the menu is deleted elsewhere, which keeps the
    // test and the deletion below valid.
    static QPointer<kit::Menu> lastOutlineMenu;
    // The menu on screen stays until it closes.
    if (lastOutlineMenu && lastOutlineMenu->isVisible())
        return lastOutlineMenu.data();
    delete lastOutlineMenu.data();
    // Made from the rows selected now, which is why a menu kept from before can't be reused once
    // it has closed.
    lastOutlineMenu = view->delegate()->outlineViewMenuForRows(view, view->selectedNodeArray());
    return lastOutlineMenu.data();
}

bool TLWindowController::_validateDummyActionForActionMenuToolbarItem(kit::ToolbarItem& item) {
    // Asked after every event: whether there is a menu is cheap, making the outline's menu is not.
    kit::Window* host = isWindowLoaded() ? window() : nullptr;
    TLOutlineView* view = outlineView();
    // The three tests follow the order of menuForContextControl but stop at whether a menu could
    // be had, without asking for it.
    const bool found = contextMenuSource(host, this) || viewWithMenu(host) || (view && view->delegate());
    // The menu form is made at the first validation that finds a menu and then kept. Its contents
    // are not fixed by this, because they are gathered at each opening.
    if (found && !item.menuFormRepresentation()) {
        auto* submenu = new kit::Menu;
        // Filled as it opens, from whatever has the focus then.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu] {
            // Entries from the last opening go first; if no menu is found now, the submenu stays
            // empty.
            submenu->removeAllItems();
            // There is no button behind this request, so null is passed as the control and reaches
            // a menu source as such.
            kit::Menu* menu = menuForContextControl(nullptr);
            if (!menu)
                return;
            for (kit::MenuItem* entry : menu->items()) {
                if (entry->isSeparatorItem()) {
                    submenu->addItem(kit::MenuItem::separatorItem());
                    continue;
                }
                // The entries are copied, since the originals belong to a menu that its owner
                // still uses or that may be deleted at the next request.
                kit::MenuItem* copy = submenu->addItem(entry->title(), entry->action());
                // Target, tag and represented object go along because an action's handler sees the
                // copy as its sender and may read them from it.
                copy->setTarget(entry->target());
                copy->setTag(entry->tag());
                copy->setRepresentedObject(entry->representedObject());
            }
        });
        item.setMenuFormRepresentation(submenuForm(item.label(), submenu));
    }
    return found;
}

// --- Zoom pop-up

QString TLWindowController::zoomLevelTitle(float level) {
    // The format's number is filled here: a translated format never reaches a printf.
    QString title = kit::localized(QStringLiteral("%1.0f%%"));
    // The number is put in before the doubled percent sign is reduced. A level of 1.25 is rounded
    // to 125, giving "125%%" here and "125%" after the next step.
    title.replace(QLatin1String("%1.0f"), QString::number(std::lround(double(level) * 100)));
    title.replace(QLatin1String("%%"), QLatin1String("%"));
    return title;
}

// Brings the pop-up in line with the editor state's scale. It is called when the pop-up is made
// and at each validation, so a scale changed by other means shows up too.
void TLWindowController::selectScalePopUpItemForEditorState() {
    kit::PopUpButton* popUp = m_scalePopUpButton.data();
    if (!popUp || !m_editorState)
        return;
    const double scale = m_editorState->scaleForMac();
    for (int index = 0; index < popUp->numberOfItems(); ++index) {
        const QVariant level = popUp->itemAtIndex(index)->representedObject();
        // Levels are stored as float and the scale as double, so 1.1 is not exactly equal in both.
        // Within the tolerance a scale of 1.004 still selects the level 1.0, while 1.01 does not.
        if (level.isValid() && std::abs(level.toDouble() - scale) < ZoomLevelTolerance) {
            popUp->selectItemAtIndex(index);
            return;
        }
    }
    // A scale between the levels selects nothing, so the pop-up does not go on showing a level
    // that no longer applies.
    popUp->selectItem(nullptr);
}

bool TLWindowController::_validateDummyActionForScalePopUpToolbarItem(kit::ToolbarItem&) {
    // Validation is used as the moment to refresh the selection; the item itself is enabled in
    // every case.
    selectScalePopUpItemForEditorState();
    return true;
}

void TLWindowController::_updateOutlineViewScaleFromMenuItem(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    // An entry without a level is ignored. Reading it would give 0 and set the outline to a scale
    // of nothing.
    if (!item || !item->representedObject().isValid())
        return;
    _setViewScale(double(item->representedObject().toFloat()));
}

bool TLWindowController::_validateUpdateOutlineViewScaleFromMenuItemMenuItem(kit::MenuItem& item) {
    const QVariant level = item.representedObject();
    // The same tolerance as in selectScalePopUpItemForEditorState, so the checked entry and the
    // selected one can't disagree.
    const bool current = m_editorState && level.isValid() &&
                         std::abs(level.toDouble() - m_editorState->scaleForMac()) < ZoomLevelTolerance;
    item.setState(current ? kit::ControlState::On : kit::ControlState::Off);
    return true;
}

void TLWindowController::_setViewScale(double scale) {
    if (!m_editorState)
        return;
    // The content pane follows the editor state's scale.
    m_editorState->setScaleForMac(scale);
    // Comes after the scale is stored, because validating the Zoom item reads it back to select
    // the matching level.
    if (kit::Toolbar* bar = toolbar())
        bar->validateVisibleItems();
}

// --- Custom-view items

void TLWindowController::_reloadCustomViewToolbarItems(kit::Toolbar& bar) {
    // Only these three are made anew here; the Share and Style items are left as they are.
    for (const QString& identifier : {ActionButtonIdentifier, ScaleButtonIdentifier, ShowHideColumnsButtonIdentifier})
        _reloadCustomViewToolbarItemWithIdentifier(identifier, bar);
}

void TLWindowController::_reloadCustomViewToolbarItemWithIdentifier(const QString& identifier, kit::Toolbar& bar) {
    // The toolbar need not contain the item, and a negative index means it does not.
    const int index = bar.indexOfItemWithIdentifier(identifier);
    if (index < 0)
        return;
    // Removing and inserting at the same index keeps the item's place. The insertion asks for a
    // new item under the identifier, and so for a new view with current sizes.
    bar.removeItemAtIndex(index);
    bar.insertItemWithItemIdentifier(identifier, index);
    // The new Visibility pop-up starts with only its fixed entries, so the content pane has to be
    // told that the menu it filled earlier is gone.
    if (identifier == ShowHideColumnsButtonIdentifier && m_contentViewController)
        m_contentViewController->invalidateShowHideColumnsMenu();
}

// --- Script items

bool TLWindowController::scriptToolbarItemShouldExecute(kit::ToolbarItem&) {
    return true;
}

// Cleans up after a script: first it names and closes undo groups still open in this window, then
// it turns undo registration back on in open documents where the script left it off.
void TLWindowController::scriptToolbarItemFinishedExecuting(kit::ToolbarItem& item) {
    if (kit::UndoManager* undo = undoManager(); undo && undo->groupingLevel() > 0) {
        // The name has to be given while the group is still open, so it comes before the groups
        // are ended.
        setActionNameIfGrouped(*undo, kit::localizedFormat(QStringLiteral("Script %@"), {item.label()}));
        endAnyOpenUndoGroups();
    }
    // This list holds shared pointers, so each document stays alive while the loop works on it.
    // All open documents are checked, since a script is not bound to the window of its toolbar
    // item.
    const QList<std::shared_ptr<kit::Document>> documents = kit::DocumentController::shared().documents();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it) {
        auto* document = dynamic_cast<TLDocument*>(it->get());
        // Documents of other classes have no such switch and are passed over, as are those whose
        // registration is already on.
        if (!document || document->scriptIsUndoEnabled())
            continue;
        qCWarning(lcWindowToolbar).noquote()
            << QStringLiteral("Re-enabling undo registration on %1 -- script toolbar item seems to have left it "
                              "disabled.")
                   .arg(document->fileURL().toLocalFile());
        // A script may have turned registration off more than once; a turn that changes nothing ends the loop.
        while (!document->scriptIsUndoEnabled()) {
            const kit::UndoManager* manager = document->undoManager();
            // The count is taken before the attempt to tell progress from none. If each attempt
            // lowers it by one, a count of 2 needs two turns; if it is still 2 afterwards, the
            // loop ends.
            const int disabledBefore = manager ? manager->disableCount() : 0;
            document->setScriptIsUndoEnabled(true);
            // Without an undo manager there is no count to watch, so one attempt is all that is
            // made.
            if (!manager || manager->disableCount() == disabledBefore)
                break;
        }
    }
}
