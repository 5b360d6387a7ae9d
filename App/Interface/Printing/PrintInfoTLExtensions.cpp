/*
 * Reads and writes the printing options kept in a print info's dictionary, and converts that
 * dictionary to and from a stored XML element. The option accessors go through a few typed helpers
 * that settle what an absent key means. Writing stores what differs from the shared print info and
 * has a text form; reading starts from a copy of the shared dictionary and overlays the entries a
 * document may set. The shared print info is thus the baseline for both directions, and
 * setupSharedPrintInfo prepares it. Bad entries are logged and skipped one by one, while an
 * unreadable single archive yields no print info.
 */
#include "App/Interface/Printing/PrintInfoTLExtensions.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/VeskFoundation/VFXMLCursor.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>

#include <algorithm>
#include <climits>

const QString TLColumnHeaderPrintBehaviorPrintInfoKey = TLPrintInfoKey::ColumnHeaderPrintBehavior;

namespace {

Q_LOGGING_CATEGORY(lcPrintInfo, "tandrel.app.printinfo")

const QString keyElementName = QStringLiteral("print-info-key");
const QString nameAttribute = QStringLiteral("name");
const QString typeAttribute = QStringLiteral("type");
// The writer skips this key, and since documentKeys does not list it, the readers ignore it too.
const QString origPrintInfoKey = QStringLiteral("PMOrigPrintInfoKey");
constexpr int utf8Encoding = 4;

// The fallback applies only when the key has no valid value; a stored value of another type goes
// through QVariant's conversion to bool.
bool boolValue(const kit::PrintInfo& printInfo, const QString& key, bool fallback) {
    const QVariant value = printInfo.value(key);
    return value.isValid() ? value.toBool() : fallback;
}

// Keeps the low 32 bits, so a stored 4294967295 comes back as -1. An absent key gives 0.
int unsignedIntValue(const kit::PrintInfo& printInfo, const QString& key) {
    return int(quint32(printInfo.value(key).toLongLong()));
}

void setBool(kit::PrintInfo& printInfo, const QString& key, bool value) {
    printInfo.setValue(key, QVariant(value));
}

// The 32-bit type matters: textForValue writes an Int variant as readable "int" text, but a
// LongLong as coded data.
void setInt(kit::PrintInfo& printInfo, const QString& key, int value) {
    printInfo.setValue(key, QVariant(qint32(value)));
}

// What a document may set. The printer, the job's disposition and output file, the copies and the page range are
// this machine's and this job's: a document naming them could send output where it likes.
const QSet<QString>& documentKeys() {
    // Built on the first call and shared by both reading paths. The printing columns and the
    // export widths are not listed, so they are not restored from a document.
    static const QSet<QString> keys = [] {
        using namespace TLPrintInfoKey;
        namespace P = kit::PrintInfoKey;
        return QSet<QString>{PrintAlternateRowColors, PrintOtherBackgroundColors, PageHeaderPrintBehavior,
                             ColumnHeaderPrintBehavior, StandardPrintHeadersAndFooters, PrintScope, PrintFolded,
                             ItemExpansion, NoteExpansion, IncludeNotes, ScaleDocumentToFitPageWidth,
                             FilterRowsByStatus, StatusFilterMask, HideHandles, FlattenRowIndentation,
                             P::PaperName, P::PaperSize, P::LeftMargin, P::RightMargin, P::TopMargin,
                             P::BottomMargin, P::Orientation, P::ScalingFactor, P::HorizontalPagination,
                             P::VerticalPagination, P::HorizontallyCentered, P::VerticallyCentered};
    }();
    return keys;
}

bool isJobKey(const QString& key) {
    namespace P = kit::PrintInfoKey;
    // The writer uses this list to leave job settings out. The readers need no such test, because
    // documentKeys contains none of these keys.
    static const QSet<QString> keys{P::PrinterName, P::JobDisposition, P::JobSavingURL, P::Copies,
                                    P::AllPages,    P::FirstPage,      P::LastPage};
    return keys.contains(key);
}

const QRegularExpression* uuidRegularExpression() {
    // Made once and kept for the life of the process. The match covers the whole text and takes
    // capital hex digits only. When the pattern fails to compile, the null result is kept as well,
    // so the warning appears once and callers must test the pointer.
    static const QRegularExpression* expression = []() -> const QRegularExpression* {
        const QString pattern = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
        auto* made = new QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                            QRegularExpression::MultilineOption);
        if (!made->isValid()) {
            qCWarning(lcPrintInfo).noquote() << QStringLiteral("Error creating regular expression '%1' from pattern: "
                                                               "%2 --> %3")
                                                    .arg(QStringLiteral("uuidRegularExpression"), pattern,
                                                         made->errorString());
            delete made;
            return nullptr;
        }
        return made;
    }();
    return expression;
}

