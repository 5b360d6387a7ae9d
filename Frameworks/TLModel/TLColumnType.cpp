/*
 * Gives each kind of column its rules for values held as QVariants: when one is empty, how it
 * sorts, how it reads as text and how text becomes a value again. There is one shared object per
 * kind, so types can be compared by pointer. Sorting builds a TLSortKey for both values and
 * compares the keys, and the default test for emptiness asks the same key. Changing a type goes
 * through text: the old type writes the value, the new one parses it, and what can't be parsed
 * becomes an invalid variant.
 */
#include "Frameworks/TLModel/TLColumnType.h"

#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Platform/Text/AttributedString.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Packs four characters into one number, the first in the highest byte: "TLct" becomes 0x544C6374.
// The array size of 5 counts the terminating zero, so a literal of another length doesn't compile.
// The casts to quint8 keep a negative char from spreading its sign bits.
constexpr quint32 fourCharCode(const char (&code)[5]) {
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8) |
           quint32(quint8(code[3]));
}

// One collator per thread, made once: making one per comparison is slow.
icu::Collator* collator() {
    // The locale is read when a thread first needs the collator, so a later change of the default
    // locale doesn't reach one already made. If that locale fails, the root collator is tried; the
    // result can still be null, which textSortKey handles.
    thread_local std::unique_ptr<icu::Collator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = QLocale().name().toLatin1();
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(name.constData()), status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) {
            // Secondary strength ignores case but keeps accents apart. Numeric collation compares
            // runs of digits by value, so "item 2" comes before "item 10".
            c->setStrength(icu::Collator::SECONDARY);
            c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        return c;
    }();
    return instance.get();
}

// Serves numbers and durations. An invalid, unconvertible or NaN value leaves the key empty: NaN
// is neither less nor greater than any number, so it would count as equal to all of them and break
// the order.
TLSortKey numberKey(const QVariant& value) {
    TLSortKey key;
    bool ok = false;
    double number = value.toDouble(&ok);
    if (value.isValid() && ok && !std::isnan(number)) {
        key.empty = false;
        key.number = number;
    }
    return key;
}

} // namespace

