// The outline's column operations for the actions of other programs: look-ups in the window's order, a new
// column, and the window's summary, kept sort and visibility of a column.

#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLAppIntents.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskJS/VJSToggleStateAppEnum.h"

#include <functional>

namespace {

kit::LocalizedStringResource caseName(const char* key) {
    return {QString::fromUtf8(key), QStringLiteral("TLModel"), {}};
}

// Null when the pair has no editor. columnAndState turns that into the noWindow error, while
// columnsInWindowOrder and addColumn hand the null on to the schema.
TLEditorState* editorStateOf(const TLOutlineEditorPair& pair) {
    return pair.editor ? pair.editor->editorState() : nullptr;
}

// Every column of the outline in the window's order: the cell columns by rank with the status and note columns
// where their ranks put them; a hidden status column first.
QList<TLColumn*> columnsInWindowOrder(const TLOutlineEditorPair& pair) {
    TLSchema* schema = pair.outline->baseSchema();
    QList<TLColumn*> columns = schema->columnsSortedByRankInEditorState(editorStateOf(pair), true, true);
    // The sorted list can lack a status column the window hides; the contains test keeps one that
    // is already listed from appearing twice.
    if (schema->statusColumn() && !columns.contains(schema->statusColumn()))
        columns.prepend(schema->statusColumn());
    // The look-ups dereference the entries without a test, so nulls are taken out here.
    columns.removeAll(nullptr);
    return columns;
}

// Gives the three special-column look-ups one answer for a null column. columnByTitle has no error
// to fill and just returns nothing.
std::optional<TLColumnAppEntity> specialColumn(TLColumn* column, kit::Error* error) {
    if (column)
        return TLColumnAppEntity::forColumn(*column);
    kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::columnMissing));
    return std::nullopt;
}

// True means refused, with the error already filled in, so a caller can join it to its other tests
// and return at once.
bool refuseUnlessEditable(const TLOutlineEditorPair& pair, kit::Error* error) {
    if (pair.outline->isEditable())
        return false;
    kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::notEditable));
    return true;
}

// The column and the window's state it is changed in; null with the error when either is missing.
std::pair<TLColumn*, TLEditorState*> columnAndState(const TLColumnAppEntity& entity, const TLOutlineEditorPair& pair,
                                                    kit::Error* error) {
    TLColumn* column = entity.resolve(pair, error);
    if (!column)
        return {};
    TLEditorState* state = editorStateOf(pair);
    if (!state) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::noWindow));
        return {};
    }
    // Both pointers are set here and both are null on the earlier returns, so callers test the
    // column alone before they use the state.
    return {column, state};
}

// Window state registers no undo of its own, so the change registers the way back here; replaying it registers
// the way forward again, so redo works. An unchanged value is no step.
template <typename Value>
void setWindowStateWithUndo(const TLOutline* outline, const std::function<Value()>& get,
                            const std::function<void(const Value&)>& set, const Value& value) {
    // Read before set runs, since the undo step carries this value. Taking a sort order from 0 to
    // -1 registers a step that holds 0; replaying it reads -1, sets 0 and registers a step that
    // holds -1, which is the redo.
    const Value old = get();
    if (old == value)
        return;
    set(value);
    // The step keeps copies of get and set, and the closures given below hold raw pointers into
    // the window's state, so that state must live for as long as the step can be replayed.
    outline->registerUndo(outline, [outline, get, set, old] { setWindowStateWithUndo<Value>(outline, get, set, old); });
}

void nameStep(const TLOutline* outline, const QString& name) {
    kit::UndoManager* undo = outline->undoManager();
    if (undo && !undo->isUndoingOrRedoing())
        setActionNameIfGrouped(*undo, name);
}

// An empty result stands for no summary: none leaves the switch and reaches the end, as does a
// value outside the cases. setSummaryForColumn then removes the summary.
std::optional<TLSummary::Kind> summaryKind(TLSummaryType summary) {
    switch (summary) {
    case TLSummaryType::none:
        break;
    case TLSummaryType::total:
        return TLSummary::Kind::Total;
    case TLSummaryType::minimum:
        return TLSummary::Kind::Minimum;
    case TLSummaryType::maximum:
        return TLSummary::Kind::Maximum;
    case TLSummaryType::average:
        return TLSummary::Kind::Average;
    case TLSummaryType::stateOfChildren:
        return TLSummary::Kind::State;
    }
    return std::nullopt;
}

} // namespace

// --- The choices