QString number(double value) {
    // Uses the fewest digits that read back as the same double: 612.0 becomes "612" and 595.28
    // stays "595.28".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The closed set a coded value may hold: plain data, never anything that names a type to make.
bool isCodedKind(int typeId) {
    // Applied on both sides, before a value is encoded and after one is decoded. Lists and
    // dictionaries are refused, so a coded value cannot nest others.
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

// The element's text for a value and its type, or false when the value has no stored form.
bool textForValue(const QString& key, const QVariant& value, QString& type, QString& text) {
    // Chooses the form by the variant's exact type. Strings, doubles and booleans return from
    // their own cases, so of the coded kinds only LongLong, QDateTime and QByteArray reach the
    // end. Types outside both groups, such as maps or the list of printing columns, have no stored
    // form.
    switch (value.typeId()) {
    case QMetaType::Int:
        type = QStringLiteral("int");
        text = QString::asprintf("%d", value.toInt());
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        type = QStringLiteral("float");
        // %g keeps six significant digits, so 0.123456789 is stored as "0.123457".
        text = QString::asprintf("%g", value.toDouble());
        return true;
    case QMetaType::Bool:
        type = QStringLiteral("boolean");
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case QMetaType::SChar:
    case QMetaType::Char:
        type = QStringLiteral("char");
        // Written as a signed number, not as a character: a byte of 200 becomes "-56", which the
        // reader turns back into the same byte.
        text = QString::asprintf("%d", int(qint8(value.toInt())));
        return true;
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        type = QStringLiteral("size");
        // Gives for example "{612, 792}", from which sizeFromText takes the two numbers in this
        // order.
        text = QStringLiteral("{%1, %2}").arg(number(size.width()), number(size.height()));
        return true;
    }
    case QMetaType::QString: {
        type = QStringLiteral("string");
        text = value.toString();
        const QRegularExpression* uuid = uuidRegularExpression();
        // Only the text is emptied. The entry is still written, so reading it sets an empty paper
        // name over the shared one.
        if (key == kit::PrintInfoKey::PaperName && uuid && uuid->match(text).hasMatch())
            text = QString(); // a custom paper's identifier means nothing on another machine
        return true;
    }
    default:
        break;
    }
    if (!isCodedKind(value.typeId()))
        return false;
    const QByteArray data = kit::PropertyList::write(value, kit::PropertyList::Format::Binary);
    // Empty output counts as a failed encoding, and the caller then drops the key.
    if (data.isEmpty())
        return false;
    type = QStringLiteral("coded");
    text = QString::fromLatin1(data.toBase64());
    return true;
}

// Stops at the first character outside the Base64 alphabet, including blanks and line breaks,
// which is why callers trim the text first. Damaged input and empty input both give an empty
// array, and callers treat the two alike.
QByteArray strictBase64(const QString& text) {
    const auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return result ? result.decoded : QByteArray();
}

std::optional<QVariant> decodedValue(const QByteArray& data, QString* failure) {
    kit::Error error;
    const QVariant value = kit::PropertyList::read(data, &error);
    // A property list can parse well and still hold a kind that is not allowed, so the type is
    // checked after the read. The failure text is set only on this path, and the pointer must not
    // be null.
    if (error || !isCodedKind(value.typeId())) {
        *failure = error ? error.localizedDescription() : QStringLiteral("unsupported value");
        return std::nullopt;
    }
    return value;
}

// C's atoi on the text: leading blanks, a sign, digits; clamped to 32 bits.
qint64 leadingInteger(const QString& text) {
    // Text after the digits is ignored and no digits give 0: " -42pt" yields -42 and "abc" yields
    // 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                               text[i] == u'\f' || text[i] == u'\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Capping inside the loop keeps the 64-bit product from overflowing however many digits
        // follow. The cap is one above INT_MAX so that "-2147483648" keeps its full magnitude
        // until the sign is applied.
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(INT_MAX) + 1);
        ++i;
    }
    // The sign is applied before the final clamp: "2147483648" ends as 2147483647, while its
    // negative fits unchanged.
    return std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
}

