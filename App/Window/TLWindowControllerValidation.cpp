// How the window controller validates menu and toolbar items, and the content pane's commands it passes on
// unchanged, so that they work wherever the keyboard focus is.
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Toolbar.h"
#include "Platform/Kit/ToolbarItem.h"
#include "Platform/Kit/Window.h"

#include <array>

namespace {

using Kind = kit::UserInterfaceItem::Kind;

// The content pane's commands that the pane validates itself.
constexpr std::array<const char*, 16> kContentCommands = {
    "showHideColumns:",   "showAllColumns:",        "hideColumns:",       "hideColumn:",
    "showColumn:",        "displayNotesInline:",    "displayNotesInPane:", "setColumnHeaderMode:",
    "toggleStatusCheckboxes:", "toggleCountsBar:",  "unfocus:",           "showFullRowText:",
    "foldRowText:",       "toggleAllNoteVisibility:", "sortSelectionByColumn:", "doNothing_sortOnce:",
};

// The heading commands, which act on the focused pane's tree controller.
constexpr std::array<const char*, 4> kHeadingCommands = {
    "takeHeadingFrom:",
    "takePrefixAndSuffixFrom:",
    "toggleContinuesAcrossParentsHeading:",
    "toggleSkipsNonmatchingHeading:",
};

// The window's own commands whose items validators named after their actions title (the toolbar, style, window
// and pane items, in the order they are asked).
constexpr std::array<const char*, 6> kNamedValidatorCommands = {
    "toggleDocumentToolbarShown:", "updateNamedStyle:",     "toggleDocumentSpecificToolbar:",
    "toggleInspectorPanel:",       "toggleSidebarVisibility:", "newWindow:",
};

// Compares whole selector strings, case and trailing colon included, so "hideColumn:" does not
// match "hideColumns:". N is deduced from the array, which lets one helper serve command lists of
// different lengths.
template <std::size_t N>
bool isOneOf(const std::array<const char*, N>& actions, const QString& action) {
    for (const char* candidate : actions)
        if (action == QLatin1String(candidate))
            return true;
    return false;
}

// Looks the key up in the inspector framework's own string table. The key doubles as the English
// title, because it is returned as it stands when there is no bundle.
QString inspectorTitle(const char* key) {
    const std::shared_ptr<kit::Bundle> bundle = VIInspectorRegistry::bundle();
    const QString text = QString::fromLatin1(key);
    return bundle ? bundle->localizedString(text, {}, QStringLiteral("VeskInspector")) : text;
}

} // namespace

