// Run from an installed tree by the install test, standing in for the installed program:
//   tandrel-install-probe import FILE   loads the plug-in modules as the program does, imports FILE as plain text,
//                                        prints "module <path>" per module, then "rows <count>"
//   tandrel-install-probe mime FILE...  prints "<MIME type> <icon name>" per file, as the desktop's database says
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <QFile>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QTextStream>

namespace {

int importText(const QString& path, QTextStream& out) {
    TLUTI::registerTypes();
    TLPlugInRegistry::shared().loadAllPlugIns();
    for (const QString& module : TLPlugInRegistry::shared().loadedModules())
        out << "module " << module << Qt::endl;
    const TLDocumentImporterClass* importer = TLDocumentImporter::classForType(kit::TypeIdentifiers::PlainText);
    QFile file(path);
    if (!importer || !file.open(QIODevice::ReadOnly))
        return 1;
    TLOutline outline;
    auto import = importer->make(kit::TypeIdentifiers::PlainText,
                                 kit::FileWrapper::regularFileWithContents(file.readAll()), &outline);
    if (!import->performImport(nullptr))
        return 1;
    out << "rows " << outline.rootItem()->countOfChildren() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("import"))
        return importText(arguments[2], out);
    if (arguments.size() >= 3 && arguments[1] == QStringLiteral("mime")) {
        const QMimeDatabase database;
        for (const QString& path : arguments.mid(2)) {
            const QMimeType type = database.mimeTypeForFile(path);
            out << type.name() << ' ' << type.iconName() << Qt::endl;
        }
        return 0;
    }
    return 2;
}
