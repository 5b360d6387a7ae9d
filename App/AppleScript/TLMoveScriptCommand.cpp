/*
 * Carries out a scripted move of rows, columns, enumeration members or named styles.
 * executeCommand reads the destination, keeps it in m_destination and makes its container the
 * receivers before the platform's execution runs. performDefaultImplementation depends on that
 * field: it settles the class of the moved objects, compares it with what the destination holds
 * and picks a mover. Rows have their own mover because they may change parents, while the other
 * three kinds go through _moveObjects and stay in their container.
 */
#include "App/AppleScript/TLMoveScriptCommand.h"

#include "App/AppleScript/TLColumnScriptability.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcMove, "tandrel.applescript")

const QString ToLocation = QStringLiteral("ToLocation");

const kit::ScriptClassDescription* classFor(const char* implementation) {
    return kit::ScriptClassDescription::classDescriptionForClass(QString::fromLatin1(implementation));
}

// Null counts as no, so a superclass description can be passed without checking that there is one.
bool implementsRows(const kit::ScriptClassDescription* description) {
    return description && description->implementationClassName() == QStringLiteral("TLItem");
}

// The named styles in order of the list, moved one by one to the place the index names before the move.
void moveNamedStyles(TLDocument& document, const QList<VSNamedStyle*>& styles, int index) {
    TLOutline* outline = document.outline();
    if (!outline || !outline->styleContext())
        return;
    VSNamedStyleList& list = outline->styleContext()->namedStyleList();
    // The anchor is kept as a pointer because indices shift with each move. An index below zero,
    // or at or past the count, gives no anchor and means the end of the list.
    const VSNamedStyle* anchor = index >= 0 && index < list.count() ? list.styleAtIndex(index).get() : nullptr;
    for (VSNamedStyle* style : styles) {
        // Looked up afresh on each pass, since earlier moves may have shifted the style.
        const int from = list.indexOfStyle(style);
        if (from < 0 || style == anchor)
            continue;
        // Without an anchor the count stands in, so each style goes to count - 1, the last place,
        // and the styles end up there in the order given.
        const int anchorIndex = anchor ? list.indexOfStyle(anchor) : list.count();
        // Taking out a style that stands before the anchor shifts the anchor down by one, hence
        // the minus one. With A, B, C, D and A, B moved to index 3, the anchor is D: A goes from 0
        // to 2, giving B, C, A, D, then B goes from 0 to 2, giving C, A, B, D.
        list.moveStyle(from, from < anchorIndex ? anchorIndex - 1 : anchorIndex);
    }
}

} // namespace

std::optional<kit::ScriptValue> objectToInsertRelativeToWithCommand(const kit::ScriptPositionalSpecifier& specifier,
                                                                    kit::ScriptCommand& command) {
    const kit::ScriptObjectSpecifier::Ptr& objectSpecifier = specifier.objectSpecifier();
    if (!objectSpecifier)
        return std::nullopt;
    if (!objectSpecifier->containerSpecifier())
        return objectSpecifier->objectsByEvaluatingWithContainers(command.evaluatedReceivers());
    return objectSpecifier->objectsByEvaluatingSpecifier();
}

kit::ScriptValue TLMoveScriptCommand::executeCommand() {
    // Read before evaluation: the destination's container becomes the receivers.
    const kit::ScriptValue location = arguments().value(ToLocation);
    kit::ScriptObjectSpecifier::Ptr destination;
    // A bare object specifier is recorded as unexpected but still serves as the destination. A
    // value that is neither leaves destination null and ends in the error below.
    if (const kit::ScriptPositionalSpecifier::Ptr positional = location.toLocation()) {
        destination = positional->objectSpecifier();
    } else if ((destination = location.toSpecifier())) {
        VBRecordBacktrace("NOTREACHED: move to an object specifier rather than a location");
    }
    if (!destination) {
        setScriptError(kit::ScriptError::RequiredArgumentsMissing,
                       kit::localized(QStringLiteral("No \"to\" argument specified for move command.")));
        return {};
    }
    // Has to be set before the execution below, because performDefaultImplementation dereferences
    // it without a null check.
    m_destination = destination;
    setReceiversSpecifier(destination->containerSpecifier());
    // The platform's execution only; a destination that names nothing fails there with "Can't get".
    kit::ScriptCommand::executeCommand();
    return {};
}

