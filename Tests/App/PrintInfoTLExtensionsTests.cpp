/*
 * Tests the print options kept in a print info's dictionary and their XML form, mostly with tables
 * of cases. The writer emits only entries that differ from the shared print info, and the reader
 * starts from the shared values and lays the accepted entries over them. That is why the three
 * element tests first make sure the shared one is set up. Small helpers build XML for the reader
 * and flatten the writer's output into text lines. The shared print info is global to the process,
 * so a test that changes it has to put it back.
 */
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Foundation/PropertyList.h"
#include "Tests/Frameworks/VeskBase/MessageCapture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QSizeF>

#include <functional>

namespace {

// Keeps white space as it stands, so a value with leading blanks reaches the reader unchanged. The
// document is released on return and only the root element is handed on; text that cannot be
// parsed into a document gives null.
std::shared_ptr<VFXMLElement> parse(const QByteArray& xml) {
    auto document = VFXMLDocument::initWithData(xml, nullptr, VFXMLWhitespaceHandling::Preserve);
    return document ? document->rootElement() : nullptr;
}

// A binary property list in Base64. It is both the text of an entry of type "coded" and the body
// of the older-looking form that holds one archive for the whole print info.
QByteArray coded(const QVariant& value) {
    return kit::PropertyList::write(value, kit::PropertyList::Format::Binary).toBase64();
}

// The text goes in without escaping, so callers must not pass characters that have a meaning in
// XML.
QByteArray key(const char* name, const char* type, const QByteArray& text) {
    return QByteArray("<print-info-key name='") + name + "' type='" + type + "'>" + text + "</print-info-key>";
}

// Takes the children only and adds the root around them, so the table rows can join several keys.
std::optional<kit::PrintInfo> read(const QByteArray& children) {
    auto element = parse("<print-info>" + children + "</print-info>");
    EXPECT_TRUE(element);
    return tl3_printInfoFromXMLElement(element.get());
}

// The children of a written element as "name type text" lines.
QStringList written(const kit::PrintInfo& printInfo) {
    // No element gives an empty list, which the writer table uses to expect that nothing is
    // written.
    QStringList lines;
    auto element = tl3_printInfoElement(printInfo);
    if (!element)
        return lines;
    EXPECT_EQ(element->name(), QStringLiteral("print-info"));
    for (const auto& child : element->childElements()) {
        // Compared as a list, so the order counts too: name comes first, then type.
        EXPECT_EQ(child->attributeNames(), (QStringList{QStringLiteral("name"), QStringLiteral("type")}));
        lines << child->attributeNamed(QStringLiteral("name")) + u' ' + child->attributeNamed(QStringLiteral("type")) +
                     u' ' + VFCharacterDataFromElement(child);
    }
    return lines;
}

// Sets up the shared print info before taking its values. Starting from equal values, whatever a
// test changes afterwards is the only difference the writer can find.
kit::PrintInfo sharedCopy() {
    setupSharedPrintInfo();
    return kit::PrintInfo(kit::PrintInfo::sharedPrintInfo().dictionary());
}

TEST(PrintInfoOptions, SharedPrintInfoIsSetUpOnce) {
    setupSharedPrintInfo();
    kit::PrintInfo& shared = kit::PrintInfo::sharedPrintInfo();
    EXPECT_FALSE(shared.isHorizontallyCentered());
    EXPECT_FALSE(shared.isVerticallyCentered());
    EXPECT_EQ(shared.horizontalPagination(), kit::PrintingPagination::Automatic);
    EXPECT_EQ(shared.verticalPagination(), kit::PrintingPagination::Automatic);
    EXPECT_EQ(shared.margins(), QMarginsF(36, 36, 36, 36));
    // A value other than the 36 from the setup, so a second setup that ran in full would be
    // noticed.
    shared.setLeftMargin(10);
    setupSharedPrintInfo(); // once only: a later change stands
    EXPECT_EQ(shared.leftMargin(), 10.0);
    // Other tests in this process compare against the shared print info, so its margin has to go
    // back to 36.
    shared.setLeftMargin(36);
}

TEST(PrintInfoOptions, DefaultsOverAnEmptyDictionaryAndTypedSetters) {
    // Pairs a getter and setter with the key they should use and the value expected while that key
    // is absent.
    struct Bool {
        std::function<bool(const kit::PrintInfo&)> get;
        std::function<void(kit::PrintInfo&, bool)> set;
        QString key;
        bool fallback;
    };
    // The first three are on by default, so for them a missing key must not be read as false.
    const QList<Bool> bools = {
        {printAlternateRowColors, setPrintAlternateRowColors, TLPrintInfoKey::PrintAlternateRowColors, true},
        {printOtherBackgroundColors, setPrintOtherBackgroundColors, TLPrintInfoKey::PrintOtherBackgroundColors, true},
        {includeNotes, setIncludeNotes, TLPrintInfoKey::IncludeNotes, true},
        {standardPrintHeadersAndFooters, setStandardPrintHeadersAndFooters,
         TLPrintInfoKey::StandardPrintHeadersAndFooters, false},
        {printFolded, setPrintFolded, TLPrintInfoKey::PrintFolded, false},
        {scaleDocumentToFitPageWidth, setScaleDocumentToFitPageWidth, TLPrintInfoKey::ScaleDocumentToFitPageWidth,
         false},
        {filterRowsByStatus, setFilterRowsByStatus, TLPrintInfoKey::FilterRowsByStatus, false},
        {hideHandles, setHideHandles, TLPrintInfoKey::HideHandles, false},
        {flattenRowIndentation, setFlattenRowIndentation, TLPrintInfoKey::FlattenRowIndentation, false},
    };
    // No fallback field is needed here, as all of these read as 0 when the key is absent.
    struct Int {
        std::function<int(const kit::PrintInfo&)> get;
        std::function<void(kit::PrintInfo&, int)> set;
        QString key;
    };
    const QList<Int> ints = {
        {pageHeaderPrintBehavior, setPageHeaderPrintBehavior, TLPrintInfoKey::PageHeaderPrintBehavior},
        {columnHeaderPrintBehavior, setColumnHeaderPrintBehavior, TLPrintInfoKey::ColumnHeaderPrintBehavior},
        {printScope, setPrintScope, TLPrintInfoKey::PrintScope},
        {itemExpansion, setItemExpansion, TLPrintInfoKey::ItemExpansion},
        {noteExpansion, setNoteExpansion, TLPrintInfoKey::NoteExpansion},
        {statusFilterMask, setStatusFilterMask, TLPrintInfoKey::StatusFilterMask},
    };
    kit::PrintInfo info;
    // A new print info is not assumed to be empty; clearing it makes sure the getters find no key.
    info.dictionary().clear();
    for (const Bool& option : bools)
        EXPECT_EQ(option.get(info), option.fallback) << option.key.toStdString();
    for (const Int& option : ints)
        EXPECT_EQ(option.get(info), 0) << option.key.toStdString();
    EXPECT_TRUE(printingColumns(info).isEmpty());
    // Checked after all getters have run. If one stored its default, merely looking at an option
    // would make the print info differ from the shared one.
    EXPECT_TRUE(info.dictionary().isEmpty()) << "getters write no default";

    // Storing the opposite of the fallback shows that the getter really reads the dictionary. The
    // stored type matters as much as the value, because the writer chooses the XML type from it.
    for (const Bool& option : bools) {
        option.set(info, !option.fallback);
        EXPECT_EQ(info.value(option.key).typeId(), QMetaType::Bool) << option.key.toStdString();
        EXPECT_EQ(option.get(info), !option.fallback);
    }
    for (const Int& option : ints) {
        option.set(info, 2);
        EXPECT_EQ(info.value(option.key).typeId(), QMetaType::Int) << option.key.toStdString();
        EXPECT_EQ(option.get(info), 2);
    }
    // This string ends up as a key in saved data, so changing it would orphan values already
    // stored.
    EXPECT_EQ(TLColumnHeaderPrintBehaviorPrintInfoKey, QStringLiteral("TLColumnHeaderPrintBehavior"));
}

TEST(PrintInfoOptions, PrintingColumnsAreHeldWeaklyAndRemovedByIdentity) {
    TLOutline outline;
    TLSchema* schema = outline.baseSchema();
    TLColumn* a = schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, nullptr, nullptr);
    TLColumn* b = schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, a, nullptr);
    kit::PrintInfo info;
    // The list now holds a, b, a: adding does not check for a column that is already there.
    // Removing b therefore leaves two entries, both of them a.
    addToPrintingColumns(info, schema->sharedColumn(a));
    addToPrintingColumns(info, schema->sharedColumn(b));
    addToPrintingColumns(info, schema->sharedColumn(a));
    removeFromPrintingColumns(info, b);
    ASSERT_EQ(printingColumns(info).size(), 2);
    EXPECT_EQ(printingColumns(info).first().get(), a);

    // An equal column that is not this one leaves the list as it is.
    auto lookalike = TLColumn::create(a->type(), schema, a->identifier());
    removeFromPrintingColumns(info, lookalike.get());
    EXPECT_EQ(printingColumns(info).size(), 2);

    // One call takes out both entries of a, not just the first.
    removeFromPrintingColumns(info, a);
    EXPECT_TRUE(printingColumns(info).isEmpty());
    // An emptied list keeps its key, which tells "no columns chosen" apart from "never set".
    // Passing nullopt further down is what removes the key.
    EXPECT_TRUE(info.dictionary().contains(TLPrintInfoKey::PrintingColumns));

    setPrintingColumns(info, QList<std::shared_ptr<TLColumn>>{schema->sharedColumn(b)});
    // The schema's reference was the last strong one, so the weak entry expires and the getter
    // skips it. The pointer b must not be used after this.
    schema->removeColumn(b);
    EXPECT_TRUE(printingColumns(info).isEmpty()) << "a removed column drops out";
    setPrintingColumns(info, std::nullopt);
    EXPECT_FALSE(info.dictionary().contains(TLPrintInfoKey::PrintingColumns));

    // Without an entry the width is the column class's default, and reading it needs no stored
    // value.
    EXPECT_EQ(textExportWidthForColumn(info, *a), unsigned(TLColumn::defaultTextExportWidth()));
    setTextExportWidth(info, 44, *a);
    EXPECT_EQ(textExportWidthForColumn(info, *a), 44u);
    // Widths are kept per column, so the 44 given to a does not reach the outline column.
    EXPECT_EQ(textExportWidthForColumn(info, *schema->outlineColumn()), unsigned(TLColumn::defaultTextExportWidth()));
    clearTextExportWidthsForAllColumns(info);
    EXPECT_FALSE(info.dictionary().contains(TLPrintInfoKey::TextExportWidthByColumnIdentifier));
}

