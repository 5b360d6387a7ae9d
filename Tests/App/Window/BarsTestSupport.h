/*
 * Gives window tests a document controller, documents with real windows and a way to drain pending
 * events. Each document made or reopened is added to the controller, then gets its window
 * controllers, and is kept in a list that teardown closes. The shared controller is reset before
 * the fixture builds its own and again after that one is destroyed.
 */
#pragma once

#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/TestResponder.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Documents opened into their windows as the document controller opens them; closed after each test.
class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::DocumentController::resetSharedForTesting();
        kit::ModalPresenter::shared().installAsErrorPresenter();
        controller = std::make_unique<TLDocumentController>();
        TLDocument::registerDocumentClass(*controller);
        // A zero duration leaves no split view animation for a test to wait out.
        kit::SplitViewController::setAnimationDuration(0);
    }
    void TearDown() override {
        for (const auto& document : documents)
            document->close();
        documents.clear();
        // Runs while the controller still exists, so work queued by closing the documents can
        // finish before it goes.
        settle();
        controller.reset();
        kit::DocumentController::resetSharedForTesting();
    }

    static void settle() {
        // Handling one event can queue another, so several rounds run. Five is a fixed bound, not
        // a check that the queues are empty.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            kit::RunLoop::main().endOfEvent();
        }
    }

    // An untitled outline with one top row per topic, in its window.
    std::shared_ptr<TLDocument> makeDocument(const QStringList& topics) {
        auto document = std::make_shared<TLDocument>();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure here is
        // recorded and the test goes on.
        EXPECT_TRUE(document->initWithType(TLUTI::tloutline()));
        TLOutline* outline = document->outline();
        for (const QString& topic : topics) {
            TLItem::Ptr item = TLItem::create(outline->baseSchema());
            item->setValueFromDisplayString(topic, outline->baseSchema()->outlineColumn());
            outline->rootItem()->importerAppendChildItem(item);
        }
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        return document;
    }
    // A saved outline read again into its window.
    std::shared_ptr<TLDocument> reopen(const QString& file) {
        auto document = std::make_shared<TLDocument>();
        kit::Error error;
        EXPECT_TRUE(document->initWithContentsOfURL(QUrl::fromLocalFile(file), TLUTI::tloutline(), &error))
            << error.localizedDescription().toStdString();
        controller->addDocument(document);
        document->makeWindowControllers();
        documents.push_back(document);
        return document;
    }
    // Borrows the pointer from the outline's own row, so it must not outlive that row. The index
    // must name an existing top row.
    static TLItem* row(const TLDocument& document, int index) {
        return document.outline()->rootItem()->children().at(index).get();
    }

    kit::TestResponder responder;
    std::unique_ptr<TLDocumentController> controller;
    std::vector<std::shared_ptr<TLDocument>> documents;
};