// An empty key comes after a filled one (1 - 0 = 1), and two empty keys are equal. Text decides if
// both keys have it, otherwise the numbers do.
int TLSortKey::compare(const TLSortKey& other) const {
    if (empty || other.empty)
        return int(empty) - int(other.empty);
    if (text && other.text) {
        // Bytes are compared up to the shorter length, and on a tie the shorter key comes first.
        // memcmp promises no more than a sign, hence the reduction to -1, 0 or 1 below.
        int result =
            std::memcmp(text->constData(), other.text->constData(), size_t(std::min(text->size(), other.text->size())));
        if (result == 0)
            result = text->size() < other.text->size() ? -1 : (text->size() > other.text->size() ? 1 : 0);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    return number < other.number ? -1 : (number > other.number ? 1 : 0);
}

// --- TLColumnType

QByteArray TLColumnType::textSortKey(const QString& text) {
    icu::Collator* c = collator();
    // Without a collator, lower-cased UTF-8 stands in: case is still ignored, but digits compare
    // one character at a time, so "10" comes before "2".
    if (!c)
        return text.toLower().toUtf8();
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // The buffer size is a first guess. getSortKey returns the length it needs, so a larger result
    // means the key didn't fit and has to be made again in a buffer of that length.
    QByteArray key(int(text.size()) * 4 + 16, Qt::Uninitialized);
    int32_t length = c->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = c->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    key.resize(qMax(0, length - 1)); // without the terminating zero
    return key;
}

// Reads a value by the exact type it holds, without knowing its column. Null text storages and
// null members give an empty string, as an invalid value does. convertedValue falls back on this
// when it gets no old type, so changing a format here also changes what the new type has to parse.
QString TLColumnType::plainString(const QVariant& value) {
    if (!value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    if (value.metaType() == QMetaType::fromType<TLTextStoragePtr>()) {
        auto storage = value.value<TLTextStoragePtr>();
        return storage ? storage->string() : QString();
    }
    if (value.metaType() == QMetaType::fromType<kit::AttributedString>())
        return value.value<kit::AttributedString>().string();
    if (value.metaType() == QMetaType::fromType<TLPopulation>())
        return TLPopulation::nameForState(value.value<TLPopulation>().populationState());
    if (value.metaType() == QMetaType::fromType<TLEnumerationMemberPtr>()) {
        auto member = value.value<TLEnumerationMemberPtr>();
        return member ? member->name() : QString();
    }
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toString(Qt::ISODate);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    if (value.metaType() == QMetaType::fromType<double>())
        return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

// Accepts a population or a plain number. A number outside None to Checked, or something that
// isn't a number, counts as None.
TLCheckboxState TLColumnType::checkboxState(const QVariant& value) {
    if (!value.isValid())
        return TLCheckboxStateNone;
    if (value.metaType() == QMetaType::fromType<TLPopulation>())
        return TLCheckboxState(value.value<TLPopulation>().populationState());
    bool ok = false;
    int state = value.toInt(&ok);
    return ok && state >= TLCheckboxStateNone && state <= TLCheckboxStateChecked ? TLCheckboxState(state)
                                                                                 : TLCheckboxStateNone;
}

QVariant TLColumnType::checkboxValue(TLCheckboxState state) {
    return QVariant::fromValue(TLPopulation::newPopulationWithState(unsigned(state)));
}

QVariant TLColumnType::richTextValue(const QString& text) {
    return QVariant::fromValue(std::make_shared<TLTextStorage>(text, nullptr));
}

QString TLColumnType::ascendingSortDisplayName() const {
    return tlLocalized("A to Z");
}
QString TLColumnType::descendingSortDisplayName() const {
    return tlLocalized("Z to A");
}

// Empty is what sortKey calls empty, so a type that keeps this version states the rule once. For
// numbers this makes NaN and unreadable values empty too.
bool TLColumnType::isEmptyValue(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return true;
    return sortKey(value).empty;
}

int TLColumnType::compareValues(const QVariant& a, const QVariant& b) const {
    return sortKey(a).compare(sortKey(b));
}

QString TLColumnType::displayString(const QVariant& value) const {
    return plainString(value);
}

QVariant TLColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    return text;
}

QVariant TLColumnType::convertedValue(const QVariant& value, const TLColumnType* from, const TLColumn* column) const {
    // Types are shared objects, so comparing pointers is enough to find that nothing changes.
    if (from == this || !value.isValid())
        return value;
    // Has to come before the parsing: the check box type reads blank text as unchecked, so an
    // empty rich text would otherwise turn into an unchecked box.
    if (from && from->isEmptyValue(value))
        return {};
    // In an English locale a duration of 5400 seconds is written "1.5h", which a number column
    // can't read, so the result is invalid. The other way round, the number 1.5 is written "1.5"
    // and read as 1.5 hours, 5400 seconds.
    const QString text = from ? from->displayString(value) : plainString(value);
    return valueFromDisplayString(text, column);
}

int TLColumnType::compareByDisplayName(const TLColumnType* other) const {
    int result = QString::localeAwareCompare(displayName(), other->displayName());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

const QList<const TLColumnType*>& TLColumnType::columnTypes() {
    // Built on the first call from the shared objects, which last until the program ends, so
    // callers can keep the pointers. Both lookups below walk this list: a type left out of it
    // can't be found by identifier or script code.
    static const QList<const TLColumnType*> types = {
        TLRichTextColumnType::shared(), TLNumberColumnType::shared(),   TLDateColumnType::shared(),
        TLDurationColumnType::shared(), TLCheckboxColumnType::shared(), TLEnumerationColumnType::shared(),
    };
    return types;
}

const TLColumnType* TLColumnType::columnTypeForIdentifier(const QString& identifier) {
    for (const TLColumnType* type : columnTypes())
        if (type->identifier() == identifier)
            return type;
    return nullptr;
}

const TLColumnType* TLColumnType::columnTypeForScriptCode(quint32 code) {
    for (const TLColumnType* type : columnTypes())
        if (type->scriptCode() == code)
            return type;
    return nullptr;
}

const TLColumnType* TLColumnType::defaultColumnType() {
    return TLRichTextColumnType::shared();
}

// --- Rich text

const TLRichTextColumnType* TLRichTextColumnType::shared() {
    static const TLRichTextColumnType type;
    return &type;
}
QString TLRichTextColumnType::displayName() const {
    return tlLocalized("Rich Text");
}
quint32 TLRichTextColumnType::scriptCode() const {
    return fourCharCode("TLct");
}

// Looks at the text directly, which spares building a collation key just to learn whether there is
// any. White space alone counts as empty, and sortKey has to apply the same rule or blank rows
// would sort among the filled ones.
bool TLRichTextColumnType::isEmptyValue(const QVariant& value) const {
    return plainString(value).trimmed().isEmpty();
}

TLSortKey TLRichTextColumnType::sortKey(const QVariant& value) const {
    TLSortKey key;
    const QString text = plainString(value);
    if (!text.trimmed().isEmpty()) {
        key.empty = false;
        key.text = textSortKey(text);
    }
    return key;
}

QVariant TLRichTextColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    return richTextValue(text);
}

// --- Number

const TLNumberColumnType* TLNumberColumnType::shared() {
    static const TLNumberColumnType type;
    return &type;
}
QString TLNumberColumnType::displayName() const {
    return tlLocalized("Number");
}
quint32 TLNumberColumnType::scriptCode() const {
    return fourCharCode("TLcn");
}
QString TLNumberColumnType::ascendingSortDisplayName() const {
    return tlLocalized("Smallest to Largest");
}
QString TLNumberColumnType::descendingSortDisplayName() const {
    return tlLocalized("Largest to Smallest");
}
TLSortKey TLNumberColumnType::sortKey(const QVariant& value) const {
    return numberKey(value);
}

QString TLNumberColumnType::displayString(const QVariant& value) const {
    if (isEmptyValue(value))
        return {};
    return QLocale().toString(value.toDouble(), 'g', 15);
}

QVariant TLNumberColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The user's locale goes first and the C locale is the fallback. With German settings "1.234"
    // is read as 1234 at the first attempt, while "1.5" fails there and is read as 1.5 at the
    // second.
    double number = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toDouble(trimmed, &ok);
    // QLocale also accepts "inf" and "nan" as numbers; they give an invalid value here.
    return ok && std::isfinite(number) ? QVariant(number) : QVariant();
}

// --- Date

const TLDateColumnType* TLDateColumnType::shared() {
    static const TLDateColumnType type;
    return &type;
}
QString TLDateColumnType::displayName() const {
    return tlLocalized("Date");
}
quint32 TLDateColumnType::scriptCode() const {
    return fourCharCode("TLcd");
}
QString TLDateColumnType::ascendingSortDisplayName() const {
    return tlLocalized("Oldest to Newest");
}
QString TLDateColumnType::descendingSortDisplayName() const {
    return tlLocalized("Newest to Oldest");
}

TLSortKey TLDateColumnType::sortKey(const QVariant& value) const {
    TLSortKey key;
    const QDateTime date = value.toDateTime();
    if (value.isValid() && date.isValid()) {
        key.empty = false;
        // Milliseconds since the epoch compare the moments themselves, whatever time zone each
        // value carries. A double holds whole numbers exactly up to 2^53, so no precision is lost
        // for ordinary dates.
        key.number = double(date.toMSecsSinceEpoch());
    }
    return key;
}

TLFormatterPtr TLDateColumnType::defaultFormatter() const {
    // A column without a formatter shows the short date and time.
    return std::make_shared<TLDateFormatter>(TLDateFormatter::ShortStyle, TLDateFormatter::ShortStyle);
}

QString TLDateColumnType::displayString(const QVariant& value) const {
    if (isEmptyValue(value))
        return {};
    return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
}

QVariant TLDateColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    const QString trimmed = text.trimmed();
    // The short format is tried before the long one, and within each a date with a time before a
    // date alone. The first that fits wins.
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime date = QLocale().toDateTime(trimmed, format);
        if (date.isValid())
            return date;
        QDate day = QLocale().toDate(trimmed, format);
        // A day without a time becomes its first moment. That isn't fixed at 00:00, because some
        // time zones skip midnight when clocks go forward.
        if (day.isValid())
            return day.startOfDay();
    }
    // ISO text is read last and in any locale. plainString writes dates in this form, so they can
    // be converted back.
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (iso.isValid())
        return iso;
    QDate isoDay = QDate::fromString(trimmed, Qt::ISODate);
    return isoDay.isValid() ? QVariant(isoDay.startOfDay()) : QVariant();
}

