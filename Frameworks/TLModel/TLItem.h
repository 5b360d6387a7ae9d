#pragma once

#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"
#include "Frameworks/VeskStyle/VSStyleOwner.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TLColumn;
class TLEditorState;
class TLItemLocation;
class TLOutline;
class TLSchema;
class VSStyle;
class VFPreference;
namespace kit {
class Error;
class UndoManager;
}

// A row. Compact on purpose (no QObject, values in a vector indexed by column slot), since outlines hold
// hundreds of thousands of them.
//
// Ownership: a parent owns its children (shared pointers); the parent pointer is a back pointer. A row removed from
// its parent stays alive as long as an undo step (or a caller) holds it. Rows inside an outline's tree are
// registered in the outline's identifier registry by identifier.
//
// Every change made through these operations registers its exact undo with the outline's undo manager and tells
// the outline's observers. The `importer...` operations are for building an outline (readers, importers): they
// register no undo and tell no observer.
class TLTextStorage;

class TLItem : public std::enable_shared_from_this<TLItem>, public VSIdentifiedObject, public VSStyleOwner {
public:
    using Ptr = std::shared_ptr<TLItem>;

    // initWithSchema:identifier:; a fresh identifier when none is given or the given one is taken in the outline.
    static Ptr create(TLSchema* schema, const QString& identifier = {});
    ~TLItem() override;
    TLItem(const TLItem&) = delete;
    TLItem& operator=(const TLItem&) = delete;

    // --- Identity
    QString identifier() const override { return m_identifier; }
    TLSchema* schema() const { return m_schema; }
    TLOutline* outline() const;
    kit::UndoManager* undoManager() const;
    // Inside its outline's tree (reachable from the root row).
    bool isInOutline() const { return m_inOutline; }