// Takes the first two numbers found and ignores braces, commas and anything after them. "{612,
// 792}" gives 612 by 792, "{612}" gives 612 by 0, and text without numbers gives 0 by 0.
QSizeF sizeFromText(const QString& text) {
    static const QRegularExpression numberPattern(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[2] = {0, 0};
    int found = 0;
    for (auto it = numberPattern.globalMatch(text); it.hasNext() && found < 2;)
        values[found++] = it.next().captured().toDouble();
    return {values[0], values[1]};
}

// Reads the form in which the element's own text is one Base64 property list holding a dictionary.
// tl3_printInfoFromXMLElement turns to it when there is no key child. Empty text, bad Base64 or a
// property list of another shape gives nullopt; a refused entry inside a good dictionary costs
// only that entry.
std::optional<kit::PrintInfo> singleArchive(const VFXMLElement& element) {
    const QString text = VFCharacterDataFromElement(&element);
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray data = strictBase64(text.trimmed());
    if (data.isEmpty())
        return std::nullopt;
    kit::Error error;
    const QVariant archived = kit::PropertyList::read(data, &error);
    if (error || archived.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcPrintInfo).noquote() << QStringLiteral("Unable to read archived print info: %1")
                                                .arg(error ? error.localizedDescription()
                                                           : QStringLiteral("not a dictionary"));
        return std::nullopt;
    }
    // A copy, so the shared print info stays as it is. Keys that the archive lacks, or that are
    // refused below, keep their shared values.
    QVariantMap dictionary = kit::PrintInfo::sharedPrintInfo().dictionary();
    const QVariantMap entries = archived.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Key and type must both pass: a permitted key holding a list or a dictionary is refused
        // as well.
        if (!documentKeys().contains(it.key()) || !isCodedKind(it.value().typeId())) {
            qCWarning(lcPrintInfo).noquote()
                << QStringLiteral("Ignoring print info key '%1' that a document may not set").arg(it.key());
            continue;
        }
        dictionary.insert(it.key(), it.value());
    }
    return kit::PrintInfo(dictionary);
}

} // namespace

// --- Options

bool printAlternateRowColors(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::PrintAlternateRowColors, true); }
void setPrintAlternateRowColors(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::PrintAlternateRowColors, v); }
// The getters in this group pass the value that holds while the key is absent. Alternate row
// colors, other backgrounds and notes are then on, and the remaining switches are off.
bool printOtherBackgroundColors(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::PrintOtherBackgroundColors, true); }
void setPrintOtherBackgroundColors(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::PrintOtherBackgroundColors, v); }
bool standardPrintHeadersAndFooters(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::StandardPrintHeadersAndFooters, false); }
void setStandardPrintHeadersAndFooters(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::StandardPrintHeadersAndFooters, v); }
bool printFolded(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::PrintFolded, false); }
void setPrintFolded(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::PrintFolded, v); }
bool includeNotes(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::IncludeNotes, true); }
void setIncludeNotes(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::IncludeNotes, v); }
bool scaleDocumentToFitPageWidth(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::ScaleDocumentToFitPageWidth, false); }
void setScaleDocumentToFitPageWidth(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::ScaleDocumentToFitPageWidth, v); }
bool filterRowsByStatus(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::FilterRowsByStatus, false); }
void setFilterRowsByStatus(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::FilterRowsByStatus, v); }
bool hideHandles(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::HideHandles, false); }
void setHideHandles(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::HideHandles, v); }
bool flattenRowIndentation(const kit::PrintInfo& p) { return boolValue(p, TLPrintInfoKey::FlattenRowIndentation, false); }
void setFlattenRowIndentation(kit::PrintInfo& p, bool v) { setBool(p, TLPrintInfoKey::FlattenRowIndentation, v); }

