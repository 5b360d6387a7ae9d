/*
 * Builds the table through which scripts read and change the running application: it binds
 * property, element and command names to C++ lambdas for the application, its documents, document
 * types, column types and XSL plug-ins. A script request reaches a lambda as an untyped object
 * pointer, which is cast back to its class and passed on to the model, the document or the row and
 * column helpers. A document answers row requests through its outline's root row, so much of its
 * table is made by wrapping the accessors already bound for rows. That makes the order of steps in
 * TLInstallScripting matter: rows have to be bound before documents. New documents take a two-step
 * path, in which the application first makes the object and the documents element then inserts it
 * and gives it windows.
 */
#include "App/AppleScript/TLApplicationScripting.h"

#include "App/AppleScript/TLColumnScriptability.h"
#include "App/AppleScript/TLDocumentTypeDescription.h"
#include "App/AppleScript/TLImportScriptCommand.h"
#include "App/AppleScript/TLOpenScriptCommands.h"
#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLMoveScriptCommand.h"
#include "App/AppleScript/TLRowScriptCommands.h"
#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLFindPattern.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSScriptText.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/UndoManager.h"
#include "App/AppleScript/VAApplicationTLExtensions.h"
#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "App/Window/TLWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

// Keeps the class-description memo's load action in the program (the linker drops unreferenced objects).
extern const bool g_scriptClassDescriptionKeysMemoRegistered;