TEST(PrintInfoElement, WriterTable) {
    const kit::PrintInfo shared = sharedCopy();
    EXPECT_EQ(tl3_printInfoElement(shared), nullptr) << "equal to the shared print info";
    {
        kit::PrintInfo info = shared;
        // This key is left out even though the shared print info has no such value, so by itself
        // it produces no element.
        info.setValue(QStringLiteral("PMOrigPrintInfoKey"), QStringLiteral("x"));
        EXPECT_EQ(tl3_printInfoElement(info), nullptr);
    }
    {
        kit::PrintInfo info = shared;
        // Set in the order b, A, C and written as A, b, C. Names are sorted without regard to
        // case; a plain comparison would put C before b.
        info.setValue(QStringLiteral("b"), 1);
        info.setValue(QStringLiteral("A"), 2);
        info.setValue(QStringLiteral("C"), 3);
        EXPECT_EQ(written(info), (QStringList{"A int 2", "b int 1", "C int 3"}));
    }
    // An upper-case UUID as paper name is written as an empty string. The same text in lower case,
    // or under another key, is written as it is, which the first three rows show.
    const QString uuid = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    // One change made to a copy of the shared print info and the single line it should produce; an
    // empty line means no element.
    struct Row {
        std::function<void(kit::PrintInfo&)> change;
        QString expected;
    };
    // The XML type follows the stored type: a double becomes "float" and a signed char "char". A
    // 64-bit integer has no type of its own and goes out as "coded", as 1 shifted left by 40 does
    // not fit in 32 bits. A list is not written at all.
    const QList<Row> rows = {
        {[&](kit::PrintInfo& p) { p.setPaperName(uuid); }, "NSPaperName string "},
        {[&](kit::PrintInfo& p) { p.setPaperName(uuid.toLower()); }, "NSPaperName string " + uuid.toLower()},
        {[&](kit::PrintInfo& p) { p.setValue(QStringLiteral("Other"), uuid); }, "Other string " + uuid},
        {[](kit::PrintInfo& p) { setStatusFilterMask(p, 2); }, "TLStatusFilterMask int 2"},
        {[](kit::PrintInfo& p) { setIncludeNotes(p, false); }, "TLIncludeNotes boolean false"},
        {[](kit::PrintInfo& p) { p.setValue(QStringLiteral("d"), 54.5); }, "d float 54.5"},
        {[](kit::PrintInfo& p) { p.setValue(QStringLiteral("c"), QVariant::fromValue<signed char>(-3)); },
         "c char -3"},
        {[](kit::PrintInfo& p) { p.setPaperSize(QSizeF(595.5, 842)); }, "NSPaperSize size {595.5, 842}"},
        {[](kit::PrintInfo& p) { p.setValue(QStringLiteral("q"), qint64(1) << 40); },
         "q coded " + QString::fromLatin1(coded(qint64(1) << 40))},
        {[](kit::PrintInfo& p) { p.setValue(QStringLiteral("list"), QVariantList{1}); }, QString()},
    };
    for (const Row& row : rows) {
        kit::PrintInfo info = shared;
        row.change(info);
        EXPECT_EQ(written(info), row.expected.isEmpty() ? QStringList() : QStringList{row.expected})
            << row.expected.toStdString();
    }
    // The job's own choices are not the document's.
    kit::PrintInfo job = shared;
    // The output file, page range, copies and printer belong to one print job. With nothing else
    // changed they must leave the element out altogether.
    job.setPDFOutput(QStringLiteral("/tmp/out.pdf"));
    job.setPageRange(2, 3);
    job.setValue(kit::PrintInfoKey::Copies, 4);
    job.setValue(kit::PrintInfoKey::PrinterName, QStringLiteral("Office"));
    EXPECT_EQ(tl3_printInfoElement(job), nullptr);
}

