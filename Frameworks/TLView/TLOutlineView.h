#pragma once

#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/TLView/TLOutlineRow.h"
#include "Frameworks/TLView/TLOutlineViewHighlight.h"
#include "Frameworks/TLView/TLRowGeometry.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskCollaboration/EditPath.h"
#include "Frameworks/VeskStyle/VSHover.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/Appearance.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Text/TextRange.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class CRDTRegistry;
class QMimeData;
class QPainter;
class TLCollaborationItemMap;
class QPagedPaintDevice;
class QTextEdit;
class TLFieldEditor;
class TLItem;
class TLItemTreeController;
class TLItemTreeNode;
class TLOutline;
class TLOutlineHeaderView;
class TLOutlineViewDelegate;
class VFPreference;
class VSStyle;
class VSStyleAttribute;
class VSStyledTextStorage;
using VSStyleList = QList<std::shared_ptr<VSStyle>>;
struct TLCellContext;
namespace kit {
class FileWrapper;
class Bundle;
class FileWrapper;
class Pasteboard;
class TouchBar;
class TouchBarItem;
class UndoManager;
} // namespace kit

// An attachment cell that edits in place (the cell clears itself from the view when it goes).
class TLEditingAttachmentCell {
public:
    virtual ~TLEditingAttachmentCell() = default;
    // Ends the edit, keeping what it made; false when it cannot end now.
    virtual bool stopEditing() = 0;
};

// Whether the column header shows: always, never, or only when there is more than one column.
enum class TLOutlineViewHeaderDisplayMode { Visible = 0, Hidden = 1, Automatic = 2 };