kit::ScriptValue TLMoveScriptCommand::performDefaultImplementation() {
    std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(*this, nullptr);
    if (!objects || objects->isEmpty())
        return {};
    const kit::ScriptClassDescription* rows = classFor("TLItem");
    const kit::ScriptClassDescription* columns = classFor("TLColumn");
    const kit::ScriptClassDescription* members = classFor("TLEnumerationMember");
    const kit::ScriptClassDescription* namedStyles = classFor("VSNamedStyle");
    // A null answer is treated as a misfit further down. The choice of mover compares pointers, so
    // only one of the four descriptions passed here can reach one.
    const kit::ScriptClassDescription* objectClass = requireObjectsInArray(*objects, {rows, columns, members, namedStyles});

    const kit::ScriptClassDescription* keyClass = m_destination->keyClassDescription();
    if (!keyClass) {
        setScriptError(kit::ScriptError::KeySpecifierEvaluation,
                       kit::formatString(QStringLiteral("Cannot determine class description for elements of container specifier %@."),
                                         {m_destination->debugDescription()}));
        return {};
    }
    // Rows fit when the key's class or its direct superclass is implemented by TLItem, so a key
    // typed one step below the row class is accepted too. The other kinds fit when their class is
    // the key's class or inherits from it.
    const bool fits = objectClass && (objectClass == rows ? implementsRows(keyClass) || implementsRows(keyClass->superclassDescription())
                                                          : objectClass->isKindOfScriptClassDescription(keyClass));
    if (!fits) {
        const kit::ScriptClassDescription* named = objectClass ? objectClass : objects->first().classDescription();
        setScriptError(kit::ScriptError::ArgumentsWrong,
                       kit::formatString(QStringLiteral("Attempted to move objects of class '%@' to a destination that requires "
                                                        "objects of class '%@'; make sure that the objects being moved are "
                                                        "compatible with the destination."),
                                         {named ? named->className() : QStringLiteral("?"), keyClass->className()}));
        return {};
    }
    if (objectClass == rows) {
        _executeMoveItemCommand(*objects);
    } else if (objectClass == columns) {
        _executeMoveColumnCommand(*objects);
    } else if (objectClass == members) {
        _executeMoveEnumerationMemberCommand(*objects);
    } else if (objectClass == namedStyles) {
        _executeMoveNamedStyleCommand(*objects);
    } else {
        // Reached only when objectClass is none of the four descriptions; a class added to the
        // list above needs a branch here as well.
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand, QStringLiteral("Cannot determine how to perform move."));
        qCWarning(lcMove).noquote() << kit::formatString(QStringLiteral("Move command not handled: %@"), {debugDescription()});
    }
    return {};
}

void TLMoveScriptCommand::_executeMoveItemCommand(const QList<kit::ScriptObject>& objects) {
    kit::ScriptObject container;
    QString key;
    int index = -1;
    if (!getInsertionContainer(*this, &container, &key, &index, ToLocation))
        return;
    TLItem* parent = container.as<TLItem>();
    if (!parent) {
        // A document as container means its top level, so the outline's root item becomes the
        // parent. A document without an outline leaves parent null and falls into the error below.
        if (TLDocument* document = container.as<TLDocument>())
            parent = document->outline() ? document->outline()->rootItem() : nullptr;
    }
    if (!parent) {
        VBRecordBacktrace("NOTREACHED: a row moved into something that is not a row");
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                       kit::localized(QStringLiteral("Attempted to move a row to a non-row container.")));
        return;
    }
    int childIndex = 0;
    // An index among descendents may point into a nested row, so parent and child index are both
    // taken from the converted location. A negative index skips the conversion and is treated like
    // one that names no row.
    if (key == QStringLiteral("descendents")) {
        std::optional<TLItemLocation> location =
            index < 0 ? std::nullopt : TLItemScriptability::convertDescendentIndexToItemLocation(*parent, index);
        if (location) {
            parent = location->parent();
            childIndex = location->childIndex();
        } else {
            childIndex = parent->countOfChildren(); // past the last row below: after the last child
        }
    } else if (key == QStringLiteral("scriptChildren")) {
        childIndex = index;
    } else {
        setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                       kit::localized(QStringLiteral("Can only move rows relative to the children elements.")));
        return;
    }
    // Rows are collected first and moved only after the loop, so a bad row late in the list leaves
    // the earlier ones where they were.
    QList<TLItem*> items;
    for (const kit::ScriptObject& object : objects) {
        TLItem* item = object.as<TLItem>();
        // Tested against the parent settled above, not the container the script named, because the
        // descendents branch can put the target inside a row being moved. If A holds B, moving A
        // into B would make A its own ancestor.
        if (parent == item || parent->isDescendantOfItem(item)) {
            setScriptError(kit::ScriptError::ArgumentsWrong,
                           kit::localized(QStringLiteral("Attempted to move a row to be a descendant of itself.")));
            return;
        }
        if (item->schema() != parent->schema()) {
            setScriptError(kit::ScriptError::ArgumentsWrong,
                           kit::localized(QStringLiteral("Attempted to move a row out of its document.")));
            return;
        }
        items.append(item);
    }
    parent->moveExistingItems(items, childIndex);
}

