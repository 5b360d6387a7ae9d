/*
 * Carries formatter settings between columns and scripts. Going out,
 * TLFormatterScriptFormatProperties() finds the kind of formatter and writes a record of its
 * settings. Coming in, TLFormatterWithScriptProperties() uses the present formatter to choose the
 * kind, and the record is checked against that kind's table of keys before a new formatter is
 * built. A refused record is reported through fail(), which sets the error on the running command,
 * and the caller gets null. Date styles travel as four-character codes and standard number formats
 * as names.
 */
#include "Frameworks/TLDataTypes/TLFormatterScriptability.h"

#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLDateFormatterBasicSettings.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Frameworks/VeskFoundation/VFEnumNameTable.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Scripting/ScriptCommand.h"

#include <QLocale>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFormatScripting, "tandrel.formatters.scripting")

using Record = kit::ScriptValue::Record;

const QString kText = QStringLiteral("text");
const QString kNumber = QStringLiteral("number");
const QString kHoursPerDay = QStringLiteral("hoursPerDay");
const QString kHoursPerWeek = QStringLiteral("hoursPerWeek");
const QString kHoursPerMonth = QStringLiteral("hoursPerMonth");
const QString kVerbose = QStringLiteral("shouldUseVerboseFormat");

// Always returns false, so that a check can report and return in one statement. Outside a running
// script command there is nowhere to put the message and it is dropped.
bool fail(const QString& text) {
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(kit::ScriptError::ArgumentsWrong, text);
    return false;
}

const QHash<QString, QString>& dateKeys() {
    static const QHash<QString, QString> keys{
        {TLColumnFormatterIdentifierKey, kText}, {TLColumnFormatterFormatStringKey, kText},
        {TLColumnFormatterDateStyleKey, kNumber}, {TLColumnFormatterTimeStyleKey, kNumber},
        {TLColumnFormatterCalendarKey, kText}, {TLColumnFormatterLocaleKey, kText},
        {TLColumnFormatterTimezoneKey, kText}};
    return keys;
}

const QHash<QString, QString>& numberKeys() {
    static const QHash<QString, QString> keys{{TLColumnFormatterIdentifierKey, kText},
                                              {TLColumnFormatterFormatStringKey, kText},
                                              {TLColumnFormatterCurrencyKey, kText}};
    return keys;
}

// The verbose flag is listed as a number but may also come as a boolean, because isOfClass() lets
// both through and integerOf() turns true into 1.
const QHash<QString, QString>& durationKeys() {
    static const QHash<QString, QString> keys{
        {kHoursPerDay, kNumber}, {kHoursPerWeek, kNumber}, {kHoursPerMonth, kNumber}, {kVerbose, kNumber}};
    return keys;
}

const VFEnumNameTable& standardFormatNames() {
    static const VFEnumNameTable table = [] {
        // numberFormatterFrom() counts on a negative tag for an unknown name. The numbers below
        // are passed to TLNumberFormatter as its standard tags, so the two must stay in step.
        VFEnumNameTable made(-1);
        made.setName(QStringLiteral("thousands-with-decimal"), 0);
        made.setName(QStringLiteral("no-thousands-with-decimal"), 1);
        made.setName(QStringLiteral("no-thousands-no-decimal"), 2);
        made.setName(QStringLiteral("percent-no-decimal"), 3);
        made.setName(QStringLiteral("percent-with-decimal"), 4);
        made.setName(QStringLiteral("currency"), 5);
        return made;
    }();
    return table;
}

// Every class but kText is treated as a number. Codes have to pass because dateRecord() writes the
// styles as codes; integerOf() reads all the types accepted here.
bool isOfClass(const kit::ScriptValue& value, const QString& className) {
    if (className == kText)
        return value.type() == kit::ScriptValue::Type::Text;
    return value.isNumber() || value.type() == kit::ScriptValue::Type::Code || value.type() == kit::ScriptValue::Type::Boolean;
}

qint64 integerOf(const kit::ScriptValue& value) {
    if (value.type() == kit::ScriptValue::Type::Code)
        return value.toCode();
    if (value.type() == kit::ScriptValue::Type::Boolean)
        return value.toBool() ? 1 : 0;
    return value.type() == kit::ScriptValue::Type::Real ? qint64(value.toReal()) : value.toInteger();
}

