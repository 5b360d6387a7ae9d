/*
 * Implements the script commands that pick top or bottom rows, indent and outdent rows, organize
 * rows by columns, and turn tokens into text. Top and bottom share pickRows, and indent and
 * outdent share changeLevel, which works through a window's tree, while organize goes straight to
 * the outline. Organize and the level changes run their checks before they touch the outline and
 * report a refusal as the script error on the command. The token command stands apart: it needs no
 * document and only builds a string.
 */
#include "App/AppleScript/TLRowScriptCommands.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QDateTime>

namespace {

const kit::ScriptClassDescription* rowClass() {
    return kit::ScriptClassDescription::classDescriptionForClass(QStringLiteral("TLItem"));
}

// The direct parameter as rows; nullopt (the helper said why) when it holds anything else.
std::optional<QList<TLItem*>> commandRows(kit::ScriptCommand& command) {
    std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, rowClass());
    if (!objects)
        return std::nullopt;
    QList<TLItem*> rows;
    for (const kit::ScriptObject& object : *objects) {
        if (TLItem* row = object.as<TLItem>())
            rows.append(row);
    }
    return rows;
}

kit::ScriptValue rowList(const QList<TLItem*>& rows) {
    kit::ScriptValue::List list;
    for (TLItem* row : rows)
        list.append(TLItemScriptability::scriptObject(row));
    return kit::ScriptValue(list);
}

std::shared_ptr<TLDocument> valueInOrderedDocumentsWithUniqueID(const QString& identifier) {
    // Asking for the shared controller is avoided when there is none yet; no controller means no
    // open documents to search.
    if (!kit::DocumentController::exists())
        return nullptr;
    for (const auto& document : kit::DocumentController::shared().orderedDocuments()) {
        // The first match decides: if that document is not a TLDocument the cast gives null and
        // the search does not go on.
        if (document->scriptIdentifier() == identifier)
            return std::dynamic_pointer_cast<TLDocument>(document);
    }
    return nullptr;
}

// The rows grouped by document, each document's top or bottom rows together.
kit::ScriptValue pickRows(TLScriptCommand& command, bool top) {
    std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, rowClass());
    if (!objects)
        return {};
    // Grouping comes first because top and bottom are worked out among the rows of one document.
    // Rows without a document all share one key.
    const QHash<QString, QList<kit::ScriptObject>> groups =
        command.groupObjects(*objects, [](const kit::ScriptObject& object) {
            TLItem* row = object.as<TLItem>();
            std::shared_ptr<TLDocument> document = row ? TLItemScriptability::scriptDocument(*row) : nullptr;
            return document ? document->scriptIdentifier() : QString();
        });
    kit::ScriptValue::List answer;
    // A hash has no fixed order, so a script that passes rows from several documents cannot count
    // on which document's rows come first in the answer.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // Leaves out groups whose identifier matches no open document.
        if (!valueInOrderedDocumentsWithUniqueID(it.key()))
            continue;
        QList<TLItem*> rows;
        for (const kit::ScriptObject& object : it.value())
            rows.append(object.as<TLItem>());
        const QList<TLItem*> picked = top ? TLItem::topItemsFromArray(rows) : TLItem::bottomItemsFromArray(rows);
        for (TLItem* row : picked)
            answer.append(TLItemScriptability::scriptObject(row));
    }
    return kit::ScriptValue(answer);
}

// Indent and outdent: through the front window's tree, as the user's own commands go.
void changeLevel(TLScriptCommand& command, bool indent) {
    std::optional<QList<TLItem*>> rows = commandRows(command);
    if (!rows)
        return;
    if (rows->isEmpty()) {
        command.setScriptError(TLScriptCommand::ErrorNumber,
                               kit::localizedFormat(QStringLiteral("No rows given to \"%@\" command."), {command.commandName()}));
        return;
    }
    // Only the first row is asked for its outline, which then supplies the document, window, tree
    // and undo manager for the whole list.
    TLOutline* outline = rows->first()->outline();
    if (!outline || !outline->isEditable()) {
        command.setScriptError(TLScriptCommand::ErrorNumber, kit::localized(QStringLiteral("This document is not editable.")));
        return;
    }
    std::shared_ptr<TLDocument> document = TLDocument::documentWithOutline(outline);
    TLWindowController* window = document ? document->windowController() : nullptr;
    ContentTreeController* tree = window ? window->treeController() : nullptr;
    if (!tree) {
        // Nothing can move without the window's tree; saying so keeps the script from believing it did.
        command.setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                               kit::localized(QStringLiteral("Cannot indent or outdent rows of a document without a window.")));
        return;
    }
    // Tree methods work on nodes rather than on rows, so the rows are translated first. When that
    // fails the command ends here without setting an error of its own, which is why the call is
    // given the command.
    std::optional<QList<TLItemTreeNode*>> nodes = tree->collectNodesFromNodesOrObjects(*rows, command);
    if (!nodes)
        return;
    kit::Error error;
    QObject* editor = window->outlineView();
    // The two directions differ only in this call and in the undo name below; a false result
    // carries its reason in error.
    const bool changed = indent ? tree->indentNodes(*nodes, editor, &error) : tree->outdentNodes(*nodes, editor, &error);
    if (!changed) {
        command.setScriptError(kit::ScriptError::ArgumentsWrong, error.localizedDescription());
        return;
    }
    // Comes after the change has succeeded, so a refused indent leaves the undo name alone. An
    // outline without an undo manager is still changed, only without a name.
    if (kit::UndoManager* undo = outline->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(indent ? QStringLiteral("Indent") : QStringLiteral("Outdent")));
}