TEST(PrintInfoElement, RoundTripTable) {
    const kit::PrintInfo shared = sharedCopy();
    // The names are ones that the reader accepts from a document. The values cover the plain types
    // first, then a 64-bit integer, raw bytes and a date, which have to pass through the coded
    // form.
    const QList<std::pair<QString, QVariant>> rows = {
        {TLPrintInfoKey::NoteExpansion, QVariant(qint32(2))},
        {kit::PrintInfoKey::ScalingFactor, QVariant(float(54.5))},
        {TLPrintInfoKey::HideHandles, QVariant(true)},
        {TLPrintInfoKey::IncludeNotes, QVariant(false)},
        {kit::PrintInfoKey::PaperSize, QVariant(QSizeF(612.25, 1008))},
        {kit::PrintInfoKey::PaperName, QVariant(QStringLiteral("Tall"))},   // valid Base64, still a string
        {kit::PrintInfoKey::PaperName, QVariant(QStringLiteral("Letter"))}, // likewise
        {kit::PrintInfoKey::LeftMargin, QVariant(qint64(1) << 40)},
        {kit::PrintInfoKey::PaperName, QVariant(QByteArray("\x01\x02", 2))},
        {kit::PrintInfoKey::PaperName, QVariant(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC))},
    };
    for (const auto& [name, value] : rows) {
        kit::PrintInfo info = shared;
        info.setValue(name, value);
        const auto element = tl3_printInfoElement(info);
        // A value equal to the shared one would give no element, so each row needs a value that
        // differs from it.
        ASSERT_TRUE(element) << name.toStdString();
        const auto back = tl3_printInfoFromXMLElement(element.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->value(name), value) << name.toStdString() << " " << value.typeName();
        // Compared separately because two variants holding numbers of different types can still be
        // equal, which would hide a changed type.
        EXPECT_EQ(back->value(name).typeId(), value.typeId());
    }
    // The double 54.5 reads back as the single-precision 54.5.
    kit::PrintInfo info = shared;
    // 54.5 has an exact single-precision form, so only the type changes on the way and not the
    // number.
    info.setScalingFactor(54.5);
    const auto back = tl3_printInfoFromXMLElement(tl3_printInfoElement(info).get());
    EXPECT_EQ(back->value(kit::PrintInfoKey::ScalingFactor), QVariant(54.5f));
}

