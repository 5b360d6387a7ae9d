#pragma once

#include "Platform/Kit/DocumentController.h"

#include <memory>

class VUIDocument;

// The maker's document controller base: the platform's, with the documents of the maker's document class at hand.
// The application makes its subclass early at launch; the first controller made is the shared one.
class VUIDocumentController : public kit::DocumentController {
public:
    VUIDocumentController();
    ~VUIDocumentController() override;

    // The shared controller when it is one of these, else null.
    static VUIDocumentController* sharedDocumentController();

    // The open documents that are VUIDocuments, in the controller's order.
    QList<std::shared_ptr<VUIDocument>> vuiDocuments() const;
    // The document of the main window when it is a VUIDocument.
    std::shared_ptr<VUIDocument> currentVUIDocument() const;
};
