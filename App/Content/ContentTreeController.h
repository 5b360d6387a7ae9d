#pragma once

#include "App/Content/ColumnMap.h"
#include "App/Content/CommonContentItemTreeController.h"
#include "Frameworks/TLModel/TLDragOperation.h"
#include "Frameworks/TLModel/TLItemTreeNodeInsertionLocation.h"
#include "Frameworks/VeskStyle/Panels/VSAttachmentCreationController.h"
#include "Frameworks/TLView/TLOutlineViewDelegate.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/Appearance.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDropEvent;
class QObject;
class QTextEdit;
class TLBook;
class TLColumn;
class TLDocument;
class TLEditorState;
class TLEnumerationMember;
class TLItem;
class TLItemTreeColumn;
class TLItemTreeNode;
class TLOutline;
class TLOutlineView;
class TLRowLayout;
class TLTableColumn;
class TLWindowController;
class VSStyledTextStorage;
namespace kit {
class DraggingInfo;
class ScriptCommand;
class Menu;
class Notification;
class TouchBar;
class ScrollView;
class TouchBarItem;
class UndoManager;
} // namespace kit

// Posted on the default centre (object: the controller, no user info) whenever the view columns changed: added,
// removed, moved, renamed or re-sorted.
inline const QString ContentTreeControllerViewColumnsDidChangeNotification =
    QStringLiteral("ContentTreeControllerViewColumnsDidChangeNotification");

// The controller, tree controller and delegate of a document window's main outline view. It loads the outline
// view (the scene "TLContentOutlineView") on first request, configures it from the outline, the document and the
// window's editor state, and keeps the view's table columns in step with the model's columns: the model reports a
// column change before and after it happens, the controller takes the view column out before and puts it back up
// to date after.
//
// Made once per window by the content pane (with its window controller, then setEditorState, setDocument,
// setOutline). Without a window controller every request of it answers nothing, as a message to nil would.
//
// Ownership: the outline view and its scroll view are made by the controller; the pane may give either a Qt
// parent (it moves the outline view into its own scroll view), so both are held weakly and deleted by invalidate
// when still alive. The window controller and
// the document are not owned. The outline and editor state must outlive the controller or be cleared by invalidate.
// The controller is also the target of its menus' own items ("_resizeToFit:", "toggleAutosize:").
class TLHeading;
class VSStyleAttribute;