TEST(PrintInfoElement, ReaderTableWithItsLogs) {
    // Called only to set up the shared print info, whose values the rejected rows fall back to.
    sharedCopy();
    struct Row {
        const char* what;
        QByteArray children;
        QString key;
        QVariant expected; // invalid: the shared print info's value stands
        QString log;
    };
    // Replaces the first four Base64 characters, which hold the first three bytes, with zeros. The
    // text still decodes, but the result no longer begins like a binary property list.
    const QByteArray damaged = "AAAA" + coded(QStringLiteral("x")).mid(4);
    // Bad entries are skipped with a message and the ones around them still count. Odd values are
    // converted without one: 300 as a char wraps to 300 - 256 = 44, "yes" is not "true" and so
    // reads as false, "  -12abc" stops at the first letter, a number too large for an int is held
    // at INT_MAX, and "{300}" gets a height of 0.
    const QList<Row> rows = {
        {"empty name", key("", "int", "1") + key("TLPrintScope", "int", "1"), TLPrintInfoKey::PrintScope, 1,
         "Ignoring unrecognized print info element: name='', type='int', string='1'"},
        {"empty type", key("TLPrintScope", "", "1"), TLPrintInfoKey::PrintScope, {},
         "Ignoring unrecognized print info element: name='TLPrintScope', type='', string='1'"},
        {"empty coded", key("NSPaperName", "coded", ""), kit::PrintInfoKey::PaperName, {},
         "Ignoring unrecognized print info key 'NSPaperName' empty coded data"},
        {"unknown type", key("TLPrintScope", "pointer", "1"), TLPrintInfoKey::PrintScope, {},
         "Ignoring unrecognized print info key 'TLPrintScope' with type='pointer'"},
        {"damaged coded between good ones",
         key("TLPrintScope", "int", "1") + key("NSPaperName", "coded", damaged) + key("TLHideHandles", "boolean", "true"),
         TLPrintInfoKey::HideHandles, true, "Unable to read archived print info: "},
        {"a coded object graph", key("NSPaperName", "coded", coded(QVariantMap{{"class", "X"}})),
         kit::PrintInfoKey::PaperName, {}, "Unable to read archived print info: "},
        {"outside the allow-list", key("NSJobSavingURL", "string", "file:///etc/x"), kit::PrintInfoKey::JobSavingURL,
         {}, "Ignoring print info key 'NSJobSavingURL' that a document may not set"},
        {"Tall as a string", key("NSPaperName", "string", "Tall"), kit::PrintInfoKey::PaperName, "Tall", {}},
        {"yes as a boolean", key("TLHideHandles", "boolean", "yes"), TLPrintInfoKey::HideHandles, false, {}},
        {"300 as a char", key("TLPrintScope", "char", "300"), TLPrintInfoKey::PrintScope,
         QVariant::fromValue<signed char>(44), {}},
        {"int read as atoi", key("TLNoteExpansion", "int", "  -12abc"), TLPrintInfoKey::NoteExpansion, -12, {}},
        {"int clamped", key("TLNoteExpansion", "int", "99999999999"), TLPrintInfoKey::NoteExpansion, INT_MAX, {}},
        {"size with one number", key("NSPaperSize", "size", "{300}"), kit::PrintInfoKey::PaperSize,
         QSizeF(300, 0), {}},
    };
    for (const Row& row : rows) {
        // A new capture for each row, so a message from an earlier row cannot satisfy a later one.
        MessageCapture capture;
        const auto info = read(row.children);
        ASSERT_TRUE(info) << row.what;
        // A rejected entry must leave exactly what the shared print info holds, even if that is no
        // value at all.
        const QVariant expected =
            row.expected.isValid() ? row.expected : kit::PrintInfo::sharedPrintInfo().value(row.key);
        EXPECT_EQ(info->value(row.key), expected) << row.what;
        // An empty log field means that messages are not checked for this row, not that none may
        // appear.
        if (!row.log.isEmpty())
            EXPECT_TRUE(capture.contains(row.log)) << row.what;
    }
    {
        const auto info = read(key("TLPrintScope", "int", "1") + key("NSPaperName", "coded", damaged));
        EXPECT_EQ(printScope(*info), 1) << "a damaged entry costs only itself";
    }

    EXPECT_FALSE(tl3_printInfoFromXMLElement(nullptr));
    EXPECT_FALSE(tl3_printInfoFromXMLElement(parse("<print-info/>").get())) << "no children and no text";
    MessageCapture capture;
    // The archive itself is sound but holds a string instead of a dictionary, so the whole element
    // is refused.
    EXPECT_FALSE(tl3_printInfoFromXMLElement(parse("<print-info>" + coded(QStringLiteral("no")) + "</print-info>").get()));
    EXPECT_TRUE(capture.contains(QStringLiteral("Unable to read archived print info: ")));
    EXPECT_FALSE(tl3_printInfoFromXMLElement(parse("<print-info>not*base64</print-info>").get()));

    // The single-archive form: a dictionary, read through the same allow-list.
    const QVariantMap archived{{TLPrintInfoKey::PrintScope, true}, {kit::PrintInfoKey::PrinterName, "Office"}};
    const auto info = tl3_printInfoFromXMLElement(parse("<print-info>" + coded(archived) + "</print-info>").get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(TLPrintInfoKey::PrintScope), QVariant(true));
    // The printer name is dropped on reading, just as the writer drops it, so a document cannot
    // choose the printer.
    EXPECT_FALSE(info->dictionary().contains(kit::PrintInfoKey::PrinterName));
}

} // namespace
