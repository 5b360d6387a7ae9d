#pragma once

#include "App/Documents/TLOutlineDocument.h"
#include "Platform/Foundation/TemporaryDirectory.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TLDocumentController;

// A small outline document: reads and writes its text; "unreadable" contents fail to read. It records what the
// controllers asked of it.
class TestOutlineDocument : public TLOutlineDocument {
public:
    QByteArray text;
    QString typeAfterRead; // when set, a read leaves this file type (as a read that converts would)
    bool editable = false;
    int editFirstRowCount = 0;
    int clearMetadataCount = 0;
    bool preparedForScripting = false;
    int featuresType = 0;
    bool closed = false;
    int openLinkBacks = 0;

    bool readFromData(const QByteArray& data, const QString& type, kit::Error* error) override;
    QByteArray dataOfType(const QString&, kit::Error*) override { return text; }
    int numberOfOpenLinkBacks() const override { return openLinkBacks; }
    void becomeUntitledWithType(const QString& type) override;
    bool isOutlineEditable() const override { return editable; }
    void setOutlineEditable(bool value) override { editable = value; }
    void editFirstRow() override { ++editFirstRowCount; }
    void clearMetadataChanges() override { ++clearMetadataCount; }
    void prepareForScripting() override { preparedForScripting = true; }
    int supportedFeaturesType() const override { return featuresType; }
    void close() override;
};

// Registers TestOutlineDocument as the "TLDocument" class of the controller.
void registerTestDocumentClass(TLDocumentController& controller);

// Writes a file (parents made); answers its path.
QString writeTestFile(const kit::TemporaryDirectory& folder, const QString& name, const QByteArray& contents);
