/*
 * Builds a whole scriptable application around each test and takes it down again. SetUp clears the
 * shared state, creates application and controller, then sends a make command through the same
 * runner that the tests use. The outline and schema pointers are borrowed from the document and
 * are usable only while it lives. Teardown runs the other way: document share, open documents,
 * controller, application.
 */
#pragma once

// A document made by a script's make command, in its window, with the scripting core installed and the runner to
// send it commands.

#include "App/AppleScript/TLApplicationScripting.h"
#include "App/Application/TLApplication.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh application with the scripting core installed, its documents made by a controller of the test's kind.
template <class Controller>
void startScriptingApplication(std::unique_ptr<TLApplication>& application, std::unique_ptr<Controller>& controller) {
    // The shared objects outlive a single test, so they are reset before new ones are made;
    // otherwise state from an earlier test in the same process could leak in.
    kit::Application::shared().resetForTesting();
    kit::DocumentController::resetSharedForTesting();
    kit::ModalPresenter::shared().installAsErrorPresenter();
    application = std::make_unique<TLApplication>();
    controller = std::make_unique<Controller>();
    TLDocument::registerDocumentClass(*controller);
    TLInstallScripting();
}

// Closes what is still open and takes down what startScriptingApplication made.
template <class Controller>
void endScriptingApplication(std::unique_ptr<TLApplication>& application, std::unique_ptr<Controller>& controller) {
    for (const auto& open : controller->documents())
        open->close();
    controller.reset();
    kit::DocumentController::resetSharedForTesting();
    application.reset();
    kit::Application::shared().resetForTesting();
    kit::RunLoop::main().resetForTesting();
}

class ScriptingDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        startScriptingApplication(application, controller);
        // The make command has no direct parameter; what to create travels in the "new" argument.
        const kit::ScriptReply made = run("make", std::nullopt, {{"new", "document"}});
        ASSERT_TRUE(made.succeeded()) << made.errorString.toStdString();
        document = made.result.toObject().shared<TLDocument>();
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with a null document.
        ASSERT_TRUE(document && document->windowController());
        outline = document->outline();
        schema = outline->baseSchema();
    }
    void TearDown() override {
        document.reset();
        endScriptingApplication(application, controller);
    }

    static kit::ScriptReply run(const QString& command, std::optional<kit::ScriptValue> direct = std::nullopt,
                                kit::ScriptValue::Record arguments = {}) {
        return kit::ScriptRunner::shared().runAndWait({command, std::move(direct), std::move(arguments)});
    }
    QString undoName() const { return document->undoManager()->undoActionName(); }
    TLColumn* addColumn(const TLColumnType* type, const QString& title) {
        auto column = TLColumn::create(type, schema);
        column->setTitle(title);
        schema->addColumn(column);
        // The local shared pointer ends here, so the returned raw pointer relies on the schema to
        // keep the column alive.
        return column.get();
    }

    std::unique_ptr<TLApplication> application;
    std::unique_ptr<TLDocumentController> controller;
    std::shared_ptr<TLDocument> document;
    TLOutline* outline = nullptr;
    TLSchema* schema = nullptr;
};
