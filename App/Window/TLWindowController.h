#pragma once

#include "Frameworks/VeskAppKit/VAContextPopUpButton.h"
#include "App/Inspectors/TLStylePaletteController.h"
#include "Frameworks/TLModel/TLSelection.h"
#include "Frameworks/VeskAppKit/VAFindPattern.h"
#include "Frameworks/VeskAppKit/VAToolbarWindowController.h"
#include "Frameworks/VeskCollaboration/GroupActivitiesCoordinator.h"
#include "Frameworks/VeskInspector/VIInspectionSet.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskUI/VUIConnectedFolderResourcePicker.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/WindowDelegate.h"
#include "Platform/Text/TextRange.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Collaboration;
class CollaborationBarController;
class RecordingBar;
class RecordingBarViewController;
class ContentTreeController;
class FilterChooserDelegate;
class TLBook;
class TLContentViewController;
class TLDocument;
class TLEditorState;
class TLInspectorContainerViewController;
class TLInspectorRegistry;
class TLItem;
class TLItemTreeColumn;
class TLItemTreeNode;
class TLOutline;
class TLOutlineFilter;
class VSNamedStyle;
class VSStyleContext;
class TLOutlineSupportedFeatures;
class TLOutlineView;
class TLScriptingItemTreeController;
class TLSectionsViewController;
class TLSidebarViewController;
class TLStylesViewController;
class VFPreference;
class VJSEnvironment;
class QDropEvent;
class QSplitter;
class QTextEdit;
class QWidget;
class TLColumn;
namespace kit {
class Error;
class Menu;
class MenuItem;
class Notification;
class PopUpButton;
class SearchField;
class SegmentedControl;
class SplitViewController;
class SplitViewItem;
class Toolbar;
class ToolbarItem;
class UndoManager;
class ViewController;
} // namespace kit

// Posted (object: the window controller) from windowWillClose, after the inspector registry heard of the closing
// and before the content pane is told parentWindowWillClose.
inline const QString TLWindowControllerWillCloseNotification = QStringLiteral("TLWindowControllerWillClose");

// The inspector tabs an outline's features enable; the inspector definitions use the same strings.
inline const QString TLSelectionInspectorTabIdentifier = QStringLiteral("com.veskgroup.tandrel.inspector.selection");
inline const QString TLDocumentInspectorTabIdentifier = QStringLiteral("com.veskgroup.tandrel.inspector.document");
inline const QString TLOPMLDocumentInspectorTabIdentifier =
    QStringLiteral("com.veskgroup.tandrel.inspector.document.opml");
inline const QString TLJavaScriptInspectorTabIdentifier =
    QStringLiteral("com.veskgroup.framework.VeskJS.inspector.handler");

