// Run: QT_QPA_PLATFORM=offscreen ./TLTextImporterFuzzer -max_len=65536 corpus/ <source>/Tests/FileTypes/Text/Golden
// Feeds arbitrary text to the line parser of the text importers. The first byte picks the options: columns added or
// not, the first line as column titles, a whole-document import or a paste under a row, and plain text or RTF (which
// brings text tables and the paste kinds). Any crash, hang or sanitizer report is a fault; a refusal is expected.
#include "FileTypes/Text/TLTextImporter.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Text/RtfReader.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "TLTextImporterFuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* app = new QGuiApplication(argc, argv);
        TLUTI::registerTypes();
        return app;
    }();
    (void)application;
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TLOutline outline;
    TLEditorState editorState;
    TLSchema* schema = outline.baseSchema();
    std::unique_ptr<TLTextImporter> importer;
    if (options & 0x04) {
        // A paste between the children of a row that already has some.
        auto parent = schema->newItem();
        outline.rootItem()->importerAppendChildItem(parent);
        for (int i = 0; i < 2; ++i) {
            auto child = schema->newItem();
            child->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("old")), schema->outlineColumn());
            parent->importerAppendChildItem(child);
        }
        importer = std::make_unique<TLTextImporter>(parent.get(), (options >> 6) % 3, &editorState);
    } else {
        importer = TLTextImporter::initWithRootItem(outline.rootItem(), &editorState);
    }
    importer->setShouldAddColumns(options & 0x01);
    importer->setShouldSetColumnTitles(options & 0x02);
    if (options & 0x08) {
        kit::RtfReader::Limits limits;
        limits.maxPictureSize = 1 << 16;
        limits.maxTextLength = 1 << 20;
        kit::Error error;
        const kit::AttributedString text = kit::RtfReader(limits).read(bytes, &error);
        importer->appendItemsFromAttributedString(text, (options >> 4) & 0x03);
    } else {
        importer->appendItemsFromString(QString::fromUtf8(bytes));
    }
    return 0;
}
