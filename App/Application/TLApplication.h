#pragma once

#include "Frameworks/VeskAppKit/VAApplication.h"
#include "Platform/Foundation/Error.h"

#include <memory>

namespace kit {
class Document;
}

// The application object: every action sent, whoever sends it, closes the undo groups it left open when it
// returns. The program makes one before launching.
class TLApplication : public VAApplication {
public:
    TLApplication();
    ~TLApplication() override;

    static TLApplication* sharedApplication();

    bool sendAction(const QString& action, kit::Responder* to = nullptr, QObject* from = nullptr) override;
    void didSendAction(const QString& action) override;

    // A new untitled document of the class, of the document controller's default type; not added to the
    // controller and without windows. Null with the initialiser's error on failure.
    static std::shared_ptr<kit::Document> newScriptingDocumentOfClass(const QString& className,
                                                                      kit::Error* error = nullptr);
};
