/*
 * Holds the view state of one editor window as observable values. The plain values come from one
 * macro table that is expanded twice, first into getters and setter declarations and later into
 * data members, so the two sides cannot drift apart. Expansion flags, attachment metadata and the
 * per-column states sit in containers of their own, keyed by identifier. The inline getters read
 * straight from these members, while changes go through setters, with private helpers for changing
 * a member, marking the state dirty and posting. The whole state can be taken out and put back as
 * a property map.
 */
#pragma once

#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Platform/Foundation/Observable.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class TLColumn;
class TLSchema;
namespace kit {
class NotificationCenter;
class UndoManager;
} // namespace kit

// The view state of one window kept in the document: panes, zoom, toolbar, focused, selected and expanded rows,
// scroll positions and the per-column states.
//
// View state: setters register no undo (the commands that change it register theirs) and mark the state dirty.
// Every field is observable under its own name (the getter's); the fields with a change operation also post
// TLEditorDidChangeNotification (object: this state) with TLEditorChangeOperationKey set to it, and
// focusedItemIDs posts TLEditorStateFocusedItemIDsDidChangeNotification.
class TLEditorState : public kit::Observable {
public:
    explicit TLEditorState(kit::UndoManager* undoManager = nullptr, kit::NotificationCenter* center = nullptr);
    ~TLEditorState() override;
    // Copying is off because m_columns holds shared pointers: a member-wise copy would leave two
    // windows changing the same column states.
    TLEditorState(const TLEditorState&) = delete;
    TLEditorState& operator=(const TLEditorState&) = delete;

    kit::UndoManager* undoManager() const { return m_undoManager; }
    // Swaps the pointer and does nothing else: the former manager is not deleted, no observer is
    // told and the state is not marked dirty.
    void setUndoManager(kit::UndoManager* undoManager) { m_undoManager = undoManager; }
    // Where the state posts its notifications (the default centre unless one was given).
    kit::NotificationCenter& notificationCenter() const;

    // --- Columns
    // The state of a column, made on first request; never null.
    TLColumnEditorState* editorStateForColumn(const TLColumn* column);
    // The state is held by m_columns, so callers must not delete the pointer. When the hash grows
    // it moves the shared pointers, not the objects behind them, so a pointer handed out earlier
    // stays valid as further columns are added.
    TLColumnEditorState* editorStateForColumnIdentifier(const QString& identifier);
    // Being const, this lookup cannot add to m_columns. Use it where merely asking about a column
    // must not create a state for it.
    const TLColumnEditorState* existingEditorStateForColumnIdentifier(const QString& identifier) const;
    QList<TLColumnEditorState*> columnEditorStates() const;
    bool isStatusColumnVisibleInSchema(const TLSchema* schema) const;
    void setStatusColumnVisible(bool visible, const TLSchema* schema);

    // --- Rows: expansion, by identifier
    bool itemWithIDExpanded(const QString& identifier) const { return m_expandedItemIDs.contains(identifier); }
    void setItemWithIDExpanded(const QString& identifier, bool expanded);
    // The same for many rows, as one change (expanding a whole outline announces it once).
    void setItemsWithIDsExpanded(const QStringList& identifiers, bool expanded);
    QStringList expandedItemIDs() const;
    void setExpandedItemIDs(const QStringList& identifiers);
    bool itemNoteWithIDExpanded(const QString& identifier) const { return m_expandedNoteIDs.contains(identifier); }
    void setItemNoteWithIDExpanded(const QString& identifier, bool expanded);
    QStringList expandedNoteItemIDs() const;
    void setExpandedNoteItemIDs(const QStringList& identifiers);
    // Only reports the flag. The expansion getters above read their sets without looking at the
    // lock, so a locked state still answers which rows are expanded.
    bool isExpansionStateLocked() const { return m_expansionStateLocked; }
    void setIsExpansionStateLocked(bool locked);

