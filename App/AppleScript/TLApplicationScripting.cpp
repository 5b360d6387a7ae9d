#include "App/AppleScript/TLApplicationScripting.h"

#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

// Keeps the class-description memo's load action in the program (the linker drops unreferenced objects).
extern const bool g_scriptClassDescriptionKeysMemoRegistered;

namespace {

QList<std::shared_ptr<TLDocument>> scriptDocuments() {
    QList<std::shared_ptr<TLDocument>> documents;
    if (!kit::DocumentController::exists())
        return documents;
    for (const auto& document : kit::DocumentController::shared().orderedDocuments()) {
        if (auto outline = std::dynamic_pointer_cast<TLDocument>(document))
            documents.append(outline);
    }
    return documents;
}

kit::ScriptObject applicationObject() {
    TLApplication* application = TLApplication::sharedApplication();
    // The application object outlives every command; the reference does not own it.
    return application ? kit::ScriptObject::of(std::shared_ptr<TLApplication>(std::shared_ptr<void>(), application))
                       : kit::ScriptObject();
}

// A script's new document: made, added to the controller and shown, then given the script's properties.
void insertInOrderedDocuments(const kit::ScriptObject& value, int index) {
    Q_UNUSED(index); // the document controller orders documents by their windows
    if (!kit::DocumentController::exists())
        throw kit::Exception::invalidArgument(QStringLiteral("There is no document controller."));
    auto* controller = dynamic_cast<TLDocumentController*>(&kit::DocumentController::shared());
    if (const auto& placeholder = value.placeholder()) {
        kit::Error error;
        std::shared_ptr<TLOutlineDocument> made =
            controller ? controller->createDocumentForScriptingAndDisplay(true, &error) : nullptr;
        auto document = std::dynamic_pointer_cast<TLDocument>(made);
        if (!document) {
            if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
                command->setScriptError(kit::ScriptError::ArgumentsWrong,
                                        error.isNull() ? kit::localized(QStringLiteral("The document could not be made."))
                                                       : error.localizedDescription());
            return;
        }
        const kit::ScriptObject object = kit::ScriptObject::of(document);
        if (!placeholder->scriptingProperties().isEmpty())
            kit::setScriptingProperties(object, placeholder->scriptingProperties());
        placeholder->setTarget(object);
        return;
    }
    if (auto document = value.shared<TLDocument>()) {
        kit::DocumentController::shared().addDocument(document);
        if (document->windowControllers().isEmpty())
            document->makeWindowControllers();
        document->showWindows();
    }
}

void bindApplication() {
    kit::ScriptClassBinding<TLApplication>(QStringLiteral("TLApplication"))
        .property(QStringLiteral("name"),
                  [](TLApplication&) { return kit::Bundle::mainBundle()->objectForInfoDictionaryKey(kit::InfoKey::Name).toString(); })
        .property(QStringLiteral("version"), [](TLApplication&) {
            return kit::Bundle::mainBundle()->objectForInfoDictionaryKey(kit::InfoKey::ShortVersion).toString();
        })
        .elements(QStringLiteral("orderedDocuments"),
                  {.valuesFor =
                       [](void*) {
                           QList<kit::ScriptObject> objects;
                           for (const auto& document : scriptDocuments())
                               objects.append(kit::ScriptObject::of(document));
                           return objects;
                       },
                   .insertIn = [](void*, const kit::ScriptObject& value, int index) { insertInOrderedDocuments(value, index); }})
        .objectSpecifier([](TLApplication&) { return kit::ScriptObjectSpecifier::Ptr(); });
}

void bindDocument() {
    kit::ScriptClassBinding<TLDocument>(QStringLiteral("TLDocument"))
        .property(QStringLiteral("displayName"), [](TLDocument& document) { return document.displayName(); })
        .property(QStringLiteral("isDocumentEdited"), [](TLDocument& document) { return document.isDocumentEdited(); })
        .property(QStringLiteral("fileURL"),
                  [](TLDocument& document) {
                      return document.fileURL().isEmpty() ? kit::ScriptValue() : kit::ScriptValue(document.fileURL());
                  })
        .handler(QStringLiteral("handleSaveScriptCommand"),
                 [](TLDocument& document, kit::ScriptCommand& command) {
                     document.handleSaveScriptCommand(command);
                     return kit::ScriptValue();
                 })
        .objectSpecifier([](TLDocument& document) {
            return kit::ScriptObjectSpecifier::name(nullptr, nullptr, QStringLiteral("orderedDocuments"),
                                                    document.displayName());
        });
}

} // namespace

void TLInstallScripting() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Q_UNUSED(g_scriptClassDescriptionKeysMemoRegistered);
    kit::ScriptSuiteRegistry& registry = kit::ScriptSuiteRegistry::shared();
    registry.loadMainBundleDictionary();
    bindApplication();
    bindDocument();
    registry.setTopLevelObjectProvider(&applicationObject);
}