// These integer options read as 0 while absent. Neither getters nor setters check a range, so
// callers must cope with unknown values.
int pageHeaderPrintBehavior(const kit::PrintInfo& p) { return unsignedIntValue(p, TLPrintInfoKey::PageHeaderPrintBehavior); }
void setPageHeaderPrintBehavior(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::PageHeaderPrintBehavior, v); }
int columnHeaderPrintBehavior(const kit::PrintInfo& p) { return unsignedIntValue(p, TLPrintInfoKey::ColumnHeaderPrintBehavior); }
void setColumnHeaderPrintBehavior(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::ColumnHeaderPrintBehavior, v); }
int printScope(const kit::PrintInfo& p) { return unsignedIntValue(p, TLPrintInfoKey::PrintScope); }
void setPrintScope(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::PrintScope, v); }
int itemExpansion(const kit::PrintInfo& p) { return unsignedIntValue(p, TLPrintInfoKey::ItemExpansion); }
void setItemExpansion(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::ItemExpansion, v); }
int noteExpansion(const kit::PrintInfo& p) { return unsignedIntValue(p, TLPrintInfoKey::NoteExpansion); }
void setNoteExpansion(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::NoteExpansion, v); }
// A mask using the top bit comes back negative; -1 has all 32 bits set.
int statusFilterMask(const kit::PrintInfo& p) { return qint32(p.value(TLPrintInfoKey::StatusFilterMask).toLongLong()); }
void setStatusFilterMask(kit::PrintInfo& p, int v) { setInt(p, TLPrintInfoKey::StatusFilterMask, v); }

// --- Printing columns and export widths

QList<std::shared_ptr<TLColumn>> printingColumns(const kit::PrintInfo& printInfo) {
    // The dictionary holds weak pointers, so columns deleted since they were stored are passed
    // over here without being removed from the stored list. An absent key gives an empty list, the
    // same as a stored empty one.
    QList<std::shared_ptr<TLColumn>> columns;
    for (const auto& weak : printInfo.value(TLPrintInfoKey::PrintingColumns).value<TLPrintingColumnList>())
        if (auto column = weak.lock())
            columns.append(column);
    return columns;
}

void setPrintingColumns(kit::PrintInfo& printInfo, const std::optional<QList<std::shared_ptr<TLColumn>>>& columns) {
    // No list at all is stored as an invalid value, distinct from an empty list.
    // removeFromPrintingColumns relies on that difference.
    if (!columns) {
        printInfo.setValue(TLPrintInfoKey::PrintingColumns, QVariant());
        return;
    }
    TLPrintingColumnList list;
    // Each shared pointer becomes a weak one here, so a print info does not keep its columns
    // alive.
    for (const auto& column : *columns)
        list.append(column);
    printInfo.setValue(TLPrintInfoKey::PrintingColumns, QVariant::fromValue(list));
}

void addToPrintingColumns(kit::PrintInfo& printInfo, const std::shared_ptr<TLColumn>& column) {
    // An absent key yields an empty list, so the first addition creates it. Adding a column twice
    // stores it twice.
    TLPrintingColumnList list = printInfo.value(TLPrintInfoKey::PrintingColumns).value<TLPrintingColumnList>();
    list.append(column);
    printInfo.setValue(TLPrintInfoKey::PrintingColumns, QVariant::fromValue(list));
}

void removeFromPrintingColumns(kit::PrintInfo& printInfo, const TLColumn* column) {
    const QVariant stored = printInfo.value(TLPrintInfoKey::PrintingColumns);
    // Without this return, removing from an absent list would store an empty one and so change its
    // meaning.
    if (!stored.isValid())
        return;
    TLPrintingColumnList list = stored.value<TLPrintingColumnList>();
    // Drops every occurrence of the column. Expired entries lock to null, so they stay unless the
    // argument is null itself.
    list.removeIf([column](const std::weak_ptr<TLColumn>& weak) { return weak.lock().get() == column; });
    printInfo.setValue(TLPrintInfoKey::PrintingColumns, QVariant::fromValue(list));
}