    // --- Tree
    TLItem* parent() const { return m_parent; }
    const std::vector<Ptr>& children() const { return m_children; }
    int countOfChildren() const { return int(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    TLItem* childAtIndex(int index) const;
    int indexOfChild(const TLItem* child) const;
    int indexOfChildWithIdentifier(const QString& identifier) const;
    int indexInParent() const { return m_parent ? m_parent->indexOfChild(this) : -1; }
    // 0 for the root row, 1 for its children, ...
    int level() const;
    bool isDescendantOfItem(const TLItem* item) const;
    // Rows from the first child of the root down to this row (the root itself excluded).
    QList<TLItem*> pathFromRoot() const;
    // Whether the row's children are sections of the outline, as headings of rows below them: the root's always
    // are; another row's are when one of them has children of its own.
    bool childrenAreSections() const;
    // The child indexes from the root down to this row.
    QList<int> rankPath() const;
    // Visits this row and its descendants depth first, pre-order; the visitor returns false to stop.
    bool apply(const std::function<bool(TLItem*)>& visitor);
    QList<TLItem*> descendents() const; // this row excluded, pre-order
    QList<TLItem*> leaves() const;
    // Of rows, those that have no ancestor among them (top) or no descendant among them (bottom), in input order.
    static QList<TLItem*> topItemsFromArray(const QList<TLItem*>& items);
    static QList<TLItem*> bottomItemsFromArray(const QList<TLItem*>& items);

    // --- Structure edits
    void insertChildItem(const Ptr& child, int index);
    void appendChildItem(const Ptr& child) { insertChildItem(child, countOfChildren()); }
    void insertChildItems(const QList<Ptr>& children, int index);
    // A new row of the schema inserted at index, with the outline column's value when given.
    TLItem* makeChildAtIndex(int index, const QVariant& outlineValue = {});
    void removeChildAtIndex(int index);
    void deleteFromParent();
    // Moves rows (from anywhere in the tree) to be children of this row starting at index, which counts the
    // children before the move (not found, -1: after the last). Rows that contain this row, and this row itself,
    // are skipped.
    void moveExistingItems(const QList<TLItem*>& items, int childIndex);
    void moveExistingItem(TLItem* item, int childIndex) { moveExistingItems({item}, childIndex); }

    // Building without undo and without observers.
    void importerAppendChildItem(const Ptr& child) { importerInsertChildItem(child, countOfChildren()); }
    void importerInsertChildItem(const Ptr& child, int index);
    void importerLoadValue(const QVariant& value, const TLColumn* column);

    // --- Values
    QVariant valueForColumn(const TLColumn* column) const;
    // The stored value itself (an invalid one when none), for reading many rows without copying their values.
    const QVariant& valueRefForColumn(const TLColumn* column) const;
    // With createIfMissing, an empty value of the column's type is made and stored (no undo: it is still empty).
    QVariant valueForColumn(const TLColumn* column, bool createIfMissing);
    // The value of the column with that value key, an empty one made and stored when missing (as above).
    QVariant realizeMutableValueForKey(const QString& valueKey);
    void setValue(const QVariant& value, const TLColumn* column);
    QVariant valueForNoteColumn() const;
    bool hasNonEmptyNote() const;
    QString displayStringForColumn(const TLColumn* column) const;
    QString displayStringForOutlineColumn() const;
    void setValueFromDisplayString(const QString& text, const TLColumn* column);
    bool isEmptyEnoughToDeleteInColumn(const TLColumn* column) const;
    // This row and all its descendants are empty in the column.
    bool recursiveIsEmptyEnoughToDeleteInColumn(const TLColumn* column) const;

    // Check box columns: a parent in a column that computes state from children shows checked when all its
    // children are checked, unchecked when none is checked or indeterminate, else indeterminate.
    TLCheckboxState stateInColumn(const TLColumn* column) const;
    // Sets the state; in a computing column a parent passes it down to every descendant leaf.
    void setStateInColumn(TLCheckboxState state, const TLColumn* column);

    // --- Notes shown outside the outline (the note pane)
    // Counted, start and stop in pairs; a stop without its start is a caller's fault and changes nothing.
    void willStartDisplayingNonInlineNoteWithNoteTextStorage(const std::shared_ptr<TLTextStorage>& storage);
    void willStopDisplayingNonInlineNoteWithNoteTextStorage(const std::shared_ptr<TLTextStorage>& storage);
    bool isDisplayingNonInlineNote() const { return m_nonInlineNoteDisplays > 0; }
    int nonInlineNoteDisplayCount() const { return m_nonInlineNoteDisplays; }

    // --- Style
    // The row's own style, made on first request (rows that never ask keep none): it cascades to the level
    // style of the row's depth and the outline's base style. Null for a row of no outline.
    std::shared_ptr<VSStyle> style() const;
    bool hasStyle() const { return m_style != nullptr; }
    void setStyle(const std::shared_ptr<VSStyle>& style) { m_style = style; }
    // A style for one cell's text: the row's style, then the column's, then the level and base styles.
    std::shared_ptr<VSStyle> newStyleForValueInColumn(const TLColumn* column) const;
    // Whether a row made after another (Return) takes over that row's own style ("TLPropagateStylesOnItemCreation",
    // a boolean, off by default).
    static std::shared_ptr<VFPreference> shouldPropagateStylesOnItemCreation();
    // The row number shown before the topic ("1.", "b)", "1.2"), from the heading attributes of the row's
    // style; empty when the style asks for none.
    QString heading() const;

    // --- Copies
    // A deep copy for the same schema (values, styles, children), with fresh identifiers, not in any tree.
    Ptr copy() const;
    // copyItems:editorState:toLocation:editorState:error: copies of the rows (their top rows, each with its
    // descendants, values and styles; from this or another outline) inserted at the location in one undoable step,
    // expanded in the destination editor state where they were in the source one. The new rows; nullopt, with
    // nothing inserted, when a row cannot be carried over.
    static std::optional<QList<TLItem*>> copyItems(const QList<TLItem*>& items, const TLEditorState* editorState,
                                                   const TLItemLocation& location,
                                                   TLEditorState* destinationEditorState, kit::Error* error);

    // --- Sorting (destructive: reorders the model)
    // Sorts, under each parent that has some of the rows, those rows among the places they take (others stay).
    // ordering: -1 ascending, 1 descending. Stable: equal values keep their order.
    static void sortItems(const QList<TLItem*>& items, const TLColumn* column, int ordering);
    void sortChildren(const TLColumn* column, int ordering, bool recursively);

    // --- Scripting
    // Inserts a new row made for a script (index -1: after the last child).
    void scriptInsertChildItem(const Ptr& child, int index);
    // After rows came in from elsewhere (a copy, a script): own styles that hold nothing are dropped (made again
    // on demand) and every style follows the level style of its new depth.
    void recursivelyCleanupStylesAfterImport();

    // --- Conduit settings: per named domain (a program that syncs rows), string values and an external
    // identifier. Kept with the row and saved with the document.
    QStringList conduitSettingDomainNames() const;
    int countOfConduitSettingDomains() const;
    QMap<QString, QString> valuesForConduit(const QString& domain) const;
    // Replaces the domain's values (an empty map and no external identifier removes the domain); undoable.
    void setValues(const QMap<QString, QString>& values, const QString& domain);
    QString externalIdentifierForConduitSettingDomainForIdentifier(const QString& domain) const;
    void setExternalIdentifier(const QString& identifier, const QString& domain);
    // Building: a domain as a reader found it (no undo); an empty one is not kept.
    void importerSetConduitSettingDomain(const QString& domain, const QString& externalIdentifier,
                                         const QMap<QString, QString>& values);

    // VSStyleOwner
    kit::UndoManager* undoManagerForStyle(const VSStyle* style) const override;
    bool isStyleEditable(const VSStyle* style) const override;

private:
    friend class TLOutline;
    TLItem(TLSchema* schema, QString identifier);

    void attach(const Ptr& child, int index, bool notify);
    Ptr detach(int index, bool notify);
    void setInOutline(bool inOutline);
    void updateStyleCascades();
    void reorderChildren(std::vector<Ptr> order);
    void storeValue(const TLColumn* column, const QVariant& value);
    TLCheckboxState storedState(const TLColumn* column) const;

    QString m_identifier;
    TLSchema* m_schema;
    TLItem* m_parent = nullptr;
    std::vector<Ptr> m_children;
    std::vector<QVariant> m_values; // by column slot
    mutable std::shared_ptr<VSStyle> m_style;
    struct ConduitDomain {
        QString name;
        QString externalIdentifier;
        QMap<QString, QString> values;
        bool operator==(const ConduitDomain&) const = default;
    };
    std::unique_ptr<std::vector<ConduitDomain>> m_conduitDomains; // null while the row has none
    void setConduitDomains(std::vector<ConduitDomain> domains);
    bool m_inOutline = false;
    int m_nonInlineNoteDisplays = 0;
};