    // --- Attachments: expansion and metadata, by attachment identifier
    bool attachmentExpanded(const QString& identifier) const { return m_expandedAttachments.contains(identifier); }
    void setAttachmentExpanded(const QString& identifier, bool expanded);
    // An unknown attachment gives an empty map, so the result cannot tell "nothing stored" from
    // "an empty map stored".
    QVariantMap metadataForAttachment(const QString& identifier) const {
        return m_attachmentMetadata.value(identifier);
    }
    void setMetadataForAttachment(const QString& identifier, const QVariantMap& metadata);

// Table of the plain fields: type, getter, setter, initial value. A new row yields the getter, the
// data member and the setter's declaration; the setter's body still has to be defined. Setter
// names are spelled out because they do not follow from the getter: isDirty pairs with setIsDirty,
// but isInspectorSidebarVisible with setInspectorSidebarVisible. A type with a bare comma, such as
// a map with two template parameters, would be split into two macro arguments, so give it an alias
// first. An initial value of {} leaves a QSizeF at -1 by -1, which is invalid rather than zero.
#define TL_EDITOR_STATE_FIELDS(X)                                                                                      \
    X(bool, isNewDocument, setIsNewDocument, false)                                                                    \
    X(bool, isDirty, setIsDirty, false)                                                                                \
    X(bool, hasUnsavedMetadata, setHasUnsavedMetadata, false)                                                          \
    X(QStringList, focusedItemIDs, setFocusedItemIDs, {})                                                              \
    X(QStringList, selectedItemIDs, setSelectedItemIDs, {})                                                            \
    X(QStringList, selectedColumnIDs, setSelectedColumnIDs, {})                                                        \
    X(QPointF, selectedCharacterRange, setSelectedCharacterRange, {})                                                  \
    X(QString, topMostVisibleItemIdentifier, setTopMostVisibleItemIdentifier, {})                                      \
    X(QPointF, scrollPosition, setScrollPosition, {})                                                                  \
    X(QPointF, notesScrollPosition, setNotesScrollPosition, {})                                                        \
    X(QPointF, sectionsScrollPosition, setSectionsScrollPosition, {})                                                  \
    X(QSizeF, preferredContentSize, setPreferredContentSize, {})                                                       \
    X(QRectF, windowFrame, setWindowFrame, {})                                                                         \
    X(double, scaleForMac, setScaleForMac, 1.0)                                                                        \
    X(int, columnHeaderDisplayMode, setColumnHeaderDisplayMode, 0)                                                     \
    X(bool, continuousSpellCheckingEnabled, setContinuousSpellCheckingEnabled, true)                                   \
    X(bool, inlineNotesSpanDocument, setInlineNotesSpanDocument, false)                                                \
    X(bool, foldedEditingEnabled, setFoldedEditingEnabled, false)                                                      \
    X(int, findScope, setFindScope, 0)                                                                                 \
    X(QStringList, findTerms, setFindTerms, {})                                                                        \
    X(bool, hideAttachmentTags, setHideAttachmentTags, false)                                                          \
    X(bool, notesDisplayedInline, setNotesDisplayedInline, true)                                                       \
    X(bool, noteExpanded, setNoteExpanded, false)                                                                      \
    X(double, noteHeight, setNoteHeight, 0)                                                                            \
    X(bool, outlineColumnShouldAutosize, setOutlineColumnShouldAutosize, true)                                         \
    X(bool, bottomBarVisible, setBottomBarVisible, true)                                                               \
    X(bool, rulerVisible, setRulerVisible, false)                                                                      \
    X(bool, sidebarVisible, setSidebarVisible, true)                                                                   \
    X(double, sidebarWidth, setSidebarWidth, TLEditorState::defaultSidebarWidth())                                     \
    X(QString, selectedSidebarTab, setSelectedSidebarTab, {})                                                          \
    X(bool, isInspectorSidebarVisible, setInspectorSidebarVisible, false)                                              \
    X(QString, selectedInspectorTab, setSelectedInspectorTab, {})                                                      \
    X(bool, toolbarVisible, setToolbarVisible, true)                                                                   \
    X(QVariantMap, toolbarConfiguration, setToolbarConfiguration, {})

// The getter returns a reference to the member, not a copy, so a reference kept across a call to
// the setter shows the new value. Copy the value first when the old one is still needed, for
// instance for an undo step.
#define TL_EDITOR_STATE_ACCESSORS(Type, name, setter, initial)                                                         \
    const Type& name() const {                                                                                         \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void setter(const Type& value);
    // The rulerVisible row, for example, becomes a getter that returns m_rulerVisible and a
    // declaration of setRulerVisible. The helper macro is dropped right after, but the table must
    // stay defined for the member expansion further down.
    TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_ACCESSORS)
#undef TL_EDITOR_STATE_ACCESSORS

    static double defaultSidebarWidth() {
        // Also the initial sidebarWidth in the table above. It is static, so it reads no member
        // and can run while a state is still being constructed.
        return 220;
    }
    void setWindowOrigin(const QPointF& origin);

    // Every stored field by its key (the getter's name), and back; what documents keep of an editor state.
    QVariantMap propertyList() const;
    // Sets what the map holds; unknown keys and values of the wrong type are skipped (and named in rejectedKeys).
    void setPropertyList(const QVariantMap& propertyList, QStringList* rejectedKeys = nullptr);

    // Observable
    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    // Lets a column state reach the private helpers below, such as markDirty, without making them
    // public.
    friend class TLColumnEditorState;
    // A template's body must be visible where it is instantiated, so calls belong in the source
    // file that defines it. The member is taken by reference and the key separately, so the two
    // must name the same field.
    template <class T>
    void change(const QString& key, T& member, const T& value);
    void markDirty();
    void postEditorDidChange(const QString& operation);

    kit::UndoManager* m_undoManager;
    kit::NotificationCenter* m_center;
    // A hash keeps no column order; anything that needs columns in sequence has to sort them by
    // other means.
    QHash<QString, std::shared_ptr<TLColumnEditorState>> m_columns;
    bool m_statusColumnVisible = false; // one schema per outline: kept once
    // Membership is the whole state: an identifier in the set is expanded, one that is absent is
    // collapsed, so unknown rows read as collapsed. Being sets, these three drop duplicates and
    // keep no order.
    QSet<QString> m_expandedItemIDs;
    QSet<QString> m_expandedNoteIDs;
    QSet<QString> m_expandedAttachments;
    QHash<QString, QVariantMap> m_attachmentMetadata;
    bool m_expansionStateLocked = false;

// Second use of the table. The fourth argument becomes the default member initialiser, so
// scaleForMac starts at 1.0 and sidebarWidth at 220 unless a constructor sets them otherwise.
#define TL_EDITOR_STATE_MEMBER(Type, name, setter, initial) Type m_##name = initial;
    TL_EDITOR_STATE_FIELDS(TL_EDITOR_STATE_MEMBER)
#undef TL_EDITOR_STATE_MEMBER
};