// The outline view: draws a tree controller's visible nodes as rows of cells laid out by its row layout, with
// indentation and disclosure in the outline column, the status check box, row headings and inline notes; selects
// and edits them with the keyboard and the mouse.
//
// Geometry: rows are measured only when they come on screen; the others count with an estimate. Heights are kept
// per row in a prefix-sum tree (TLRowGeometry), so layout and scrolling cost O(log n) plus the visible rows.
// Coordinates: "layout" points are unscaled content coordinates; the viewport shows them multiplied by userScale.
//
// Ownership: the view does not own its tree controller or delegate; it owns its rows, row layout, header and field
// editor. The tree controller's outline must outlive the view or be cleared with setTreeController(nullptr).
// Selection lives in the tree controller: every selection change takes effect before the call returns and posts
// TLOutlineViewSelectionDidChangeNotification (object: the view) through the view's notification centre.
class TLOutlineView : public QAbstractScrollArea,
                      public kit::Responder,
                      public TLOutlineObserver,
                      public VSHoverTarget,
                      public VSTextStorageDelegate {
    Q_OBJECT
public:
    explicit TLOutlineView(QWidget* parent = nullptr); // initWithFrame:
    ~TLOutlineView() override;

    // --- Set-up
    TLItemTreeController* treeController() const { return m_treeController; }
    void setTreeController(TLItemTreeController* controller);
    TLOutlineViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TLOutlineViewDelegate* delegate) { m_delegate = delegate; }
    TLRowLayout* defaultRowLayout() const { return m_layout.get(); }
    TLOutlineHeaderView* headerView() const { return m_header; }
    // The given undo manager (the window's), else the outline's.
    kit::UndoManager* undoManager() const;
    void setUndoManager(kit::UndoManager* undoManager) { m_undoManager = undoManager; }
    // Drops the controller, the delegate and every row; the view shows nothing afterwards.
    void invalidate();
    // Makes every row anew from the tree controller (after a filter, focus or sort change).
    void reloadData();
    // reloadData, also forgetting which notes are open: the delegate decides every row's state again.
    void reloadRowStates();
    // Brings the rows up to date with the tree controller now (changes are otherwise picked up before drawing).
    void flushQueuedNotifications();
    // A picture of part of the viewport (viewport coordinates) as it shows now, without the selection and the
    // participants' highlights: what a document's preview shows.
    QImage imageForViewportRect(const QRectF& rect);
    // Runs model edits as one batch, ending any cell edit first; with preservingSelection the same model rows are
    // selected afterwards.
    void performTreeEditsWithBlock(const std::function<void()>& block, bool preservingSelection);
    // While the window closes, model changes are not laid out.
    bool isClosing() const { return m_isClosing; }
    void setIsClosing(bool closing) { m_isClosing = closing; }
    QList<TLTableColumn*> outlineTableColumns() const;
    // Measures again the rows of the column (its values or type changed).
    void reloadColumn(TLTableColumn* column);
    // Gives the column the width its widest shown value (and its title) needs, then lays the rows out again.
    void layoutWithBestWidthForColumn(TLTableColumn* column);
    // The width layoutWithBestWidthForColumn gives, in layout points (never below the column's minimum).
    double bestWidthForColumn(const TLTableColumn* column) const;
    // Redraws the column after its background colour changed.
    void updateBackgroundColorForColumn(TLTableColumn* column);
    // True while the user moves rows by hand (a drag inside the view): kept sorting waits meanwhile.
    bool isExplicitingChangingRowOrdering() const { return m_explicitlyChangingRowOrdering; }

    // --- Capabilities
    bool canChangeOutlineContent() const { return m_canChangeContent; }
    void setCanChangeOutlineContent(bool can) { m_canChangeContent = can; }
    bool canChangeOutlineStructure() const { return m_canChangeStructure; }
    void setCanChangeOutlineStructure(bool can) { m_canChangeStructure = can; }
    bool canChangeOutlineStyle() const { return m_canChangeStyle; }
    void setCanChangeOutlineStyle(bool can) { m_canChangeStyle = can; }
    bool canResizeColumns() const { return m_canResizeColumns; }
    void setCanResizeColumns(bool can) { m_canResizeColumns = can; }
    bool shouldEditOnFirstMouse() const { return m_editOnFirstMouse; }
    void setShouldEditOnFirstMouse(bool edit) { m_editOnFirstMouse = edit; }
    // Text in cells may be selected (and so edited when content may change).
    bool canSelectOutlineContent() const { return m_canSelectContent; }
    void setCanSelectOutlineContent(bool can) { m_canSelectContent = can; }
    // A right click selects the row under it before its menu shows.
    bool selectsOnRightMouseDown() const { return m_selectsOnRightMouseDown; }
    void setSelectsOnRightMouseDown(bool selects) { m_selectsOnRightMouseDown = selects; }
    // Rows pasted or dropped become the selection.
    bool selectsPastedRows() const { return m_selectsPastedRows; }
    void setSelectsPastedRows(bool selects) { m_selectsPastedRows = selects; }
    // A press that gives the view the keyboard focus selects and may drag, but never begins an edit.
    bool allowOnlyDragOnFirstMouse() const { return m_allowOnlyDragOnFirstMouse; }
    void setAllowOnlyDragOnFirstMouse(bool allow) { m_allowOnlyDragOnFirstMouse = allow; }
    bool isPrinting() const { return m_isPrinting; }
    void setIsPrinting(bool printing) { m_isPrinting = printing; }
    // What the document's format allows in edited text; updateFieldEditor applies it to the editor in use.
    bool canPlaceAttachments() const { return m_canPlaceAttachments; }
    void setCanPlaceAttachments(bool can) { m_canPlaceAttachments = can; }
    bool usesFontPanel() const { return m_usesFontPanel; }
    void setUsesFontPanel(bool uses) { m_usesFontPanel = uses; }
    bool supportsOnlyLimitedStyling() const { return m_onlyLimitedStyling; }
    void setSupportsOnlyLimitedStyling(bool limited) { m_onlyLimitedStyling = limited; }
    bool supportsLinkDisplayTitles() const { return m_linkDisplayTitles; }
    void setSupportsLinkDisplayTitles(bool supports) { m_linkDisplayTitles = supports; }
    bool isContinuousSpellCheckingEnabled() const { return m_continuousSpellChecking; }
    void setContinuousSpellCheckingEnabled(bool enabled);
    void updateFieldEditor();

    // --- Appearance
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // No background is painted (also when the delegate wants a clear background): what lies behind shows through.
    bool drawsTransparentBackgroundColor() const;
    void setDrawTransparentBackgroundColor(bool transparent);
    // With the outline filling the view's width, the horizontal scroller is hidden; otherwise it shows whenever
    // the columns are wider than the view.
    bool shouldAutomaticallyHideHorizontalScroller() const { return m_autoHideHorizontalScroller; }
    void setShouldAutomaticallyHideHorizontalScroller(bool hide);
    const QColor& alternateColor() const { return m_alternateColor; }
    void setAlternateColor(const QColor& color);
    const QColor& horizontalGridColor() const { return m_horizontalGridColor; }
    void setHorizontalGridColor(const QColor& color);
    const QColor& verticalGridColor() const { return m_verticalGridColor; }
    void setVerticalGridColor(const QColor& color);
    const QColor& marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor& color); // posts TLOutlineViewMarginColorDidChangeNotification
    const QColor& highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color);
    // The colour selected rows show: the highlight colour while the view has the focus of the key window, a paler
    // one otherwise.
    QColor effectiveHighlightColor() const;
    // The window became or stopped being key: the selected rows and the field editor's selection are shown again.
    void updateHighLightColorForHighlightedRows();
    void updateFieldEditorHighlight();
    bool isInKeyWindow() const;
    bool backgroundColorIsDark() const { return m_backgroundColor.lightnessF() < 0.5; }
    // Light or Dark fix the view's own colours (background, unstyled text, selection) whatever the application
    // shows; System keeps the light ones the view starts with.
    kit::Appearance appearance() const { return m_appearance; }
    void setAppearance(kit::Appearance appearance);
    bool shouldDrawAlternateRowColors() const { return m_drawAlternate; }
    void setShouldDrawAlternateRowColors(bool draw);
    // Folded rows show the first line of their text only (the edited row shows all of it).
    bool shouldDrawFolded() const { return m_drawFolded; }
    void setShouldDrawFolded(bool folded);
    TLOutlineViewHeaderDisplayMode headerDisplayMode() const { return m_headerMode; }
    void setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode mode);
    bool isHeaderShown() const;

    // --- Geometry
    double userScale() const { return m_userScale; }
    void setUserScale(double scale); // zoom; clamped to [0.25, 4]
    bool supportsMargins() const { return m_supportsMargins; }
    void setSupportsMargins(bool supports);
    double leftMarginWidth() const;
    double rightMarginWidth() const;
    void setMarginWidths(double left, double right);
    bool addTopPadding() const { return m_addTopPadding; }
    void setAddTopPadding(bool add);
    bool addBottomPadding() const { return m_addBottomPadding; }
    void setAddBottomPadding(bool add);
    bool shouldFillAvailableWidth() const { return m_fillWidth; }
    void setShouldFillAvailableWidth(bool fill);
    // Points of indentation per level below the top.
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double points);
    // Gives the outline column the width the other columns leave in the view.
    void sizeOutlineColumnToSpanWidth();
    // Shrinks or grows the view's minimum to what the rows need.
    void sizeToFit();
    QSizeF minimumSize() const;
    // The rectangle of the outline inside the margins, in layout points.
    QRectF boundsForOutlineInsideMargins() const;
    // The visible part of the content, in layout points.
    QRectF visibleRect() const;
    double contentHeight() const;
    // Measures the visible rows now (normally done before painting).
    void layoutCells();
    void layoutCellsIfNecessary();
    // Measures the rows in the visible rectangle again and redraws them (after the view comes back on screen).
    void updateVisibleCellsBasedOnVisibleRect();
    void forceLayout() { layoutCells(); }
    void scheduleTile() { viewport()->update(); }

    // --- Rows
    // Rows are in the controller's visible order; -1 for none.
    int numberOfRows() const;
    TLItemTreeNode* nodeAtRow(int row) const;
    int rowForNode(const TLItemTreeNode* node) const;
    TLOutlineRow* rowForNode(TLItemTreeNode* node, bool createIfNecessary);
    // The row under a point in layout coordinates (-1 when none).
    int hitRowForPoint(const QPointF& point) const;
    // The last row whose top is at or above the point.
    int hitRowAbovePoint(const QPointF& point) const;
    QList<int> rowsIntersectingLayoutRect(const QRectF& rect) const;
    // A row's rectangle (all components) in layout coordinates; its cell rectangle in one column.
    QRectF rectOfRow(int row) const;
    // The row's rectangle in viewport pixels (scrolled and scaled); empty for no row.
    QRect viewportRectOfRow(int row) const;
    // Where the row's handle (disclosure triangle or dot) sits, in layout points.
    QRectF disclosureRect(int row) const;
    QRectF frameOfCellAtColumn(const TLTableColumn* column, int row) const;
    QRectF frameOfNoteInRow(int row) const;
    // The x span of a column in layout coordinates (the outline column includes its indentation).
    std::pair<double, double> columnSpan(const TLTableColumn* column) const;

    // --- Expansion
    bool isNodeExpanded(const TLItemTreeNode* node) const;
    void setNodeExpanded(TLItemTreeNode* node, bool expanded, bool recursively = false); // setNode:expanded:
    bool isNodeNoteExpanded(const TLItemTreeNode* node) const;
    void setNodeNoteExpanded(TLItemTreeNode* node, bool expanded); // setNodeNote:expanded:
    // Expands ancestors so the node shows.
    void revealNode(TLItemTreeNode* node);
    void revealNodes(const QList<TLItemTreeNode*>& nodes);
    void revealSelectAndScrollNodeToVisible(TLItemTreeNode* node);
    // The one row whose note was opened for the user on the way (Batch Find showing a match in a note): setting
    // another closes the previous one's note again; null closes it.
    TLOutlineRow* autoExpandedNoteRow() const;
    void setAutoExpandedNoteRow(TLOutlineRow* row);
    // Notes shown under their rows (else only the note icon shows they exist).
    bool notesDisplayedInline() const { return m_notesInline; }
    void setNotesDisplayedInline(bool inlineNotes);

    // --- Selection
    TLItemTreeNode* selectedNode() const;       // the first selected in tree order
    TLItemTreeNode* singleSelectedNode() const; // only when exactly one is selected
    QList<TLItemTreeNode*> selectedNodeArray() const;
    QList<TLItemTreeNode*> sortedSelectedNodes() const;
    QList<TLItemTreeNode*> topSelectedNodes() const;
    // The row a context menu was last asked for (null when the menu was not over a row).
    TLItemTreeNode* rightClickedNode() const;
    // While a context menu is open over a row the view did not select, that row's node: the selection getters
    // below answer it alone, so the menu's commands act on the row clicked.
    TLItemTreeNode* menuTargetNode() const;
    QSet<int> selectedRowSet() const;
    int selectedRow() const; // the first selected row; -1 when none
    int firstSelectedRow() const { return selectedRow(); }
    int selectedRowCount() const;
    void selectRow(int row, bool extendSelection = false);
    void selectRows(const QList<int>& rows, bool extendSelection = false);
    void selectNodes(const QList<TLItemTreeNode*>& nodes);
    void selectAll();
    void deselectAll();
    QList<TLTableColumn*> selectedColumns() const;
    QList<TLTableColumn*> sortedSelectedColumns() const;
    void selectColumn(TLTableColumn* column, bool extendSelection);
    void selectColumns(const QList<TLTableColumn*>& columns, bool extendSelection);

    // --- Scrolling
    void scrollRowToTop(int row);
    void scrollRowToVisible(int row);
    void scrollColumnToVisible(TLTableColumn* column);
    void scrollSelectedRowsToVisible();
    void scrollPoint(const QPointF& point); // a layout point to the top left
    // Keyboard shortcuts of the view's commands, by identifier (the action name without its colon). Bindings are
    // key sequences in portable text ("Ctrl+]"); an empty one removes the shortcut. They apply to every view.
    static QStringList keyboardShortcutIdentifiers();
    static QHash<QString, QString> defaultKeyboardShortcutBindings();
    static QString localizedNameForKeyboardShortcutIdentifier(const QString& identifier);
    static void setKeyboardShortcut(const QString& binding, const QString& identifier);
    // The binding in force for a command (portable text); empty when it has none.
    static QString keyboardShortcutForIdentifier(const QString& identifier);
    // Whether Tab in an edited cell moves to the next cell (else it indents the row); the user's preference here,
    // overridden by views that always navigate.
    virtual bool tabShouldNavigateCellsWithEvent(const QKeyEvent* event) const;
    // Typewriter mode keeps the edited row at the middle of the view. It is the user's preference (observe
    // useTypewriterModePreference to follow it).
    static bool useTypewriterMode();
    static void setUseTypewriterMode(bool use);
    static std::shared_ptr<VFPreference> useTypewriterModePreference();

    // --- Editing
    bool isEditing() const { return m_editingNode != nullptr; }
    bool isEditingNote() const { return isEditing() && m_editingNote; }
    int editingRow() const;
    TLTableColumn* editingColumn() const { return isEditing() ? m_editingColumn : nullptr; }
    // The edited row's node, found again when the controller has made new nodes since editing began.
    TLItemTreeNode* editingNode() const;
    // The rich-text field editor while one is in use (null otherwise).
    QTextEdit* fieldEditor() const;
    QWidget* cellEditor() const { return m_cellEditor; }
    // The first column whose cells can be edited in the row; null when none.
    TLTableColumn* firstEditableColumnInRow(int row) const;
    // Begins editing the cell (selecting its row); a toggle cell changes at once. Answers whether editing began.
    bool editRow(int row, TLTableColumn* column, const QPoint* clickInViewport = nullptr); // editRow:column:withEvent:
    bool editRow(int row, TLTableColumn* column, const std::function<void(QTextEdit*)>& configureFieldEditor);
    bool editNode(TLItemTreeNode* node, const QString& columnIdentifier, kit::TextRange range);
    bool editNote(TLItemTreeNode* node, kit::TextRange range); // editNote:range: (expands the note)
    // Writes the edit into the model and ends it. Answers false when the value did not fit (editing goes on).
    bool commitEditing();
    void discardEditing();
    void discardEditingIfNecessary() {
        if (isEditing())
            discardEditing();
    }
    // Return: ends the edit and inserts a row after the edited or selected one (its first child when it is expanded
    // and Return may indent), and begins editing it. Answers the new row's node (null when none was made).
    TLItemTreeNode* insertNewlineWithEvent(const QKeyEvent* event);
    // Return as a command: the delegate may take it (doCommandBySelector "insertNewline:"), else a new row.
    void insertNewline();
    // Begins editing the selected row in its first editable column (the action "edit:").
    bool editSelectedRow();
    void editSelectedRowAction() { editSelectedRow(); }
    // Writes the text being edited into the model without ending the edit (before a save).
    void pushPartialEditsForSaving();
    // Puts a file into the outline as an attachment named attachmentName (its own name when empty): at the insertion
    // point of the text being edited, else at the end of the selected row's topic, else in a new last row (one undo
    // step). False when the outline cannot take it (not editable, no attachments in its format, not a regular file).
    bool insertAttachmentWithFileWrapper(const kit::FileWrapper& fileWrapper, const QString& attachmentName);

    // --- Cell editing commands of the field editor
    // Backspace at the start (backward) or Delete at the end of the edited cell: joins the row with its neighbour
    // when the delegate offers one, else removes the row when the delegate finds it empty enough; one undo step
    // each. Answers whether it did either (else the key does its usual work).
    bool joinOrDeleteEditedRow(bool backward);
    // Field editor commands go by the delegate: whether one may run, and whether the delegate performed it.
    bool validateFieldEditorAction(const QString& action) const;
    bool fieldEditorDoCommand(QTextEdit* textView, const QString& command);
    // Styled text about to be pasted into the field editor, for the delegate to clean.
    void fieldEditorWillPasteStyledText(VSStyledTextStorage& text, QTextEdit* textView);
    // The style the edited cell's text shows where it has no formatting of its own.
    std::shared_ptr<VSStyle> editedTextBaseStyle() const;
    // The styles of the edited cell's stored text over the range (the base style where it has none): styles the
    // row holds, so inspectors may keep them while the typing is not yet stored.
    VSStyleList editedTextStylesForRange(kit::TextRange range) const;
    // The styles the selection's visible formatting comes from: the edited text's while a cell is edited, else
    // the selected rows' styles.
    VSStyleList effectiveSelectedStyles() const;
    bool hasEffectiveStyleSelection() const;
    // The attachment cell being edited in place, if any; asked to end before the shown rows change. True when
    // none is (or is any longer) being edited.
    TLEditingAttachmentCell* editingAttachmentCell() const { return m_editingAttachmentCell; }
    void setEditingAttachmentCell(TLEditingAttachmentCell* cell) { m_editingAttachmentCell = cell; }
    bool stopEditingAnyAttachments();

    // --- Highlights
    void addHighlight(const TLOutlineViewHighlight& highlight);
    void movedHighlight(const TLOutlineViewHighlight& highlight);
    void removeHighlight(const TLOutlineViewHighlight& highlight);
    const QList<TLOutlineViewHighlight>& highlights() const { return m_highlights; }
    void addHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight);
    void movedHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight);
    void removeHighlight(const std::shared_ptr<TLOutlineViewAdditionalBarHighlight>& highlight);
    const QList<std::shared_ptr<TLOutlineViewAdditionalBarHighlight>>& barHighlights() const {
        return m_barHighlights;
    }

    // --- Live collaboration (TLOutlineViewCollaboration.cpp): the typing and formatting of a text cell go to the
    // shared state of the window's document as they happen.
    struct CollaborationEditingContext {
        EditPath path;
        CRDTRegistry* registry = nullptr;
        bool plain = true; // the column has no formatter
    };
    // Answers the item map of the view's document (none while not collaborating).
    using CollaborationItemMapProvider = std::function<TLCollaborationItemMap*()>;
    void setCollaborationItemMapProvider(CollaborationItemMapProvider provider) {
        m_collaborationItemMapProvider = std::move(provider);
    }
    // The field editor is about to change: the view hears of its storage's edits. Answers true.
    bool collaborationTextViewShouldChangeTextInRange(QTextEdit* textView, kit::TextRange range,
                                                      const QString& replacement);
    using VSTextStorageDelegate::textStorageWillProcessEditing;
    void textStorageWillProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                       int changeInLength);
    void collaborationTextViewDidChangeStyleInRange(QTextEdit* textView, kit::TextRange range);
    // The edited cell's path, the registry and whether its typing is plain; none unless edits are tracked and a
    // row's cell of a model column is being edited.
    std::optional<CollaborationEditingContext> collaborationEditingContext() const;
    // VSTextStorageDelegate
    void textStorageDidProcessEditing(VSStyledTextStorage* storage, int editedMask, kit::TextRange range,
                                      int changeInLength) override;
    // Rows using chosen styles (TLOutlineRow::recursivelyUpdateHighlightForSelectedStyles): whether a node's row is
    // one of them, and the colour they are drawn in.
    bool isNodeHighlightedForSelectedStyles(const TLItemTreeNode* node) const;
    QColor newHighlightColorForSelectedStyles() const;
    const QList<std::shared_ptr<VSStyle>>& highlightedStyles() const { return m_highlightedStyles; }

    // --- Commands (also the responder actions of the same names)
    void cut();
    void copy();
    void paste();
    void indent();
    void outdent();
    void group();
    void ungroup();
    void deleteSelection();             // delete:
    void expandSelectionCompletely();   // expandSelectionCompletely:
    void collapseSelectionCompletely(); // collapseSelectionCompletely:
    void expandAll();
    void collapseAll();
    void checkSelection();
    void uncheckSelection();
    void removeStatusFromSelection();
    // addColumn: a new column after the last selected one (or the edited one, or the last), its title edited.
    void addColumn();
    // removeColumn: (and delete: while columns are selected): the selected columns that can go.
    void removeSelectedColumns();
    // copyFont:, pasteFont:, deleteLocalStyles: on the selected rows (each paste or clear one undo step).
    void copyStyle();
    void pasteStyle();
    void deleteLocalStyles();
    bool validateStyleAction(const QString& action) const;
    // addFontTrait: with the trait as the sender's tag. The edited text's selection, else the selected rows' styles,
    // take the trait, or lose it when all of the selection has it already; one undo step.
    enum FontTrait { ItalicFontTrait = 1, BoldFontTrait = 2 };
    void addFontTrait(int trait);
    // Whether all of the selection (the edited characters, else the selected rows) has the trait.
    bool selectionHasFontTrait(int trait) const;
    // Where Copy Style puts the style (a private pasteboard, not the general one).
    static std::shared_ptr<kit::Pasteboard> stylePasteboard();
    // The check box state of the selected rows in the status column: checked, unchecked, mixed or none.
    int calculatedStatusForSelection() const;
    // The view's own answer for its commands (delegates fall back to it).
    bool defaultValidateAction(const QString& action, const QList<TLItemTreeNode*>& nodes) const;
    bool validateAction(const QString& action) const;
    kit::Pasteboard& pasteboard() const;
    // Content of the delegate's structure types pasted or dropped into the field editor: the edit ends and the
    // rows are pasted (on the next turn of the event loop). False when the data holds none of those types.
    bool pasteStructureFromFieldEditor(const QMimeData* source);
    // Who keeps the attachments of the edited or selected row (the delegate's reading owner); null without one.
    const void* attachmentOwner() const;
    // The rows' outline text as tab-indented lines (what other programs get of copied rows).
    QString plainTextOfNodes(const QList<TLItemTreeNode*>& nodes) const;
    void setPasteboard(std::shared_ptr<kit::Pasteboard> pasteboard) { m_pasteboard = std::move(pasteboard); }

    // --- Touch bar: one bar per context (editing, selected rows, selected columns, otherwise general).
    kit::TouchBar* touchBar() const { return m_touchBar.get(); }
    // Makes the bar of the current context anew when the context changed (or always when forced).
    void updateTouchBarForCurrentState(bool forceUpdate = false);
    QString currentTouchBarIdentifier() const;
    static std::shared_ptr<kit::TouchBarItem>
    buttonTouchBarItemWithIdentifier(const QString& identifier, const QString& imageName, const kit::Bundle* bundle,
                                     const QString& label, kit::Responder* target, const QString& action);

    // --- Printing
    // Bands of whole rows for pages: each at most maximumHeightForPage(its page) high, except a row taller than
    // that, which makes a band of its own. Built on demand (every row is measured once) and kept until cleared.
    struct PageRow {
        int firstRow = 0;
        int rowCount = 0;
        double top = 0;
        double height = 0;
    };
    const QList<PageRow>& pageRows() const;
    void clearPageRowsFromIndex(int index);
    // The tallest band page `page` (from 1) can take, in layout points; no limit here.
    virtual double maximumHeightForPage(int page) const;
    // Column ranges (x, width) for pages pageWidth wide: whole columns left to right where they fit, a column
    // wider than a page in a range of its own. Starts at `left`.
    static QList<std::pair<double, double>> calculatePrintingWidths(const QList<TLTableColumn*>& columns,
                                                                    double pageWidth, double left = 0);
    // The status column and the table columns, left to right.
    QList<TLTableColumn*> printingDisplayColumns() const { return displayColumns(); }

    // --- Drawing switches (the printing view answers its own)
    virtual bool isDrawingToScreen() const { return true; }
    // Points of indentation per level for the node's children.
    virtual double effectiveChildIndentationForNode(const TLItemTreeNode* node) const;
    // The row's handle (disclosure) mode from its style: 0 always, 1 never, 2 only under the pointer.
    virtual int handleDrawingModeForRow(int row) const;
    // The style the row's cells draw with: the delegate's, else the row's own, else its level's.
    std::shared_ptr<VSStyle> styleForNode(const TLItemTreeNode* node) const;
    // A style attribute of the row as the delegate answers it, else its style's value.
    QVariant attributeForNode(const VSStyleAttribute* attribute, const TLItemTreeNode* node) const;
    // The row under the pointer, or -1.
    int hoverRow() const { return m_hoverRow; }
    // Column, margin and title backgrounds; off leaves only the rows' own colours and the alternate colour.
    bool shouldDrawOtherBackgroundColors() const { return m_drawOtherBackgrounds; }
    void setShouldDrawOtherBackgroundColors(bool draw);

    // --- Drawing
    // Draws the layout rectangle (scaled by userScale) into the painter at its origin.
    void drawLayoutRect(QPainter& painter, const QRectF& layoutRect, bool toScreen);
    // The whole outline (or the rect) as an image at the device pixel ratio.
    QImage imageForLayoutRect(const QRectF& layoutRect, double devicePixelRatio = 1.0);
    // Draws the outline onto the device page by page; answers the number of pages.
    int drawOntoPagedDevice(QPagedPaintDevice& device);

    // --- Values
    QVariant objectValue(TLItemTreeNode* node, const TLTableColumn* column) const;
    // Sets a cell's value through the model (registers undo); answers whether it was set.
    bool setObjectValue(const QVariant& value, TLItemTreeNode* node, const TLTableColumn* column);
    TLCellContext cellContext(TLItemTreeNode* node, const TLTableColumn* column) const;

    // Responder
    bool acceptsFirstResponder() const override { return true; }
    QString responderName() const override { return QStringLiteral("TLOutlineView"); }

    // Layout: what a row's parts are made of (exposed for tests and the printing view).
    double estimatedRowHeight() const;
    // The space a row's style leaves above and below its cells (the view's default when the style sets none).
    double rowPadding() const { return m_rowPadding; }
    double rowPaddingForRow(int row) const;
    // The row's gutter (the strip of the outline column left of its text, holding the handle) and the colour its
    // style paints it; an invalid colour when the style leaves the gutter clear.
    QRectF gutterRectOfRow(int row) const;
    QColor gutterColorForRow(int row) const;
    // The row's style asks for a new page before it when printing.
    bool forcesPageBreakBeforeRow(int row) const;
    static double disclosureWidth() { return 16; }

    // Counters of work done (tests and benchmarks read them).
    struct Statistics {
        qint64 rowsMeasured = 0;
        qint64 rowsDrawn = 0;
        qint64 layoutPasses = 0;
        qint64 paints = 0;
    };
    const Statistics& statistics() const { return m_statistics; }
    void resetStatistics() { m_statistics = {}; }

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A drag of rows from a view of this outline (a move).
    bool isOwnRowDrag(const QDropEvent& event) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool hoverTargetContainsGlobalPoint(const QPointF& globalPoint) const override;
    void setHoverGlobalPoint(const std::optional<QPointF>& globalPoint) override;
    // Tab and Shift-Tab indent and outdent rather than move the focus.
    bool focusNextPrevChild(bool) override { return false; }

    // TLOutlineObserver
    void outlineDidChange(const TLOutlineChange& change) override;

