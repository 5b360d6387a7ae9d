/*
 * Sets up what the text export tests share, so that their expected strings can be worked out by
 * hand from a few fixed widths. The constructor brings the shared default export style and the
 * default locale into a known state, the helpers then fill the outline and the editor state, and a
 * test hands both to an exporter. The dump turns the result into plain lines that can be compared
 * in one step.
 */
#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLRTFExportStyle.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Platform/Text/AttributedString.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <string>

// An outline, its editor state, a fixed export style, and a dump of an attributed string by paragraph:
// the text (tabs as "|"), then the paragraph's tab stops, head indent and first-line indent.
class ExportFixture : public ::testing::Test {
public:
    // The default style is one object shared by the whole test program, so its values are set anew
    // for each test; a test may change them without affecting the next fixture. With these widths
    // the text of a row at level 1 starts at 18 + 14 = 32.
    ExportFixture() {
        TLUTI::registerTypes();
        QLocale::setDefault(QLocale::c());
        TLRTFExportStyle& style = *TLRTFExportStyle::defaultStyle();
        style.setIndentWidthPerLevel(18);
        style.setHandleWidth(14);
        style.setCheckboxWidth(16);
        style.setDistanceBetweenColumns(12);
        style.setNoChildrenHandleString(kit::AttributedString(QStringLiteral("-")));
        style.setExpandedChildrenHandleString(kit::AttributedString(QStringLiteral("v")));
        style.setCollapsedChildrenHandleString(kit::AttributedString(QStringLiteral(">")));
        style.setUncheckedItemString(kit::AttributedString(QStringLiteral("[ ]")));
        style.setIndeterminateItemString(kit::AttributedString(QStringLiteral("[-]")));
        style.setCheckedItemString(kit::AttributedString(QStringLiteral("[x]")));
        editorState.setStatusColumnVisible(false, schema());
    }
    ~ExportFixture() override { QLocale::setDefault(QLocale::system()); }

    TLSchema* schema() { return outline.baseSchema(); }
    TLItem* root() { return outline.rootItem(); }

    // A row with the topic; expanded in the editor state when it gets children later (expand()).
    TLItem* addRow(TLItem* parent, const QString& topic) {
        auto item = schema()->newItem();
        item->importerLoadValue(TLColumnType::richTextValue(topic), schema()->outlineColumn());
        parent->importerAppendChildItem(item);
        // The caller gets a plain pointer, which is good only while the outline keeps the item.
        return item.get();
    }
    void expand(TLItem* item) { editorState.setItemWithIDExpanded(item->identifier(), true); }
    void setNote(TLItem* item, const QString& note) {
        item->importerLoadValue(TLColumnType::richTextValue(note), schema()->noteColumn());
    }
    TLColumn* addColumn(const TLColumnType* type, const QString& title, double width) {
        auto column = TLColumn::create(type, schema());
        column->setTitle(title);
        schema()->addColumn(column);
        editorState.editorStateForColumn(column.get())->setWidth(width);
        // Assigns the default order over the columns now in the schema, so a test that sets ranks
        // by hand must do so after this call.
        schema()->assignDefaultColumnOrderingWithEditorState(&editorState);
        return column.get();
    }

    static QString dump(const kit::AttributedString& text) {
        QStringList lines;
        int start = 0;
        const QString& string = text.string();
        while (start < string.size()) {
            int end = string.indexOf(u'\n', start);
            // The last paragraph may have no newline. A newline at the very end adds no empty
            // paragraph, because start then equals the size.
            if (end < 0)
                end = string.size();
            // The style at the first character stands for the whole paragraph.
            const kit::ParagraphStyle style = text.paragraphStyle(start);
            QStringList tabs;
            for (const kit::TextTab& tab : style.tabStops)
                tabs << QString::number(tab.location);
            lines << QStringLiteral("%1 [%2] h%3 f%4")
                         .arg(string.mid(start, end - start).replace(u'\t', u'|'), tabs.join(u' '))
                         .arg(style.headIndent)
                         .arg(style.firstLineHeadIndent);
            start = end + 1;
        }
        return lines.join(u'\n');
    }

    // Declared before the editor state, so it is built first and destroyed last.
    TLOutline outline;
    TLEditorState editorState;
};