QString sameDocumentMessage() {
    return kit::localized(
        QStringLiteral("The organize command requires the rows, columns and destination to be in the same document."));
}

// A date style (1-4) or time style (1-4) by token name; both none for a custom pattern.
std::pair<int, int> stylesForToken(const QString& token) {
    // In each entry exactly one half is set: "long-date-format" gives a long date and no time,
    // "short-time-format" no date and a short time.
    static const QHash<QString, std::pair<int, int>> styles{
        {QStringLiteral("short-date-format"), {TLDateFormatter::ShortStyle, TLDateFormatter::NoStyle}},
        {QStringLiteral("medium-date-format"), {TLDateFormatter::MediumStyle, TLDateFormatter::NoStyle}},
        {QStringLiteral("long-date-format"), {TLDateFormatter::LongStyle, TLDateFormatter::NoStyle}},
        {QStringLiteral("full-date-format"), {TLDateFormatter::FullStyle, TLDateFormatter::NoStyle}},
        {QStringLiteral("short-time-format"), {TLDateFormatter::NoStyle, TLDateFormatter::ShortStyle}},
        {QStringLiteral("medium-time-format"), {TLDateFormatter::NoStyle, TLDateFormatter::MediumStyle}},
        {QStringLiteral("long-time-format"), {TLDateFormatter::NoStyle, TLDateFormatter::LongStyle}},
        {QStringLiteral("full-time-format"), {TLDateFormatter::NoStyle, TLDateFormatter::FullStyle}},
    };
    // An unknown token gives none for both halves, which formattedNow takes as the sign to read
    // the token as a pattern.
    return styles.value(token, {TLDateFormatter::NoStyle, TLDateFormatter::NoStyle});
}

QString formattedNow(const QString& token) {
    const auto [dateStyle, timeStyle] = stylesForToken(token);
    TLDateFormatter formatter(dateStyle, timeStyle);
    // The order of the tests matters: setDateFormat runs only when both styles are none, so a
    // named style is not overwritten by its own token. A pattern the formatter refuses gives empty
    // text rather than an error.
    if (dateStyle == TLDateFormatter::NoStyle && timeStyle == TLDateFormatter::NoStyle &&
        !formatter.setDateFormat(token))
        return {};
    // The clock is read for each token, so two tokens in one list may fall on either side of a
    // second or of midnight.
    return formatter.stringFromDate(QDateTime::currentDateTime());
}

} // namespace

kit::ScriptValue TLTopRowsScriptCommand::performDefaultImplementation() {
    return pickRows(*this, true);
}

kit::ScriptValue TLBottomRowsScriptCommand::executeCommand() {
    // The platform's execution only: no error-100 frame, no undo-group timer.
    return kit::ScriptCommand::executeCommand();
}

kit::ScriptValue TLBottomRowsScriptCommand::performDefaultImplementation() {
    return pickRows(*this, false);
}

// Answers nothing in either case; whether the rows moved shows only in the script error that
// changeLevel sets.
kit::ScriptValue TLIndentScriptCommand::performDefaultImplementation() {
    changeLevel(*this, true);
    return {};
}

kit::ScriptValue TLOutdentScriptCommand::performDefaultImplementation() {
    changeLevel(*this, false);
    return {};
}

