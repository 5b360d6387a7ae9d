/*
 * Gives the test document its reading, retyping and closing behaviour, and supplies helpers that
 * make a controller create such documents and put files on disk.
 */
#include "Tests/App/AppTestSupport.h"

#include "App/Documents/TLDocumentController.h"
#include "Platform/Foundation/FileSystem.h"

bool TestOutlineDocument::readFromData(const QByteArray& data, const QString&, kit::Error* error) {
    // Only the prefix counts, so "unreadable 2" fails too. Both assignments come after this check,
    // so a failed read leaves text and the file type as they were.
    if (data.startsWith("unreadable")) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile,
                                                   QStringLiteral("The file is damaged.")));
        return false;
    }
    text = data;
    if (!typeAfterRead.isEmpty())
        setFileType(typeAfterRead);
    return true;
}

void TestOutlineDocument::becomeUntitledWithType(const QString& type) {
    setFileURL({});
    setFileType(type);
}

void TestOutlineDocument::close() {
    closed = true;
    TLOutlineDocument::close();
}

void registerTestDocumentClass(TLDocumentController& controller) {
    // The factory builds a new object on each call, so no two documents share recorded state.
    controller.registerDocumentClass(TLDocumentController::DocumentClassName,
                                     [] { return std::make_shared<TestOutlineDocument>(); });
}

QString writeTestFile(const kit::TemporaryDirectory& folder, const QString& name, const QByteArray& contents) {
    const QString path = folder.filePath(name);
    kit::FileSystem::createPathToFile(path);
    kit::FileSystem::writeAtomically(path, contents);
    return path;
}
