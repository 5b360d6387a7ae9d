#pragma once

#include "Frameworks/TLModel/TLCell.h"
#include "Frameworks/TLModel/TLDragOperation.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutlineChange.h"
#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLScriptingContextCreation.h"
#include "Frameworks/VeskJS/VJSEnumerations.h"
#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"
#include "Platform/Foundation/Observable.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class TLCell;
class TLEditorState;
class VSNamedStyle;
class VSStyle;
class VSStyleAttribute;
class VSStyleContext;
class TLEditorState;
class VFXMLElement;
class VJSEnvironment;
class TLColumnAppEntity;
class TLEnumerationAppEntity;
class TLRowAppEntity;
struct TLOutlineEditorPair;
enum class ColumnType : int;
enum class SortOrdering : int;
enum class TLSummaryType : int;
enum class ToggleStateAppEnum : int;
namespace kit {
class AttributedString;
class Error;
class TextAttachment;
class NotificationCenter;
class Pasteboard;
class UndoManager;
} // namespace kit

// The tree of rows with its columns, filters, colours and supported features.
//
// Ownership: the outline owns its schema and its root row; the undo manager and the notification centre are the
// book's (not owned, they outlive the outline). Every change registers its undo with undoManager() unless
// registration is disabled there; addFilter and removeFilter register none (their callers do).
// Observable keys: "isEditable", "outlineTitle", "outlineColumn", the four colours and "backgroundColor".
class TLOutline : public kit::Observable, public VSStyleOwner {
public:
    explicit TLOutline(kit::UndoManager* undoManager = nullptr, kit::NotificationCenter* center = nullptr);
    ~TLOutline() override;
    TLOutline(const TLOutline&) = delete;
    TLOutline& operator=(const TLOutline&) = delete;

    kit::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(kit::UndoManager* undoManager) { m_undoManager = undoManager; }
    kit::NotificationCenter& notificationCenter() const;

    // --- Structure
    TLItem* rootItem() const { return m_root.get(); }
    TLSchema* baseSchema() const { return m_schema.get(); }
    // The style context's registry: rows and named styles by identifier.
    VSIdentifierRegistry& identifierRegistry() const;
    TLItem* itemForIdentifier(const QString& identifier) const;
    // Changes each time rows are inserted, removed or reordered anywhere (for caches of the tree's shape).
    quint64 structureGeneration() const { return m_structureGeneration; }
    // Identifiers that name no row are skipped; order kept.
    QList<TLItem*> itemsForIdentifiers(const QStringList& identifiers) const;
    // Every row below the root, pre-order.
    QList<TLItem*> allItems() const;
    int itemCount() const { return m_itemCount; }

    // Puts the rows (top rows only, in outline order) under a new row made where the first of them was; returns it.
    TLItem* groupItems(const QList<TLItem*>& items);
    // Moves the children of each row to its place, then deletes the row.
    void ungroupItems(const QList<TLItem*>& items);
    // Regroups the rows under underItem by the distinct display texts of the columns, one level of new rows per
    // column in the order given, each titled with the text (an empty value under an empty title); groups follow
    // the under row's children in the order the rows first show each text. With pruning, rows the regrouping
    // left without children and with no value in any column are deleted. One undo step (TLOutlineOrganize.cpp).
    void organizeItems(const QList<TLItem*>& items, TLItem* underItem, const QList<TLColumn*>& columns,
                       bool pruningEmptyItems);

    // --- Styles
    // The context of every style of this outline; owned by the outline (shared with its styles, weakly).
    const std::shared_ptr<VSStyleContext>& styleContext() const { return m_styleContext; }
    // The style everything cascades from, the style of column titles, and one style per row level (1 = top rows).
    const std::shared_ptr<VSStyle>& baseStyle() const { return m_baseStyle; }
    const std::shared_ptr<VSStyle>& columnTitleStyle() const { return m_columnTitleStyle; }
    std::shared_ptr<VSStyle> levelStyleForDepth(int depth); // made on first request, for depth >= 1
    // What the style of a row at that depth cascades to: its level's style, then the base style.
    QList<std::shared_ptr<VSStyle>> cascadeStylesForItemAtDepth(int depth);
    const QList<std::shared_ptr<VSStyle>>& allLevelStyles() const { return m_levelStyles; }
    // The depth a level style is for (1 = top rows); 0 for any other style.
    int depthForLevelStyle(const VSStyle* style) const;
    // What inspectors call one of the outline's own styles: "Whole Document" (the base style), "Level 2 Rows",
    // "Effort Column"; empty for a style the outline does not name.
    QString selectionRelativeNameForStyle(const VSStyle* style) const;
    // The named style of the style context with that name; null when there is none.
    std::shared_ptr<VSNamedStyle> basicNamedStyleNamed(const QString& name) const;

