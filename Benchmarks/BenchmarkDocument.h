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

#include <QCoreApplication>

#include <memory>

namespace BenchmarkDocument {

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