namespace {

// Lists the documents in the controller's own order, which is the order scripts index them by.
// Without a controller the list is empty and shared() is not called.
QList<std::shared_ptr<TLDocument>> scriptDocuments() {
    QList<std::shared_ptr<TLDocument>> documents;
    if (!kit::DocumentController::exists())
        return documents;
    for (const auto& document : kit::DocumentController::shared().orderedDocuments()) {
        // Documents of other classes are left out, so script positions count TLDocument objects
        // alone. With a TLDocument, some other document and a second TLDocument in the controller,
        // the last one has index 1 here, not 2.
        if (auto outline = std::dynamic_pointer_cast<TLDocument>(document))
            documents.append(outline);
    }
    return documents;
}

// The top-level object that TLInstallScripting hands to the registry as a function, so the
// application is looked up at each request and not at installation. Before there is an application
// the result is an empty object.
kit::ScriptObject applicationObject() {
    // The reference below comes from shared_ptr's aliasing constructor with an empty owner: get()
    // returns the application while the use count stays zero. Letting go of the last copy
    // therefore deletes nothing, but a weak_ptr made from it would count as expired at once.
    TLApplication* application = TLApplication::sharedApplication();
    // The application object outlives every command; the reference does not own it.
    return application ? kit::ScriptObject::of(std::shared_ptr<TLApplication>(std::shared_ptr<void>(), application))
                       : kit::ScriptObject();
}

// The document the application made for the script joins the controller with its windows.
void insertInOrderedDocuments(const kit::ScriptObject& value) {
    // A value that yields no TLDocument, or a missing controller, raises the exception before
    // anything has changed. The position a script asks for does not get this far: the
    // orderedDocuments binding drops the index, and the controller decides the order.
    auto document = value.shared<TLDocument>();
    if (!document || !kit::DocumentController::exists())
        throw kit::Exception::invalidArgument(QStringLiteral("Only new documents can be added to the documents."));
    // The controller has the document before its windows are made and shown. Window controllers
    // are made only when there are none, so a document that already brought its own does not get a
    // second set.
    kit::DocumentController::shared().addDocument(document);
    if (document->windowControllers().isEmpty())
        document->makeWindowControllers();
    // Runs once the window controllers exist and before the windows appear, so whatever it changes
    // is in place when they are first shown.
    document->prepareForScripting();
    document->showWindows();
}

// Wraps a list element by element in the same order, so an index into the result is also an index
// into the source list. T is deduced, which lets documents, document types and plug-ins share it.
template <class T>
QList<kit::ScriptObject> objectsOf(const QList<std::shared_ptr<T>>& list) {
    QList<kit::ScriptObject> objects;
    for (const auto& element : list)
        objects.append(kit::ScriptObject::of(element));
    return objects;
}

// Takes the list as a pointer to a member function, so one pair of lambdas serves the all,
// readable and writable type lists. The pointer is captured by value and called on the application
// at each request. The void pointer has to be a TLApplication, since the static cast checks
// nothing.
kit::ScriptElementAccessors documentTypeAccessors(
    QList<std::shared_ptr<TLDocumentTypeDescription>> (TLApplication::*list)() const) {
    return {.valuesFor = [list](void* application) {
                return objectsOf((static_cast<TLApplication*>(application)->*list)());
            },
            .valueInWithName = [list](void* application, const QString& name) {
                // Names are matched against the raw type without regard to case, and the first
                // match in list order wins. No match gives an empty object, not an error.
                for (const auto& type : (static_cast<TLApplication*>(application)->*list)())
                    if (type->rawType().compare(name, Qt::CaseInsensitive) == 0)
                        return kit::ScriptObject::of(type);
                return kit::ScriptObject();
            }};
}

// Binds the application and the three helper classes its elements return. A property given one
// lambda can only be read here, and one given two can also be set. The lambdas run later, on
// request, so nothing is asked of the application while binding.
void bindApplication() {
    namespace ext = VAApplicationTLExtensions;
    using Binding = kit::ScriptClassBinding<TLApplication>;
    Binding binding(QStringLiteral("TLApplication"));
    binding
        .property(QStringLiteral("name"),
                  [](TLApplication&) { return kit::Bundle::mainBundle()->objectForInfoDictionaryKey(kit::InfoKey::Name).toString(); })
        .property(QStringLiteral("version"),
                  [](TLApplication&) {
                      return kit::Bundle::mainBundle()->objectForInfoDictionaryKey(kit::InfoKey::ShortVersion).toString();
                  })
        .property(QStringLiteral("buildNumber"), [](TLApplication& application) { return ext::buildNumber(application); })
        .property(QStringLiteral("promptOnFileFormatUpgrade"),
                  [](TLApplication& application) { return ext::promptOnFileFormatUpgrade(application); },
                  [](TLApplication& application, const kit::ScriptValue& value) {
                      ext::setPromptOnFileFormatUpgrade(application, value.toBool());
                  })
        .property(QStringLiteral("importedFilesShouldStoreCompressed"),
                  [](TLApplication& application) { return ext::importedFilesShouldStoreCompressed(application); },
                  [](TLApplication& application, const kit::ScriptValue& value) {
                      ext::setImportedFilesShouldStoreCompressed(application, value.toBool());
                  })
        .elements(QStringLiteral("orderedDocuments"),
                  {.valuesFor = [](void*) { return objectsOf(scriptDocuments()); },
                   .insertIn = [](void*, const kit::ScriptObject& value, int) { insertInOrderedDocuments(value); }})
        .elements(QStringLiteral("xslTransforms"),
                  {.valuesFor = [](void* application) { return objectsOf(ext::xslTransforms(Binding::self(application))); },
                   .valueInAtIndex =
                       [](void* application, int index) {
                           return kit::ScriptObject::of(ext::valueInXslTransformsAtIndex(Binding::self(application), index));
                       },
                   .valueInWithUniqueID =
                       [](void* application, const kit::ScriptValue& identifier) {
                           // The identifier arrives as a script value and is compared as text. It
                           // is the counterpart of the TLXSLPlugin specifier below, which puts
                           // plugin.identifier() into a unique ID specifier for the same key.
                           return kit::ScriptObject::of(
                               ext::valueInXslTransformsWithUniqueID(Binding::self(application), identifier.toText()));
                       },
                   .insertIn =
                       [](void* application, const kit::ScriptObject& value, int index) {
                           // A negative index stands for an insertion without a position and goes
                           // to the call that takes none. From 0 up, the index is passed on as it
                           // is, so 0 is a real position and must not be treated as unset.
                           if (index < 0)
                               ext::insertInXslTransforms(Binding::self(application), value);
                           else
                               ext::insertInXslTransformsAtIndex(Binding::self(application), value, index);
                       },
                   .removeFromAtIndex =
                       [](void* application, int index) { ext::removeFromXslTransformsAtIndex(Binding::self(application), index); },
                   .replaceIn =
                       [](void* application, const kit::ScriptObject& value, int index) {
                           ext::replaceInXslTransformsAtIndex(Binding::self(application), value, index);
                       }})
        .elements(QStringLiteral("scriptDocumentTypes"), documentTypeAccessors(&TLApplication::scriptDocumentTypes))
        .elements(QStringLiteral("scriptReadableDocumentTypes"),
                  documentTypeAccessors(&TLApplication::scriptReadableDocumentTypes))
        .elements(QStringLiteral("scriptWritableDocumentTypes"),
                  documentTypeAccessors(&TLApplication::scriptWritableDocumentTypes))
        .elements(QStringLiteral("scriptColumnTypes"),
                  {.valuesFor =
                       [](void* application) {
                           QList<kit::ScriptObject> objects;
                           // The column types are plain pointers, wrapped without ownership in the
                           // same way as the application object. They have to outlive the script
                           // objects that refer to them.
                           for (const TLColumnType* type : Binding::self(application).scriptColumnTypes())
                               objects.append(kit::ScriptObject::of(std::shared_ptr<const TLColumnType>(std::shared_ptr<void>(), type)));
                           return objects;
                       }})
        .handler(QStringLiteral("handleUnhoistScriptCommand"),
                 [](TLApplication& application, kit::ScriptCommand& command) {
                     return application.handleUnhoistScriptCommand(command);
                 });
    // This hook is set on the binding's implementation directly and not in the chain above. It
    // leads to TLApplication::newScriptingObjectOfClass further down, which makes the object but
    // does not insert it; insertion goes through the insertIn accessor of the element.
    binding.impl().newScriptingObjectOfClass = [](void* application, const kit::ScriptClassDescription* objectClass,
                                                  const QString& key, const kit::ScriptValue& contents,
                                                  const kit::ScriptValue::Record& properties) {
        return Binding::self(application).newScriptingObjectOfClass(objectClass, key, contents, properties);
    };

    kit::ScriptClassBinding<TLDocumentTypeDescription>(QStringLiteral("TLDocumentTypeDescription"))
        .property(QStringLiteral("identifier"), [](TLDocumentTypeDescription& type) { return type.identifier(); })
        .property(QStringLiteral("localizedDescription"),
                  [](TLDocumentTypeDescription& type) { return type.localizedDescription(); })
        .objectSpecifier([](TLDocumentTypeDescription& type) { return type.objectSpecifier(); });
    kit::ScriptClassBinding<TLColumnType>(QStringLiteral("TLColumnType"))
        .property(QStringLiteral("identifier"), [](TLColumnType& type) { return type.identifier(); })
        .property(QStringLiteral("displayName"), [](TLColumnType& type) { return type.displayName(); })
        .objectSpecifier([](TLColumnType& type) {
            // A column type is referred to by its display name within the application's
            // scriptColumnTypes, so the key here has to stay equal to the one bound above.
            return kit::ScriptObjectSpecifier::name(kit::ScriptClassDescription::forType<TLApplication>(), nullptr,
                                                    QStringLiteral("scriptColumnTypes"), type.displayName());
        });
    kit::ScriptClassBinding<TLXSLPlugin>(QStringLiteral("TLXSLPlugin"))
        .property(QStringLiteral("identifier"), [](TLXSLPlugin& plugin) { return plugin.identifier(); })
        .property(QStringLiteral("displayName"), [](TLXSLPlugin& plugin) { return plugin.displayName(); })
        .property(QStringLiteral("resultFormat"), [](TLXSLPlugin& plugin) { return plugin.resultFormat(); })
        .objectSpecifier([](TLXSLPlugin& plugin) {
            // Plug-ins are referred to by identifier and not by display name, so a stored
            // reference still resolves through valueInWithUniqueID when the display name differs.
            // The key has to match the xslTransforms elements bound above.
            return kit::ScriptObjectSpecifier::uniqueID(kit::ScriptClassDescription::forType<TLApplication>(), nullptr,
                                                        QStringLiteral("xslTransforms"), kit::ScriptValue(plugin.identifier()));
        });
}

// The step from a document to the row that answers for it. It returns null when the document has
// no outline, and the callers turn that into an empty answer or no action. The pointer has to be a
// TLDocument, because the cast is unchecked.
TLItem* rootOf(void* document) {
    TLOutline* outline = static_cast<TLDocument*>(document)->outline();
    return outline ? outline->rootItem() : nullptr;
}

// The root row's element accessors, answered by the document.
kit::ScriptElementAccessors rootRowAccessors(const QString& key) {
    // The row class is looked up while the document is being bound, not when a script asks. If
    // TLItem has no accessors for the key at that moment, the document gets a set that answers
    // with an empty list, and binding rows later would not alter it.
    const kit::ScriptClassDescription* rowClass = kit::ScriptClassDescription::classDescriptionForClass(QStringLiteral("TLItem"));
    const kit::ScriptElementAccessors* row = rowClass ? rowClass->elementAccessors(key, nullptr) : nullptr;
    if (!row)
        return {.valuesFor = [](void*) { return QList<kit::ScriptObject>(); }};
    // A copy, so the lambdas below hold the accessors themselves and no pointer into the row
    // class's description.
    const kit::ScriptElementAccessors accessors = *row;
    // Wraps a row accessor so that it can be called with a document: the first argument is
    // exchanged for the root row and the others pass through unchanged. Result is worked out from
    // the wrapped accessor, so one wrapper fits lookups by index as well as by identifier.
    auto forward = [](auto accessor) {
        return [accessor](void* document, auto... arguments) {
            TLItem* root = rootOf(document);
            using Result = decltype(accessor(static_cast<void*>(root), arguments...));
            // Without a root row the wrapped accessor is not called and the caller gets a
            // default-made result, which for the lookups is an empty object.
            if (!root)
                return Result();
            return accessor(static_cast<void*>(root), arguments...);
        };
    };
    kit::ScriptElementAccessors forwarded;
    // The list accessor is wrapped without a test, so a row class has to supply it for each key
    // used here. The accessors after it are wrapped only when the row has them; otherwise the
    // document would seem to support an operation and then call an empty function.
    forwarded.valuesFor = [valuesFor = accessors.valuesFor](void* document) {
        TLItem* root = rootOf(document);
        return root ? valuesFor(root) : QList<kit::ScriptObject>();
    };
    if (accessors.valueInAtIndex)
        forwarded.valueInAtIndex = forward(accessors.valueInAtIndex);
    // The index is that of the row's own accessor, so position 2 of the document is position 2
    // under the root row. With no root row the insertion is dropped without an error, and removal
    // and replacement below behave the same way.
    if (accessors.insertIn)
        forwarded.insertIn = [insertIn = accessors.insertIn](void* document, const kit::ScriptObject& value, int index) {
            if (TLItem* root = rootOf(document))
                insertIn(root, value, index);
        };
    if (accessors.removeFromAtIndex)
        forwarded.removeFromAtIndex = [remove = accessors.removeFromAtIndex](void* document, int index) {
            if (TLItem* root = rootOf(document))
                remove(root, index);
        };
    if (accessors.replaceIn)
        forwarded.replaceIn = [replace = accessors.replaceIn](void* document, const kit::ScriptObject& value, int index) {
            if (TLItem* root = rootOf(document))
                replace(root, value, index);
        };
    if (accessors.valueInWithUniqueID)
        forwarded.valueInWithUniqueID = forward(accessors.valueInWithUniqueID);
    return forwarded;
}

// The 4001 refusal carries the script's own number and message.
void removeFromScriptColumnsAtIndex(TLDocument& document, int index) {
    // The index counts in the list from scriptColumns, the same list valueInAtIndex and valuesFor
    // use, and not in the schema's own columns. The position is turned into a column pointer
    // first, and the schema is then asked to remove that column. An index outside the list, or a
    // document without an outline, ends the call quietly.
    const QList<TLColumn*> columns = TLItemScriptability::scriptColumns(document);
    if (index < 0 || index >= columns.size() || !document.outline())
        return;
    TLColumn* column = columns.at(index);
    TLSchema* schema = document.outline()->baseSchema();
    // Asked before anything is changed, so a refusal leaves the schema and the undo name as they
    // were. The exception also stops a replacement, which calls this function before it inserts.
    if (!schema->canRemoveColumn(column))
        throw kit::Exception(kit::InvalidArgumentException,
                             kit::formatString(QStringLiteral("Can't remove column %@"), {column->title()}),
                             {{kit::AppleScriptErrorNumberKey, 4001},
                              {kit::AppleScriptErrorMessageKey, kit::formatString(QStringLiteral("Can't delete column %@"), {column->title()})}});
    schema->removeColumn(column);
    // Named after the removal, and only when the document has an undo manager.
    if (kit::UndoManager* undo = document.undoManager())
        setActionNameIfGrouped(*undo, TLOutline::removeColumnUndoActionName());
}

// Lets a command sent to a document run the handler written for rows, with the root row as its
// target. Without a root row the handler is not called, the result is an empty value and no script
// error is set here.
kit::ScriptValue forwardToRootRow(TLDocument& document, kit::ScriptCommand& command,
                                  kit::ScriptValue (*handler)(TLItem&, kit::ScriptCommand&)) {
    TLItem* root = document.outline() ? document.outline()->rootItem() : nullptr;
    return root ? handler(*root, command) : kit::ScriptValue();
}

// The part of the document's table that concerns rows, columns and level styles. It reads the row
// class's accessors while it runs, so it depends on TLItemScriptability::bind() having been
// called.
void bindDocumentRows() {
    using Binding = kit::ScriptClassBinding<TLDocument>;
    Binding binding(QStringLiteral("TLDocument"));
    // The root row's accessors serve as the base, and only the lookup by identifier is then
    // replaced by one that searches the whole outline.
    kit::ScriptElementAccessors descendents = rootRowAccessors(QStringLiteral("descendents"));
    // Any row by its identifier; the root row's is the document itself.
    descendents.valueInWithUniqueID = [](void* object, const kit::ScriptValue& identifier) {
        TLDocument& document = Binding::self(object);
        TLOutline* outline = document.outline();
        TLItem* row = outline ? outline->itemForIdentifier(identifier.toText()) : nullptr;
        // The root is recognised by pointer or by its identifier text, so it is found even if
        // itemForIdentifier does not return it. Scripts get the document in its place, which keeps
        // the root row from showing up as a row of its own.
        if (outline && (row == outline->rootItem() || identifier.toText() == outline->rootItem()->identifier()))
            return kit::ScriptObject::of(document.shared_from_this());
        return TLItemScriptability::scriptObject(row);
    };
    kit::ScriptElementAccessors children = rootRowAccessors(QStringLiteral("scriptChildren"));
    // Takes away the identifier lookup copied from the row class, so on a document that lookup
    // belongs to descendents and not to the direct children.
    children.valueInWithUniqueID = nullptr;
    binding.elements(QStringLiteral("descendents"), descendents)
        .elements(QStringLiteral("scriptChildren"), children)
        .elements(QStringLiteral("leaves"),
                  {.valuesFor =
                       [](void* object) {
                           QList<kit::ScriptObject> rows;
                           if (TLItem* root = rootOf(object))
                               for (TLItem* leaf : root->leaves())
                                   rows.append(TLItemScriptability::scriptObject(leaf));
                           return rows;
                       }})
        .elements(QStringLiteral("scriptColumns"),
                  {.valuesFor =
                       [](void* object) {
                           QList<kit::ScriptObject> columns;
                           for (TLColumn* column : TLItemScriptability::scriptColumns(Binding::self(object)))
                               columns.append(TLColumnScriptability::scriptObject(column));
                           return columns;
                       },
                   .valueInAtIndex =
                       [](void* object, int index) {
                           // The list is taken once and the index checked against that same copy,
                           // because QList::at requires a valid index. With three columns, 0 to 2
                           // give a column, while -1 and 3 pass null to scriptObject.
                           const QList<TLColumn*> columns = TLItemScriptability::scriptColumns(Binding::self(object));
                           return TLColumnScriptability::scriptObject(index >= 0 && index < columns.size() ? columns.at(index)
                                                                                                         : nullptr);
                       },
                   .valueInWithUniqueID =
                       [](void* object, const kit::ScriptValue& identifier) {
                           // Lookups by identifier and by name ask the base schema directly,
                           // whereas the list and the index go through scriptColumns. A change to
                           // what scriptColumns returns therefore does not reach these two.
                           TLOutline* outline = Binding::self(object).outline();
                           return TLColumnScriptability::scriptObject(
                               outline ? outline->baseSchema()->valueInColumnsWithUniqueID(identifier.toText()) : nullptr);
                       },
                   .valueInWithName =
                       [](void* object, const QString& name) {
                           TLOutline* outline = Binding::self(object).outline();
                           return TLColumnScriptability::scriptObject(outline ? outline->baseSchema()->valueInColumnsWithName(name)
                                                                              : nullptr);
                       },
                   .insertIn = [](void* object, const kit::ScriptObject& value,
                                  int index) { TLColumnScriptability::insertInScriptColumns(Binding::self(object), value, index); },
                   .removeFromAtIndex = [](void* object, int index) { removeFromScriptColumnsAtIndex(Binding::self(object), index); },
                   .replaceIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           TLDocument& document = Binding::self(object);
                           // Replacing is a removal followed by an insertion at the same index:
                           // the removal closes the gap, so that index is again the place where
                           // the old column stood. If the column cannot be removed, the exception
                           // leaves here and the new one is not inserted.
                           removeFromScriptColumnsAtIndex(document, index);
                           TLColumnScriptability::insertInScriptColumns(document, value, index);
                           // Set last, because the removal has already given the undo action its
                           // own name and the whole step should read as a replacement.
                           if (kit::UndoManager* undo = document.undoManager())
                               setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Replace Column")));
                       }})
        .elements(QStringLiteral("scriptLevelStyles"),
                  {.valuesFor =
                       [](void* object) {
                           QList<kit::ScriptObject> styles;
                           if (TLOutline* outline = Binding::self(object).outline())
                               for (const auto& style : outline->allLevelStyles())
                                   styles.append(kit::ScriptObject::of(style));
                           return styles;
                       },
                   .valueInAtIndex =
                       [](void* object, int index) {
                           // Level styles are made on demand, up to a bound no outline reaches.
                           TLOutline* outline = Binding::self(object).outline();
                           // Script indexes start at 0 and depths at 1, so index 0 is the style
                           // for depth 1 and index 999 the one for depth 1000. From 1000 on the
                           // result is an empty object. An index may succeed here even when
                           // allLevelStyles lists fewer styles, since asking for a depth makes its
                           // style.
                           return outline && index >= 0 && index < 1000 ? kit::ScriptObject::of(outline->levelStyleForDepth(index + 1))
                                                                       : kit::ScriptObject();
                       },
                   .replaceIn =
                       [](void* object, const kit::ScriptObject& value, int index) {
                           TLOutline* outline = Binding::self(object).outline();
                           // The bounds are those of valueInAtIndex and have to change together
                           // with them. The level keeps its style object, which is passed by
                           // reference to be set from the value. An index out of bounds changes
                           // nothing and reports nothing.
                           if (outline && index >= 0 && index < 1000)
                               _TLScriptSetStyle(*outline->levelStyleForDepth(index + 1), kit::ScriptValue(value),
                                                 QStringLiteral("a document's level"));
                       }})
        .handler(QStringLiteral("handleGroupScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleGroupScriptCommand); })
        .handler(QStringLiteral("handleUngroupScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleUngroupScriptCommand); })
        .handler(QStringLiteral("handleHoistScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleHoistScriptCommand); })
        .handler(QStringLiteral("handleExpandAllCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleExpandAllCommand); })
        .handler(QStringLiteral("handleCollapseAllCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleCollapseAllCommand); })
        .handler(QStringLiteral("handleCopyScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handleCopyScriptCommand); })
        .handler(QStringLiteral("handlePasteScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) { return forwardToRootRow(d, c, &TLItemScriptability::handlePasteScriptCommand); })
        .handler(QStringLiteral("handleReplaceScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& c) {
                     // Does its own work instead of forwarding to a row handler, because the
                     // replacement is an operation of the outline that takes the rows and columns
                     // to cover.
                     TLItem* root = d.outline() ? d.outline()->rootItem() : nullptr;
                     if (!root)
                         return kit::ScriptValue();
                     VSScriptText::FindPattern found;
                     if (!VSScriptText::findPatternForReplaceCommand(c, &found))
                         return kit::ScriptValue();
                     // Carries the parsed text pattern over to the model's own pattern type. Only
                     // these three fields are copied; the rest of TLFindPattern keeps its
                     // defaults, so a new search option has to be added here as well.
                     TLFindPattern pattern;
                     pattern.findString = found.findString;
                     pattern.replaceString = found.replaceString;
                     pattern.caseSensitive = found.caseSensitive;
                     // Covers each column of the base schema, not just those in scriptColumns. The
                     // schema keeps ownership, and the plain pointers are used only for the call
                     // below.
                     QList<TLColumn*> columns;
                     for (const TLColumn::Ptr& column : d.outline()->baseSchema()->columns())
                         columns.append(column.get());
                     d.outline()->replaceAllOfPattern(pattern, root->descendents(), columns, {});
                     return kit::ScriptValue();
                 })
        .handler(QStringLiteral("handleSelectScriptCommand"), [](TLDocument& d, kit::ScriptCommand& c) {
            // An absent list and an empty one mean different things: absent ends the command,
            // while empty is a request to select nothing. No class is demanded at this point; the
            // test for rows follows further down.
            const std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(c, nullptr);
            // The selection belongs to the window's tree and not to the document, so a document
            // without a window controller, or a window without a tree controller, has nothing to
            // select in and the command ends.
            TLWindowController* front = d.windowController();
            ContentTreeController* controller = front ? front->treeController() : nullptr;
            if (!objects || !controller)
                return kit::ScriptValue();
            if (objects->isEmpty()) {
                // Selecting nothing clears the selection, but extending the selection by nothing
                // leaves it as it is.
                if (!c.argument(QStringLiteral("ExtendSelection")).toBool())
                    controller->setSelectedNodes({});
                return kit::ScriptValue();
            }
            // The objects are tested before the controller is called, so a list that fails the
            // test sets the error and leaves the current selection alone.
            if (!requireObjectsInArray(*objects, {kit::ScriptClassDescription::forType<TLItem>()})) {
                c.setScriptError(kit::ScriptError::ArgumentsWrong,
                                 kit::localized(QStringLiteral("Don't know how to select objects of this type")));
                return kit::ScriptValue();
            }
            return controller->handleSelectCommandWithNodesOrObjects(*objects, c);
        });
}

// An unset colour is an invalid QColor, whose components read as black. Returning an empty value
// lets a script tell "no colour" from real black.
kit::ScriptValue colorValue(const QColor& color) {
    return color.isValid() ? kit::ScriptValue(color) : kit::ScriptValue();
}

// Binds the document's properties, its own commands and its specifier, then adds the row part.
// Setters convert the script value to a bool or a code where the document expects one, and
// otherwise pass it on whole. The noteColumnId and topicColumnId properties have setters with
// empty bodies, so assigning to them is accepted and changes nothing.
void bindDocument() {
    kit::ScriptClassBinding<TLDocument>(QStringLiteral("TLDocument"))
        .property(QStringLiteral("displayName"), [](TLDocument& document) { return document.displayName(); })
        .property(QStringLiteral("isDocumentEdited"), [](TLDocument& document) { return document.isDocumentEdited(); })
        .property(QStringLiteral("fileURL"),
                  [](TLDocument& document) {
                      // A document without a file has an empty URL, which scripts see as an empty
                      // value and not as a URL with no text.
                      return document.fileURL().isEmpty() ? kit::ScriptValue() : kit::ScriptValue(document.fileURL());
                  })
        .property(QStringLiteral("hasChildren"), [](TLDocument& document) { return document.hasChildren(); })
        .property(QStringLiteral("childrenAreSections"), [](TLDocument& document) { return document.childrenAreSections(); })
        .property(QStringLiteral("backgroundColor"), [](TLDocument& d) { return colorValue(d.outline()->backgroundColor()); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptBackgroundColor(value); })
        .property(QStringLiteral("alternateColor"), [](TLDocument& d) { return colorValue(d.outline()->alternateColor()); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptAlternateColor(value); })
        .property(QStringLiteral("horizontalGridColor"),
                  [](TLDocument& d) { return colorValue(d.outline()->horizontalGridColor()); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptHorizontalGridColor(value); })
        .property(QStringLiteral("verticalGridColor"),
                  [](TLDocument& d) { return colorValue(d.outline()->verticalGridColor()); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptVerticalGridColor(value); })
        .property(QStringLiteral("isStatusVisible"), [](TLDocument& d) { return d.isStatusVisible(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setIsStatusVisible(value.toBool()); })
        .property(QStringLiteral("notesDisplayedInline"),
                  [](TLDocument& d) { return kit::ScriptValue::code(d.notesDisplayedInline()); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setNotesDisplayedInline(value.toCode()); })
        .property(QStringLiteral("foldedEditingEnabled"), [](TLDocument& d) { return d.foldedEditingEnabled(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setFoldedEditingEnabled(value.toBool()); })
        .property(QStringLiteral("storeCompressed"), [](TLDocument& d) { return d.storeCompressed(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setStoreCompressed(value.toBool()); })
        .property(QStringLiteral("scriptTitleTextStorage"),
                  [](TLDocument& d) { return d.outline()->outlineTitle(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptTitleTextStorage(value); })
        .property(QStringLiteral("canUndo"), [](TLDocument& d) { return d.canUndo(); })
        .property(QStringLiteral("canRedo"), [](TLDocument& d) { return d.canRedo(); })
        .property(QStringLiteral("scriptIsUndoEnabled"), [](TLDocument& d) { return d.scriptIsUndoEnabled(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptIsUndoEnabled(value.toBool()); })
        .property(QStringLiteral("scriptIsVisible"), [](TLDocument& d) { return d.scriptIsVisible(); })
        .property(QStringLiteral("scriptIsEditable"), [](TLDocument& d) { return d.scriptIsEditable(); })
        .property(QStringLiteral("scriptShouldWriteAsWrapper"), [](TLDocument& d) { return d.scriptShouldWriteAsWrapper(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptShouldWriteAsWrapper(value.toBool()); })
        .property(QStringLiteral("deprecatedAutomaticLevelStyles"),
                  [](TLDocument& d) { return d.deprecatedAutomaticLevelStyles(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setDeprecatedAutomaticLevelStyles(value.toBool()); })
        .handler(QStringLiteral("handleUndoCommand"),
                 [](TLDocument& d, kit::ScriptCommand& command) { return d.handleUndoCommand(command); })
        .handler(QStringLiteral("handleRedoCommand"),
                 [](TLDocument& d, kit::ScriptCommand& command) { return d.handleRedoCommand(command); })
        .handler(QStringLiteral("handleUnhoistScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& command) { return d.handleUnhoistScriptCommand(command); })
        .property(QStringLiteral("scriptTitle"), [](TLDocument& d) { return d.scriptTitle(); },
                  [](TLDocument& d, const kit::ScriptValue& value) { d.setScriptTitle(value); })
        .property(QStringLiteral("noteColumnId"), [](TLDocument& d) { return d.noteColumnId(); },
                  [](TLDocument&, const kit::ScriptValue&) {})
        .property(QStringLiteral("topicColumnId"), [](TLDocument& d) { return d.topicColumnId(); },
                  [](TLDocument&, const kit::ScriptValue&) {})
        .handler(QStringLiteral("handleExportScriptCommand"),
                 [](TLDocument& d, kit::ScriptCommand& command) { return d.handleExportScriptCommand(command); })
        .handler(QStringLiteral("handleSaveScriptCommand"),
                 [](TLDocument& document, kit::ScriptCommand& command) {
                     // A handler has to return a script value, so the save is run for its effect
                     // and an empty value is returned.
                     document.handleSaveScriptCommand(command);
                     return kit::ScriptValue();
                 })
        .objectSpecifier([](TLDocument& document) {
            // A document is referred to by display name and not by position, so the reference
            // stays the same when the order of the documents changes, but a new display name gives
            // a new reference.
            return kit::ScriptObjectSpecifier::name(nullptr, nullptr, QStringLiteral("orderedDocuments"),
                                                    document.displayName());
        });
    bindDocumentRows();
}

} // namespace

// Sets up scripting once for the process. Scripts cannot reach the objects until the provider is
// set, which is why that comes last, after the classes and commands are in place.
void TLInstallScripting() {
    static bool installed = false;
    if (installed)
        return;
    // Set before the work starts, so a call made during installation returns at once instead of
    // binding things twice. It also means that an installation cut short by an exception is not
    // tried again. The flag is a plain bool without a lock, so calls should come from one thread.
    installed = true;
    Q_UNUSED(g_scriptClassDescriptionKeysMemoRegistered);
    kit::ScriptSuiteRegistry& registry = kit::ScriptSuiteRegistry::shared();
    registry.loadMainBundleDictionary();
    bindApplication();
    TLItemScriptability::bind();
    TLColumnScriptability::bind();
    // Has to follow TLItemScriptability::bind(), because rootRowAccessors copies the row accessors
    // while it runs. In the other order the document's descendents and scriptChildren would be
    // fixed as empty lists.
    bindDocument();
    TLRegisterRowScriptCommands();
    TLRegisterMoveScriptCommand();
    TLImportScriptCommand::registerCommandClass();
    TLRegisterOpenScriptCommands();
    registry.setTopLevelObjectProvider(&applicationObject);
}

// --- TLApplication ---

kit::ScriptObject TLApplication::newScriptingObjectOfClass(const kit::ScriptClassDescription* objectClass,
                                                           const QString& key, const kit::ScriptValue& contentsValue,
                                                           const kit::ScriptValue::Record& properties) {
    Q_UNUSED(contentsValue); // documents are not made from contents
    // Only documents are made here. For another key the result is an empty object and no error is
    // set.
    if (key != QStringLiteral("orderedDocuments"))
        return {};
    kit::Error error;
    // The class the script named is used when its description gives an implementation class; a
    // missing description or an empty name falls back to the default document class.
    const QString className = objectClass && !objectClass->implementationClassName().isEmpty()
                                  ? objectClass->implementationClassName()
                                  : TLDocumentController::DocumentClassName;
    // Two failures end up as null here: no document was made, or the one made is not a TLDocument.
    // In the second case the error may still be null, which is why a general message is kept ready
    // below.
    auto document = std::dynamic_pointer_cast<TLDocument>(newScriptingDocumentOfClass(className, &error));
    if (!document) {
        // The error is reported on the running command. When the method is called outside a
        // command there is nowhere to put it, and the empty object is the only sign of failure.
        if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
            setScriptError(*command, error.isNull() ? kit::Error::make(kit::FoundationErrorDomain, kit::ScriptError::ArgumentsWrong,
                                                                       kit::localized(QStringLiteral("The document could not be made.")))
                                                    : error);
        return {};
    }
    const kit::ScriptObject object = kit::ScriptObject::of(document);
    // The properties are applied before the object is returned, and so before
    // insertInOrderedDocuments makes and shows its windows. The document is not added to the
    // controller here.
    if (!properties.isEmpty())
        kit::setScriptingProperties(object, properties);
    return object;
}

namespace {

// Makes one new description for each type, in the order given. Two calls with the same type give
// separate objects, so descriptions from different lists have to be compared by value.
QList<std::shared_ptr<TLDocumentTypeDescription>> typeDescriptions(const QStringList& types) {
    QList<std::shared_ptr<TLDocumentTypeDescription>> list;
    for (const QString& type : types)
        list.append(std::make_shared<TLDocumentTypeDescription>(type));
    return list;
}

} // namespace

QList<std::shared_ptr<TLDocumentTypeDescription>> TLApplication::scriptReadableDocumentTypes() const {
    // Worked out at the first call and kept for the process, so later changes to the class's types
    // are not seen. Each call returns a copy of the list, but the copies share the same
    // description objects.
    static const auto list = typeDescriptions(TLDocument::classReadableTypes(TLDocumentController::DocumentClassName));
    return list;
}

QList<std::shared_ptr<TLDocumentTypeDescription>> TLApplication::scriptWritableDocumentTypes() const {
    // Kept separately from the readable list, so a type that can be both read and written has one
    // description object in each.
    static const auto list = typeDescriptions(TLDocument::classWritableTypes(TLDocumentController::DocumentClassName));
    return list;
}

QList<std::shared_ptr<TLDocumentTypeDescription>> TLApplication::scriptDocumentTypes() const {
    // The lambda runs at once and only on the first call, so the captured pointer is not used
    // after that.
    static const auto list = [this] {
        // The writable list, then the readable one, each type once.
        QList<std::shared_ptr<TLDocumentTypeDescription>> merged;
        // Duplicates are found by comparing the descriptions and not the pointers, since the two
        // lists hold different objects for the same type. With A and B writable and B and C
        // readable, the result is A, B, C, and the B kept is the one from the writable list.
        for (const auto& source : {scriptWritableDocumentTypes(), scriptReadableDocumentTypes()})
            for (const auto& type : source)
                if (std::none_of(merged.begin(), merged.end(), [&type](const auto& kept) { return *kept == *type; }))
                    merged.append(type);
        return merged;
    }();
    return list;
}

// The pointers are lent, not owned by the caller; bindApplication wraps them for scripts on that
// footing.
QList<const TLColumnType*> TLApplication::scriptColumnTypes() const {
    return TLColumnType::columnTypes();
}

kit::ScriptValue TLApplication::handleUnhoistScriptCommand(kit::ScriptCommand& command) {
    // Sent to the application, the command applies to the documents among its parameters, and each
    // handles the same command object in turn. An absent list ends the command, and an empty one
    // leaves nothing to do. What the documents return is not passed on.
    const auto documents = collectFlattenedParametersRequiringClass<TLDocument>(command);
    if (!documents)
        return {};
    for (const auto& document : *documents)
        document->handleUnhoistScriptCommand(command);
    return {};
}
