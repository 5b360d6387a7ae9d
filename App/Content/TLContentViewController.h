#pragma once

#include "App/Inspectors/TLEffectiveStyleSelection.h"
#include "App/Content/InlineNotesAttachmentCellHost.h"
#include "App/Content/TLContentView.h"
#include "App/Content/TLContentViewControllerPaneViews.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLSelection.h"
#include "Frameworks/VeskInspector/VIInspectionSet.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/Box.h"
#include "Platform/Kit/StackView.h"
#include "Platform/Kit/TextField.h"
#include "Platform/Kit/ViewController.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ContentTreeController;
class DocumentInfoBarViewController;
class FilterBarViewController;
class FocusBarViewController;
class LiveSearchViewController;
class QSplitter;
class TLContentNoteSplitView;
class TLContentNoteTextView;
class TLContentScrollView;
class TLColumn;
class TLColumnType;
class TLContentView;
class TLEditorState;
class TLTableColumn;
class TLItem;
class TLItemTreeNode;
class TLOutline;
struct TLOutlineChange;
class TLOutlineView;
class TLWindowController;
class TLWindowFilterController;
namespace kit {
class Box;
class Menu;
class MenuItem;
class UndoManager;
class Notification;
class StackView;
class TextField;
class UserInterfaceItem;
} // namespace kit

// The text selection of the editor state when there is none: location not found, length 0.
inline const QPointF TLContentViewControllerNoCharacterRange(-1, 0);