// Writes a pattern or styles but not both, as dateFormatterFrom() refuses the pair. A formatter
// made from an identifier comes out as its pattern and locale: iso8601-date gives yyyy-MM-dd with
// en_US_POSIX, not the identifier.
Record dateRecord(const TLDateFormatter& formatter) {
    Record record;
    if (formatter.hasSpecificFormat()) {
        record.insert(TLColumnFormatterFormatStringKey, formatter.dateFormat());
    } else {
        // NoStyle is left out of the record, and styleOf() in dateFormatterFrom() reads the
        // missing key as 0 again.
        for (const auto& [key, style] : {std::pair{TLColumnFormatterDateStyleKey, formatter.dateStyle()},
                                         std::pair{TLColumnFormatterTimeStyleKey, formatter.timeStyle()}}) {
            if (style > TLDateFormatter::FullStyle)
                qCWarning(lcFormatScripting, "A date formatter has a style beyond the full style");
            else if (style > 0)
                record.insert(key, kit::ScriptValue::code(TLDateFormatterStyleCode(style)));
        }
    }
    if (!formatter.calendar().isEmpty())
        record.insert(TLColumnFormatterCalendarKey, formatter.calendar());
    if (!formatter.locale().isEmpty())
        record.insert(TLColumnFormatterLocaleKey, formatter.locale());
    if (!formatter.timeZone().isEmpty())
        record.insert(TLColumnFormatterTimezoneKey, formatter.timeZone());
    return record;
}

// Looks for an identifier, then a pattern, then styles. Nothing is taken over from the column's
// present formatter, so the record must hold every setting that is to be kept.
TLFormatterPtr dateFormatterFrom(const Record& record) {
    if (!TLValidateFormatterProperties(record, dateKeys()))
        return nullptr;
    // The identifier decides alone: a pattern, locale or style beside it has to pass validation
    // but is not used.
    if (record.contains(TLColumnFormatterIdentifierKey)) {
        TLFormatterPtr made = TLDateFormatter::newSpecificFormatterWithIdentifier(record.value(TLColumnFormatterIdentifierKey).toText());
        if (!made)
            fail(kit::localized(QStringLiteral("Unknown format identifier.")));
        return made;
    }
    const TLDateFormatterBasicSettings settings(record.value(TLColumnFormatterCalendarKey).toText(),
                                                record.value(TLColumnFormatterLocaleKey).toText(),
                                                record.value(TLColumnFormatterTimezoneKey).toText());
    const bool hasStyle = record.contains(TLColumnFormatterDateStyleKey) || record.contains(TLColumnFormatterTimeStyleKey);
    if (record.contains(TLColumnFormatterFormatStringKey)) {
        const QString format = record.value(TLColumnFormatterFormatStringKey).toText();
        if (format.isEmpty()) {
            fail(kit::localized(QStringLiteral("Cannot specify an empty format string.")));
            return nullptr;
        }
        if (hasStyle) {
            fail(kit::localized(QStringLiteral("Cannot specify both a format string and date or time style.")));
            return nullptr;
        }
        kit::Error error;
        TLFormatterPtr made = TLDateFormatter::newSpecificFormatterWithSettings(settings, format, &error);
        if (!made)
            fail(kit::localized(QStringLiteral("Cannot create a format based on these settings.")));
        return made;
    }
    if (hasStyle) {
        // Both a missing key and an unknown code give 0; the code is also logged. One 0 is fine: a
        // full date style with no time style makes a date without a time. Two zeros are refused
        // below, since such a formatter would show nothing.
        auto styleOf = [&record](const QString& key) {
            if (!record.contains(key))
                return 0;
            const int style = TLDateFormatterStyleForCode(quint32(integerOf(record.value(key))));
            if (style == 0)
                qCWarning(lcFormatScripting, "A date or time style code names no style");
            return style;
        };
        const int dateStyle = styleOf(TLColumnFormatterDateStyleKey);
        const int timeStyle = styleOf(TLColumnFormatterTimeStyleKey);
        if (dateStyle == 0 && timeStyle == 0) {
            fail(kit::localized(QStringLiteral("Cannot leave both the date and time style blank.")));
            return nullptr;
        }
        return TLDateFormatter::newUserPreferenceFormatterWithSettings(settings, dateStyle, timeStyle);
    }
    fail(kit::localized(QStringLiteral("Cannot create a format based on these settings.")));
    return nullptr;
}

