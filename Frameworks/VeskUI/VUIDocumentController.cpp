/*
 * Narrows what the platform's controller answers to this library's document class by checked
 * casts. The open and current documents come from the base class; a document of another type is
 * left out of the list or becomes null as the current one.
 */
#include "Frameworks/VeskUI/VUIDocumentController.h"

#include "Frameworks/VeskUI/VUIDocument.h"

VUIDocumentController::VUIDocumentController() = default;
VUIDocumentController::~VUIDocumentController() = default;

VUIDocumentController* VUIDocumentController::sharedDocumentController() {
    return dynamic_cast<VUIDocumentController*>(&kit::DocumentController::shared());
}

QList<std::shared_ptr<VUIDocument>> VUIDocumentController::vuiDocuments() const {
    QList<std::shared_ptr<VUIDocument>> found;
    for (const auto& document : documents()) {
        if (auto typed = std::dynamic_pointer_cast<VUIDocument>(document))
            found.append(typed);
    }
    return found;
}

std::shared_ptr<VUIDocument> VUIDocumentController::currentVUIDocument() const {
    return std::dynamic_pointer_cast<VUIDocument>(currentDocument());
}
