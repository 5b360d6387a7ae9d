/*
 * Keeps the view columns of a row layout in step with the outline's model columns. It picks a cell
 * creator from a column's value class, copies the model column's settings and width onto the view
 * column, and reorders the layout to match the columns that should be shown. New columns come
 * either from the caller's insert function or, for the status and row-heading columns, from the
 * column map, which calls back into updateTableColumn for the status column. Outline, editor state
 * and column map are shared by these steps, and synchronizing does nothing if one of them is null.
 */
#include "App/Content/CommonContentItemTreeController.h"

#include "App/Content/ColumnMap.h"
#include "App/Content/TableColumn.h"
#include "App/Inspectors/TLEnumerationTreeController.h"
#include "Frameworks/TLDataTypes/TLEnumerationNameFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLCheckboxCell.h"
#include "Frameworks/TLView/TLDatePickerCell.h"
#include "Frameworks/TLView/TLNoteIconCell.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLSmartCompletionCell.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskBase/VBAssertions.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcColumns, "tandrel.app.columns")

namespace {

// Pop-up list cells complete from a tree controller over the column's list and show its members by name. The
// prototype is made once per creator; every cell is made from it.
TLTableColumnCellCreator::Ptr popUpListCellCreator(const TLColumn* column) {
    // One controller serves both the cells' completion and the formatter. The second function
    // below holds a reference to it, so it lives as long as the formatter does.
    auto controller = std::make_shared<TLEnumerationTreeController>(column->enumeration());
    auto formatter = std::make_shared<TLEnumerationNameFormatter>(
        [](const QVariant& value) {
            // A value that holds no member shows as empty text.
            const auto member = value.value<TLEnumerationMemberPtr>();
            return member ? member->name() : QString();
        },
        [controller](const QString& name) {
            // The list is asked of the controller at each lookup, so the function stores no list
            // pointer of its own. Text that names no member gives an invalid value.
            TLEnumeration* list = controller->enumeration();
            TLEnumerationMemberPtr member = list ? list->memberForString(name) : nullptr;
            return member ? QVariant::fromValue(member) : QVariant();
        });
    auto prototype = std::make_shared<TLSmartCompletionPrototypeCell>();
    prototype->setEditable(true);
    prototype->setTreeController(controller);
    prototype->setObjectValue({});
    prototype->setFormatter(QVariant::fromValue(TLFormatterPtr(formatter)));
    return TLTableColumnCellCreator::cellCreatorWithClass<TLSmartCompletionCell>(
        [prototype]() -> TLOutlineViewCellPtr { return prototype->makeCell(); });
}

// Date cells take the moment each is made as their default date, with the formatter the column had when the
// creator was made.
TLTableColumnCellCreator::Ptr dateCellCreator(const TLColumn* column) {
    // Copied so that the creator does not depend on the column staying alive. A formatter changed
    // later takes effect through a new creator, which updateTableColumn sets on each call.
    const QVariant formatter = column->formatter();
    return TLTableColumnCellCreator::cellCreatorWithClass<TLDatePickerCell>([formatter]() -> TLOutlineViewCellPtr {
        auto cell = std::make_unique<TLDatePickerCell>();
        cell->setDefaultDate(QDateTime::currentDateTime());
        cell->setFormatter(formatter);
        return cell;
    });
}

} // namespace

CommonContentItemTreeController::~CommonContentItemTreeController() = default;