// The controller of one document window: the window's editor state (its view state inside the document), the
// three split panes (sidebar, content, inspector) of the main split view controller, the window's inspector
// registry, the attached document's book and what the window observes of it.
//
// A window comes alive in this order: the scene "TLDocument/Document Window Controller" makes the controller, the
// window, the main split view controller and the panes; windowWillLoad makes the inspector registry; windowDidLoad
// sets the editor state (which wires the content pane and restores the frame); setDocument attaches the book,
// tells the panes the outline and applies its supported features. Detaching tears this down in reverse.
//
// Ownership: the window (owned by the controller) owns the main split view controller, which owns its items and
// they their view controllers; panes are held weakly here (detaching empties the split view and frees them). The
// scene's caller owns the controller. The editor state is shared with the document while a save writes it. The book
// belongs to the document. Every observation is an ObserverToken: starting one that runs, or stopping one that does
// not, does nothing.
class TLWindowController : public VAToolbarWindowController,
                           public kit::WindowDelegate,
                           public VAContextPopUpButtonDelegate,
                           public VIInspectionSetProvider,
                           public VUIConnectedFolderResourcePickerDelegate,
                           public VAFindControllerTarget,
                           public TLStylePaletteListener,
                           public VSStyleListener,
                           public GroupActivitiesCoordinatorDelegate {
    Q_OBJECT
public:
    explicit TLWindowController(kit::Window* window = nullptr, QObject* parent = nullptr);
    ~TLWindowController() override;

    // --- Class operations ---
    // A window controller whose window loads while `perform` runs adopts `editorState`; not nestable.
    static void withInstantiationEditorState(std::shared_ptr<TLEditorState> editorState,
                                             const std::function<void()>& perform);
    // The instantiation editor state while withInstantiationEditorState runs; null otherwise.
    static std::shared_ptr<TLEditorState> instantiationEditorState();
    // 0.5 ... 4.0, twelve levels.
    static const QList<float>& zoomLevels();
    // "TLDocument/Document Window Controller": the scene that makes a document window, its root a
    // TLWindowController* with its window loaded (registered by registerDocumentWindowScene).
    static QString documentWindowSceneName();
    static void registerDocumentWindowScene();

    // --- Model ---
    TLBook* book() const { return m_book; }
    void setBook(TLBook* book) { m_book = book; }
    TLOutline* outline() const;
    TLDocument* document() const;
    TLEditorState* editorState() const { return m_editorState.get(); }
    const std::shared_ptr<TLEditorState>& sharedEditorState() const { return m_editorState; }
    // Keeps the given state (a fresh one when null), moves the editor-state observers to it, wires the content
    // pane and restores the window frame from it.
    void setEditorState(std::shared_ptr<TLEditorState> editorState);

    // --- Panes ---
    kit::SplitViewController* mainSplitViewController() const;
    QSplitter* mainSplitView() const;
    TLContentViewController* tlContentViewController() const;

    // --- Theme picker: a sheet of templates whose styles the chosen one gives the document ---
    void chooseTemplateThemeForDocument(QObject* sender);
    VUIConnectedFolderResourcePickerSourceProvider& pickerSourceProvider() override;
    VUIConnectedFolderResourcePickerPreviewProvider& pickerPreviewProvider() override;
    QString pickerTitle() const override;
    void choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings& settings) override;
    void openConnectedFolders() override;
    void dismiss() override;
    ContentTreeController* treeController() const;
    // Fills the application's Keep Sorted or Sort Once submenu through the content tree controller.
    void updateSortingMenu(kit::Menu* menu);
    ContentTreeController* editorRepresentation() const { return treeController(); }
    // Found lazily by class among the split view controller's children, and then given this controller.
    TLSidebarViewController* sidebarViewController();
    TLInspectorContainerViewController* inspectorViewController();
    TLSectionsViewController* sectionsViewController();
    // The Styles tab's controller: the window's one palette of named styles.
    TLStylesViewController* stylesViewController();
    // The Styles tab's selection: the rows that use the chosen styles are highlighted.
    void stylePaletteSelectionDidChange(const VSStyleList& selectedStyles) override;
    // Drags over the content outline: entering and leaving change nothing here; a drop re-lays out the sections.
    void outlineViewDraggingEntered(TLOutlineView*, QDropEvent*) {}
    void outlineViewDraggingExited(TLOutlineView*, QDropEvent*) {}
    void outlineViewDraggingPerformed(TLOutlineView* outlineView, QDropEvent* info);
    // Looked up once and configured (collapse rules, widths); null while the pane is missing.
    kit::SplitViewItem* sidebarSplitViewItem();
    kit::SplitViewItem* contentSplitViewItem();
    kit::SplitViewItem* inspectorSplitViewItem();
    TLInspectorRegistry* inspectorRegistry() const { return m_inspectorRegistry.get(); }
    FilterChooserDelegate* filterChooserDelegate() const { return m_filterChooserDelegate; }
    // A tree over the outline for scripts; null once the window is closing or without an outline.
    TLScriptingItemTreeController* scriptTreeController();

    // The content pane's outline view; the one set here until the pane has one.
    TLOutlineView* outlineView() const;
    void setOutlineView(TLOutlineView* outlineView);

    // --- State flags ---
    bool isClosing() const { return m_isClosing; }
    void setIsClosing(bool closing);
    bool inFullScreen() const { return m_inFullScreen; }
    void setInFullScreen(bool inFullScreen);
    bool isEnteringFullScreen() const { return m_isEnteringFullScreen; }
    void setIsEnteringFullScreen(bool entering) { m_isEnteringFullScreen = entering; }
    bool outlineInvalid() const { return m_outlineInvalid; }
    bool pendingSaveSplitViewState() const { return m_pendingSaveSplitViewState; }
    bool hasUnsavedMetadata() const;
    bool shouldIgnoreWindowResize() const { return m_shouldIgnoreWindowResize; }
    void setShouldIgnoreWindowResize(bool ignore) { m_shouldIgnoreWindowResize = ignore; }
    bool isObservingWindowAppearance() const { return m_windowAppearanceObservation.isActive(); }
    bool completedUpgrade() const { return m_completedUpgrade; }
    void setCompletedUpgrade(bool completed) { m_completedUpgrade = completed; }
    QString currentToolbarConfigurationName() const { return m_currentToolbarConfigurationName; }
    void setCurrentToolbarConfigurationName(const QString& name) { m_currentToolbarConfigurationName = name; }
    // The window's screen mode: 0 normal, 1 full screen beside another window, 2 full screen alone.
    int screenMode();

    // --- Supported features ---
    void updateForSupportedFeatures(const TLOutlineSupportedFeatures* features);
    void updateInspectorTabs();
    // The tabs left enabled of an inspector's tabs: without features all of them; with features only the known
    // tabs whose feature is set, in the given order.
    static QStringList enabledInspectorTabIdentifiers(const QStringList& allTabIdentifiers,
                                                      const TLOutlineSupportedFeatures* features);
    // The book's file type is a legacy type, which can only be read.
    bool isReadOnlyBecauseOfLegacyFileType() const;
    bool isReadOnlyRequiringUpgrade() const { return isReadOnlyBecauseOfLegacyFileType(); }
    // The document-info bar above the outline for the outline's format (older native, legacy, OPML), or none.
    void updateExplanationBar();
    // The bar's buttons (responder actions "performActionFromDocumentInfoBar", "dismissDocumentInfoBar",
    // "displayDocumentInfoExpanation:"): convert the document or stop the OPML bar, hide the bar until its kind
    // changes, show the longer text in a popover.
    void performActionFromDocumentInfoBar();
    void dismissDocumentInfoBar();
    void displayDocumentInfoExpanation(QObject* sender);
    void _runUpgradeAlertSheet();
    void _runUpgradeSaveSheet();
    void _didUpgradeFileForDocument(bool didSave);
    // After the conversion's Save As: the old file goes to the Trash when the document now lives elsewhere.
    void _didUpgradeFileRequiringTrashingOriginalFileForDocument(bool didSave, const QUrl& oldFileURL);
    // The content outline view's columns may be resized.
    void _updateOutlineViewCanResizeColumns();
    void reloadToolbarWithSupportedFeatures(const TLOutlineSupportedFeatures* features);
    // The toolbar definitions in force (currentToolbarConfigurationName).
    QString toolbarConfigurationName() const override { return m_currentToolbarConfigurationName; }
    // Whether the features were applied to this window at least once.
    bool hasAppliedSupportedFeatures() const { return m_appliedSupportedFeatures; }

    // --- Document attachment and observation ---
    // Attaches (or with null detaches) the document; nothing when it is already the attached one.
    void setDocument(kit::Responder* document) override;
    void setDocumentEdited(bool edited) override;
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;

    void _startObservingDocumentNotifications();
    void _stopObservingDocumentNotifications();
    void _startObservingOutlineNotifications();
    void _stopObservingOutlineNotifications();
    void _startObservingEditorStateNotifications();
    void _stopObservingEditorStateNotifications();
    void _startObservingWindowAppearance();
    void _stopObservingWindowAppearance();
    bool isObservingDocument() const { return !m_documentObservations.empty(); }
    bool isObservingOutline() const { return !m_outlineObservations.empty(); }
    bool isObservingEditorState() const { return !m_editorStateObservations.empty(); }

    void _bookOutlineWillChange();
    void _bookOutlineDidChange();
    void _documentWillSave();
    void _editorDidChange(const QString& operation);
    void _saveSplitViewStateWhenIdle();
    void _saveSplitViewStateNow();
    unsigned _normalizedSidebarWidthFromEditorState() const;
    void _restoreWindowFrame();
    void delayedResetOfSidebarThickness();
    void sectionsTreeControllerDidAddNewline(const void* sender);

    // --- Focus and window state ---
    bool isItemVisibleInFocus(const TLItem* item) const;
    QList<TLItem*> focusItems() const;
    // Focuses the window on the rows (none: unfocused).
    void setFocusItems(const QList<TLItem*>& items);
    void sidebarSetFocusedNodes(const QList<TLItemTreeNode*>& nodes, bool temporarily);
    void _setFocusedItems(const QList<TLItem*>& items, bool temporarily);
    // Widens the focus so that it shows the row.
    void refocusForItem(TLItem* item);
    unsigned sidebarWidth();
    unsigned inspectorWidth();
    // The editor state's unsaved-metadata mark; each change of it re-titles the window.
    void metadataChanged();
    void clearMetadataChanges();
    // Around a revert: the window lets go of the outline before the book is re-read and takes it up again after,
    // also when the read failed (then with the editor state it had).
    void prepareToRevert();
    void revertSucceeded(bool succeeded, std::shared_ptr<TLEditorState> editorState);
    kit::UndoManager* undoManager() const override;
    kit::UndoManager* undoManagerForTextView(QWidget* textView) const;

    // --- The live search ---
    // The live-search filter for the search field's text and the window's search scope; none without text or
    // while the live-search bar is hidden.
    std::shared_ptr<TLOutlineFilter> filterForCurrentSearch() const;
    int searchScope() const { return m_searchScope; }
    void setSearchScope(int scope) { m_searchScope = scope; }
    QString searchScopeColumnIdentifier() const { return m_searchScopeColumnIdentifier; }
    void setSearchScopeColumnIdentifier(const QString& identifier) { m_searchScopeColumnIdentifier = identifier; }
    // The search field of the live search.
    kit::SearchField* searchField() const;
    // The search field's menu: where the live search looks (its items' tags are the scopes), and "Save as Filter".
    QString _menuItemTitleForColumn(const TLColumn* column) const;
    void _addColumnSearchMenu(const TLColumn* column, kit::Menu* menu);
    void _addColumnsToSearchMenu(kit::Menu* menu);
    void _updateSearchFieldMenu(kit::SearchField* field);
    void _changeSearchScope(QObject* sender);
    // A change of the columns of the outline's base schema (the notification's object).
    void _columnsDidChange(const void* schema);
    // Keeps the live search as a filter of the outline; beeps when there is none.
    void saveSearchAsFilter(QObject* sender);

    // --- Find and spelling: the window's texts in outline order ---
    // The Find panel's target.
    bool findPattern(const VAFindPattern& pattern, bool backwards, bool wrap) override;
    bool supportsFindRegularExpressions() const override { return true; }
    QString selectedString() const override;
    void replaceSelectionWithString(const QString& string) override;
    // In the focused rows (all rows unfocused), every column; one undo step "Replace All". Answers the count.
    int replaceAllOfPattern(const VAFindPattern& pattern) override;
    // The next misspelled word from the selection, wrapping; the spelling panel shows it (or that none remains).
    void checkSpelling(QObject* sender);
    // The spelling panel's Change: its guess replaces the selected misspelled word.
    void changeSpelling(QObject* sender);
    // The walk of Find and Check Spelling: the edited text after the insertion point, then the rows, then (when
    // wrapping) the edited text again. A row hit is revealed, selected and edited (a note opened) and found again
    // in its text. The three steps: search a text view (forward, without wrap), search the rows, find the hit
    // again in the text now edited.
    using ScanContent = std::function<bool(QTextEdit* textView, bool forward, bool noWrap)>;
    using ScanInterior = std::function<std::optional<TLSelection>(
        ContentTreeController& tree, const QList<TLItemTreeColumn*>& columns,
        const std::optional<TLSelection>& startingSelection, bool startedInText, bool forward, bool wrap)>;
    using MatchedInterior = std::function<void(QTextEdit* textView, bool forward)>;
    bool _scanContent(const ScanContent& scanContent, const ScanInterior& scanInterior,
                      const MatchedInterior& matchedInterior, bool forward, bool wrap);
    // The text being edited: the field editor while the outline edits, else the note pane when it has the focus.
    QTextEdit* textBeingEdited() const;

    // --- Inspectors ---
    // The content pane names the inspected styles.
    QString inspectorSelectionRelativeNameForObject(const std::any& object, const QList<std::any>& objects,
                                                    const VIInspectionSet& set) const override;
    // Told first on every inspector update: the Style control follows the editability and the styling features.
    void inspectorUpdated();
    // The window's objects for its inspectors: the outline's base style when nothing else is inspected, the book,
    // the outline, the editor state and the window controller, then the content pane's selection.
    void addInspectedObjects(VIInspectionSet& set) override;
    kit::SegmentedControl* styleToolbarSegmentedControl() const;
    void setStyleToolbarSegmentedControl(kit::SegmentedControl* control);

    // --- Document links ---
    // Applies a document link's "focus" ("*" keeps it, "/" or none clears it, identifiers focus on those rows) and
    // then its "row" values (revealed, selected, scrolled to the top). Always succeeds.
    bool openDocumentURL(const QUrl& url, kit::Error* error = nullptr);

    // Answers false with an unsupported-URL error (code -1002) whose recovery suggestion is the reason.
    bool _handleUnsupportedURL(const QUrl& url, const QString& reason, kit::Error* error = nullptr);
    // The rest of `path` after `prefix` (elements compared by identity); none when the path does not start with it.
    template <class T>
    static std::optional<QList<T*>> removePrefix(const QList<T*>& prefix, const QList<T*>& path);
    // Two values are the same when they are identical, both none (invalid or a null pointer), or the first is a
    // value equal to the second.
    static bool isSameValue(const QVariant& first, const QVariant& second);

    // --- New windows and tabs ---
    // A new window opens as a tab when the user's tabbing preference says always, or says in full screen while
    // the application's presentation is full screen.
    bool newWindowPrefersToOpenTab() const;
    // Titles the item "New Tab on "<name>"" or "New Window on "<name>"" (the alternate item offers the other one);
    // always enabled.
    bool validateNewWindowMenuItem(kit::MenuItem& item);
    // Opens another window, or a tab of this one, on the document, starting from a copy of this window's view
    // state (the alternate item inverts the choice); answers the new controller, null when it could not be made.
    TLWindowController* newWindow(QObject* sender = nullptr);

    // The toolbar's zoom pop-up (items represent their scale as a number); it follows the editor state's scale.
    kit::PopUpButton* scalePopUpButton() const;
    void setScalePopUpButton(kit::PopUpButton* popUp);

    // --- Toolbar ---
    // Made only once the window has its editor state; a document-specific toolbar has a new identifier each time
    // and is never autosaved (its configuration lives in the editor state).
    void createToolbar() override;
    QString toolbarIdentifier() const override;
    bool shouldAutosaveToolbarConfiguration() const override;
    QVariantMap toolbarConfigurationDictionary() const override;
    kit::Toolbar::DisplayMode defaultToolbarDisplayMode() const override { return kit::Toolbar::DisplayMode::IconOnly; }
    kit::ToolbarItem* makeToolbarItem(const QString& identifier) override;
    kit::ToolbarItem* itemForItemIdentifier(kit::Toolbar& toolbar, const QString& identifier,
                                            bool willBeInserted) override;
    QStringList defaultItemIdentifiers(kit::Toolbar& toolbar) override;
    void toolbarWillAddItem(kit::Toolbar& toolbar, kit::ToolbarItem& item) override;
    void toolbarDidRemoveItem(kit::Toolbar& toolbar, kit::ToolbarItem& item) override;
    void toolbarDidMoveItem(kit::Toolbar& toolbar) override;
    void toolbarDidSetVisible(kit::Toolbar& toolbar, bool visible) override;
    void toolbarDidSetDisplayMode(kit::Toolbar& toolbar, kit::Toolbar::DisplayMode mode) override;
    void toolbarDidSetSizeMode(kit::Toolbar& toolbar, kit::Toolbar::SizeMode mode) override;
    // Rebuilds the pop-up items for the new size (the base is not called).
    void toolbarWillSetSizeMode(kit::Toolbar& toolbar, kit::Toolbar::SizeMode mode) override;
    bool scriptToolbarItemShouldExecute(kit::ToolbarItem& item) override;
    // Closes the undo group a script item left open (naming it "Script <label>") and turns undo registration back
    // on in every document where the script left it off.
    void scriptToolbarItemFinishedExecuting(kit::ToolbarItem& item) override;
    // The document-specific toolbar: on, it starts from the three default items and opens the customisation
    // palette; while a palette runs, switching only beeps.
    bool hasDocumentSpecificToolbar() const;
    void setHasDocumentSpecificToolbar(bool documentSpecific);
    // Keeps the toolbar's configuration in the editor state when the toolbar is document-specific.
    void recordDocumentToolbarConfiguration();
    // The Action pop-up: the menu of whatever takes "menuForContextControl:" from the first responder, else of
    // whatever has a "menu", else the outline's.
    QObject* targetViewForContextControl(VAContextPopUpButton* control) override;
    kit::Menu* menuForContextControl(VAContextPopUpButton* control) override;
    bool _validateDummyActionForActionMenuToolbarItem(kit::ToolbarItem& item);
    bool _validateDummyActionForScalePopUpToolbarItem(kit::ToolbarItem& item);
    // The zoom pop-up's items: the view scale becomes the item's level.
    void _updateOutlineViewScaleFromMenuItem(QObject* sender);
    bool _validateUpdateOutlineViewScaleFromMenuItemMenuItem(kit::MenuItem& item);
    // The editor state's scale, with the toolbar validated again.
    void _setViewScale(double scale);
    // Makes the Action, Zoom and Visibility items anew in place.
    void _reloadCustomViewToolbarItems(kit::Toolbar& toolbar);
    void _reloadCustomViewToolbarItemWithIdentifier(const QString& identifier, kit::Toolbar& toolbar);
    // The Style control's menu form (made with the control).
    kit::MenuItem* styleToolbarMenuItem() const;
    // The styles editing commands act on: the edited text's while a cell is edited, else the selected rows'; none
    // while a selected row has left the tree.
    VSStyleList effectiveSelectedStyles() const;
    // The panes' backgrounds, and unless "ChromeAlwaysFollowsSystemTheme" is on, the frame's light or dark look
    // matched to the outline's background.
    void _updateChromeBackgroundToMatchBaseStyle();
    static const std::shared_ptr<VFPreference>& chromeAlwaysFollowsSystemThemePreference();
    // The outline's base style: a change matches the chrome.
    void styleWillChange(VSStyle* style, const VSStyleChange& change) override;
    void styleDidChange(VSStyle* style, const VSStyleChange& change) override;
    // The Style control: each trait whose segment no longer matches the styles is set or cleared.
    void _styleSegmentedControlSelected(QObject* sender);
    // The zoom pop-up's title for a level ("90%").
    static QString zoomLevelTitle(float level);

    // --- Sharing the selected rows ---
    // The selected rows as one plain-text string, or nothing when there is no text.
    QVariantList _sharableItems();
    // The Share button: the sharing picker under the sender (a view); nothing for other senders.
    void share(QObject* sender);
    bool validateShareToolbarItem(kit::ToolbarItem& item);
    // Refills File > Share with the services that take the selected rows.
    void updateShareMenuItem();
    void shareFromMenu(QObject* sender);
    // The items of the last picker share: showed (tests).
    const QVariantList& lastSharingPickerItems() const { return m_lastSharingPickerItems; }

    // --- Window commands used by the observers ---
    bool sidebarVisible();
    void toggleSidebarVisibility(QObject* sender = nullptr);
    void toggleInspectorPanel(QObject* sender = nullptr);

    // --- Menu and toolbar validation: window commands, and the content pane's commands wherever the focus is ---
    bool validateMenuItem(kit::MenuItem& item) override;
    bool validateToolbarItem(kit::ToolbarItem& item) override;
    bool validateAction(const QString& action);
    // The View menu's pane and toolbar items, titled by the state they would change.
    bool validateToggleSidebarVisibilityMenuItem(kit::MenuItem& item);
    bool validateToggleInspectorPanelMenuItem(kit::MenuItem& item);
    bool validateToggleDocumentToolbarShownMenuItem(kit::MenuItem& item);
    bool validateToggleDocumentSpecificToolbarMenuItem(kit::MenuItem& item);
    // Named-style items (titled with a basic named style's name): a check when every selected row uses the style,
    // a dash when some do; choosing one adds the style to the rows that lack it, or removes it when all have it.
    static int _stateForStyle(const VSStyle& style, const VSNamedStyle& namedStyle, int currentState);
    static void _updateStyle(VSStyle& style, const std::shared_ptr<VSNamedStyle>& namedStyle, int currentState);
    bool validateUpdateNamedStyleMenuItem(kit::MenuItem& item);
    void updateNamedStyle(QObject* sender);
    bool validateToggleSidebarVisibilityToolbarItem(kit::ToolbarItem& item);
    // The tree controller the heading commands act on: the content pane's while the content pane holds the
    // keyboard focus; none otherwise (the sections pane takes no heading commands).
    ContentTreeController* treeControllerTarget();
    // Whether the view is, or holds, the window's first responder.
    bool holdsFirstResponder(const QWidget* view);

    // --- Forwarded to the content pane ---
    void makeOutlineViewFirstResponder();
    // The note text view now editing, or none.
    QWidget* editNoteAndSelectRange(kit::TextRange range);

    // --- Window commands ---
    // Shows the sidebar when it is hidden (and may be shown), then the tab of the sender's tag.
    void showSidebarTab(QObject* sender);
    void showSidebar();
    void hideSidebar();
    void hideInspectors();
    void inspectorRegistryDidRevealEmbeddedInspectorFromMenuItem(QObject* sender);
    void toggleDocumentToolbarShown(QObject* sender);
    void toggleDocumentSpecificToolbar(QObject* sender);
    // The next zoom level up or down (levels within 0.005 of the scale count as the scale), or actual size.
    void zoomIn(QObject* sender);
    void zoomOut(QObject* sender);
    void zoomToActualSize(QObject* sender);
    // Starts or ends the live search; a beep without a search field.
    void focusOnSearch(QObject* sender);
    bool _canFocusOnSearchField() const;
    // A split view resize: the split state is saved when idle, and a hidden sidebar hands the focus to the outline.
    void _splitViewDidResizeSubviews();

    // --- Debugging commands ---
    void forceAutosave(QObject* sender);
    void logGeometry(QObject* sender);
    void logXMLRepresentation(QObject* sender);

    // --- Inspection set, scripting environment and plug-in actions ---
    // Where the window's inspection set is gathered from: the window while an inspector holds the focus (or
    // nothing does), else the first responder.
    kit::Responder* responderForInspectionSet();
    // The document's script environment; none without a document.
    VJSEnvironment* scriptingEnvironment() const;
    bool isCalculatingInspectionSetForScriptValidation() const { return m_calculatingScriptInspectionSet; }
    // The hooks of a plug-in toolbar item: its environment while a document is attached, its arguments (one action
    // selection of the window's inspection set, or none), and its outcome (an error shown as a sheet).
    VJSEnvironment* toolbarScriptingEnvironment(kit::Toolbar* toolbar) const;
    QList<std::any> toolbarArgumentsForPlugInAction(QObject* plugInAction);
    void toolbarDidPerformAction(QObject* plugInAction, const kit::Error* error);

    // --- Audio recording ---
    // The title-bar accessory that shows a recording (made on first use and kept) and its bar.
    RecordingBarViewController* recordingBarViewController();
    RecordingBar* recordingBar();
    // Shows the accessory / removes it.
    void didBeginRecording();
    void didEndRecording();

    // --- Live collaboration (TLWindowControllerCollaboration.cpp) ---
    // File > Collaborate…: offers the document as a shared activity (none on this desktop: nothing starts and the
    // window stays as it was).
    void beginGroupActivity(QObject* sender = nullptr);
    // Hosts a session of the document; nothing when the document already takes part in one.
    void collaborationBeginServer(QObject* sender = nullptr);
    // Opens the invitation link in this program: a second window joins as a client.
    void collaborationAddLocalClient(QObject* sender = nullptr);
    // Puts the invitation link on the pasteboard as a URL and as text.
    void collaborationCopyServerURL(QObject* sender = nullptr);
    void beginGroupActivityCollaboration(std::shared_ptr<Collaboration> collaboration,
                                         const QString& documentName) override;
    // The document began tracking edits: the window follows the session's cursors and end, and its own selection.
    void observeCollaboration();
    // The window hears the end of the document's session from the moment it shows the session.
    void observeCollaborationEnd();
    // The session ended: the window lets go of it and hides the bar.
    void collaborationDidAbort(const kit::Notification& notification);
    // The link of the session's server ("<bundle identifier>:///collaboration?<address>"); empty when there is none.
    QUrl collaborationInvitationLink() const;
    // The link without "?" and address.
    static QString collaborationLinkPrefix();
    // The document as one flat native file, in memory; empty (with the error) when it cannot be written. The book's
    // on-disk form is the same afterwards on every path.
    QByteArray collaborationFlatCopy(kit::Error* error = nullptr);
    // The content pane's bar of the session (made on first use).
    CollaborationBarController* collaborationBarController();
    // The local user's cursor goes to the session (the outline view's selected or edited cell).
    void updateCollaborationCursor(TLOutlineView* outlineView);
    // Redraws the other participants' marks.
    void collaborationCursorDidChange(const kit::Notification* notification);
    void _outlineViewSelectionDidChange(const kit::Notification& notification);
    void _outlineViewDidBeginEditing(const kit::Notification& notification);
    bool isObservingCollaboration() const {
        return !m_collaborationObservations.empty() || m_collaborationEndObservation.isActive();
    }
    bool isObservingCollaborationSelection() const { return m_collaborationSelectionObservation.isActive(); }

    // Closing, in order: the closing flag, the inspectors let go, the appearance no longer followed,
    // "TLWindowControllerWillClose", the busy cursor ended, any edit ended, the content pane told.
    void windowWillClose() override;

    // --- The window's delegate ---
    // Zoom: the window around the outline's preferred size, its top-left corner kept.
    QRect windowWillUseStandardFrame(kit::Window& window, const QRect& defaultFrame) override;
    // Full screen; with "DistractionFreeFullScreenMode" on, both panes go while it lasts (the editor state keeps
    // them) and the toolbar hides.
    void windowWillEnterFullScreen(kit::Window& window) override;
    void windowDidEnterFullScreen(kit::Window& window) override;
    void windowDidBecomeKey(kit::Window& window) override;
    void windowDidBecomeMain(kit::Window& window) override;
    // The title-bar accessory view that follows the chrome takes the dark or the light look.
    void setTitlebarAppearanceDark(bool dark);
    void windowDidResignKey(kit::Window& window) override;
    void windowWillExitFullScreen(kit::Window& window) override;
    unsigned windowWillUseFullScreenPresentationOptions(kit::Window& window, unsigned proposedOptions) override;
    static bool distractionFreeFullScreenMode();
    // The width a resize of the window may reach: not narrower than the window's own minimum plus the shown
    // sidebar; any size while Alt is held. Applied as the window's minimum width, since a resize cannot be refused.
    QSize windowWillResizeToSize(kit::Window& window, const QSize& proposedSize);
    void updateLiveResizeMinimumWidth();