// --- Duration (seconds)

const TLDurationColumnType* TLDurationColumnType::shared() {
    static const TLDurationColumnType type;
    return &type;
}
QString TLDurationColumnType::displayName() const {
    return tlLocalized("Duration");
}
quint32 TLDurationColumnType::scriptCode() const {
    // Differs from the date type's "TLcd" in the case of the last letter alone, so script codes
    // have to be compared exactly.
    return fourCharCode("TLcD");
}
QString TLDurationColumnType::ascendingSortDisplayName() const {
    return tlLocalized("Shortest to Longest");
}
QString TLDurationColumnType::descendingSortDisplayName() const {
    return tlLocalized("Longest to Shortest");
}
TLSortKey TLDurationColumnType::sortKey(const QVariant& value) const {
    return numberKey(value);
}

QString TLDurationColumnType::displayString(const QVariant& value) const {
    if (isEmptyValue(value))
        return {};
    // Without a formatter: hours with up to two decimals ("1.5h").
    return QLocale().toString(value.toDouble() / 3600.0, 'f', 2).remove(QRegularExpression("\\.?0+$")) + u'h';
}

QVariant TLDurationColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    // Accepts "1w 2d 3h 4m 5s" and plain numbers (hours); a week is 5 working days of 8 hours.
    static const QRegularExpression part(QStringLiteral("([0-9]+(?:[.,][0-9]+)?)\\s*([wdhms]?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    double seconds = 0;
    int consumed = 0;
    auto it = part.globalMatch(trimmed);
    bool any = false;
    while (it.hasNext()) {
        auto match = it.next();
        // Nothing but white space may stand before or between the parts: "-1h" and "1h, 30m" are
        // refused as a whole rather than read in part.
        if (!trimmed.mid(consumed, match.capturedStart() - consumed).trimmed().isEmpty())
            return {};
        consumed = match.capturedEnd();
        double amount = match.captured(1).replace(u',', u'.').toDouble();
        const QString unit = match.captured(2).toLower();
        // A missing unit falls through to hours. "1w 2d" is 40 + 2 * 8 = 56 hours, or 201600
        // seconds; "90m" and "1.5" both give 5400.
        double scale = unit == u"w"   ? 40 * 3600.0
                       : unit == u"d" ? 8 * 3600.0
                       : unit == u"m" ? 60.0
                       : unit == u"s" ? 1.0
                                      : 3600.0;
        seconds += amount * scale;
        any = true;
    }
    // The rest after the last part is held to the same rule: "2 hours" matches "2 h" and is
    // refused because "ours" is left over.
    if (!any || !trimmed.mid(consumed).trimmed().isEmpty())
        return {};
    return seconds;
}

// --- Check box

const TLCheckboxColumnType* TLCheckboxColumnType::shared() {
    static const TLCheckboxColumnType type;
    return &type;
}
QString TLCheckboxColumnType::displayName() const {
    return tlLocalized("Checkbox");
}
quint32 TLCheckboxColumnType::scriptCode() const {
    return fourCharCode("TLcc");
}
QString TLCheckboxColumnType::ascendingSortDisplayName() const {
    return tlLocalized("Unchecked to Checked");
}
QString TLCheckboxColumnType::descendingSortDisplayName() const {
    return tlLocalized("Checked to Unchecked");
}

// Empty means the None state alone; an unchecked box counts as a value.
bool TLCheckboxColumnType::isEmptyValue(const QVariant& value) const {
    return checkboxState(value) == TLCheckboxStateNone;
}

TLSortKey TLCheckboxColumnType::sortKey(const QVariant& value) const {
    // Unchecked rows are "empty" for deletion, but they sort as a state like any other.
    TLSortKey key;
    const int state = checkboxState(value);
    key.empty = state == TLCheckboxStateNone;
    // States sort by their enum number, while None goes last in compare through its empty flag.
    key.number = state;
    return key;
}

// The words are not localized, because valueFromDisplayString has to recognize them when a value
// is converted back from text.
QString TLCheckboxColumnType::displayString(const QVariant& value) const {
    switch (checkboxState(value)) {
    case TLCheckboxStateUnchecked:
        return QStringLiteral("unchecked");
    case TLCheckboxStateIndeterminate:
        return QStringLiteral("indeterminate");
    case TLCheckboxStateChecked:
        return QStringLiteral("checked");
    default:
        return {};
    }
}

QVariant TLCheckboxColumnType::valueFromDisplayString(const QString& text, const TLColumn*) const {
    const QString t = text.trimmed().toLower();
    if (t == u"checked" || t == u"yes" || t == u"true" || t == u"1" || t == u"x")
        return checkboxValue(TLCheckboxStateChecked);
    if (t == u"indeterminate" || t == u"mixed" || t == u"-")
        return checkboxValue(TLCheckboxStateIndeterminate);
    if (t == u"unchecked" || t == u"no" || t == u"false" || t == u"0" || t.isEmpty())
        return checkboxValue(TLCheckboxStateUnchecked);
    // An unknown word gives an invalid value, unlike blank text, which means unchecked.
    return {};
}

// --- Pop-up list

const TLEnumerationColumnType* TLEnumerationColumnType::shared() {
    static const TLEnumerationColumnType type;
    return &type;
}
QString TLEnumerationColumnType::displayName() const {
    return tlLocalized("Pop-Up List");
}
quint32 TLEnumerationColumnType::scriptCode() const {
    return fourCharCode("TLce");
}

// A variant of another type yields a null member and so counts as empty too.
bool TLEnumerationColumnType::isEmptyValue(const QVariant& value) const {
    return !value.isValid() || !value.value<TLEnumerationMemberPtr>();
}

TLSortKey TLEnumerationColumnType::sortKey(const QVariant& value) const {
    TLSortKey key;
    auto member = value.value<TLEnumerationMemberPtr>();
    if (member) {
        key.empty = false;
        int rank = member->rank();
        // The large number puts a member with a negative rank behind the ranked ones, yet still
        // ahead of values without a member, whose keys stay empty.
        key.number = rank < 0 ? 1e9 : rank;
    }
    return key;
}

QString TLEnumerationColumnType::displayString(const QVariant& value) const {
    auto member = value.value<TLEnumerationMemberPtr>();
    return member ? member->name() : QString();
}

QVariant TLEnumerationColumnType::valueFromDisplayString(const QString& text, const TLColumn* column) const {
    // The type object is shared by all pop-up list columns, so the members to search have to come
    // from the column. Without one no text can be matched.
    if (!column || !column->enumeration())
        return {};
    auto member = column->enumeration()->memberForString(text.trimmed());
    // A failed search gives an invalid variant instead of one holding a null pointer, so callers
    // can tell by isValid alone.
    return member ? QVariant::fromValue(member) : QVariant();
}
