// Exporting 100,000 rows (1,000 expanded parents of 99 children, with notes on every tenth row) as plain text,
// single-column RTF and multi-column RTF (topic and a number column), the string built and the file written.

#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Exporter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    kit::UndoManager undo;
    std::unique_ptr<TLOutline> outline;
    TLEditorState editorState;

    explicit Fixture(bool withNumberColumn) {
        undo.disableUndoRegistration();
        outline = std::make_unique<TLOutline>(&undo);
        TLSchema* schema = outline->baseSchema();
        TLColumn* number = nullptr;
        if (withNumberColumn)
            number = schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
        schema->assignDefaultColumnOrderingWithEditorState(&editorState);
        editorState.editorStateForColumn(schema->outlineColumn())->setWidth(400);
        TLItem* parent = nullptr;
        for (int i = 0; i < kRows; ++i) {
            auto item = schema->newItem();
            item->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("Row %1 of the outline").arg(i)),
                                    schema->outlineColumn());
            if (number)
                item->importerLoadValue(double(i), number);
            if (i % 10 == 0)
                item->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("A note")), schema->noteColumn());
            if (i % 100 == 0) {
                outline->rootItem()->importerAppendChildItem(item);
                parent = item.get();
                editorState.setItemWithIDExpanded(parent->identifier(), true);
            } else {
                parent->importerAppendChildItem(item);
            }
        }
    }
};

void exportAs(benchmark::State& state, const QString& type, bool withNumberColumn) {
    int argc = 1;
    char name[] = "TextExportBenchmarks";
    char* argv[] = {name};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    TLUTI::registerTypes();
    Fixture fixture(withNumberColumn);
    for (auto _ : state) {
        com_veskgroup_Tandrel_FileType_Text_Exporter exporter(type, fixture.outline.get());
        exporter.setEditorStates({&fixture.editorState});
        auto wrapper = exporter.fileWrapper(nullptr);
        benchmark::DoNotOptimize(wrapper);
    }
}

void BM_ExportPlainText(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::PlainText, true);
}
void BM_ExportSingleColumnRTF(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::RTF, false);
}
void BM_ExportMultiColumnRTF(benchmark::State& state) {
    exportAs(state, kit::TypeIdentifiers::RTF, true);
}

BENCHMARK(BM_ExportPlainText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportSingleColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportMultiColumnRTF)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