Record numberRecord(const TLNumberFormatter& formatter) {
    Record record;
    if (formatter.standardFormatterTag() == TLNumberFormatter::NotStandard)
        record.insert(TLColumnFormatterFormatStringKey, formatter.minimalFormat());
    else
        record.insert(TLColumnFormatterIdentifierKey, TLNumberFormatterNameForStandardTag(formatter.standardFormatterTag()));
    return record;
}

// The identifier takes precedence and a pattern beside it is ignored. Without an identifier the
// record must hold a pattern that setFormat() accepts.
TLFormatterPtr numberFormatterFrom(const Record& record) {
    if (!TLValidateFormatterProperties(record, numberKeys()))
        return nullptr;
    if (!record.contains(TLColumnFormatterIdentifierKey)) {
        const QString format = TLFixNumberFormatString(record.value(TLColumnFormatterFormatStringKey).toText());
        if (format.isEmpty()) {
            fail(kit::localized(QStringLiteral("No format specified.")));
            return nullptr;
        }
        auto made = std::make_shared<TLNumberFormatter>();
        if (!made->setFormat(format)) {
            fail(kit::localized(QStringLiteral("Cannot create a format based on these settings.")));
            return nullptr;
        }
        return made;
    }
    const int tag = TLNumberFormatterStandardTagForName(record.value(TLColumnFormatterIdentifierKey).toText());
    // Currency is split off because it needs a code. The record's currency key is used only here;
    // without it the ISO code of the default locale serves, such as EUR for de_DE.
    if (tag == TLNumberFormatter::CurrencyTag) {
        const QString code = record.contains(TLColumnFormatterCurrencyKey) ? record.value(TLColumnFormatterCurrencyKey).toText()
                                                                          : QLocale().currencySymbol(QLocale::CurrencyIsoCode);
        TLFormatterPtr made = TLNumberFormatter::currencyFormatterWithCurrencyCode(code);
        if (!made)
            fail(kit::localized(QStringLiteral("Unknown currency.")));
        return made;
    }
    if (tag < 0) {
        fail(kit::localized(QStringLiteral("Unknown format identifier.")));
        return nullptr;
    }
    return TLNumberFormatter::standardNumberFormatterWithTag(tag);
}

// Hours go out as whole numbers, with any fraction cut off.
Record durationRecord(const TLTimeSpanFormatter& formatter) {
    return Record{{kVerbose, formatter.shouldUseVerboseFormat()},
                  {kHoursPerDay, qint64(formatter.hoursPerDay())},
                  {kHoursPerWeek, qint64(formatter.hoursPerWeek())},
                  {kHoursPerMonth, qint64(formatter.hoursPerMonth())}};
}

// Unlike dates and numbers, a missing key keeps the current formatter's value, for hours its whole
// part. A record with just hoursPerDay 6 changes the day and keeps the week, the month and the
// verbose flag.
TLFormatterPtr durationFormatterFrom(const TLTimeSpanFormatter& current, const Record& record) {
    if (!TLValidateFormatterProperties(record, durationKeys()))
        return nullptr;
    // Hours the formatter can't use are refused rather than quietly raised to one hour.
    for (const QString& key : {kHoursPerDay, kHoursPerWeek, kHoursPerMonth}) {
        // The test uses the truncated value, so 0.5 fails like 0 while 1.5 passes as 1. All three
        // keys are checked before anything is built.
        if (record.contains(key) && integerOf(record.value(key)) <= 0) {
            fail(kit::localizedFormat(QStringLiteral("Invalid column format. The key \"%@\" must be a positive number."), {key}));
            return nullptr;
        }
    }
    auto hours = [&record](const QString& key, float fallback) {
        return record.contains(key) ? float(integerOf(record.value(key))) : float(qint64(fallback));
    };
    auto made = std::make_shared<TLTimeSpanFormatter>();
    made->setUseVerboseFormat(record.contains(kVerbose) ? integerOf(record.value(kVerbose)) != 0 : current.shouldUseVerboseFormat());
    made->setHoursPerDay(hours(kHoursPerDay, current.hoursPerDay()));
    made->setHoursPerWeek(hours(kHoursPerWeek, current.hoursPerWeek()));
    made->setHoursPerMonth(hours(kHoursPerMonth, current.hoursPerMonth()));
    return made;
}

} // namespace