const TLColumnType* TLColumnTypeForAppEnum(ColumnType type) {
    // The enum's number is used as a position in the list of column types, so the two must keep
    // the same order. A number below 0 or past the end gives null, which addColumn reports as
    // invalidValue.
    const QList<const TLColumnType*>& types = TLColumnType::columnTypes();
    const int index = int(type);
    return index >= 0 && index < types.size() ? types.at(index) : nullptr;
}

// The registry gets names without numbers, so a name belongs to its case by its place in the list.
void TLRegisterColumnAppEnums(kit::ActionRegistry& registry) {
    // The names are the column types' own, in their order.
    registry.registerEnum({QStringLiteral("ColumnType"),
                           {caseName("Rich Text"), caseName("Number"), caseName("Date"), caseName("Duration"),
                            caseName("Checkbox"), caseName("Pop-Up List")}});
    registry.registerEnum({QStringLiteral("TLSummaryType"),
                           {caseName("None"), caseName("Total"), caseName("Minimum"), caseName("Maximum"),
                            caseName("Average"), caseName("State of Children")}});
    registry.registerEnum(
        {QStringLiteral("SortOrdering"), {caseName("None"), caseName("Ascending"), caseName("Descending")}});
}

// --- Look-ups

std::optional<TLColumnAppEntity> TLOutline::columnByTitle(const TLOutlineEditorPair& pair, const QString& title) {
    // The comparison is exact, case included, and the first match in the window's order wins when
    // two columns share a title.
    for (const TLColumn* column : columnsInWindowOrder(pair))
        if (column->title() == title)
            return TLColumnAppEntity::forColumn(*column);
    return std::nullopt;
}

std::optional<TLColumnAppEntity> TLOutline::noteColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return specialColumn(pair.outline->baseSchema()->noteColumn(), error);
}

// Asks the schema and not the window, so a status column the window hides is found as well.
std::optional<TLColumnAppEntity> TLOutline::statusColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return specialColumn(pair.outline->baseSchema()->statusColumn(), error);
}

std::optional<TLColumnAppEntity> TLOutline::outlineColumn(const TLOutlineEditorPair& pair, kit::Error* error) {
    return specialColumn(pair.outline->baseSchema()->outlineColumn(), error);
}

QList<TLColumnAppEntity> TLOutline::columnsAppEntities(const TLOutlineEditorPair& pair) {
    QList<TLColumnAppEntity> entities;
    for (const TLColumn* column : columnsInWindowOrder(pair))
        entities.append(TLColumnAppEntity::forColumn(*column));
    return entities;
}

// --- Changes

std::optional<TLColumnAppEntity> TLOutline::addColumn(const TLOutlineEditorPair& pair,
                                                      const std::optional<QString>& title, ColumnType type,
                                                      std::optional<PositionRelation> relativePosition,
                                                      const std::optional<TLColumnAppEntity>& relativeColumn,
                                                      kit::Error* error) {
    TLColumn* anchor = nullptr;
    // A named column that cannot be resolved ends the call with the error from resolve; going on
    // with a null anchor would put the new column at the end instead.
    if (relativeColumn && !(anchor = relativeColumn->resolve(pair, error)))
        return std::nullopt;
    if (refuseUnlessEditable(pair, error))
        return std::nullopt;
    const TLColumnType* columnType = TLColumnTypeForAppEnum(type);
    if (!columnType) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::invalidValue));
        return std::nullopt;
    }
    TLSchema* schema = pair.outline->baseSchema();
    // May be null: the schema makes the column, so unlike the changes below this one does not
    // demand a window.
    TLEditorState* state = editorStateOf(pair);
    bool after = relativePosition.value_or(PositionRelation::after) == PositionRelation::after;
    if (!anchor) {
        // No column: at the end of the columns the window shows in its rows, whatever the position.
        const QList<TLColumn*> shown = schema->columnsSortedByRankInEditorState(state, false, false);
        // With A, B and C shown and no column named, the anchor is C and the new column goes after
        // it, even if before was asked for. When no column is shown the anchor stays null.
        anchor = shown.isEmpty() ? nullptr : shown.last();
        after = true;
    }
    TLColumn* made = schema->makeUntitledColumnWithTypeIdentifier(columnType->identifier(), after, anchor, state);
    if (!made) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::invalidValue));
        return std::nullopt;
    }
    // A missing title keeps the one the schema gave; an empty title that was passed in is still
    // set.
    if (title)
        made->setTitle(*title);
    nameStep(pair.outline, insertColumnUndoActionName());
    return TLColumnAppEntity::forColumn(*made);
}