    // --- Editability and features
    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool editable);
    bool isValid() const { return m_isValid; }
    void invalidate() { m_isValid = false; }
    const std::shared_ptr<TLOutlineSupportedFeatures>& supportedFeatures() const { return m_features; }
    void setSupportedFeatures(const std::shared_ptr<TLOutlineSupportedFeatures>& features);
    void updateSupportedFeaturesWithNewFileType(const QString& fileType);
    // Gives the state of a new window onto an outline that an importer is about to fill what an untitled
    // document starts with (the default column order).
    void importerMakeUntitledDocumentWithEditorState(TLEditorState* editorState) const;

    // --- Scripting
    // The application makes the script contexts of outlines (the model knows no script classes of its own).
    static void setScriptingContextCreator(TLScriptingContextCreation* creator);
    static TLScriptingContextCreation* scriptingContextCreator();
    // A new environment for the outline, or for none, over a context from the creator; null without a creator.
    static std::shared_ptr<VJSEnvironment> makeScriptingEnvironmentForOutline(TLOutline* outline);
    // The outline's environment, made now when none was yet; null without a creator.
    VJSEnvironment* scriptingEnvironment();
    // The environment when one was made or set; never makes one.
    VJSEnvironment* scriptingEnvironmentIfConfigured() const { return m_scriptingEnvironment.get(); }
    void setScriptingEnvironment(std::shared_ptr<VJSEnvironment> environment) {
        m_scriptingEnvironment = std::move(environment);
    }
    // The style attributes that styled text pasted into an outline with limited (or no) styling keeps. The
    // limited form (OPML) stores text only, so none by default: what a file cannot keep is not shown.
    const QSet<const VSStyleAttribute*>& limitedStylingAttributes() const { return m_limitedStylingAttributes; }
    void setLimitedStylingAttributes(const QSet<const VSStyleAttribute*>& attributes) {
        m_limitedStylingAttributes = attributes;
    }

    // --- Automation actions (TLOutlineAppIntents.cpp); main thread only. Entities resolve only in the outline
    // they came from: another outline's entity is an error, never the row of the same identifier here.
    // A key that names this outline for the life of the process; made on first request.
    QString automationKey() const;
    static TLOutline* outlineWithAutomationKey(const QString& key);
    // The rows selected in the editor, in selection order.
    static QList<TLRowAppEntity> selectedRows(const TLOutlineEditorPair& pair);
    static TLRowAppEntity rootRowAppEntity(const TLOutlineEditorPair& pair);
    // The row's children; the top rows when no row is given.
    static QList<TLRowAppEntity> children(const TLOutlineEditorPair& pair, const std::optional<TLRowAppEntity>& row,
                                          kit::Error* error);
    // Every row below the row (itself excluded), pre-order; every row of the outline when no row is given.
    static QList<TLRowAppEntity> descendants(const TLOutlineEditorPair& pair,
                                             const std::optional<TLRowAppEntity>& row, kit::Error* error);
    // The row with the identifier; nothing (and no error) when there is none.
    static std::optional<TLRowAppEntity> row(const TLOutlineEditorPair& pair, const QString& identifier);
    // Every change below goes through the model's operations and registers its undo there; a non-editable
    // outline refuses them.
    // A new last child of the parent (of the root when none is given) whose topic is the styled text pasted with
    // the paste kind (TLTextStorage::pastedStorage; 0 as the text importer takes it).
    static std::optional<TLRowAppEntity> addChild(const TLOutlineEditorPair& pair,
                                                  const std::optional<TLRowAppEntity>& parent,
                                                  const kit::AttributedString& topic, int pasteKind,
                                                  kit::Error* error);
    // Deletes the row with its children; the root row cannot be deleted.
    static void deleteRowFromOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                               kit::Error* error);
    // Sets, prepends or appends the styled text in the row's cell of a rich text column (the outline column when
    // none is given), pasted with the paste kind.
    static void mutateRichTextInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                  const std::optional<TLColumnAppEntity>& column,
                                                  const kit::AttributedString& value,
                                                  MutableValueOperation::Enum operation, int pasteKind,
                                                  kit::Error* error);
    // The text read as the column's kind (an absent one clears the cell; text the kind cannot read changes
    // nothing and is an error), and the cell's value as text (nothing when it has none).
    static void setValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair, const TLRowAppEntity& row,
                                                     const TLColumnAppEntity& column,
                                                     const std::optional<QString>& value, kit::Error* error);
    static std::optional<QString> getValueForColumnInOutlineEditorPair(const TLOutlineEditorPair& pair,
                                                                       const TLRowAppEntity& row,
                                                                       const TLColumnAppEntity& column,
                                                                       kit::Error* error);
    // A new value of the pop-up list, before or after the first value with the relative text; last when no
    // text is given or none matches.
    static void addValueToEnumerationInOutlineEditorPair(const TLOutlineEditorPair& pair, const QString& value,
                                                         const TLEnumerationAppEntity& enumeration,
                                                         PositionRelation relativePosition,
                                                         const std::optional<QString>& relativeToFirstValue,
                                                         kit::Error* error);
    // Columns (TLOutlineColumnAppIntents.cpp), in the editor's window order: every column of the outline, the
    // status and note columns included. By title: the first whose title is exactly the text; nothing (and no
    // error) when none has it. The note, status and outline columns are an error when the outline lacks one.
    static std::optional<TLColumnAppEntity> columnByTitle(const TLOutlineEditorPair& pair, const QString& title);
    static std::optional<TLColumnAppEntity> noteColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    static std::optional<TLColumnAppEntity> statusColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    static std::optional<TLColumnAppEntity> outlineColumn(const TLOutlineEditorPair& pair, kit::Error* error);
    static QList<TLColumnAppEntity> columnsAppEntities(const TLOutlineEditorPair& pair);
    // A new column of the type as the window's Add Column makes it, named with the title when one is given (an
    // empty one too), after (or before) the column; with no column, after the last one the window shows. One undo
    // step named insertColumnUndoActionName.
    static std::optional<TLColumnAppEntity> addColumn(const TLOutlineEditorPair& pair,
                                                      const std::optional<QString>& title, ColumnType type,
                                                      std::optional<PositionRelation> relativePosition,
                                                      const std::optional<TLColumnAppEntity>& relativeColumn,
                                                      kit::Error* error);
    // The editor's summary, kept sort order and visibility of the column, each one undo step: none removes the
    // summary or the sorting; toggle inverts the visibility. A summary must suit the column's type; the outline
    // column is never hidden.
    static void setSummaryForColumn(const TLColumnAppEntity& column, TLSummaryType summary,
                                    const TLOutlineEditorPair& pair, kit::Error* error);
    static void setSortOrderingForColumn(const TLColumnAppEntity& column, SortOrdering sortOrdering,
                                         const TLOutlineEditorPair& pair, kit::Error* error);
    static void setVisibilityOfColumn(const TLColumnAppEntity& column, ToggleStateAppEnum visibility,
                                      const TLOutlineEditorPair& pair, kit::Error* error);

    const QString& outlineTitle() const { return m_title; }
    void setOutlineTitle(const QString& title);

    // A save identifier is a fresh identifier each save of the document records, so a script can tell whether
    // the document was saved since it last looked. Kept while the outline is open.
    bool saveIdentifierEnabled() const { return m_saveIdentifierEnabled; }
    void setSaveIdentifierEnabled(bool enabled) { m_saveIdentifierEnabled = enabled; }
    // The identifier of the last save since it was enabled; empty when there is none.
    const QString& previousSaveIdentifier() const { return m_previousSaveIdentifier; }
    // Called by each save of the document: records a fresh identifier when enabled.
    void noteSave();

    // --- Colours (undoable; each posts its TLOutline...ColorDidChangeNotification)
    const QColor& alternateColor() const { return m_alternateColor; }
    void setAlternateColor(const QColor& color);
    const QColor& horizontalGridColor() const { return m_horizontalGridColor; }
    void setHorizontalGridColor(const QColor& color);
    const QColor& verticalGridColor() const { return m_verticalGridColor; }
    void setVerticalGridColor(const QColor& color);
    const QColor& marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor& color);
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // --- Theming: automatic follows the application's appearance; otherwise the outline is shown light or dark
    // whatever the application is. Undoable; posts TLOutlineAutothemingDidChangeNotification. Saved with the outline.
    bool isAutothemingEnabled() const { return m_autothemingEnabled; }
    // Meaningful only while automatic theming is off.
    bool autothemingInDarkMode() const { return m_autothemingInDarkMode; }
    void setAutothemingEnabled(bool enabled, bool inDarkMode);
    // Swaps the light and dark palettes: the outline's colours and its base style's text and background colours
    // take their lightness inverted (hue kept). Undoable.
    void invertColors();
    // Whether light and dark appearances may be given colours of their own (the style context's setting). Undoable;
    // announces "allowsIndependentAppearanceColors". Saved with the outline.
    bool allowsIndependentAppearanceColors() const;
    void setAllowsIndependentAppearanceColors(bool allow);
    void toggleAllowIndependentColors();
    // The title of the command that toggles it.
    static QString localizedAllowAlternateColorCustomization();

    // --- Filters, by identifier. No undo registered (callers register theirs); posts
    // TLOutlineFiltersDidChangeNotification.
    const QMap<QString, TLOutlineFilter::Ptr>& filters() const { return m_filters; }
    TLOutlineFilter::Ptr filterForIdentifier(const QString& identifier) const { return m_filters.value(identifier); }
    void addFilter(const TLOutlineFilter::Ptr& filter); // replaces one of the same identifier
    void removeFilter(const TLOutlineFilter::Ptr& filter);

    // --- Search and replace
    // Replaces every match in the rows' cells of the columns (rich text and note columns; the ignored cell, given
    // as row and column, is skipped). Returns the number of replacements; each changed cell registers its undo.
    int replaceAllOfPattern(const TLFindPattern& pattern, const QList<TLItem*>& items, const QList<TLColumn*>& columns,
                            const std::pair<TLItem*, const TLColumn*>& ignoreCell = {});

    // --- Paste and drop (TLOutlinePaste.cpp). Pasteboard data is outside input: damaged or over-large data gives
    // an error and changes nothing.
    // The pasteboard's data of type as new rows under parentItem from childIndex on (-1: at the end), in one
    // change batch whose undo the outline registers: rows of the native item types (with fresh identifiers), rows
    // of the registered pasteboard importers, links with their titles, and, where the outline supports
    // attachments, one row per file or image holding it as an attachment: copied in when the mask allows copy
    // (or is generic; a folder becomes a row per entry), a link to the file by path when it allows link only.
    // Answers the new top rows; none (and no error) when the pasteboard has nothing of the type.
    // The dragging info and attachment owner are the caller's, passed on to the importers (opaque here).
    QList<TLItem*> pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard, const void* draggingInfo,
                                            TLDragOperationMask filteredOperationMask, const QString& type,
                                            TLItem* parentItem, int childIndex, TLEditorState* editorState,
                                            const void* attachmentOwner, int pasteKind, kit::Error* error);
    // The cell whose rich text holds the attachment (the first, in outline order and the schema's column order,
    // note last); a cell of no row when none does.
    TLCell cellContainingAttachment(const kit::TextAttachment& attachment) const;
    // Every attachment in the rows' rich text and notes.
    QList<kit::TextAttachment> allAttachments() const;
    // The types that paste reads itself besides the native item types and the importers' (link types; with
    // attachments also file URLs, images and PDF).
    static QStringList modelPastedTypes(bool withAttachments);
    // The most one pasted payload (or the files one drop copies in) may hold.
    static constexpr qsizetype maximumPastedDataSize = qsizetype(64) * 1024 * 1024;

    // --- Slots kept for other layers; opaque here. The print-info element is stored in the document as it stands
    // (a "print-info" element; anything else is not written). Setting registers no undo.
    const std::shared_ptr<VFXMLElement>& printInfoElement() const { return m_printInfoElement; }
    void setPrintInfoElement(std::shared_ptr<VFXMLElement> element) { m_printInfoElement = std::move(element); }
    const QVariant& pageAdornment() const { return m_pageAdornment; }
    void setPageAdornment(const QVariant& adornment) { m_pageAdornment = adornment; }

    // --- Load state
    bool onLoadNewerVersion() const { return m_onLoadNewerVersion; }
    void setOnLoadNewerVersion(bool value) { m_onLoadNewerVersion = value; }
    bool wasModifiedOnLoad() const { return m_wasModifiedOnLoad; }
    void setWasModifiedOnLoad(bool value) { m_wasModifiedOnLoad = value; }
    // Keys TLModificationReasonTitle and TLModificationReasonDescription.
    const QVariantMap& onLoadModificationReason() const { return m_onLoadModificationReason; }
    void setOnLoadModificationReason(const QVariantMap& reason) { m_onLoadModificationReason = reason; }

    // --- Observers
    // Told of each change as it happens; not owned (remove before going away).
    void addObserver(TLOutlineObserver* observer);
    void removeObserver(TLOutlineObserver* observer);
    // The block gets the changes of each outermost model operation together; returns a token for removal.
    // Row pointers in a batch may be stale by then (a removed row may be gone): use them as identities only.
    int addBatchObserver(std::function<void(const QList<TLOutlineChange>&)> block);
    void removeBatchObserver(int token);
    // Changes made inside one scope are one batch.
    class ChangeBatch {
    public:
        explicit ChangeBatch(TLOutline* outline);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        TLOutline* m_outline;
    };

    // --- Undo action names
    static QString insertColumnUndoActionName();
    static QString removeColumnUndoActionName();
    static QString changeStateInColumnUndoActionName(const TLColumn* column);
    static QString changeColumnTextAlignmentUndoActionName();

    // Registers an undo operation when there is an undo manager; the model's single way of doing so. The outline is
    // the target of every model operation (removeAllActions(outline) drops them; the outline does so when it goes).
    void registerUndo(const void* target, std::function<void()> operation) const;
    bool isUndoRegistrationEnabled() const;

    // Observable
    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

    // VSStyleOwner
    kit::UndoManager* undoManagerForStyle(const VSStyle* style) const override;
    bool isStyleEditable(const VSStyle* style) const override;