// Stops at the first key that is unknown or has a value of the wrong class, and reports it through
// fail(). Absent keys are not its concern, so an empty record passes; the builders decide what has
// to be there.
bool TLValidateFormatterProperties(const kit::ScriptValue::Record& properties, const QHash<QString, QString>& keysAndClasses) {
    // Record keys are always text here, so the key class needs no check of its own.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const auto expected = keysAndClasses.constFind(it.key());
        if (expected == keysAndClasses.constEnd())
            return fail(kit::localizedFormat(
                QStringLiteral("Invalid column format. The key \"%@\" is not allowed in formatters for this column type."),
                {it.key()}));
        if (!isOfClass(it.value(), *expected))
            return fail(kit::localizedFormat(
                QStringLiteral("Invalid column format. The key \"%@\" has a class of %@, but should be %@."),
                {it.key(), it.value().className(), *expected}));
    }
    return true;
}

// Other kinds, such as TLEnumerationNameFormatter, give an empty record.
kit::ScriptValue::Record TLFormatterScriptFormatProperties(const TLFormatter& formatter) {
    if (const auto* date = dynamic_cast<const TLDateFormatter*>(&formatter))
        return dateRecord(*date);
    if (const auto* number = dynamic_cast<const TLNumberFormatter*>(&formatter))
        return numberRecord(*number);
    if (const auto* duration = dynamic_cast<const TLTimeSpanFormatter*>(&formatter))
        return durationRecord(*duration);
    return {};
}

// The formatter passed in is not changed. Its class decides which keys are allowed, so a record
// can't turn a number column into a date column. For a class that isn't listed here the result is
// null and no script error is set.
TLFormatterPtr TLFormatterWithScriptProperties(const TLFormatter& formatter, const kit::ScriptValue::Record& properties) {
    if (dynamic_cast<const TLDateFormatter*>(&formatter))
        return dateFormatterFrom(properties);
    if (dynamic_cast<const TLNumberFormatter*>(&formatter))
        return numberFormatterFrom(properties);
    if (const auto* duration = dynamic_cast<const TLTimeSpanFormatter*>(&formatter))
        return durationFormatterFrom(*duration, properties);
    return nullptr;
}

std::shared_ptr<TLDateFormatter> TLDateFormatterWithDateFormat(const QString& format) {
    // Caught before TLDateFormatter sees it, so that the script error is set. The description
    // built below holds the pattern alone, which leaves calendar, locale and time zone at the
    // current ones.
    if (format.isEmpty()) {
        fail(kit::localized(QStringLiteral("No format string specified.")));
        return nullptr;
    }
    return TLDateFormatter::newSpecificFormatterFromDescription({{TLDateFormatterSpecificFormatFormat, format}});
}

// Scripts see these codes, so changing one breaks scripts that hold it. NoStyle has no code and
// gives 0.
quint32 TLDateFormatterStyleCode(int style) {
    switch (style) {
    case TLDateFormatter::ShortStyle:
        return kit::fourCharCode("TLFS");
    case TLDateFormatter::MediumStyle:
        return kit::fourCharCode("TLFM");
    case TLDateFormatter::LongStyle:
        return kit::fourCharCode("TLFL");
    case TLDateFormatter::FullStyle:
        return kit::fourCharCode("TLFF");
    default:
        return 0;
    }
}

// Searches with TLDateFormatterStyleCode() rather than a second table, so the two directions can't
// drift apart. TLFL fails for styles 1 and 2 and matches 3; a code that matches none, 0 included,
// gives NoStyle.
int TLDateFormatterStyleForCode(quint32 code) {
    for (int style = TLDateFormatter::ShortStyle; style <= TLDateFormatter::FullStyle; ++style)
        if (TLDateFormatterStyleCode(style) == code)
            return style;
    return TLDateFormatter::NoStyle;
}

// Tag 0 is a real format, thousands-with-decimal, so callers must test for a negative result and
// not for zero.
int TLNumberFormatterStandardTagForName(const QString& name) {
    return int(standardFormatNames().enumForName(name));
}

QString TLNumberFormatterNameForStandardTag(int tag) {
    return standardFormatNames().nameForEnum(tag);
}
