// A plug-in module for the registry's tests: imports lines of text as rows and exports rows as lines.
// Linked against nothing of the model: it uses the host's (one copy of every singleton).
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/FileWrapper.h"

namespace {

class LinesImporter : public TLDocumentImporter {
public:
    using TLDocumentImporter::TLDocumentImporter;
    bool performImport(kit::Error* error) override {
        // A folder has no lines to read, so it is refused before any row is made.
        if (!wrapper()->isRegularFile()) {
            kit::Error::assign(error, TLModelErrors::make(TLModelErrorImportFailed, QStringLiteral("Not a file.")));
            return false;
        }
        TLSchema* schema = outline()->baseSchema();
        // Empty parts are skipped, so "a\n\nb\n" gives two rows, and an empty file gives none and
        // still succeeds.
        for (const QString& line :
             QString::fromUtf8(wrapper()->regularFileContents()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            auto item = TLItem::create(schema);
            // The column holds rich text, so the plain line is converted first. The row gets its
            // value before it is attached to the outline.
            item->importerLoadValue(TLColumnType::richTextValue(line), schema->outlineColumn());
            outline()->rootItem()->importerAppendChildItem(item);
        }
        return true;
    }
};

class LinesExporter : public TLDocumentExporter {
public:
    using TLDocumentExporter::TLDocumentExporter;
    // Writes the topics in the order of items() with no sign of their depth, so nested rows come
    // back from the importer as top-level rows. The last line ends with a newline too.
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error*) override {
        QStringList lines;
        for (TLItem* item : items())
            lines << item->displayStringForOutlineColumn();
        return kit::FileWrapper::regularFileWithContents((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
};

class LinesExporterClass : public TLSimpleDocumentExporterClass {
public:
    LinesExporterClass()
        : TLSimpleDocumentExporterClass(
              QStringLiteral("LinesExporter"), {QStringLiteral("org.tandrel.test.lines")},
              [](const QString& type, TLOutline* outline) { return std::make_unique<LinesExporter>(type, outline); }) {}
    QList<QVariantMap> helpEntries() const override {
        return {
            {{QStringLiteral("title"), QStringLiteral("Lines")}, {QStringLiteral("anchor"), QStringLiteral("lines")}}};
    }
};

} // namespace

// C linkage keeps the name unmangled, so that the host can find the function by name in the loaded
// module. It hands over the importer as a set of name, types and factory, and the exporter as an
// object.
extern "C" Q_DECL_EXPORT void TLRegisterPlugIn(TLPlugInRegistry& registry) {
    registry.registerImporterClass(
        {QStringLiteral("LinesImporter"),
         {QStringLiteral("org.tandrel.test.lines")},
         [](const QString& type, std::shared_ptr<kit::FileWrapper> wrapper, TLOutline* outline) {
             return std::make_unique<LinesImporter>(type, std::move(wrapper), outline);
         }});
    registry.registerExporterClass(std::make_shared<LinesExporterClass>());
}