void TLOutline::setSummaryForColumn(const TLColumnAppEntity& column, TLSummaryType summary,
                                    const TLOutlineEditorPair& pair, kit::Error* error) {
    const auto [target, state] = columnAndState(column, pair, error);
    if (!target || refuseUnlessEditable(pair, error))
        return;
    const std::optional<TLSummary::Kind> kind = summaryKind(summary);
    // Removing a summary has no kind to test, so it is let through whatever the column's value
    // class.
    if (kind && !TLSummary::validForValueClass(*kind, target->valueClass())) {
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::summaryNotForColumn));
        return;
    }
    TLColumnEditorState* columnState = state->editorStateForColumn(target);
    using Kind = std::optional<TLSummary::Kind>;
    // Kinds are compared and kept for undo, not summary objects: choosing total where a total
    // already stands is no step, and undo makes a fresh summary of the old kind.
    setWindowStateWithUndo<Kind>(
        pair.outline,
        [columnState]() -> Kind { return columnState->summary() ? Kind(columnState->summary()->kind()) : Kind(); },
        [columnState](const Kind& value) { columnState->setSummary(value ? TLSummary::make(*value) : nullptr); },
        kind);
    nameStep(pair.outline, tlLocalized("Column Summary Change"));
}

void TLOutline::setSortOrderingForColumn(const TLColumnAppEntity& column, SortOrdering sortOrdering,
                                         const TLOutlineEditorPair& pair, kit::Error* error) {
    const auto [target, state] = columnAndState(column, pair, error);
    if (!target || refuseUnlessEditable(pair, error))
        return;
    // The window's orders: -1 ascending, 1 descending, 0 not kept sorted.
    const int order = sortOrdering == SortOrdering::ascending ? -1 : sortOrdering == SortOrdering::descending ? 1 : 0;
    TLColumnEditorState* columnState = state->editorStateForColumn(target);
    setWindowStateWithUndo<int>(
        pair.outline, [columnState] { return columnState->sortOrder(); },
        [columnState](const int& value) { columnState->setSortOrder(value); }, order);
    nameStep(pair.outline, tlLocalized("Keep Sorted"));
}

// Does not ask whether the outline is editable, as the summary and sort changes do.
void TLOutline::setVisibilityOfColumn(const TLColumnAppEntity& column, ToggleStateAppEnum visibility,
                                      const TLOutlineEditorPair& pair, kit::Error* error) {
    const auto [target, state] = columnAndState(column, pair, error);
    if (!target)
        return;
    TLSchema* schema = pair.outline->baseSchema();
    // The two closures cover both places where visibility is kept, so that the toggle, the refusal
    // and the undo below need not know which one is used.
    std::function<bool()> hidden;
    std::function<void(const bool&)> setHidden;
    if (target->isStatusColumn()) {
        // A named copy: clang 14 cannot capture a structured binding.
        TLEditorState* editorState = state;
        // The editor state keeps the status column as visible, not hidden, so the value is turned
        // round both when read and when written.
        hidden = [editorState, schema] { return !editorState->isStatusColumnVisibleInSchema(schema); };
        setHidden = [editorState, schema](const bool& value) { editorState->setStatusColumnVisible(!value, schema); };
    } else {
        TLColumnEditorState* columnState = state->editorStateForColumn(target);
        hidden = [columnState] { return columnState->hidden(); };
        setHidden = [columnState](const bool& value) { columnState->setHidden(value); };
    }
    // The toggle is settled to a fixed value before the change, so undo and redo replay a value
    // and do not flip whatever they find. A case that is neither toggle nor hide means show.
    const bool hide = visibility == ToggleStateAppEnum::toggle ? !hidden() : visibility == ToggleStateAppEnum::hide;
    const auto& features = pair.outline->supportedFeatures();
    // The window never hides the outline column, nor any column of an outline whose format cannot keep it hidden.
    if (hide && !hidden() &&
        (target->isOutlineColumn() || (features && !features->supportsHidingColumns() && !target->isStatusColumn()))) {
        // Reached for a visible column alone: showing is not refused, and hiding a column already
        // hidden goes on to a change that finds equal values and registers no step.
        kit::Error::assign(error, TLMakeAppIntentError(TLAppIntentErrorCode::cannotHideColumn));
        return;
    }
    setWindowStateWithUndo<bool>(pair.outline, hidden, setHidden, hide);
    // Named by the outcome, so toggling a visible column reads Hide Column.
    nameStep(pair.outline, tlLocalized(hide ? "Hide Column" : "Show Column"));
}
