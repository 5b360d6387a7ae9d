#pragma once

#include "Frameworks/TLModel/TLBookErrors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLEditorState;
class TLOutline;
struct TLDocumentImporterClass;
namespace kit {
class FileWrapper;
}

// The base of the importer plug-ins: reads a file of a foreign type into an empty outline. Subclasses override
// performImport; errors are of TLModelErrorDomain (TLModelErrors::make).
class TLDocumentImporter {
public:
    TLDocumentImporter(QString fileType, std::shared_ptr<kit::FileWrapper> wrapper, TLOutline* outline);
    virtual ~TLDocumentImporter();

    const QString& fileType() const { return m_fileType; }
    const std::shared_ptr<kit::FileWrapper>& wrapper() const { return m_wrapper; }
    TLOutline* outline() const { return m_outline; }
    void addEditorState(const std::shared_ptr<TLEditorState>& editorState) { m_editorStates << editorState; }
    const QList<std::shared_ptr<TLEditorState>>& editorStates() const { return m_editorStates; }

    virtual bool performImport(kit::Error* error) = 0;

    // The importer class of the plug-ins for a file type (loading the plug-ins first); null when none.
    static const TLDocumentImporterClass* classForType(const QString& type);
    static const TLDocumentImporterClass* bundledClassForType(const QString& type) { return classForType(type); }
    // Whether books read by importers store their flat files compressed.
    static bool importedFilesShouldStoreCompressed();
    static void setImportedFilesShouldStoreCompressed(bool value);

private:
    QString m_fileType;
    std::shared_ptr<kit::FileWrapper> m_wrapper;
    TLOutline* m_outline;
    QList<std::shared_ptr<TLEditorState>> m_editorStates;
};

// What a plug-in registers for an importer: its name, the types it reads and how to make one.
struct TLDocumentImporterClass {
    QString name;
    QStringList types;
    std::function<std::unique_ptr<TLDocumentImporter>(const QString& type, std::shared_ptr<kit::FileWrapper> wrapper,
                                                      TLOutline* outline)>
        make;
};