// Connects action names to code in two ways: responder actions say what a command does, and named
// validators say whether its item is enabled and how it reads. The lambdas capture this and read
// m_contentViewController when they run, not when they are registered, so a pane that is set later
// is still found and a null one makes the command do nothing.
void TLWindowController::registerWindowCommands() {
    for (const char* command : kContentCommands) {
        const QString action = QString::fromLatin1(command);
        // The action string is captured by value because the loop's copy is gone by the time the
        // command is performed.
        kit::Responder::addAction(action, [this, action](QObject* sender) {
            if (m_contentViewController)
                m_contentViewController->tryToPerform(action, sender);
        });
    }
    // This command is not in kContentCommands, so validateMenuItem() doesn't ask the pane about it
    // and lets it fall through to validateAction(), which answers true.
    kit::Responder::addAction(QStringLiteral("changeSummaryType:"), [this](QObject* sender) {
        if (m_contentViewController)
            m_contentViewController->tryToPerform(QStringLiteral("changeSummaryType:"), sender);
    });
    // Goes straight to the outline view rather than to its controller; validateAction() asks the
    // same view, so enabling and performing agree on the target.
    kit::Responder::addAction(QStringLiteral("addColumn:"), [this](QObject* sender) {
        if (TLOutlineView* view = m_contentViewController ? m_contentViewController->outlineView() : nullptr)
            view->tryToPerform(QStringLiteral("addColumn:"), sender);
    });
    // The content pane carries the heading commands out on its tree controller.
    for (const char* command : kHeadingCommands) {
        const QString action = QString::fromLatin1(command);
        // treeControllerTarget() serves only as a gate here: its result is not used, but when it
        // is null the keyboard focus is outside the content pane, or there is no tree to act on,
        // and the command is dropped.
        kit::Responder::addAction(action, [this, action](QObject* sender) {
            if (treeControllerTarget())
                m_contentViewController->tryToPerform(action, sender);
        });
    }

    // Each handler takes the sender as a QObject*, so that a single member pointer type fits the
    // whole table.
    const std::pair<const char*, void (TLWindowController::*)(QObject*)> commands[] = {
        {"showSidebarTab:", &TLWindowController::showSidebarTab},
        {"inspectorRegistryDidRevealEmbeddedInspectorFromMenuItem:",
         &TLWindowController::inspectorRegistryDidRevealEmbeddedInspectorFromMenuItem},
        {"toggleDocumentToolbarShown:", &TLWindowController::toggleDocumentToolbarShown},
        {"toggleDocumentSpecificToolbar:", &TLWindowController::toggleDocumentSpecificToolbar},
        {"zoomIn:", &TLWindowController::zoomIn},
        {"zoomOut:", &TLWindowController::zoomOut},
        {"zoomToActualSize:", &TLWindowController::zoomToActualSize},
        {"focusOnSearch:", &TLWindowController::focusOnSearch},
        {"forceAutosave:", &TLWindowController::forceAutosave},
        {"logGeometry:", &TLWindowController::logGeometry},
        {"logXMLRepresentation:", &TLWindowController::logXMLRepresentation},
        {"updateNamedStyle:", &TLWindowController::updateNamedStyle},
    };
    // The init capture copies the member pointer into the lambda. The table is local to this
    // method, and a plain capture of a structured binding is not accepted before C++20.
    for (const auto& [action, perform] : commands)
        kit::Responder::addAction(QString::fromLatin1(action),
                                  [this, perform = perform](QObject* sender) { (this->*perform)(sender); });

    // The key is derived from the action and the item kind, and validateMenuItem() derives it in
    // the same way to find the validator again. An action listed here must therefore also be in
    // kNamedValidatorCommands, or validateMenuItem() won't look its validator up.
    const std::pair<const char*, bool (TLWindowController::*)(kit::MenuItem&)> validators[] = {
        {"toggleSidebarVisibility:", &TLWindowController::validateToggleSidebarVisibilityMenuItem},
        {"toggleInspectorPanel:", &TLWindowController::validateToggleInspectorPanelMenuItem},
        {"toggleDocumentToolbarShown:", &TLWindowController::validateToggleDocumentToolbarShownMenuItem},
        {"toggleDocumentSpecificToolbar:", &TLWindowController::validateToggleDocumentSpecificToolbarMenuItem},
        {"updateNamedStyle:", &TLWindowController::validateUpdateNamedStyleMenuItem},
    };
    for (const auto& [action, validate] : validators) {
        addValidator(derivedValidatorName(QString::fromLatin1(action), Kind::MenuItem),
                     [this, validate = validate](kit::UserInterfaceItem& item) {
                         // The validator receives the general item interface, so the menu item has
                         // to be recovered from its object. An item of another type stays enabled
                         // and keeps its title.
                         auto* menuItem = qobject_cast<kit::MenuItem*>(item.itemObject());
                         return menuItem ? (this->*validate)(*menuItem) : true;
                     });
    }
    // The same action has a second validator under the toolbar kind, because a toolbar item has a
    // label to update where a menu item has a title. Here the item itself is cast, not its
    // itemObject().
    addValidator(derivedValidatorName(QStringLiteral("toggleSidebarVisibility:"), Kind::ToolbarItem),
                 [this](kit::UserInterfaceItem& item) {
                     auto* toolbarItem = dynamic_cast<kit::ToolbarItem*>(&item);
                     return toolbarItem ? validateToggleSidebarVisibilityToolbarItem(*toolbarItem) : true;
                 });
}

// Returns whether the item is enabled, and may change its title or check mark on the way. The
// order runs from the window's own commands through the content pane's to the general rules in
// validateAction().
bool TLWindowController::validateMenuItem(kit::MenuItem& item) {
    const QString action = item.action();
    TLOutline* current = outline();
    // Null when there is no outline or it has no feature set; the checks below read that as no
    // restriction.
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    if (action == QLatin1String("showSidebarTab:")) {
        TLSidebarViewController* sidebar = sidebarViewController();
        // The item's tag holds the tab it stands for. The check mark is set before the result is
        // worked out, so it is right on a disabled item too, and it is off when there is no
        // sidebar.
        item.setState(sidebar && sidebar->currentTab() == item.tag() ? kit::ControlState::On : kit::ControlState::Off);
        return !features || features->supportsChangingSidebarTabs();
    }
    if (isOneOf(kNamedValidatorCommands, action)) {
        // Asked by name, so that the validators of the style, window and toolbar commands take part as they come.
        if (const Validator validator = validatorNamed(derivedValidatorName(action, Kind::MenuItem)))
            return validator(item);
        // Reached when no validator is registered under the derived name. validateAction() has no
        // rule for these six commands, so the item is then enabled.
        return validateAction(action);
    }
    if (isOneOf(kContentCommands, action))
        return m_contentViewController && m_contentViewController->validateItem(item);
    // A non-null target implies a non-null m_contentViewController, which is why the pointer is
    // used without a check of its own.
    if (isOneOf(kHeadingCommands, action))
        return treeControllerTarget() && m_contentViewController->validateItem(item);
    return validateAction(action);
}