private:
    friend class TLOutlineRow;
    friend class TLOutlineHeaderView;
    struct RowCache {
        double height = -1; // measured at m_measureGeneration; -1 unmeasured
        quint32 generation = 0;
        double cellsHeight = -1; // the cells' part of height (without the note and padding)
        // The row's layout from its style, read when it is measured.
        float padding = 2;
        float noteSpace = 2;
        float preChildSpace = 0;  // the row's own value: space before its first child
        float postChildSpace = 0; // and after its last one
        float extraTop = 0;       // its parent's space before the first child, when this row is that child
        float extraBottom = 0;    // the spaces after the last child of the rows whose last descendant this is
        QRgb gutter = 0;          // no alpha: clear
    };
    struct DropTarget {
        TLItemTreeNode* parent = nullptr; // null: the content's top level
        int childIndex = -1;
        int row = -1;
        bool on = false; // onto the row (as its last child) rather than between rows
    };

    void registerActions();
    void registerColumnActions();
    void registerCellEditingActions();
    void registerStyleActions();
    // Each action runs its member; its menu and toolbar items are validated by `validate` with the action.
    using Command = std::pair<QString, void (TLOutlineView::*)()>;
    void registerCommands(const QList<Command>& commands, bool (TLOutlineView::*validate)(const QString&) const);
    void ensureVisibleOrder() const;
    void markOrderDirty();
    void invalidateMeasurements();
    double measureRow(int row) const;
    void measureRowsInLayoutRange(double top, double bottom) const;
    // Measures the rows above and at the row that fit in the height (layout points).
    void measureRowsEndingAtRow(int row, double height) const;
    // The width the outline column fills with the other columns, in layout points.
    double fillWidth() const;
    void updateScrollBars();
    void updateHeaderGeometry();
    double contentWidth() const;
    double outlineIndentForNode(const TLItemTreeNode* node) const;
    // The room a row's heading (numbering) takes before the outline text: none when the row has no heading.
    double rowHeadingWidthForNode(TLItemTreeNode* node) const;
    // The height of the row's cells; with noteHeight, also that of its inline note (-1 when none shows).
    double cellsHeight(int row, double* noteHeight) const;
    double measuredCellsHeight(int row) const;
    // The measured row's cache entry (measures it when needed); null for a row out of range.
    const RowCache* layoutOfRow(int row) const;
    // Reads the style's row layout into the entry (everything but the heights and the extras).
    void readRowLayout(const TLItemTreeNode* node, RowCache& entry) const;
    // A row's own spaces before its first and after its last child, from its entry or else its style.
    std::pair<double, double> childSpacingOfNode(const TLItemTreeNode* node) const;
    // The row without the spaces its neighbours' styles put above or below it.
    QRectF rowBodyRect(int row) const;
    std::pair<double, double> noteSpan(int row) const;
    QString noteText(TLItemTreeNode* node) const;
    void drawRow(QPainter& painter, int row, bool toScreen);
    void drawCell(QPainter& painter, const QRectF& frame, TLItemTreeNode* node, TLTableColumn* column, bool selected);
    void drawDropIndicator(QPainter& painter);
    QPointF layoutPoint(const QPoint& viewportPoint) const;
    QPoint viewportPoint(const QPointF& layoutPoint) const;
    TLTableColumn* columnAtX(double x, int row) const;
    QList<TLTableColumn*> displayColumns() const; // status column first, then the table columns
    void drawBarHighlights(QPainter& painter, const TLItemTreeNode* node, const QRectF& rowRect);
    TLOutline* outline() const;
    TLColumn* modelColumnFor(const TLTableColumn* column) const;
    void forgetItemSubtree(const TLItem* item);
    // Whether a highlighted node is still the tree controller's node for its row, told without reading the node
    // (the controller frees the nodes of removed rows before the view hears of the removal).
    void noteHighlightedNode(const TLItemTreeNode* node);
    bool isHighlightedNodeGone(const TLItemTreeNode* node) const;
    void selectionDidChange();
    void postNotification(const QString& name);
    void beginEditingCell(int row, TLTableColumn* column, bool note, kit::TextRange range,
                          const std::function<void(QTextEdit*)>& configure);
    void placeEditor();
    void endEditing();
    void moveSelection(int delta, bool extend);
    void moveEditingToNextCell(bool backwards);
    // Return in the field editor, as the user's Return preference says: a new row, a line break or a split row.
    void returnInFieldEditor();
    void toggleExpansionByUser(TLItemTreeNode* node, bool recursively);
    void setCheckStateOfSelection(int state);
    void writeNodesToPasteboard(const QList<TLItemTreeNode*>& nodes, kit::Pasteboard& pasteboard);
    DropTarget dropTargetAt(const QPointF& layoutPoint) const;
    void startRowDrag();
    void performTreeEdit(const QString& actionName, const std::function<void()>& edit);

    TLItemTreeController* m_treeController = nullptr;
    TLOutlineViewDelegate* m_delegate = nullptr;
    kit::UndoManager* m_undoManager = nullptr;
    std::unique_ptr<TLRowLayout> m_layout;
    TLOutlineHeaderView* m_header = nullptr;
    kit::ObserverToken m_selectionToken;
    TLOutline* m_observedOutline = nullptr;
    // Rows are measured again when a style of the outline changes (a named style reaches rows it does not name).
    class StyleContextListener;
    std::unique_ptr<StyleContextListener> m_styleListener;
    void styleOfOutlineDidChange(VSStyle* style);

    // Visible order and geometry, rebuilt lazily.
    mutable bool m_orderDirty = true;
    mutable QList<TLItemTreeNode*> m_rows;
    mutable QHash<const TLItemTreeNode*, int> m_rowIndex;
    mutable TLRowGeometry m_geometry;
    mutable std::vector<bool> m_measured;
    mutable std::unordered_map<const TLItem*, RowCache> m_heightCache;
    mutable quint32 m_measureGeneration = 1;
    mutable Statistics m_statistics;
    mutable bool m_needsMeasure = true;
    // Some row's style spaces its children: heights then depend on the neighbours and are measured again when the
    // order changes.
    mutable bool m_childSpacingInUse = false;
    bool m_updatingScrollBars = false;
    bool m_addingRow = false;

    std::unordered_map<const TLItem*, std::unique_ptr<TLOutlineRow>> m_rowObjects;
    QSet<const TLItem*> m_noteExpanded;
    const TLItem* m_autoExpandedNoteItem = nullptr; // its row, looked up while the row lives
    QList<TLTableColumn*> m_selectedColumns;
    QList<TLOutlineViewHighlight> m_highlights;
    QList<std::shared_ptr<TLOutlineViewAdditionalBarHighlight>> m_barHighlights;
    std::unordered_map<const TLItemTreeNode*, const TLItem*> m_highlightedNodeRows;
    CollaborationItemMapProvider m_collaborationItemMapProvider;
    QList<std::shared_ptr<VSStyle>> m_highlightedStyles;
    QColor m_selectedStylesHighlightColor;
    const TLItem* m_selectedStylesHighlightRoot = nullptr;

    // Editing
    mutable TLItemTreeNode* m_editingNode = nullptr;
    TLItem* m_editingItem = nullptr;
    TLTableColumn* m_editingColumn = nullptr;
    bool m_editingNote = false;
    TLFieldEditor* m_fieldEditor = nullptr;
    QPointer<QWidget> m_cellEditor;
    bool m_endingEdit = false;
    TLEditingAttachmentCell* m_editingAttachmentCell = nullptr;

    // Mouse
    QPoint m_pressPoint;
    int m_pressRow = -1;
    bool m_pressWasSelected = false;
    bool m_dragStarted = false;
    int m_anchorRow = -1;
    int m_leadRow = -1;
    DropTarget m_dropTarget;
    bool m_dropShown = false;

    bool m_canChangeContent = true;
    bool m_canChangeStructure = true;
    bool m_canChangeStyle = true;
    bool m_canResizeColumns = true;
    bool m_editOnFirstMouse = true;
    bool m_canSelectContent = true;
    bool m_selectsOnRightMouseDown = true;
    bool m_selectsPastedRows = true;
    bool m_allowOnlyDragOnFirstMouse = false;
    bool m_pressWasFirstMouse = false;
    bool m_drawTransparentBackground = false;
    bool m_autoHideHorizontalScroller = false;
    bool m_isPrinting = false;
    bool m_drawingPicture = false; // no selection or highlights
    bool m_isClosing = false;
    bool m_canPlaceAttachments = true;
    bool m_usesFontPanel = true;
    bool m_onlyLimitedStyling = false;
    bool m_linkDisplayTitles = true;
    bool m_continuousSpellChecking = true;
    bool m_explicitlyChangingRowOrdering = false;
    TLItem* m_rightClickedItem = nullptr;
    TLItem* m_menuTargetItem = nullptr; // while a menu is open over a row left unselected
    bool m_notesInline = true;
    QColor m_backgroundColor = Qt::white;
    QColor m_alternateColor;
    QColor m_horizontalGridColor;
    QColor m_verticalGridColor;
    QColor m_marginColor;
    QColor m_highlightColor = QColor(181, 213, 255);
    bool m_inKeyWindow = true;
    kit::Appearance m_appearance = kit::Appearance::System;
    QColor m_textColor = Qt::black;
    QColor m_noteTextColor = QColor(90, 90, 90);
    bool m_drawAlternate = false;
    bool m_drawOtherBackgrounds = true;
    mutable QList<PageRow> m_pageRows;
    mutable bool m_pageRowsBuilt = false;
    bool m_drawFolded = false;
    TLOutlineViewHeaderDisplayMode m_headerMode = TLOutlineViewHeaderDisplayMode::Visible;
    double m_userScale = 1.0;
    bool m_supportsMargins = false;
    double m_leftMargin = 0;
    double m_rightMargin = 0;
    bool m_addTopPadding = false;
    bool m_addBottomPadding = false;
    bool m_fillWidth = true;
    double m_indentation = 18;
    double m_rowPadding = 2;
    int m_hoverRow = -1;
    std::shared_ptr<kit::Pasteboard> m_pasteboard;
    std::unique_ptr<kit::TouchBar> m_touchBar;
};
