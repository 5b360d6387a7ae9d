#pragma once

#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Kit/SaveOperation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

// Runs a save and the main queue until its completion has run; answers the save's error (none on success). An
// empty type saves in the document's own type.
inline kit::Error saveDocument(TLDocument& document, const QString& file,
                               kit::SaveOperation operation = kit::SaveOperation::SaveAs, const QString& type = {}) {
    bool done = false;
    kit::Error result;
    document.saveToURL(QUrl::fromLocalFile(file), type.isEmpty() ? document.fileType() : type, operation,
                       [&](const kit::Error& error) {
                           result = error;
                           done = true;
                       });
    // By time, not by turns of the loop: on a loaded machine the writing thread may need more turns than a quiet one.
    const QDeadlineTimer deadline(60000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done) << "the save never finished";
    return result;
}

// Save As in the native outline type.
inline kit::Error saveAsOutline(TLDocument& document, const QString& file) {
    return saveDocument(document, file, kit::SaveOperation::SaveAs, TLUTI::tloutline());
}