// The content pane of a document window: the outline view (through the one content tree controller), the bars
// above it (document info or collaboration, focus, filter, live search, with their dividers), the note pane below
// it in a split view, and the status bar with the row, word and character counts.
//
// Life: the pane's views are made when its view loads; the window controller then calls setParentWindowController
// and parentWindowDidLoad, and for each outline documentSettingsDidChange and outlineDidChangeTo (which makes the
// tree controller and restores the view state); outlineWillChange releases the tree controller, and invalidate
// tears the pane down when the document goes. The view state (selection, scroll positions, note pane) is written
// into the window's editor state by documentWillSaveWithAutosaving and read back by outlineDidChangeTo.
//
// Ownership: owns its tree controller, the filter controller and the bar controllers; the window controller and
// the editor state are not owned. Every observation is an ObserverToken. Main thread only.
class TLContentViewController : public kit::ViewController,
                                public VIInspectionSetProvider,
                                public TLEffectiveStyleSelection {
    Q_OBJECT
public:
    explicit TLContentViewController(QObject* parent = nullptr);
    ~TLContentViewController() override;

    // "StatusStackView": the status line (three count fields, two padding values), built for an owning controller.
    static QString statusStackViewSceneName();
    static void registerStatusStackViewScene();

    // --- Set-up and teardown
    TLWindowController* parentWindowController() const;
    void setParentWindowController(TLWindowController* windowController);
    void parentWindowDidLoad();
    void parentWindowWillClose() {}
    void invalidate();
    ContentTreeController* treeController() const { return m_treeController.get(); }
    TLOutlineView* outlineView() const;
    void makeOutlineViewFirstResponder();
    void _createContentTreeController();
    void _releaseContentTreeController();

    // --- Bars
    TLWindowFilterController* filterController() const { return m_filterController.get(); }
    DocumentInfoBarViewController* documentInfoBarViewController() const;
    kit::ViewController* collaborationBarViewController() const { return m_collaborationBar.data(); }
    void setCollaborationBarViewController(kit::ViewController* controller) { m_collaborationBar = controller; }
    FocusBarViewController* focusBarViewController() const;
    FilterBarViewController* filterBarViewController() const;
    LiveSearchViewController* liveSearchViewController() const;
    bool showingDocumentInfoBar() const { return m_showingDocumentInfoBar; }
    void setShowingDocumentInfoBar(bool showing);
    bool showingCollaborationBar() const { return m_showingCollaborationBar; }
    void setShowingCollaborationBar(bool showing);
    bool showingFocusBar() const { return m_showingFocusBar; }
    void setShowingFocusBar(bool showing);
    bool showingFilterBar() const { return m_showingFilterBar; }
    void setShowingFilterBar(bool showing);
    bool showingLiveSearchBar() const { return m_showingLiveSearchBar; }
    void setShowingLiveSearchBar(bool showing) { m_showingLiveSearchBar = showing; }
    void liveSearchStart(const kit::Notification& notification);
    void liveSearchEnd(const kit::Notification& notification);
    // The editor state's bottomBarVisible; setting it re-lays the bar stack.
    bool showingCountsBar() const;
    void setShowingCountsBar(bool showing);
    void _updateContentStackView();
    void _barViewShowOrHideInStackView(QWidget* box, bool show);
    void _putStackedViewControllerInBox(kit::ViewController* controller, kit::Box* box);
    void updateBackgroundColor();

    // --- Pane views
    TLContentView* tlContentView() const { return m_tlContentView.data(); }
    kit::StackView* contentStackView() const { return m_contentStackView.data(); }
    kit::Box* documentInfoBarBox() const { return m_documentInfoBarBox.data(); }
    kit::Box* focusBarBox() const { return m_focusBarBox.data(); }
    kit::Box* filterBarBox() const { return m_filterBarBox.data(); }
    kit::Box* liveSearchBarBox() const { return m_liveSearchBarBox.data(); }
    kit::Box* topDividerBox() const { return m_topDividerBox.data(); }
    kit::Box* thickDividerBox() const { return m_thickDividerBox.data(); }
    kit::Box* secondThickDividerBox() const { return m_secondThickDividerBox.data(); }
    kit::Box* thirdThickDividerBox() const { return m_thirdThickDividerBox.data(); }
    kit::Box* thinDividerBox() const { return m_thinDividerBox.data(); }
    TLContentNoteSplitView* splitView() const { return m_splitView.data(); }
    TLContentScrollView* outlineScrollView() const { return m_outlineScrollView.data(); }
    TLContentScrollView* noteTextScrollView() const { return m_noteTextScrollView.data(); }
    TLContentNoteTextView* noteTextView() const { return m_noteTextView.data(); }
    kit::Box* statusBarBox() const { return m_statusBarBox.data(); }
    // The status bar's height: 22 with the counts bar, else 0.
    double statusBarBoxHeight() const { return m_statusBarBoxHeight; }
    kit::StackView* statusStackView() const { return m_statusStackView.data(); }
    kit::TextField* wordCountTextField() const { return m_wordCountTextField.data(); }
    kit::TextField* characterCountTextField() const { return m_characterCountTextField.data(); }
    kit::TextField* rowCountTextField() const { return m_rowCountTextField.data(); }
    double statusLeftPadding() const;
    double statusRightPadding() const;
    // Filled by the "StatusStackView" scene.
    void setStatusStackViewOutlets(kit::StackView* stackView, kit::TextField* wordCount, kit::TextField* characterCount,
                                   kit::TextField* rowCount);

    // --- Outline change and view state
    void documentSettingsDidChange();
    void outlineWillChange();
    void outlineDidChangeTo(TLOutline* outline);
    void documentWillSaveWithAutosaving(bool autosaving);
    QSizeF preferredViewSizeForWindowContentSize(const QSizeF& windowContentSize) const;
    QSizeF viewSizeForPreferredContentSize() const;
    // The window's live resizing takes the amount unchanged.
    double contentWidthWillResizeByAmount(double amount) const { return amount; }
    bool canChangeOutlineContent() const;
    void updateLocaleSpecificSettings();
    void _restoreSelectionAfterBlock(const std::function<void()>& block);
    void _restoreScrollPositionAfterBlock(const std::function<void()>& block);
    void setColumnHeaderModeToAutomatic();
    // The note split view's delegate.
    double splitViewConstrainSplitPosition(QSplitter* splitView, double proposed, int dividerIndex) const;
    double splitViewConstrainMinCoordinate(QSplitter* splitView, double proposed, int dividerIndex) const;
    double splitViewConstrainMaxCoordinate(QSplitter* splitView, double proposed, int dividerIndex) const;
    bool splitViewCanCollapseSubview(QSplitter* splitView, QWidget* subview) const;
    bool splitViewShouldAdjustSizeOfSubview(QSplitter* splitView, QWidget* subview) const;
    void splitViewDidResizeSubviews(QSplitter* splitView);
    // The outline and note scroll views' delegate.
    void scrollViewWillScrollToPoint(TLContentScrollView* scrollView, const QPointF& point);
    bool isUpdatingSplitView() const { return m_updatingSplitView; }

    // --- Status counts and status bar commands
    void _queueUpdateStatusTextField();
    void _updateStatusTextField();
    bool isStatusUpdateQueued() const { return m_queuedStatusUpdate; }
    void _focusItemIDsDidChange(const kit::Notification& notification);
    void _itemSetDidUnfocus(const kit::Notification& notification);
    void updateStatusMargins();
    void toggleCountsBar(QObject* sender = nullptr);
    bool validateToggleCountsBarMenuItem(kit::MenuItem& item);
    void toggleStatusCheckboxes(QObject* sender = nullptr);
    bool validateToggleStatusCheckboxesMenuItem(kit::MenuItem& item);
    void showFullRowText(QObject* sender = nullptr);
    bool validateShowFullRowTextMenuItem(kit::MenuItem& item);
    void foldRowText(QObject* sender = nullptr);
    bool validateFoldRowTextMenuItem(kit::MenuItem& item);

    // --- Editor state and selection
    TLEditorState* editorState() const { return m_editorState; }
    void _setEditorState(TLEditorState* editorState);
    void _editorStateDidChange(const kit::Notification& notification);
    void _outlineViewSelectionDidChange(const kit::Notification* notification);
    void _outlineViewWillBeginEditing(const kit::Notification& notification);
    // The window's inspection set changed: the tree is arranged and the Styles tab shows the styles the selection
    // uses (the edited text's while a cell is edited).
    void _inspectorDidUpdate(const kit::Notification& notification);
    // Where Find starts: the edited cell, the note being typed (both with `searchEditedTextFirst` YES), else the
    // selected row in the first searched column; none without a selected row.
    std::optional<TLSelection> _startingSelectionForFind(bool* searchEditedTextFirst) const;
    void _treeControllerViewColumnsDidChange(const kit::Notification& notification);
    void invalidateShowHideColumnsMenu();
    bool cachedShowHideColumnsMenuArrayHasChanged() const { return m_cachedShowHideColumnsMenuArrayHasChanged; }

    // --- Column commands
    // The fixed items at the top of every show/hide-columns menu.
    static constexpr int ShowHideMenuItemsToKeep = 3;
    void setColumnHeaderMode(QObject* sender);
    bool validateSetColumnHeaderModeMenuItem(kit::MenuItem& item);
    // One item per column of the base schema in rank order (the status column left out), targeted here; the
    // caller owns them. Empty when the schema has no column.
    QList<kit::MenuItem*> showHideColumnsMenuItems();
    void rebuildColumnsSubmenu(kit::Menu* menu);
    // Removes items from the end until `numberOfItemsToKeep` are left, then appends the given ones (taking them).
    static void _rebuildMenu(kit::Menu* menu, int numberOfItemsToKeep, const QList<kit::MenuItem*>& menuItemsToAdd);
    void showHideColumns(QObject*) {}
    // Rebuilds the pull-down menu of the sender's view after a change; always enabled.
    bool validateShowHideColumns(kit::UserInterfaceItem& item);
    void showColumn(QObject* sender);
    void hideColumn(QObject* sender);
    void showAllColumns(QObject* sender);
    void _showAllColumns(const QList<TLColumn*>& columns);
    bool validateShowAllColumnsMenuItem(kit::MenuItem& item);
    void hideColumns(QObject* sender);
    void _hideColumns(const QList<TLColumn*>& columns);
    bool validateHideColumns(kit::UserInterfaceItem& item);
    void toggleAutosizeTopic(QObject* sender);
    bool validateToggleAutosizeTopicMenuItem(kit::MenuItem& item);
    void changeColumnType(QObject* sender);
    bool validateChangeColumnTypeMenuItem(kit::MenuItem& item);
    void changeColumnTypeForModelColumns(const TLColumnType* type, const QList<TLColumn*>& columns);
    void changeSummaryType(QObject* sender);
    // A new summary of the kind (none when the variant is empty) for each view column, last first; one undo step
    // "Column Summary Change". Beeps without columns.
    static void setSummaryClassForTableColumns(const QVariant& summaryKind, const QList<TLTableColumn*>& columns,
                                               kit::UndoManager* undoManager);
    // The undo manager of the column commands: the window's, else the outline's.
    kit::UndoManager* columnUndoManager() const;

    // --- Sorting commands (the items carry their column as represented object and the order as tag)
    void changeColumnSortOrder(QObject* sender);
    bool validateChangeColumnSortOrderMenuItem(kit::MenuItem& item);
    void sortSelectionByColumn(QObject* sender);
    bool validateSortSelectionByColumnMenuItem(kit::MenuItem& item);
    void clearSorting(QObject* sender);
    bool validateClearSortingMenuItem(kit::MenuItem& item) { return item.isEnabled(); }
    void doNothing_sortOnce(QObject*) {}
    bool validateDoNothing_sortOnceMenuItem(kit::MenuItem& item);

    // --- Copy link: starts a task on the main thread and returns at once; the task puts the link of the selected
    // rows on the general pasteboard (as a URL and as its text), or presents the error.
    void copyAsLegacyLink(QObject* sender);

    // --- Inspection
    // What the selection stands for: the edited row, its view column and the column map; or the selected rows,
    // then the column map and the selected view columns.
    void addInspectedObjects(VIInspectionSet& set) override;
    // The name an inspector shows for an inspected style ("Selected rows", "Current Cell", ...); empty for none.
    QString selectionRelativeNameForObject(const std::any& object, const QList<std::any>& objects) const;
    bool validateCopyAsLegacyLinkMenuItem(kit::MenuItem& item);

    // --- Focus and notes commands
    void focus(QObject* sender = nullptr);
    bool validateFocus() const;
    void unfocus(QObject* sender);
    // Ends the window's focus; false (and nothing done) when it shows none.
    bool unfocus();
    bool validateUnfocus() const;
    void toggleRulerView(QObject* sender = nullptr);
    // Always enabled; on while the ruler shows.
    bool validateToggleRulerViewMenuItem(kit::MenuItem& item);
    void displayNotesInline(QObject* sender = nullptr);
    bool validateDisplayNotesInlineMenuItem(kit::MenuItem& item);
    void displayNotesInPane(QObject* sender = nullptr);
    bool validateDisplayNotesInPaneMenuItem(kit::MenuItem& item);
    // Edits the single selected row's note with the range selected (in the pane, or inline); answers the text view
    // that edits it, or null when not exactly one row is selected.
    QWidget* editNoteAndSelectRange(kit::TextRange range);

    // The selected rows' styles, which the row-numbering commands act on (the tree controller's).
    VSStyleList effectiveSelectedStyles() const override;

    // --- Note commands, decided by a note status word of the rows concerned
    void toggleEditingNote(QObject* sender = nullptr);
    bool validateToggleEditingNoteMenuItem(kit::MenuItem& item);
    void toggleNoteVisibility(QObject* sender = nullptr);
    bool validateToggleNoteVisibilityMenuItem(kit::MenuItem& item);
    // 1 when the show/hide command would hide, else 0 (the touch bar's note button).
    int noteVisibilityToggleAction();
    void toggleAllNoteVisibility(QObject* sender = nullptr);
    bool validateToggleAllNoteVisibilityMenuItem(kit::MenuItem& item);
    // A click on a row's note icon (Alt stands for Option), from the content tree controller.
    void noteIconCellClickedInRow(int row, Qt::KeyboardModifiers modifiers);
    quint64 _baselineSelectedNodesNotesStatus() const;
    quint64 _selectedNodesNotesStatusForNodes(const QList<TLItemTreeNode*>& nodes) const;
    quint64 _selectedNodesNotesStatusForClickedRow(int row) const;
    QList<TLItemTreeNode*> _allVisibleNodes() const;
    void _performToggleAllNoteVisibilityForStatus(int action);
    void _setNoteExpandedForNodes(bool expanded, const QList<TLItemTreeNode*>& nodes);
    // 0 nothing, 1 show every note, 2 hide every note.
    static int allNotesActionForStatus(quint64 status);

    // --- Note pane
    // The least height the pane opens with.
    static constexpr double MinimumNotePaneHeight = 60;
    TLItem* noteItem() const { return m_noteItem; }
    void _updateNoteView();
    // The shown row hears that the pane stops showing its note; no row is shown afterwards.
    void _stopDisplayingNoteItem();
    void _updateNoteViewScale();
    void _updateNoteViewBackgroundColor();
    TLTextStoragePtr _blankNoteTextStorage();
    // The host the note pane gives its attachment cells, made on first use and kept.
    InlineNotesAttachmentCellHost* _attachmentCellHostForNoteView();
    // The note pane's attachment cells told of a layout in the pane's visible rect, or of their removal.
    void notifyNoteAttachmentCellsOfLayout();
    void notifyNoteAttachmentCellsOfRemoval();
    void _expandNotePane();
    void _collapseNotePane();
    // The note text view's delegate: its commands (a tab typed, Check Spelling to the window), its spell-checking
    // setting (the window's), and its layouts, after which the attachment cells learn where they are.
    bool noteTextViewDoCommandBySelector(TLContentNoteTextView* textView, const QString& selector);
    bool textViewContinuousSpellCheckingEnabled(const TLContentNoteTextView* textView) const;
    void textViewSetContinuousSpellCheckingEnabled(TLContentNoteTextView* textView, bool enabled);
    void noteTextLayoutDidComplete(TLContentNoteTextView* textView);

    QString responderName() const override { return QStringLiteral("TLContentViewController"); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void registerActions();
    void registerFocusAndNoteActions();
    void registerNoteCommands();
    void registerRowNumberingCommands();
    QList<TLItemTreeNode*> selectedNodesForNotes() const;
    void registerColumnActions();
    void columnVisibilityDidChange(kit::UndoManager* undo, void (TLContentViewController::*command)(const QList<TLColumn*>&),
                                   const QList<TLColumn*>& columns, const QString& actionName);
    void registerSortingActions();
    // The model columns of the outline view's selected view columns.
    QList<TLColumn*> selectedModelColumns() const;
    QList<TLTableColumn*> selectedViewColumnsWithoutOutlineColumn() const;
    // A menu command and its derived menu-item validator.
    void addMenuCommand(const QString& action, void (TLContentViewController::*perform)(QObject*),
                        bool (TLContentViewController::*validate)(kit::MenuItem&));
    static kit::Box* makeBox(bool divider);
    void _addBackgroundView();
    bool notePaneIsShown() const;
    void restoreNotePaneDivider();
    void observeOutlineView();
    void noteTextDidChange();
    void observeShownNote(TLOutline* outline);
    void shownNoteMayHaveChanged(const QList<TLOutlineChange>& changes);
    void noteTextDidEndEditing();
    QWidget* windowFirstResponder() const;
    bool makeWindowFirstResponder(QWidget* widget);

    QPointer<TLWindowController> m_parentWindowController;
    std::unique_ptr<ContentTreeController> m_treeController;
    QPointer<TLOutlineView> m_outlineView;
    TLEditorState* m_editorState = nullptr;
    std::unique_ptr<TLWindowFilterController> m_filterController;
    QPointer<DocumentInfoBarViewController> m_documentInfoBar;
    QPointer<kit::ViewController> m_collaborationBar;
    QPointer<FocusBarViewController> m_focusBar;
    QPointer<FilterBarViewController> m_filterBar;
    QPointer<LiveSearchViewController> m_liveSearch;
    bool m_showingDocumentInfoBar = false;
    bool m_showingCollaborationBar = false;
    bool m_showingFocusBar = false;
    bool m_showingFilterBar = false;
    bool m_showingLiveSearchBar = false;

    QPointer<TLContentView> m_tlContentView;
    QPointer<kit::StackView> m_contentStackView;
    QPointer<kit::Box> m_documentInfoBarBox;
    QPointer<kit::Box> m_focusBarBox;
    QPointer<kit::Box> m_filterBarBox;
    QPointer<kit::Box> m_liveSearchBarBox;
    QPointer<kit::Box> m_topDividerBox;
    QPointer<kit::Box> m_thickDividerBox;
    QPointer<kit::Box> m_secondThickDividerBox;
    QPointer<kit::Box> m_thirdThickDividerBox;
    QPointer<kit::Box> m_thinDividerBox;
    // Out of the view hierarchy while notes are inline: then owned here.
    QPointer<TLContentNoteSplitView> m_splitView;
    QPointer<TLContentScrollView> m_outlineScrollView;
    QPointer<TLContentScrollView> m_noteTextScrollView;
    QPointer<TLContentNoteTextView> m_noteTextView;
    QPointer<kit::Box> m_statusBarBox;
    double m_statusBarBoxHeight = 0;
    QPointer<kit::StackView> m_statusStackView;
    QPointer<kit::TextField> m_wordCountTextField;
    QPointer<kit::TextField> m_characterCountTextField;
    QPointer<kit::TextField> m_rowCountTextField;

    TLItem* m_noteItem = nullptr;
    // The row shown may be dropped from the outline while shown: its stop notice goes only to a live row.
    std::weak_ptr<TLItem> m_noteItemLifetime;
    // While a note is shown: the outline observed for changes of it made elsewhere, and the pane's last write.
    std::optional<std::pair<TLOutline*, int>> m_shownNoteObservation;
    TLTextStoragePtr m_lastWrittenNote;
    TLTextStoragePtr m_blankNoteTextStorage;
    std::unique_ptr<InlineNotesAttachmentCellHost> m_noteAttachmentCellHost;
    bool m_updatingNoteView = false;
    QList<QPointer<kit::MenuItem>> m_cachedShowHideColumnsMenuArray;
    bool m_cachedShowHideColumnsMenuArrayHasChanged = false;
    bool m_updatingSplitView = false;
    bool m_pendingNotePaneDivider = false;
    bool m_queuedStatusUpdate = false;
    bool m_updatingStatus = false;

    std::vector<kit::ObserverToken> m_liveSearchObservations;
    std::vector<kit::ObserverToken> m_focusObservations;       // focused item IDs, unfocus (from viewDidLoad)
    kit::ObserverToken m_inspectionSetObservation;             // from parentWindowDidLoad to invalidate
    std::vector<kit::ObserverToken> m_editorStateObservations; // did-change notification, three key paths
    std::vector<kit::ObserverToken> m_outlineViewObservations; // selection, will begin editing
    kit::ObserverToken m_viewColumnsObservation;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