class ContentTreeController : public CommonContentItemTreeController,
                              public TLOutlineViewDelegate,
                              public VSAttachmentCreationDelegate,
                              public kit::Responder {
public:
    // The narrowest the outline column gets when it fills the view (points).
    static constexpr double ContentOutlineColumnMinimumWidth = 200;

    // initWithWindowController: the only initialiser (initWithContent: is not offered).
    explicit ContentTreeController(TLWindowController* windowController);
    ~ContentTreeController() override;

    TLWindowController* windowController() const;
    TLDocument* document() const { return m_document; }
    // Stores the document when it changes and then, for a document, configures the view.
    void setDocument(TLDocument* document);
    // The base class's, then the outline's and editor state's notifications are followed (and the view columns
    // synchronised when the outline view is loaded).
    void setOutline(TLOutline* outline);
    void setEditorState(TLEditorState* editorState);
    using CommonContentItemTreeController::editorState;
    // The window controller's undo manager (the document's); null without a window controller.
    kit::UndoManager* undoManager() const;
    ColumnMap* columnMap() const override { return m_columnMap.get(); }

    // --- The outline view
    // Load the scene when needed.
    TLOutlineView* outlineView();
    kit::ScrollView* outlineScrollView();
    TLOutlineView* outlineViewIfLoaded() const;
    void loadOutlineView();
    // The name of the scene holding the outline view and its scroll view, registered once per process.
    static QString sharedNib();
    // Filled by the scene.
    void setOutlineViewOutlets(TLOutlineView* outlineView, kit::ScrollView* scrollView);
    void updateOutlineViewSupportedFeatures();
    // The outline view keeps the expansion state.
    TLOutlineView* expansionState() { return outlineView(); }
    bool isEditing() const;
    QString statusKeyPathForNode(const TLItemTreeNode* node) const;
    void updateInlineNoteColumnForRowLayout(TLRowLayout* layout);

    // --- Content
    // Once initialised: the base class's, then for a row the view columns are synchronised and the header
    // titles redrawn.
    void setContent(TLItem* content);
    // The view's table columns brought in step with the shown model columns, in rank order.
    void synchronizeViewColumns();

    // --- Edits
    bool indentNodes(const QList<TLItemTreeNode*>& nodes, QObject* editor = nullptr, kit::Error* error = nullptr);
    void didBeginEditingNode(TLItemTreeNode* node);

    // --- Model-column changes and sizing
    // The view column of a model column reloaded after its settings were copied again.
    void reloadViewColumn(TLTableColumn* viewColumn);
    void resizeColumnToFit(TLTableColumn* viewColumn);
    bool validateToggleAutosize() const;
    void toggleAutosize();

    // --- Sorting
    // Appends the column's ascending, descending (and, when asked, none) items; answers whether it is sorted.
    static bool addSortingItems(kit::Menu* menu, TLColumn* column, TLEditorState* editorState, const QString& action,
                                bool includeColumnLabel, bool includeNoneOption);
    // Rebuilds the menu when it is the application's Keep Sorted or Sort Once submenu.
    void updateSortingMenu(kit::Menu* menu);
    void updateSortingMenus();
    bool updateSortDescriptors() override;
    // Re-lays the cells; without onlyLayout the sorting submenus are rebuilt too.
    void columnSortOrderChanged(bool onlyLayout);
    bool shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const override;
    void clearDelayedSorting() override;

    // --- Column map
    using CommonContentItemTreeController::updateTableColumn;
    void updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) override;
    static TLTableColumnCellCreator::Ptr dataCellCreatorForModelColumn(const TLColumn* column,
                                                                       TLOutlineView* outlineView) {
        return CommonContentItemTreeController::dataCellCreatorForModelColumn(column, outlineView, false);
    }

    // The column-visibility test of the view-column synchronisation: a column is shown when it prints (or
    // non-printing columns are included), is not the note column (or it is included) and is not hidden in the
    // editor state.
    static bool isColumnShownInView(const TLColumn* column, TLEditorState* editorState,
                                    bool includeNonPrintingColumns, bool includeNoteColumn);

    // --- Outline view delegate: model and styles
    std::shared_ptr<VSStyle> outlineViewBaseStyle(TLOutlineView*) override;
    std::shared_ptr<VSStyleContext> styleContextForOutlineView(TLOutlineView*) override;
    std::shared_ptr<VSStyle> outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode* node) override;
    std::shared_ptr<VSStyle> outlineViewStyleForColumnIdentifier(TLOutlineView*, const QString& identifier) override;
    std::shared_ptr<VSStyle> outlineViewNewStyleForNode(TLOutlineView*, TLItemTreeNode* node,
                                                        const QString& identifier) override;
    kit::Document* outlineViewDocument(TLOutlineView*) override;
    const void* applicationUniqueDataStoreIdentifierForOutlineView(TLOutlineView*) override;
    TLBook* outlineViewAttachmentReadingOwnerForRow(TLOutlineView*, TLItemTreeNode*, const QString&) override;
    QVariantMap outlineViewMetadataForAttachment(TLOutlineView*, const QString& attachment) override;
    void takeValueForVariableIdentifier(const QVariant& value, const QString& identifier) override;
    double outlineViewPageWidth(TLOutlineView*) override;
    bool outlineViewUnmodifiedReturnInsertsNewlineIgnoringFieldEditor(TLOutlineView*) override { return true; }
    bool isContinuousSpellCheckingEnabled() const override;
    void setContinuousSpellCheckingEnabled(bool enabled) override;

    // --- Outline view delegate: column edits, widths, sort orders
    void outlineViewSetTitleForColumn(TLOutlineView*, const QString& title, const QString& identifier) override;
    TLTableColumn* outlineViewNewColumnAfterColumn(TLOutlineView*, TLTableColumn* viewColumn) override;
    bool outlineViewRemoveColumn(TLOutlineView*, const QString& identifier) override;
    void outlineViewMovedColumnWithIdentifier(TLOutlineView*, const QString& identifier, int index) override;
    void outlineViewSetColumnWidth(TLOutlineView* view, double width, const QString& identifier,
                                   bool isUndoable) override;
    void outlineViewDidFinishResizingColumn(TLOutlineView*, TLTableColumn* viewColumn) override;
    void outlineViewSetSortOrder(TLOutlineView*, int sortOrder, const QString& identifier) override;
    int outlineViewSortOrderForColumnIdentifier(TLOutlineView*, const QString& identifier) override;
    bool outlineViewShouldEditColumnHeaderForColumn(TLOutlineView*, TLTableColumn* viewColumn) override;

    // --- Outline view delegate: rows, editing, validation
    void outlineViewWillAddRow(TLOutlineView* view, TLOutlineRow* row) override;
    void outlineViewRowDidSetIsExpanded(TLOutlineView* view, TLOutlineRow* row, bool expanded) override;
    void outlineViewRowDidSetNoteExpanded(TLOutlineView* view, TLOutlineRow* row, bool expanded) override;
    void outlineViewUserWillChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) override;
    void outlineViewUserDidChangeExpansionForRow(TLOutlineView*, TLOutlineRow*) override;
    void outlineViewDidEndEditing(TLOutlineView*, TLItemTreeNode*) override;
    void outlineViewTextSelectionChanged(TLOutlineView*) override;
    void outlineViewDidAddNode(TLOutlineView*, TLItemTreeNode* node, const QString& command) override;
    void outlineViewDidAdjustMarginWidths(TLOutlineView*) override;
    bool actionValidatorValidateAction(TLOutlineView* view, const QString& action,
                                       const QList<TLItemTreeNode*>& nodes) override;

    // --- Outline view delegate: cell editing commands
    bool outlineViewIsEmptyEnoughToDeleteInNode(TLOutlineView*, TLItemTreeNode* node, TLTableColumn* viewColumn) override;
    TLItemTreeNode* outlineViewMergeableNodeAfterNode(TLOutlineView*, TLItemTreeNode* node,
                                                      TLTableColumn* viewColumn) override;
    TLItemTreeNode* outlineViewMergeableNodeBeforeNode(TLOutlineView*, TLItemTreeNode* node,
                                                       TLTableColumn* viewColumn) override;
    std::optional<TLSelection> outlineViewMergeNodeWithNextNode(TLOutlineView*, TLItemTreeNode* node,
                                                                TLItemTreeNode* next,
                                                                TLTableColumn* viewColumn) override;
    std::optional<TLSelection> outlineViewMergeNodeWithPreviousNode(TLOutlineView*, TLItemTreeNode* node,
                                                                    TLItemTreeNode* previous,
                                                                    TLTableColumn* viewColumn) override;
    // The date and time commands run only in text columns; the field editor types them.
    bool outlineViewValidateAction(TLOutlineView* view, const QString& action) override;
    bool outlineViewTextViewDoCommandBySelector(TLOutlineView*, QTextEdit*, const QString& selector) override;
    // checkSpelling: goes to the window controller.
    bool outlineViewDoCommandBySelector(TLOutlineView*, const QString& selector) override;
    void outlineViewDraggingEntered(TLOutlineView* view, QDropEvent* info) override;
    void outlineViewDraggingExited(TLOutlineView* view, QDropEvent* info) override;
    void outlineViewDraggingPerformed(TLOutlineView* view, QDropEvent* info) override;
    // Outlines with limited or no styling keep only the outline's limited-styling attributes of pasted runs.
    void outlineViewWillPasteStyledTextStorage(TLOutlineView*, VSStyledTextStorage& text, QTextEdit*) override;
    // Rows P (preceding) and S (subsequent) read as one line of cells, P's then S's; each column of the window's
    // order (no status column) comes with the row whose cell stands there: S left of the merge column, P from it.
    void _enumerateCellsFromPrecedingItem(TLItem* preceding, TLItem* subsequent, TLColumn* mergeColumn,
                                          const std::function<void(TLColumn*, TLItem*, bool* stop)>& block) const;
    // Cells between the junction and S's cell in the merge column are empty; check boxes agree.
    bool _canMergePrecedingItem(TLItem* preceding, TLItem* subsequent, TLColumn* mergeColumn) const;
    // Joins S into P: cells, then children; expands P and deletes S. Answers the junction in the merge column's
    // text (-1 when it is no text column).
    int _mergeItem(TLItem* subsequent, TLItem* preceding, TLColumn* mergeColumn);

    // --- Context menus (built afresh each time; the caller owns them)
    // The selected rows' menu: only the commands whose receiver takes them, separators between the groups.
    kit::Menu* outlineViewMenuForRows(TLOutlineView* view, const QList<TLItemTreeNode*>& nodes) override;
    kit::Menu* outlineViewMenuForHeaderOfColumn(TLOutlineView* view, TLTableColumn* viewColumn) override;
    kit::Menu* outlineViewMenuForSortIndicatorOfColumn(TLOutlineView* view, TLTableColumn* viewColumn) override;
    // Keep-sorted items of the column (the outline column's with the status column's after a separator).
    static void addSortMenu(kit::Menu* menu, TLColumn* column, TLEditorState* editorState);
    // Resizes the view column named by the sender's represented object (an identifier) to fit.
    void _resizeToFit(QObject* sender);
    // A "None" title of the application's "Localizable" table ("None" when it has none).
    static QString localizedNoneTitle(const QString& key);
    QString responderName() const override { return QStringLiteral("ContentTreeController"); }

    // The preference "TLPrintShouldExpandAllRows": printouts show every row and note expanded.
    static bool printShouldExpandAllRows();

    // --- Paste and drop (ContentTreeControllerPaste.cpp)
    // Pastes rows at the location (a menu paste without dragging info), with the undo name "Paste Items"; answers
    // them, or none when nothing was pasted or the user cancelled the folder question (no error then).
    QList<TLItem*> pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard, const kit::DraggingInfo* draggingInfo,
                                            const TLItemTreeNodeInsertionLocation& location, int pasteKind,
                                            kit::Error* error);
    // What a drag may do over the location: nothing for files dropped on an outline without attachments or for
    // the document's own file; the operations offered otherwise.
    TLDragOperationMask allowedDragOperationsForInfo(const kit::DraggingInfo& info, TLDragOperationMask fromOperations,
                                                     const TLItemTreeNodeInsertionLocation& location);
    // The pasteboard type a paste of that kind reads at the location; empty when none is accepted.
    QString _availableTypeFromPasteboard(const kit::Pasteboard& pasteboard,
                                         const TLItemTreeNodeInsertionLocation& location, int pasteKind) const;
    // The first of RTFD, RTF and text RTF the pasteboard has; empty for none.
    static QString _availableRTFType(const kit::Pasteboard& pasteboard);
    // The paste kind the model is given for the type: styled text of our own keeps its styles where the outline
    // has styles; the default kind is the user's paste setting.
    int effectivePasteKind(const QString& type, int pasteKind) const;
    // Whether any of the files is a folder (then the user chooses between copying and linking).
    static bool _shouldOfferToLinkFileURLs(const QList<QUrl>& urls);
    // Where a menu paste puts rows: after the last selected row, as its sibling; else after the content's rows.
    TLItemTreeNodeInsertionLocation insertionLocationForPaste() const;

    bool writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard) override;
    bool outlineViewWriteNodesToPasteboard(TLOutlineView* view, const QList<TLItemTreeNode*>& nodes,
                                           kit::Pasteboard& pasteboard) override;
    bool outlineViewReadFromPasteboard(TLOutlineView* view, kit::Pasteboard& pasteboard) override;
    bool outlineViewAcceptDrop(TLOutlineView* view, const kit::DraggingInfo& info, TLItemTreeNode* parent,
                               int childIndex) override;
    Qt::DropActions outlineViewValidateDrop(TLOutlineView* view, const kit::DraggingInfo& info,
                                            Qt::DropActions proposed, TLItemTreeNode* parent, int childIndex) override;
    // Item rows (both forms) and tabbed text pasted into a cell become rows.
    QStringList outlineViewStructurePasteboardTypesForFieldEditor(TLOutlineView* view) override;

    // Attach File: a file chosen in the open panel goes into a new row's text.
    void placeAttachment(QObject* sender);
    bool isPlainText() const override;
    QTextEdit* textViewForAttachmentCreation() override;

    // Drops the view, the observations and the window; a second call only stops notifications.
    void invalidate();

    // --- Scripting (ContentTreeControllerScripting.cpp): rows and columns as scripts see them in this window
    // Shown: every ancestor expanded and a view row that is not hidden.
    bool scriptVisibleForItem(const TLItem* item);
    // Opens the cell for editing, refocusing on the row alone when the focus hides it. False with the current
    // command's error: 6 when the row can't be found, 4 when the cell can't be edited.
    bool scriptEditItem(TLItem* item, TLColumn* column, kit::TextRange range);
    // Expansion goes through the outline view, so the window shows it at once.
    bool scriptExpandedForItem(const TLItem* item) const override;
    void setScriptExpanded(bool expanded, TLItem* item, bool recursively) override;
    bool scriptNoteExpandedForItem(const TLItem* item) const override;
    void setScriptNoteExpanded(bool expanded, TLItem* item) override;
    // select: the rows named by the command's direct parameter ("ExtendSelection" keeps the current ones).
    kit::ScriptValue handleSelectScriptCommand(kit::ScriptCommand& command);
    kit::ScriptValue handleSelectCommandWithNodesOrObjects(const QList<kit::ScriptObject>& objects,
                                                          kit::ScriptCommand& command);
    // copy: the rows named (else the selected rows) onto the general pasteboard.
    kit::ScriptValue handleCopyScriptCommand(kit::ScriptCommand& command);
    // paste: the general pasteboard's rows as the last children of the receiving row (the document: at the end).
    kit::ScriptValue handlePasteScriptCommand(kit::ScriptCommand& command);

    // --- Row numbering: the heading menu's commands on the selected rows' styles
    // The styles the selection's formatting comes from: the selected rows' styles (none without a selected row).
    VSStyleList effectiveSelectedStyles() const;
    void takeHeadingFrom(QObject* sender);
    bool validateTakeHeadingFrom() const;
    bool validateTakeHeadingFromMenuItem(kit::MenuItem& item) const;
    void takePrefixAndSuffixFrom(QObject* sender);
    bool validateTakePrefixAndSuffixFrom() const { return validateTakeHeadingFrom(); }
    bool validateTakePrefixAndSuffixFromMenuItem(kit::MenuItem& item) const;
    // Each selected row's style flips the attribute (continues across parents, skips other types).
    void toggleHeadingAttribute(const VSStyleAttribute* attribute);
    kit::ControlState headingAttributeState(const VSStyleAttribute* attribute) const;
    void _setHeading(const TLHeading& heading);
    void _setHeadingTypeLowercase(const QString& identifier, bool lowercase);
    void _setHeadingPrefixAndSuffix(const QString& prefix, const QString& suffix);

    // A note icon click goes to the window's content pane, which decides what it does.
    void outlineViewNoteIconCellClickedInRow(TLOutlineView* outlineView, int row,
                                             Qt::KeyboardModifiers modifiers) override;

    // --- State (read by the pane and tests)
    bool isInitialized() const { return m_initialized; }
    bool isNibLoaded() const { return m_nibLoaded; }
    bool isControllerInvalidated() const { return m_controllerInvalidated; }
    const QList<TLColumn*>& observedColumns() const { return m_observedColumns; }
    bool hasPerformedColumnRemoval() const { return m_hasPerformedColumnRemoval; }
    bool editorStateExpansionWasLocked() const { return m_editorStateExpansionWasLocked; }
    void setEditorStateExpansionWasLocked(bool locked) { m_editorStateExpansionWasLocked = locked; }
    // The row whose cell was edited when its column began to change; editing resumes there after the reload.
    TLItem* rowEditingOnColumnTypeChange() const { return m_rowEditingOnColumnTypeChange; }
    // The window's one record-audio popover item, kept once made; setting another moves the observation of its
    // "visible" key (a change runs updateRecordingState).
    const std::shared_ptr<kit::TouchBarItem>& recordAudioItem() const { return m_recordAudioItem; }
    void setRecordAudioItem(std::shared_ptr<kit::TouchBarItem> item);

    // --- Touch bar (ContentTreeControllerTouchBar.cpp)
    QStringList customizationAllowedItemIdentifiersForOutlineView(TLOutlineView*, const QString& touchBarIdentifier,
                                                                  const QStringList& identifiers) override;
    QStringList defaultItemIdentifiersForOutlineView(TLOutlineView*, const QString& touchBarIdentifier,
                                                     const QStringList& identifiers) override;
    std::shared_ptr<kit::TouchBarItem> outlineViewMakeTouchBarItem(TLOutlineView* outlineView, kit::TouchBar& touchBar,
                                                                   const QString& identifier) override;
    void outlineViewWillValidateTouchBar(TLOutlineView*) override { updateRecordingState(); }
    // The record-audio popover is open exactly while the document records, its pause button showing the state.
    void updateRecordingState();
    void startAudioRecordingAction(QObject* sender);
    void stopAudioRecordingAction(QObject* sender);
    void pauseResumeAudioRecordingAction(QObject* sender);
    QString pauseResumeAudioRecordingImageName() const;
    void _updatePauseResumeAudioRecordingButtonImage(kit::TouchBarItem* button) const;
    // The identifiers without those of features the outline lacks (without audio recording the record item goes).
    QStringList _removeUnsupportedTouchBarItems(const QStringList& identifiers);

