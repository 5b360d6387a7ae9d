/*
 * Builds an outline in memory and turns a finished book into a file. The builder borrows an
 * outline and its base schema; rows, notes, check states, cell values and styles then go in
 * through calls that take the row pointer returned by add. Columns and named styles have to be
 * made first, because set and applyStyle take what column and namedStyle return. Writing is a
 * separate last step that needs just the book, not the builder.
 */
#pragma once

// What the programs that write the shipped outlines share: rows, values and styles put in through the model's
// loading operations (no undo), and the book written to one file.
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/FileWrapper.h"

#include <QFileInfo>
#include <QUrl>

struct OutlineBuilder {
    TLOutline& outline;
    TLSchema& schema;

    // Both members are references, so the outline and its base schema must outlive the builder,
    // and baseSchema() must not be null here.
    explicit OutlineBuilder(TLOutline& o)
        : outline(o),
          schema(*o.baseSchema()) {}

    // The returned pointer does not own the row: the local smart pointer ends with this call, so
    // the row lives on through the parent it was appended to.
    TLItem* add(TLItem* parent, const QString& topic) {
        auto item = TLItem::create(&schema);
        item->importerLoadValue(TLColumnType::richTextValue(topic), schema.outlineColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }
    TLItem* add(const QString& topic) { return add(outline.rootItem(), topic); }
    void note(TLItem* item, const QString& text) {
        item->importerLoadValue(TLColumnType::richTextValue(text), schema.noteColumn());
    }
    void check(TLItem* item, unsigned state) {
        item->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(state)),
                                schema.statusColumn());
    }
    // Gives the row a fresh style that inherits from the named one. A second call for the same row
    // sets another new style that inherits from the second name alone.
    void applyStyle(TLItem* item, const std::shared_ptr<VSNamedStyle>& named) {
        auto style = VSStyle::create(outline.styleContext(), item);
        style->addInheritedStyle(named);
        item->setStyle(style);
    }
    void set(TLItem* item, const TLColumn::Ptr& column, const QVariant& value) {
        item->importerLoadValue(value, column.get());
    }
    std::shared_ptr<VSNamedStyle> namedStyle(const QString& name) {
        auto style = VSNamedStyle::create(outline.styleContext(), name);
        outline.styleContext()->namedStyleList().appendStyle(style);
        return style;
    }
    TLColumn::Ptr column(const TLColumnType* type, const QString& title) {
        auto made = TLColumn::create(type, &schema);
        made->setTitle(title);
        schema.addColumn(made);
        return made;
    }
};

// Writes the book as one file of the type; false with the error when it cannot.
inline bool writeOutlineBook(TLBook& book, const QString& fileType, const QString& path,
                             const QList<TLEditorState*>& editorStates, kit::Error* error) {
    auto configuration = TLSaveConfiguration::initWithFileType(fileType, error);
    if (!configuration)
        return false;
    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskFlat);
    auto wrapper = book.fileWrapperWithConfiguration(*configuration, TLBookSaveTypeSaveTo,
                                                     QFileInfo(path).completeBaseName(), nullptr, editorStates, {},
                                                     error);
    // The path is made absolute first because a relative one would give a URL without a full
    // location.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return wrapper && wrapper->writeToURL(url, kit::FileWrapper::WritingAtomic, {}, error);
}