void setTextExportWidth(kit::PrintInfo& printInfo, unsigned width, const TLColumn& column) {
    // toMap returns a copy, so the changed map has to be stored back. Widths of other columns are
    // carried over, and an earlier width for the same identifier is replaced.
    QVariantMap widths = printInfo.value(TLPrintInfoKey::TextExportWidthByColumnIdentifier).toMap();
    widths.insert(column.identifier(), QVariant(width));
    printInfo.setValue(TLPrintInfoKey::TextExportWidthByColumnIdentifier, widths);
}

bool hasTextExportWidthForColumn(const kit::PrintInfo& printInfo, const TLColumn& column) {
    return printInfo.value(TLPrintInfoKey::TextExportWidthByColumnIdentifier).toMap().contains(column.identifier());
}

unsigned textExportWidthForColumn(const kit::PrintInfo& printInfo, const TLColumn& column) {
    const QVariant width =
        printInfo.value(TLPrintInfoKey::TextExportWidthByColumnIdentifier).toMap().value(column.identifier());
    // The default stands in only for a missing entry; a stored width of 0 is returned as 0.
    return width.isValid() ? quint32(width.toLongLong()) : unsigned(TLColumn::defaultTextExportWidth());
}

void clearTextExportWidthsForAllColumns(kit::PrintInfo& printInfo) {
    // Clears the whole map, after which each column reports the default width again.
    printInfo.setValue(TLPrintInfoKey::TextExportWidthByColumnIdentifier, QVariant());
}

void setupSharedPrintInfo() {
    // Later calls do nothing, so changes made to the shared print info after the first call are
    // not reset.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The stored element is written and read relative to this object, so a change to these values
    // also changes which entries get written and what omitted ones mean on reading.
    kit::PrintInfo& shared = kit::PrintInfo::sharedPrintInfo();
    shared.setHorizontallyCentered(false);
    shared.setVerticallyCentered(false);
    shared.setHorizontalPagination(kit::PrintingPagination::Automatic);
    shared.setVerticalPagination(kit::PrintingPagination::Automatic);
    shared.setMargins(QMarginsF(36.0, 36.0, 36.0, 36.0));
}

// --- The stored element

QString tl3_xmlElementName() {
    // Names the root that the writer creates. The reader does not compare the name of the element
    // it is given.
    return QStringLiteral("print-info");
}

// Returns null when no entry is worth storing, so a caller must expect no element for a print info
// that matches the shared one.
std::shared_ptr<VFXMLElement> tl3_printInfoElement(const kit::PrintInfo& printInfo) {
    // Called for its effect alone: the expression is built, and a bad pattern logged, before any
    // entry is handled.
    uuidRegularExpression();
    const QVariantMap& dictionary = printInfo.dictionary();
    const QVariantMap& shared = kit::PrintInfo::sharedPrintInfo().dictionary();
    auto document = VFXMLDocument::initWithRootElementName(tl3_xmlElementName(), QString(), nullptr, utf8Encoding);
    if (!document)
        return nullptr;
    QStringList keys = dictionary.keys();
    // The map's own order puts capitals first, as in "Beta" before "alpha"; this one ignores case.
    // Keys differing only in case fall back to the exact comparison, which keeps the order the
    // same from run to run.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    for (const QString& key : keys) {
        if (key == origPrintInfoKey || isJobKey(key))
            continue;
        const QVariant value = dictionary.value(key);
        const auto sharedValue = shared.constFind(key);
        // An entry equal to the shared one is omitted and on reading takes the shared value of
        // that moment. A key found only in the shared dictionary is not recorded as missing.
        if (sharedValue != shared.cend() && *sharedValue == value)
            continue;
        QString type;
        QString text;
        // Tested before the element is opened, so a value without a stored form leaves no empty
        // element behind.
        if (!textForValue(key, value, type, text))
            continue;
        // The attributes and text go to the element opened last, so they must come between the
        // push and the pop.
        document->pushElement(keyElementName);
        document->setAttribute(nameAttribute, key);
        document->setAttribute(typeAttribute, type);
        document->appendString(text);
        document->popElement();
    }
    std::shared_ptr<VFXMLElement> root = document->rootElement();
    return root->childrenCount() > 0 ? root : nullptr;
}