// Only the action counts here, so a toolbar item is disabled just when validateAction() refuses
// it.
bool TLWindowController::validateToolbarItem(kit::ToolbarItem& item) {
    return validateAction(item.action());
}

// The rules that depend on the action alone, shared by menu and toolbar items. An action without a
// rule is enabled.
bool TLWindowController::validateAction(const QString& action) {
    if (action == QLatin1String("focusOnSearch:"))
        return _canFocusOnSearchField();
    if (action == QLatin1String("addColumn:")) {
        TLOutlineView* view = m_contentViewController ? m_contentViewController->outlineView() : nullptr;
        return view && view->validateAction(action);
    }
    return true;
}

// The title names what choosing the item will do, so a visible sidebar gives "Hide Sidebar". It is
// set before the feature check and stays correct when the item is disabled.
bool TLWindowController::validateToggleSidebarVisibilityMenuItem(kit::MenuItem& item) {
    item.setTitle(sidebarVisible() ? kit::localized(QStringLiteral("Hide Sidebar"))
                                   : kit::localized(QStringLiteral("Show Sidebar")));
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    return !features || features->supportsSidebar();
}

// A missing inspector pane counts as collapsed. The singular needs a main window registry with a
// single inspector: collapsed then gives "Show Inspector", while an open pane without such a
// registry gives "Hide Inspectors".
bool TLWindowController::validateToggleInspectorPanelMenuItem(kit::MenuItem& item) {
    kit::SplitViewItem* inspector = inspectorSplitViewItem();
    const bool collapsed = !inspector || inspector->isCollapsed();
    VIInspectorRegistry* mainRegistry = VIInspectorRegistry::inspectorRegistryForMainWindow();
    if (mainRegistry && mainRegistry->hasSingleInspector())
        item.setTitle(inspectorTitle(collapsed ? "Show Inspector" : "Hide Inspector"));
    else
        item.setTitle(inspectorTitle(collapsed ? "Show Inspectors" : "Hide Inspectors"));
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    return !features || features->supportsInspectors();
}

// Without a toolbar the title is "Show Toolbar", and the item is enabled either way.
bool TLWindowController::validateToggleDocumentToolbarShownMenuItem(kit::MenuItem& item) {
    const kit::Toolbar* bar = toolbar();
    item.setTitle(bar && bar->isVisible() ? kit::localized(QStringLiteral("Hide Toolbar"))
                                          : kit::localized(QStringLiteral("Show Toolbar")));
    return true;
}

bool TLWindowController::validateToggleDocumentSpecificToolbarMenuItem(kit::MenuItem& item) {
    item.setTitle(hasDocumentSpecificToolbar() ? kit::localized(QStringLiteral("Remove Document-Specific Toolbar"))
                                               : kit::localized(QStringLiteral("Create Document-Specific Toolbar")));
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    // A missing feature set does not count as this type, so it doesn't disable the command by
    // itself; the content pane must still exist and allow changes to the outline.
    const bool opml = features && features->supportedFeaturesType() == 1;
    return !opml && m_contentViewController && m_contentViewController->canChangeOutlineContent();
}

// Unlike the menu item's validator, this one does not ask the outline's features and leaves the
// button enabled.
bool TLWindowController::validateToggleSidebarVisibilityToolbarItem(kit::ToolbarItem& item) {
    item.setLabel(sidebarVisible() ? kit::localized(QStringLiteral("Hide Sidebar"))
                                   : kit::localized(QStringLiteral("Show Sidebar")));
    return true;
}

// True when the focus is on the view or on a widget nested in it, such as an editor inside the
// pane. The view is compared separately because isAncestorOf() does not count a widget as its own
// ancestor.
bool TLWindowController::holdsFirstResponder(const QWidget* view) {
    if (!view || !isWindowLoaded())
        return false;
    const QWidget* first = window()->firstResponder();
    return first && (first == view || view->isAncestorOf(first));
}

// Returns the tree controller only while the content pane holds the focus. isViewLoaded() is
// tested before view() is called, and callers rely on a non-null result to mean that
// m_contentViewController is set.
ContentTreeController* TLWindowController::treeControllerTarget() {
    if (m_contentViewController && m_contentViewController->isViewLoaded() &&
        holdsFirstResponder(m_contentViewController->view()))
        return m_contentViewController->treeController();
    return nullptr;
}

// --- Forwarded to the content pane ---

void TLWindowController::makeOutlineViewFirstResponder() {
    if (m_contentViewController)
        m_contentViewController->makeOutlineViewFirstResponder();
}

// Returns null when there is no content pane, so callers must check the widget before using it.
QWidget* TLWindowController::editNoteAndSelectRange(kit::TextRange range) {
    return m_contentViewController ? m_contentViewController->editNoteAndSelectRange(range) : nullptr;
}
