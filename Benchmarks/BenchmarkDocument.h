#pragma once

// A document of the benchmarks' shared outline (its top rows expanded), added to the document controller, and the
// main-queue turns a window needs to settle.

#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "Benchmarks/BenchmarkOutline.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/DocumentController.h"

#include <QCoreApplication>

#include <memory>

namespace BenchmarkDocument {

// One benchmark's document controller, with the outline document class registered; the shared controller is
// reset before and after.
struct ResetShared {
    ResetShared() { kit::DocumentController::resetSharedForTesting(); }
    ~ResetShared() { kit::DocumentController::resetSharedForTesting(); }
};
struct Controllers : ResetShared {
    Controllers() { TLDocument::registerDocumentClass(controller); }
    TLDocumentController controller;
};

inline void turnMainQueue() {
    for (int turn = 0; turn < 3; ++turn) {
        kit::EventDispatchScope event;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

inline std::shared_ptr<TLDocument> make(TLDocumentController& controller) {
    auto document = std::make_shared<TLDocument>();
    document->initWithType(TLUTI::tloutlinePackage());
    TLOutline* outline = document->outline();
    document->undoManager()->disableUndoRegistration();
    BenchmarkOutline::fill(*outline);
    document->undoManager()->enableUndoRegistration();
    auto state = std::make_shared<TLEditorState>(document->undoManager());
    QStringList expanded;
    for (const auto& top : outline->rootItem()->children())
        expanded << top->identifier();
    state->setExpandedItemIDs(expanded);
    document->setImportedEditorStates({state});
    controller.addDocument(document);
    return document;
}

} // namespace BenchmarkDocument