void TLMoveScriptCommand::_moveObjects(const QList<kit::ScriptObject>& objects, const QString& containerKey,
                                       const Mover& with) {
    kit::ScriptObject container;
    QString key;
    int index = -1;
    if (!getInsertionContainer(*this, &container, &key, &index, ToLocation))
        return;
    // The whole list is checked before the mover runs, so one stray object means that none is
    // moved. Identities are compared because own and container are separate script objects that
    // may stand for the same thing.
    for (const kit::ScriptObject& object : objects) {
        const kit::ScriptObject own = kit::valueForKey(object, containerKey).toObject();
        if (own.identity() != container.identity()) {
            const kit::ScriptClassDescription* ownClass = own.classDescription();
            setScriptError(kit::ScriptError::ReceiversCantHandleCommand,
                           kit::formatString(QStringLiteral("Attempted to move an object (%@) out of its container (%@)"),
                                             {object.classDescription()->className(),
                                              ownClass ? ownClass->className() : QStringLiteral("none")}));
            return;
        }
    }
    with(container, index);
}

void TLMoveScriptCommand::_executeMoveColumnCommand(const QList<kit::ScriptObject>& objects) {
    // Capturing objects by reference works because _moveObjects calls the mover before it returns
    // and does not keep it.
    _moveObjects(objects, QStringLiteral("scriptDocument"), [&objects](const kit::ScriptObject& container, int index) {
        QList<TLColumn*> columns;
        for (const kit::ScriptObject& object : objects)
            columns.append(object.as<TLColumn>());
        if (TLDocument* document = container.as<TLDocument>())
            TLColumnScriptability::moveScriptColumns(*document, columns, index);
    });
}

void TLMoveScriptCommand::_executeMoveEnumerationMemberCommand(const QList<kit::ScriptObject>& objects) {
    // Members belong to a column rather than to the document, so the column is both the value
    // compared and the container the mover expects.
    _moveObjects(objects, QStringLiteral("column"), [&objects](const kit::ScriptObject& container, int index) {
        QList<TLEnumerationMember*> members;
        for (const kit::ScriptObject& object : objects)
            members.append(object.as<TLEnumerationMember>());
        if (TLColumn* column = container.as<TLColumn>())
            TLColumnScriptability::moveScriptEnumerations(*column, members, index);
    });
}

void TLMoveScriptCommand::_executeMoveNamedStyleCommand(const QList<kit::ScriptObject>& objects) {
    // Membership is checked against the document, though the list itself hangs off the outline's
    // style context; moveNamedStyles does nothing when either of those is absent.
    _moveObjects(objects, QStringLiteral("scriptDocument"), [&objects](const kit::ScriptObject& container, int index) {
        QList<VSNamedStyle*> styles;
        for (const kit::ScriptObject& object : objects)
            styles.append(object.as<VSNamedStyle>());
        if (TLDocument* document = container.as<TLDocument>())
            moveNamedStyles(*document, styles, index);
    });
}

void TLRegisterMoveScriptCommand() {
    // The factory captures nothing and builds a new command on each call, so two moves do not
    // share an m_destination.
    kit::ScriptSuiteRegistry::shared().registerCommandClass(
        QStringLiteral("TLMoveScriptCommand"),
        [](const kit::ScriptCommandDescription& description) { return std::make_unique<TLMoveScriptCommand>(&description); });
}
