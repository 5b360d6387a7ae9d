#pragma once

// A small document class over the kit's document base, and helpers shared by the document tests.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Document.h"
#include "Platform/Kit/DocumentController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <functional>

#include <ostream>

namespace kit {
// For failure messages of the document tests.
inline std::ostream& operator<<(std::ostream& os, const Error& error) {
    return os << error.domain().toStdString() << ' ' << error.code() << ": "
              << error.localizedDescription().toStdString();
}
} // namespace kit

namespace doctest {

inline const QString TextType = QStringLiteral("com.example.text-document");
inline const QString PackageType = QStringLiteral("com.example.text-package");
inline const QString ExportType = QStringLiteral("com.example.export");

// Processes events until the condition holds (or a few seconds pass); answers the condition.
inline bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Text in one file; writes can be made to fail half-way, to run on the saving thread, and to be watched.
class TextDocument : public kit::Document {
public:
    QByteArray text;
    bool failHalfWay = false;
    bool failOutright = false;
    bool async = false;
    bool inPlace = true;
    std::function<void()> duringWrite; // on the writing thread, before anything is written
    QList<kit::SaveOperation> writes;
    int setFileURLCalls = 0;
    int setFileTypeCalls = 0;

    bool autosavesInPlace() const override { return inPlace; }
    bool preservesVersions() const override { return true; }
    bool canAsynchronouslyWriteToURL(const QUrl&, const QString&, kit::SaveOperation) const override { return async; }

    bool readFromData(const QByteArray& data, const QString&, kit::Error*) override {
        text = data;
        return true;
    }
    QByteArray dataOfType(const QString&, kit::Error*) override { return text; }

    bool writeToURL(const QUrl& url, const QString& type, kit::SaveOperation operation, const QUrl& original,
                    kit::Error* error) override {
        writes.append(operation);
        if (duringWrite)
            duringWrite();
        if (failOutright) {
            kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                                       QStringLiteral("The writer gave up.")));
            return false;
        }
        if (failHalfWay) {
            // As a full disk would: part of the file is there when the write fails.
            writeFile(url.toLocalFile(), text.left(text.size() / 2));
            kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                                       QStringLiteral("No space left on the device.")));
            return false;
        }
        return kit::Document::writeToURL(url, type, operation, original, error);
    }

    void setFileURL(const QUrl& url) override {
        ++setFileURLCalls;
        kit::Document::setFileURL(url);
    }
    void setFileType(const QString& type) override {
        ++setFileTypeCalls;
        kit::Document::setFileType(type);
    }

    // An edit as the user makes it: the change and its undo step, closed at the end of the event.
    void edit(const QByteArray& newText) {
        apply(newText);
        kit::endOfEvent();
    }
    void apply(const QByteArray& newText) {
        const QByteArray old = text;
        text = newText;
        undoManager()->registerUndo(this, [this, old] { apply(old); });
    }
};

inline QList<kit::DocumentTypeInfo> testDocumentTypes() {
    kit::DocumentTypeInfo text;
    text.name = QStringLiteral("Text Document");
    text.role = QStringLiteral("Editor");
    text.contentTypes = {TextType};
    text.extensions = {QStringLiteral("txd")};
    text.documentClass = QStringLiteral("TextDocument");
    kit::DocumentTypeInfo package;
    package.name = QStringLiteral("Text Package");
    package.role = QStringLiteral("Editor");
    package.contentTypes = {PackageType};
    package.extensions = {QStringLiteral("txp")};
    package.isPackage = true;
    package.documentClass = QStringLiteral("TextDocument");
    kit::DocumentTypeInfo exported;
    exported.name = QStringLiteral("Export");
    exported.role = QStringLiteral("None");
    exported.contentTypes = {ExportType};
    exported.extensions = {QStringLiteral("exp")};
    exported.documentClass = QStringLiteral("TextDocument");
    return {text, package, exported};
}

// A fresh shared document controller that makes TextDocuments, for one test.
inline kit::DocumentController& installTestController() {
    kit::DocumentController::resetSharedForTesting();
    auto& controller = kit::DocumentController::shared();
    controller.setDocumentTypes(testDocumentTypes());
    // The panels take extensions from the type registry, as the application's declarations give them.
    auto& registry = kit::TypeIdentifierRegistry::shared();
    auto declare = [&](const QString& identifier, const QString& parent, const QString& extension) {
        kit::TypeDeclaration declaration;
        declaration.identifier = identifier;
        declaration.conformsTo = {parent};
        declaration.filenameExtensions = {extension};
        declaration.origin = kit::TypeDeclaration::Origin::Exported;
        registry.registerType(declaration);
    };
    declare(TextType, kit::TypeIdentifiers::Data, QStringLiteral("txd"));
    declare(PackageType, kit::TypeIdentifiers::Package, QStringLiteral("txp"));
    declare(ExportType, kit::TypeIdentifiers::Data, QStringLiteral("exp"));
    controller.registerDocumentClass(QStringLiteral("TextDocument"), [] { return std::make_shared<TextDocument>(); });
    return controller;
}

} // namespace doctest