protected:
    void windowWillLoad() override;
    kit::Window* loadWindow() override;
    void windowDidLoad() override;

private:
    // Registers newWindow: and its validator / the theme command's validator (in the files of those commands).
    void addNewWindowCommands();
    void addThemePickerValidator();
    void registerSearchAndFindCommands();
    void registerCollaborationCommands();
    void stopObservingCollaboration();
    void presentCollaborationError(const kit::Error& error);
    void registerWindowCommands();
    void observeEditorStateKey(const QString& key);
    void editorStateValueChanged(const QString& key);
    // The toolbar's actions and validators, and the Style control with its menu form.
    void registerToolbarActions();
    void makeStyleToolbarControl();
    void selectScalePopUpItemForEditorState();
    void recordDocumentToolbarConfigurationLater();
    void appearanceDidChange();
    void showLoadAlerts();
    // The inspector side (the registry and the container pane).
    void makeInspectorRegistry();
    void attachInspectorContainer(TLInspectorContainerViewController& container);
    void clearInspectionSet();
    void updateInspectorsOfWindow();
    double registryInspectorWidth() const;
    void inspectorRegistryWindowWillClose();
    // The outline's style context learns whether the window is dark.
    void tellStyleContextAppearance();
    void startListeningToBaseStyle();
    void stopListeningToBaseStyle();
    void updateChromeLater();
    void keyStatusDidChange(kit::Window& changed, bool becameKey);
    void stylesOutlineDidChange(TLOutline* outline);

    std::shared_ptr<TLEditorState> m_editorState;
    TLBook* m_book = nullptr;
    QPointer<TLOutlineView> m_outlineView;
    QPointer<TLContentViewController> m_contentViewController;
    QPointer<TLSidebarViewController> m_sidebarViewController;
    QPointer<TLInspectorContainerViewController> m_inspectorViewController;
    QPointer<kit::SplitViewItem> m_sidebarSplitViewItem;
    QPointer<kit::SplitViewItem> m_contentSplitViewItem;
    QPointer<kit::SplitViewItem> m_inspectorSplitViewItem;
    std::unique_ptr<TLInspectorRegistry> m_inspectorRegistry;
    std::unique_ptr<TLScriptingItemTreeController> m_scriptTreeController;
    FilterChooserDelegate* m_filterChooserDelegate = nullptr;
    QString m_currentToolbarConfigurationName = QStringLiteral("Tandrel");
    QPointer<kit::SegmentedControl> m_styleToolbarSegmentedControl;
    QPointer<kit::PopUpButton> m_scalePopUpButton;
    QPointer<kit::MenuItem> m_styleToolbarMenuItem;
    QVariantList m_lastSharingPickerItems;
    QPointer<RecordingBarViewController> m_recordingBarViewController;
    int m_searchScope = 0;
    QString m_searchScopeColumnIdentifier;

    bool m_isClosing = false;
    bool m_inFullScreen = false;
    bool m_isEnteringFullScreen = false;
    bool m_outlineInvalid = false;
    bool m_pendingSaveSplitViewState = false;
    bool m_shouldIgnoreWindowResize = true;
    bool m_completedUpgrade = false;
    bool m_appliedSupportedFeatures = false;
    bool m_calculatingScriptInspectionSet = false;
    int m_baseMinimumWidth = -1; // the window's own minimum width, before the sidebar's is added

    // Observations, each started and stopped as a whole.
    std::vector<kit::ObserverToken> m_documentObservations;    // book outline, document will save
    std::vector<kit::ObserverToken> m_outlineObservations;     // outline editable, editor changes
    std::vector<kit::ObserverToken> m_editorStateObservations; // scale, sidebar, inspector, toolbar visible
    kit::ObserverToken m_windowAppearanceObservation;
    std::weak_ptr<VSStyle> m_listenedBaseStyle;
    // Any style of the outline: the Style control shows the selection's traits, which a menu or a script may change.
    struct StyleControlListener : VSStyleListener {
        TLWindowController* owner = nullptr;
        bool queued = false;
        void styleDidChange(VSStyle* style, const VSStyleChange& change) override;
    } m_styleControlListener;
    std::weak_ptr<VSStyleContext> m_listenedStyleContext;
    std::vector<kit::ObserverToken> m_windowObservations; // split view resize, locale change
    std::vector<kit::ObserverToken> m_classObservations;  // sections new line, schema columns
    // The session's cursors and end, the outline view's selection and editing; the tree controller's selection
    // (ends with the tree controller too).
    std::vector<kit::ObserverToken> m_collaborationObservations;
    kit::ObserverToken m_collaborationEndObservation;
    const void* m_collaborationEndObserved = nullptr;
    kit::ObserverToken m_collaborationSelectionObservation;
    const void* m_collaborationObservedTreeController = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

template <class T>
std::optional<QList<T*>> TLWindowController::removePrefix(const QList<T*>& prefix, const QList<T*>& path) {
    if (path.size() < prefix.size())
        return std::nullopt;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (prefix.at(i) != path.at(i))
            return std::nullopt;
    return path.mid(prefix.size());
}
