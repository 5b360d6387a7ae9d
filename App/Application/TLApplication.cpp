/*
 * Closes the undo groups left open after an action, and makes new documents for scripts.
 * sendAction closes them once the base class has returned, and didSendAction does so for the
 * actions the platform reports as sent.
 */
#include "App/Application/TLApplication.h"

#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/DocumentController.h"

TLApplication::TLApplication() = default;
TLApplication::~TLApplication() = default;

// Null when no application exists, which is tested before shared() is asked, and also when the
// existing one is of another class.
TLApplication* TLApplication::sharedApplication() {
    return VAApplication::exists() ? dynamic_cast<TLApplication*>(&VAApplication::shared()) : nullptr;
}

bool TLApplication::sendAction(const QString& action, kit::Responder* to, QObject* from) {
    const bool sent = VAApplication::sendAction(action, to, from);
    endAnyOpenUndoGroups();
    return sent;
}

void TLApplication::didSendAction(const QString& action) {
    VAApplication::didSendAction(action);
    // Actions sent by menus and controls go through the platform's application directly.
    endAnyOpenUndoGroups();
}

std::shared_ptr<kit::Document> TLApplication::newScriptingDocumentOfClass(const QString& className, kit::Error* error) {
    kit::DocumentController& controller = kit::DocumentController::shared();
    // The class is found through the types it reads: the first of them picks the object to make,
    // while the controller's default type initialises it. A class that reads no type gets its
    // error here; the later steps are handed the caller's error to fill in.
    const QStringList types = controller.readableTypesForClass(className);
    if (types.isEmpty()) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                                                   kit::localized(QStringLiteral("The document could not be made."))));
        return nullptr;
    }
    auto document = controller.makeDocumentObjectForType(types.first(), error);
    if (!document || !document->initWithType(controller.defaultType(), error))
        return nullptr;
    return document;
}