TLTableColumnCellCreator::Ptr CommonContentItemTreeController::dataCellCreatorForModelColumn(const TLColumn* column,
                                                                                             TLOutlineView*, bool) {
    if (!column)
        return nullptr;
    // Answered before the value classes are looked at, so a note column gets its icon cell
    // whatever its values are.
    if (column->isNoteColumn())
        return TLTableColumnCellCreator::cellCreatorWithClass<TLNoteIconCell>();

    // The first matching class wins. An enumeration column without a list matches no branch and
    // ends in the warning below with a null result.
    TLTableColumnCellCreator::Ptr creator;
    if (column->valuesInheritFromClass(TLValueClass::TextStorage))
        creator = TLTableColumnCellCreator::textCellCreatorWithFormatter(column->formatter());
    else if (column->valuesInheritFromClass(TLValueClass::Population))
        creator = TLTableColumnCellCreator::cellCreatorWithClass<TLCheckboxCell>();
    else if (column->valuesInheritFromClass(TLValueClass::Date))
        creator = dateCellCreator(column);
    else if (column->valuesInheritFromClass(TLValueClass::Number) ||
             column->valuesInheritFromClass(TLValueClass::Duration))
        creator = TLTableColumnCellCreator::textCellCreatorWithFormatter(column->formatter());
    else if (column->valuesInheritFromClass(TLValueClass::EnumerationMember) && column->enumeration())
        creator = popUpListCellCreator(column);

    if (!creator) {
        qCWarning(lcColumns).noquote() << QStringLiteral("Unknown column type '%1'")
                                              .arg(column->type() ? column->type()->identifier() : QString());
        return nullptr;
    }
    // Wrapped last, so the outline cell can contain whichever content cell was chosen above.
    if (column->isOutlineColumn())
        creator = TLTableColumnCellCreator::outlineCellCreatorWithContentCellCreator(creator);
    return creator;
}

TLTableColumnCellCreator::Ptr CommonContentItemTreeController::cellCreatorForModelColumn(const TLColumn* column,
                                                                                         TLOutlineView* outlineView,
                                                                                         bool isPrinting) const {
    // The data cell creator is used as it is; updateTableColumn asks through this method.
    return dataCellCreatorForModelColumn(column, outlineView, isPrinting);
}

// Sets the settings first and the width last, since the minimum width depends on the cell creator.
// It can be called again for a column already in a layout.
void CommonContentItemTreeController::updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn,
                                                        TLOutlineView* outlineView, bool isPrinting) {
    if (!tableColumn || !modelColumn)
        return;
    const bool isNoteColumn = modelColumn->isNoteColumn();

    tableColumn->setTitle(modelColumn->title());
    // The note column's background is left as it was.
    if (!isNoteColumn)
        tableColumn->setBackgroundColor(modelColumn->backgroundColor());
    tableColumn->setCellCreator(cellCreatorForModelColumn(modelColumn, outlineView, isPrinting));
    if (ColumnMap* map = columnMap())
        tableColumn->setValueClass(map->valueClassForModelColumn(modelColumn));

    // Only text storage columns are edited dynamically and accept rich text; the note column shows
    // an icon here, so it is excluded even if its values are text.
    const bool richText = !isNoteColumn && modelColumn->valuesInheritFromClass(TLValueClass::TextStorage);
    tableColumn->setShouldEditDynamically(richText);
    tableColumn->setShouldAllowRichText(richText);
    tableColumn->setUsesFieldEditor(modelColumn->usesFieldEditor());
    tableColumn->setAlignment(modelColumn->alignment());
    // The outline column and the note icon column cannot be removed.
    tableColumn->setCanBeRemoved(!modelColumn->isOutlineColumn() && !isNoteColumn);
    tableColumn->setIsNoteIconColumn(isNoteColumn);
    tableColumn->setPrints(!isNoteColumn && modelColumn->prints());

    // Width: our own writes must not come back to us as width changes to push into the editor state.
    if (!isPrinting)
        setPushingColumnWidth(true);
    const auto& creator = tableColumn->cellCreator();
    // Without a creator, as for an unknown column type, the column's own minimum applies.
    const double minimumWidth = creator ? creator->minimumWidthForCell() : tableColumn->minimumWidth();
    // The note column is always set to the minimum, while others are only widened: with a minimum
    // of 34, a width of 20 becomes 34 and one of 50 stays. The new width also goes into the view
    // column's editor state, if it has one.
    if (isNoteColumn || tableColumn->width() < minimumWidth) {
        tableColumn->setWidth(minimumWidth);
        if (auto* viewColumn = dynamic_cast<TableColumn*>(tableColumn))
            if (TLColumnEditorState* state = viewColumn->editorState())
                state->setWidth(minimumWidth);
    }
    if (TLEditorState* windowState = editorState()) {
        // A state that never had a width (a column new to this window) starts at the column's default.
        const double stored = windowState->editorStateForColumn(modelColumn)->width();
        // With a default of 120, a stored 0 gives 120 and a stored 80 gives 80. This write comes
        // last, so it replaces the width set above.
        tableColumn->setWidth(stored > 0 ? stored : modelColumn->defaultWidth());
    }
    // Matches the call before the width code. A return added between the two would leave the flag
    // set. When printing, neither call is made.
    if (!isPrinting)
        setPushingColumnWidth(false);
}

