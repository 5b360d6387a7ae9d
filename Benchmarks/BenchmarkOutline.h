#pragma once

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QRandomGenerator>
#include <QStringList>

// The outline the benchmarks share: 100,000 rows, 1,000 top rows of 99 children each, as a reader builds them (call
// with undo registration off). Each row has a two-word topic, a status and values in a number and a text column;
// every fourth row has a note. The same seed gives the same outline every run.
struct BenchmarkOutline {
    static constexpr int rows = 100000;
    TLColumn* number = nullptr;
    TLColumn* text = nullptr;

    // Appends the rows to the outline's root; the identifiers of the rows are added to `identifiers` when given.
    static BenchmarkOutline fill(TLOutline& outline, QStringList* identifiers = nullptr) {
        static const char* const words[] = {"plan", "write", "review", "ship", "call",
                                            "buy",  "fix",   "draft",  "meet", "read"};
        BenchmarkOutline made;
        TLSchema* schema = outline.baseSchema();
        made.number =
            schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, nullptr, nullptr);
        made.text =
            schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
        QRandomGenerator random(42);
        TLItem* parent = nullptr;
        if (identifiers)
            identifiers->reserve(identifiers->size() + rows);
        for (int i = 0; i < rows; ++i) {
            auto item = TLItem::create(schema);
            const QString topic = QStringLiteral("%1 %2 item %3")
                                      .arg(QLatin1String(words[random.bounded(10)]),
                                           QLatin1String(words[random.bounded(10)]))
                                      .arg(i);
            item->importerLoadValue(TLColumnType::richTextValue(topic), schema->outlineColumn());
            if (i % 4 == 0)
                item->importerLoadValue(TLColumnType::richTextValue(QStringLiteral("note for %1").arg(i)),
                                        schema->noteColumn());
            item->importerLoadValue(
                TLColumnType::checkboxValue(random.bounded(2) ? TLCheckboxStateChecked : TLCheckboxStateUnchecked),
                schema->statusColumn());
            item->importerLoadValue(double(random.bounded(1000)), made.number);
            item->importerLoadValue(TLColumnType::richTextValue(QLatin1String(words[i % 10])), made.text);
            if (i % 100 == 0) {
                outline.rootItem()->importerAppendChildItem(item);
                parent = item.get();
            } else {
                parent->importerAppendChildItem(item);
            }
            if (identifiers)
                identifiers->append(item->identifier());
        }
        return made;
    }
};