private:
    friend class TLItem;
    friend class TLSchema;
    friend class TLColumn;
    friend class TLEnumeration;
    void notifyChange(const TLOutlineChange& change);
    quint64 m_structureGeneration = 0;
    void registerSubtree(TLItem* item, bool inOutline);
    void setColor(QColor& member, const QColor& color, const QString& key, const QString& notification,
                  void (TLOutline::*setter)(const QColor&));
    void postOutlineDidChange(const QString& operation, const QVariantMap& extra = {});
    void forgetAutomationKey() const;

    kit::UndoManager* m_undoManager;
    kit::NotificationCenter* m_center;
    std::shared_ptr<VSStyleContext> m_styleContext;
    std::shared_ptr<VSStyle> m_baseStyle;
    std::shared_ptr<VSStyle> m_columnTitleStyle;
    QList<std::shared_ptr<VSStyle>> m_levelStyles;
    int m_itemCount = 0;
    std::unique_ptr<TLSchema> m_schema;
    TLItem::Ptr m_root;
    std::shared_ptr<TLOutlineSupportedFeatures> m_features;
    std::shared_ptr<VJSEnvironment> m_scriptingEnvironment; // made on first use
    mutable QString m_automationKey;
    QSet<const VSStyleAttribute*> m_limitedStylingAttributes;
    bool m_isEditable = true;
    bool m_isValid = true;
    QString m_title;
    bool m_saveIdentifierEnabled = false;
    QString m_previousSaveIdentifier;
    QColor m_alternateColor;
    QColor m_horizontalGridColor;
    QColor m_verticalGridColor;
    QColor m_marginColor;
    QColor m_backgroundColor;
    bool m_autothemingEnabled = true;
    bool m_autothemingInDarkMode = false;
    QMap<QString, TLOutlineFilter::Ptr> m_filters;
    std::shared_ptr<VFXMLElement> m_printInfoElement;
    QVariant m_pageAdornment;
    bool m_onLoadNewerVersion = false;
    bool m_wasModifiedOnLoad = false;
    QVariantMap m_onLoadModificationReason;

    QList<TLOutlineObserver*> m_observers;
    QList<std::pair<int, std::function<void(const QList<TLOutlineChange>&)>>> m_batchObservers;
    int m_nextBatchToken = 1;
    int m_batchDepth = 0;
    QList<TLOutlineChange> m_pendingBatch;
};