ColumnMap* CommonContentItemTreeController::columnMap() const {
    // There is no map at this level: a subclass that uses updateTableColumn or
    // synchronizeLayoutColumns has to override this.
    VBRequestConcreteImplementation();
}

// Walks the wanted columns from left to right, moving or inserting so that all positions already
// passed are right. The result is true only if a table column was moved or inserted; changes to
// the status and heading columns are not reported.
bool CommonContentItemTreeController::synchronizeLayoutColumns(TLRowLayout* layout,
                                                               const std::function<bool(TLColumn*)>& shown,
                                                               const std::function<void(TLColumn*, int)>& insert,
                                                               bool includingNoteColumn) {
    TLOutline* o = outline();
    TLEditorState* state = editorState();
    ColumnMap* map = columnMap();
    if (!layout || !o || !state || !map)
        return false;
    TLSchema* schema = o->baseSchema();
    QList<TLColumn*> wanted;
    for (TLColumn* column : schema->columnsSortedByRankInEditorState(state, true, includingNoteColumn))
        if (shown(column))
            wanted << column;
    // If the filter rejects everything, the outline column is still shown, so the list is never
    // empty.
    if (wanted.isEmpty())
        wanted << schema->outlineColumn();

    bool changed = false;
    // Taken once and not raised by inserts. From [A] to [B, A], B goes in at 0; position 1 then
    // counts as past the end, but the identifier lookup still finds A there, so it is moved in
    // place and not inserted twice.
    const int count = layout->countOfTableColumns();
    int position = 0;
    bool statusSeen = false;
    for (TLColumn* column : wanted) {
        if (column->isStatusColumn()) {
            // A hidden status column leaves statusSeen false, so it is taken out of the layout
            // after the loop.
            if (!state->isStatusColumnVisibleInSchema(schema))
                continue;
            statusSeen = true;
            TLTableColumn* status = layout->statusColumn();
            // Made again when the slot is empty or presents another model column. The continue
            // below skips the increment, because the status column takes no table position.
            if (!status || map->modelColumnForViewColumn(status) != column)
                map->makeTableColumnFromItemTreeColumn(itemTreeColumnForColumn(column), layout, 0, *this);
            continue;
        }
        TLTableColumn* atPosition = position < count ? layout->tableColumnAtIndex(position) : nullptr;
        // From [A, B, C] to [A, C, B]: A matches, C is found at 2 and moved to 1, and then B
        // matches at 2. Nothing is removed here, so an unwanted column is pushed to the right.
        if (!atPosition || map->modelColumnForViewColumn(atPosition) != column) {
            // The identifier comes from the map, because the note icon's view column does not go
            // by its model column's identifier.
            TLTableColumn* existing = layout->tableColumnWithIdentifier(map->viewColumnIdentifierForModelColumn(column));
            const int from = existing ? layout->indexOfTableColumn(existing) : -1;
            if (from >= 0)
                layout->moveColumnAtIndex(from, position);
            else
                insert(column, position);
            changed = true;
        }
        // The insert function must place its column exactly at the position it is given, or the
        // following comparisons look at the wrong columns.
        ++position;
    }
    // Runs after the loop so that the outline column, whose background the heading takes, is
    // already in place.
    map->createHeadingTableColumnIfNeededForLayout(layout, this);
    if (!statusSeen)
        map->removeStatusColumnFromLayout(layout);
    return changed;
}