std::optional<kit::PrintInfo> tl3_printInfoFromXMLElement(const VFXMLElement* element) {
    if (!element)
        return std::nullopt;
    // The cursor keeps the document, which shares the element: a copy keeps the caller's untouched.
    auto root = std::make_shared<VFXMLElement>(*element);
    auto document = VFXMLDocument::initWithRootElement(root, QString(), QString(), nullptr, utf8Encoding);
    if (!document)
        return std::nullopt;
    VFXMLCursor cursor(document, root);
    // One key child is enough to choose the keyed form; any text directly in the root is then
    // ignored. Success also leaves that first child open for the loop below.
    if (!cursor.openNextChildElementNamed(keyElementName))
        return singleArchive(*root);

    // Also a copy of the shared values: the loop replaces single keys, and whatever is skipped
    // keeps its shared value.
    QVariantMap dictionary = kit::PrintInfo::sharedPrintInfo().dictionary();
    do {
        const QString name = cursor.attributeNamed(nameAttribute);
        const QString type = cursor.attributeNamed(typeAttribute);
        const QString text = VFCharacterDataFromElement(cursor.currentElement());
        // Name, type and text are read while the child is open. Closing it before the checks lets
        // each continue go straight to the loop condition, which looks for the next sibling.
        cursor.closeElement();
        if (name.isEmpty() || type.isEmpty()) {
            qCWarning(lcPrintInfo).noquote()
                << QStringLiteral("Ignoring unrecognized print info element: name='%1', type='%2', string='%3'")
                       .arg(name, type, text);
            continue;
        }
        // Checked before the text is interpreted, so data under a refused key is not decoded at
        // all.
        if (!documentKeys().contains(name)) {
            qCWarning(lcPrintInfo).noquote()
                << QStringLiteral("Ignoring print info key '%1' that a document may not set").arg(name);
            continue;
        }
        QVariant value;
        if (type == QLatin1String("float")) {
            // Text that is not wholly a number gives 0: "12pt" is not read as 12 here, unlike in
            // the "int" case.
            value = QVariant(text.trimmed().toFloat());
        } else if (type == QLatin1String("int")) {
            // leadingInteger has already clamped the number to 32 bits, so the narrowing loses
            // nothing.
            value = QVariant(qint32(leadingInteger(text)));
        } else if (type == QLatin1String("boolean")) {
            // The match is exact, without trimming or ignoring case: "TRUE" and " true" both read
            // as false.
            value = QVariant(text == QLatin1String("true"));
        } else if (type == QLatin1String("char")) {
            // Keeps the low eight bits as a signed value, so "200" and "-56" give the same byte.
            // The explicit signed char type makes textForValue write it as "char" again.
            value = QVariant::fromValue<signed char>(static_cast<signed char>(qint8(leadingInteger(text) & 0xFF)));
        } else if (type == QLatin1String("size")) {
            value = QVariant(sizeFromText(text));
        } else if (type == QLatin1String("string")) {
            // Our writer never archives strings: the text is the value, even when it happens to be Base64.
            value = QVariant(text.isNull() ? QStringLiteral("") : text);
        } else if (type == QLatin1String("coded")) {
            // Edge blanks, as left by indented XML, are removed because the strict decoder would
            // reject them.
            const QByteArray data = strictBase64(text.trimmed());
            if (data.isEmpty()) {
                qCWarning(lcPrintInfo).noquote()
                    << QStringLiteral("Ignoring unrecognized print info key '%1' empty coded data").arg(name);
                continue;
            }
            QString failure;
            const auto decoded = decodedValue(data, &failure);
            if (!decoded) {
                // A damaged entry costs only itself.
                qCWarning(lcPrintInfo).noquote()
                    << QStringLiteral("Unable to read archived print info: %1").arg(failure);
                continue;
            }
            // The decoded value keeps the type found in the property list, limited to the kinds
            // isCodedKind accepts.
            value = *decoded;
        } else {
            // An unknown type is skipped rather than taken as a string, so the key keeps its
            // shared value.
            qCWarning(lcPrintInfo).noquote()
                << QStringLiteral("Ignoring unrecognized print info key '%1' with type='%2'").arg(name, type);
            continue;
        }
        // When a key occurs more than once, the last readable entry wins.
        dictionary.insert(name, value);
    } while (cursor.openNextChildElementNamed(keyElementName));
    // Reached even if all children were skipped; the result then equals the shared settings rather
    // than nullopt.
    return kit::PrintInfo(dictionary);
}