protected:
    // Item-tree column hooks (YES before a change, NO after it).
    void itemTreeColumnsWillRemove(const QList<TLItemTreeColumn*>& columns) override;
    void itemTreeColumnsDidChange() override;
    void itemTreeColumnChangingHidden(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingRank(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingWidth(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingType(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingSummary(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnChangingSortOrder(TLItemTreeColumn* column, bool before) override;
    void itemTreeColumnEnumerationMemberChangingRank(TLItemTreeColumn* column, TLEnumerationMember* member,
                                                     bool before) override;
    void itemTreeColumnEnumerationMemberChangingName(TLItemTreeColumn* column, TLEnumerationMember* member,
                                                     bool before) override;

private:
    void outlineViewDidLoad();
    // Selects the pasted rows and shows the paste's error.
    void showPastedRows(TLOutlineView* view, const QList<TLItem*>& rows, const kit::Error& error);
    // After the outline or editor state changed under a loaded view.
    void refreshLoadedView();
    void configureViewWithDocumentProperties();
    // The outline view's appearance: the application's while the outline follows it, else the one it names.
    static kit::Appearance outlineViewAppearance(const TLOutline& outline);
    void outlineDidChangeNotification(const kit::Notification& notification);
    void editorStateDidChange(const kit::Notification& notification);
    void colorDidChange(const kit::Notification& notification);
    void observeOutlineNotifications();
    void observeEditorStateNotifications();
    void observeOutlineViewNotifications();
    TLTableColumn* insertColumn(TLColumn* column, int index);
    void removeColumn(TLColumn* column, int index);
    void removeViewColumnsOfItemTreeColumns(const QList<TLItemTreeColumn*>& columns);
    void stopObservingColumnAt(int index);
    // The view column presenting the model column in the default row layout; null when none.
    TLTableColumn* viewColumnForModelColumn(const TLColumn* column) const;
    TLColumn* modelColumnForIdentifier(const QString& identifier) const;
    // Names the open undo group, when there is one.
    void nameUndoGroup(const QString& name) const;
    // Column observations (title, formatter with a prior notice, background colour).
    void columnTitleDidChange(TLColumn* column);
    void columnFormatterDidChange(TLColumn* column, bool prior);
    void columnBackgroundColorDidChange(TLColumn* column);
    void prepareToReloadColumn(TLTableColumn* viewColumn);
    void refreshViewColumn(TLTableColumn* viewColumn, TLColumn* modelColumn,
                           const std::function<void(TLTableColumn*, TLColumn*)>& step);
    kit::UndoManager* documentUndoManager() const;
    int screenMode() const;
    void updateKeepSortedMenu(kit::Menu* menu);
    void updateSortOnceMenu(kit::Menu* menu);
    void addSortingItemsOfAllColumns(kit::Menu* menu, const QString& action);
    std::optional<TLSelection> mergeIntoPrecedingNode(TLItemTreeNode* preceding, TLItemTreeNode* subsequent,
                                                      TLTableColumn* viewColumn);

    QPointer<TLWindowController> m_windowController;
    std::unique_ptr<ColumnMap> m_columnMap;
    QList<TLColumn*> m_observedColumns;
    // One set of three observations per entry of m_observedColumns, same index.
    std::vector<std::vector<kit::ObserverToken>> m_columnObservations;
    bool m_initialized = false;
    bool m_controllerInvalidated = false;
    bool m_nibLoaded = false;
    TLDocument* m_document = nullptr;
    QPointer<TLOutlineView> m_outlineView;
    QPointer<kit::ScrollView> m_outlineScrollView;
    std::shared_ptr<kit::TouchBarItem> m_recordAudioItem;
    kit::ObserverToken m_recordAudioItemObservation;
    bool m_editorStateExpansionWasLocked = false;
    TLItem* m_rowEditingOnColumnTypeChange = nullptr;
    bool m_hasPerformedColumnRemoval = false;

    std::vector<kit::ObserverToken> m_colorObservations;   // the four outline colours, typewriter preference
    std::vector<kit::ObserverToken> m_outlineObservations; // outline did change
    kit::ObserverToken m_editorStateObservation;
    kit::ObserverToken m_statusVisibilityObservation;
    kit::ObserverToken m_outlineViewObservation; // did begin editing
    // The note column's background colour while it has an inline note column but no view column of its own.
    kit::ObserverToken m_inlineNoteColorObservation;
};