// Checks rows, columns and destination in turn, and leaves the outline untouched until all of them
// have passed.
kit::ScriptValue TLOrganizeRowsScriptCommand::performDefaultImplementation() {
    const bool prune = argument(QStringLiteral("Prune")).toBool();
    std::optional<QList<TLItem*>> rows = commandRows(*this);
    if (!rows)
        return {};
    // Tests for an empty list before asking for the last row. With no rows the command ends
    // quietly, without an error set here.
    TLOutline* outline = rows->isEmpty() ? nullptr : rows->last()->outline();
    if (!outline)
        return {};
    TLSchema* schema = outline->baseSchema();
    // The schema stands for the document: every row, every column and the destination must share
    // the one found through the last row.
    for (TLItem* row : *rows) {
        if (row->schema() != schema) {
            setScriptError(ErrorNumber, sameDocumentMessage());
            return {};
        }
    }

    std::optional<QList<kit::ScriptObject>> columnObjects = collectFlattenedObjectsFromArguments(
        *this, argument(QStringLiteral("Columns")),
        kit::ScriptClassDescription::classDescriptionForClass(QStringLiteral("TLColumn")));
    if (!columnObjects)
        return {};
    QList<TLColumn*> columns;
    // Columns are kept in the order the script gave them, and that is the order organizeItems
    // receives.
    for (const kit::ScriptObject& object : *columnObjects) {
        if (TLColumn* column = object.as<TLColumn>())
            columns.append(column);
    }
    if (columns.isEmpty()) {
        // "organized" as the message has always read.
        setScriptError(ErrorNumber, kit::localized(QStringLiteral(
                                        "The organize command requires a list of columns by which to organized the rows.")));
        return {};
    }
    for (TLColumn* column : columns) {
        if (column->schema() != schema) {
            setScriptError(ErrorNumber, sameDocumentMessage());
            return {};
        }
    }
    if (columns.contains(schema->outlineColumn())) {
        setScriptError(ErrorNumber,
                       kit::localized(QStringLiteral("Cannot organize rows by the outline column which already organizes them.")));
        return {};
    }

    const kit::ScriptObject underObject = argument(QStringLiteral("Under")).toObject();
    TLItem* under = underObject.as<TLItem>();
    // A document is accepted in place of a row and stands for its top level, through the outline's
    // root item. A document without an outline leaves under null and gets the same error as a
    // missing parameter.
    if (!under) {
        if (TLDocument* document = underObject.as<TLDocument>())
            under = document->outline() ? document->outline()->rootItem() : nullptr;
    }
    if (!under) {
        setScriptError(ErrorNumber, kit::localized(QStringLiteral(
                                        "The organize command requires a row or document for the \"under\" parameter.")));
        return {};
    }
    if (under->schema() != schema) {
        setScriptError(ErrorNumber, sameDocumentMessage());
        return {};
    }
    // Also catches a destination somewhere below one of the rows, not just the row itself. If A
    // holds B, organizing A under B would place A inside its own branch.
    for (TLItem* row : *rows) {
        if (row == under || under->isDescendantOfItem(row)) {
            setScriptError(ErrorNumber, kit::localized(QStringLiteral(
                                            "The \"under\" parameter was also supplied as one of the rows to organize.")));
            return {};
        }
    }
    outline->organizeItems(*rows, under, columns, prune);
    return {};
}

kit::ScriptValue TLFormatTokensScriptCommand::performDefaultImplementation() {
    QString text;
    // Held in a std::function so that it can call itself for nested lists. It captures by
    // reference, so all levels add to the same text, in the order the tokens are met.
    std::function<void(const kit::ScriptValue&)> append = [&](const kit::ScriptValue& token) {
        switch (token.type()) {
        case kit::ScriptValue::Type::List:
            // Lists are flattened to any depth with no separator: the tokens "a", {"b", {"c"}}
            // give "abc".
            for (const kit::ScriptValue& element : token.toList())
                append(element);
            break;
        case kit::ScriptValue::Type::Text:
            text += token.toText();
            break;
        case kit::ScriptValue::Type::Record: {
            // A record counts only when its dateFormat is text; one without it, or with another
            // type there, adds nothing.
            const kit::ScriptValue format = token.toRecord().value(QStringLiteral("dateFormat"));
            if (format.type() == kit::ScriptValue::Type::Text)
                text += formattedNow(format.toText());
            break;
        }
        default:
            break; // anything else is no token
        }
    };
    append(directParameter());
    return kit::ScriptValue(text);
}

void TLRegisterRowScriptCommands() {
    kit::ScriptSuiteRegistry& registry = kit::ScriptSuiteRegistry::shared();
    // The command type is a template parameter that cannot be deduced from the arguments, which is
    // why the calls below spell out operator(). The inner lambda captures nothing, so it does not
    // depend on this function's locals after it returns.
    auto add = [&registry]<class Command>(const char* name) {
        registry.registerCommandClass(QString::fromLatin1(name), [](const kit::ScriptCommandDescription& description) {
            return std::make_unique<Command>(&description);
        });
    };
    add.operator()<TLTopRowsScriptCommand>("TLTopRowsScriptCommand");
    add.operator()<TLBottomRowsScriptCommand>("TLBottomRowsScriptCommand");
    add.operator()<TLIndentScriptCommand>("TLIndentScriptCommand");
    add.operator()<TLOutdentScriptCommand>("TLOutdentScriptCommand");
    add.operator()<TLOrganizeRowsScriptCommand>("TLOrganizeRowsScriptCommand");
    add.operator()<TLFormatTokensScriptCommand>("TLFormatTokensScriptCommand");
}
