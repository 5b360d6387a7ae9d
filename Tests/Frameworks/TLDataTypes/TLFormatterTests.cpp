/*
 * Checks that dates, numbers, time spans, enumeration names and lengths are turned into text and
 * read back to the same value. The larger tests run tables of cases, each with its locale,
 * settings and expected text, through one formatter per case. Input that can't be used gives an
 * invalid variant, or a null formatter from a factory, and usually an error with a code.
 * Formatters are also saved as property lists and restored through the common base class, and must
 * compare equal afterwards. The length test changes the process-wide default locale and puts it
 * back at its end.
 */
#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLEnumerationNameFormatter.h"
#include "Frameworks/TLDataTypes/TLLengthFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Platform/Foundation/Error.h"

#include <gtest/gtest.h>

namespace {

// Leaving out the time means midnight. The formatters in the table below work in UTC too, so no
// conversion can move a date to the next or previous day.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// ICU separates some units with no-break spaces; tables are easier to read with plain ones.
QString plain(QString text) {
    // Applied to the output only for comparison; parsing gets the text as the formatter produced
    // it, no-break spaces included.
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

} // namespace

TEST(TLDateFormatter, FormatsAndParsesPerLocale) {
    struct Case {
        const char* locale;
        const char* calendar;
        int dateStyle, timeStyle;
        const char* pattern;
        // Must not hold more than the text shows, or it would not survive the way back: the
        // date-only cases are at midnight, and none has seconds.
        QDateTime date;
        const char* text;
    };
    // The time-only case is dated 1 January 1970, the day that parsing fills in when the text
    // names none. In the Buddhist calendar the year is 543 higher, so 2024 is written as 2567 and
    // must still be read back as 2024.
    const Case cases[] = {
        {"en_US", "", 1, 0, "", utc(2024, 3, 5), "3/5/24"},
        {"de_DE", "", 2, 0, "", utc(2024, 3, 5), "05.03.2024"},
        {"fr_FR", "", 3, 0, "", utc(2024, 3, 5), "5 mars 2024"},
        {"en_GB", "", 1, 1, "", utc(2024, 3, 5, 14, 30), "05/03/2024, 14:30"},
        {"en_US", "", 0, 1, "", utc(1970, 1, 1, 14, 30), "2:30 PM"},
        {"ja_JP", "", 0, 0, "y\u5e74M\u6708d\u65e5", utc(2024, 3, 5), "2024\u5e743\u67085\u65e5"},
        {"en_US", "", 0, 0, "yyyy-MM-dd'T'HH:mm", utc(2024, 12, 31, 23, 59), "2024-12-31T23:59"},
        {"en_US", "buddhist", 0, 0, "yyyy-MM-dd", utc(2024, 3, 5), "2567-03-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLDateFormatterBasicSettings settings(QString::fromUtf8(c.calendar), QString::fromUtf8(c.locale),
                                              QStringLiteral("UTC"));
        // A case with a pattern goes through the factory for specific formats, and one with an
        // empty pattern through the factory for date and time styles.
        std::shared_ptr<TLDateFormatter> formatter =
            *c.pattern ? TLDateFormatter::newSpecificFormatterWithSettings(settings, QString::fromUtf8(c.pattern))
                       : TLDateFormatter::newUserPreferenceFormatterWithSettings(settings, c.dateStyle, c.timeStyle);
        ASSERT_NE(formatter, nullptr);
        EXPECT_EQ(plain(formatter->stringForObjectValue(c.date)), QString::fromUtf8(c.text));
        kit::Error error;
        // Parses a freshly formatted string and not the table's text, so the formatter has to
        // accept exactly what it writes.
        EXPECT_EQ(formatter->objectValueForString(formatter->stringFromDate(c.date), &error).toDateTime(), c.date);
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
}

TEST(TLDateFormatter, BadPatternsSettingsAndTextGiveErrors) {
    kit::Error error;
    // In ICU the letter j has a meaning only in skeletons, not in patterns, so this pattern is
    // refused although its first part is valid. An empty pattern is refused as well, with a
    // message of its own.
    EXPECT_EQ(TLDateFormatter::newSpecificFormatterWithSettings({}, QStringLiteral("yyyy-MM-dd jj"), &error), nullptr);
    EXPECT_EQ(error.code(), TLFormatterError::InvalidFormat);
    EXPECT_EQ(TLDateFormatter::newSpecificFormatterWithSettings({}, QString(), &error), nullptr);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No format string specified."));

    TLDateFormatter formatter(TLDateFormatter::ShortStyle, TLDateFormatter::NoStyle);
    EXPECT_FALSE(formatter.setDateFormat(QStringLiteral("dd 'unclosed"), &error));
    EXPECT_EQ(error.code(), TLFormatterError::InvalidFormat);
    // Taken just before another bad pattern is set, to show that a refused pattern leaves the
    // current one in place.
    const QString before = formatter.dateFormat();
    EXPECT_FALSE(formatter.setDateFormat(QStringLiteral("yyyy-bb-qqqqqqq-jj"), &error));
    EXPECT_EQ(formatter.dateFormat(), before);

    // The last text starts with a valid date and is still refused: the whole text has to be used
    // up, not just its beginning.
    for (const char* bad : {"not a date", "", "3/5/24 and more"}) {
        // Cleared on each pass, so the code checked below can't be left over from the text before.
        error = kit::Error();
        TLDateFormatter us(TLDateFormatter::ShortStyle);
        us.setSettings({QString(), QStringLiteral("en_US"), QStringLiteral("UTC")});
        EXPECT_FALSE(us.objectValueForString(QString::fromLatin1(bad), &error).isValid()) << bad;
        EXPECT_EQ(error.code(), TLFormatterError::UnparsableValue) << bad;
    }
    // Each of the three has one bad part: the time zone, the calendar or the locale. Setting them
    // reports nothing; the problem shows in isValid() and in the empty text that formatting then
    // gives.
    for (TLDateFormatterBasicSettings settings : {TLDateFormatterBasicSettings({}, {}, QStringLiteral("Mars/Olympus")),
                                                  TLDateFormatterBasicSettings(QStringLiteral("martian"), {}, {}),
                                                  TLDateFormatterBasicSettings({}, QStringLiteral("zz_QQ"), {})}) {
        TLDateFormatter date;
        date.setSettings(settings);
        EXPECT_FALSE(date.isValid(&error));
        EXPECT_TRUE(date.stringFromDate(utc(2024, 1, 1)).isEmpty());
    }

    // Neither a date nor a time style shows nothing; that is not an error.
    TLDateFormatter none(TLDateFormatter::NoStyle, TLDateFormatter::NoStyle);
    EXPECT_TRUE(none.isValid());
    EXPECT_TRUE(none.stringFromDate(utc(2024, 1, 1)).isEmpty());
}

TEST(TLDateFormatter, DescriptionsEqualityAndPropertyLists) {
    const QList<QVariantMap>& descriptions = TLDateFormatter::specificFormatterDescriptions();
    ASSERT_FALSE(descriptions.isEmpty());
    // Builds each predefined formatter twice, from its description and from the identifier in that
    // description. Both must be equal, which also shows that no identifier leads to a different
    // entry.
    for (const QVariantMap& description : descriptions) {
        auto formatter = TLDateFormatter::newSpecificFormatterFromDescription(description);
        ASSERT_NE(formatter, nullptr) << TLDateFormatter::nameFromFormatterDescription(description).toStdString();
        EXPECT_TRUE(formatter->hasSpecificFormat());
        auto same = TLDateFormatter::newSpecificFormatterWithIdentifier(
            description.value(TLDateFormatterSpecificFormatIdentifier).toString());
        ASSERT_NE(same, nullptr);
        EXPECT_TRUE(formatter->isEqualToFormatter(*same));
    }
    auto iso = TLDateFormatter::newSpecificFormatterWithIdentifier(QStringLiteral("iso8601"));
    // Compares the 16 characters up to the minutes and leaves the ending of the format open.
    EXPECT_EQ(iso->stringFromDate(utc(2024, 3, 5, 6, 7)).left(16), QStringLiteral("2024-03-05T06:07"));
    EXPECT_EQ(TLDateFormatter::newSpecificFormatterWithIdentifier(QStringLiteral("nope")), nullptr);

    TLDateFormatter styled(TLDateFormatter::LongStyle, TLDateFormatter::ShortStyle);
    styled.setLocale(QStringLiteral("de_DE"));
    EXPECT_FALSE(styled.hasSpecificFormat());
    // A formatter made from styles still reports the pattern that its styles and locale lead to,
    // although it has no specific format.
    EXPECT_FALSE(styled.dateFormat().isEmpty());
    TLDateFormatter copy(styled);
    EXPECT_TRUE(copy.isEqualToFormatter(styled));
    // The copy holds its own settings: changing its locale makes the two differ and leaves the
    // first one as it was.
    copy.setLocale(QStringLiteral("fr_FR"));
    EXPECT_FALSE(copy.isEqualToFormatter(styled));

    // One formatter is defined by styles and the other by a pattern, so both forms of the saved
    // list are read back.
    for (const TLFormatter* formatter :
         {static_cast<const TLFormatter*>(&styled), static_cast<const TLFormatter*>(iso.get())}) {
        auto back = TLFormatter::fromPropertyList(formatter->propertyList());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqualToFormatter(*formatter));
    }
    kit::Error error;
    // The "kind" entry decides which formatter is built, so an unknown kind gives null and an
    // error.
    EXPECT_EQ(TLFormatter::fromPropertyList({{QStringLiteral("kind"), QStringLiteral("colour")}}, &error), nullptr);
    EXPECT_FALSE(error.isNull());
}

TEST(TLNumberFormatter, FormatsAndParsesPerLocale) {
    struct Case {
        const char* locale;
        int tag;           // a standard tag, or -1 with a pattern
        const char* setup; // a custom pattern, a currency code, or "scientific"
        double value;
        const char* text;
    };
    // A pattern can have sections for positive, zero and negative values, in that order: -3.5 uses
    // the third and becomes "(3.5 kg)", while 0 uses the second and becomes "none". The other two
    // sections may be empty, as in "0.00;;". Percent formats multiply by 100, so 0.125 is shown as
    // "12,50%" in German.
    const Case cases[] = {
        {"en_US", 0, "", 1234.56, "1,234.56"},
        {"de_DE", 0, "", 1234.56, "1.234,56"},
        {"fr_FR", 0, "", 1234.56, "1 234,56"},
        {"en_US", 1, "", -1234.5, "-1234.50"},
        {"en_US", 2, "", 42, "42"},
        {"en_US", 3, "", 0.25, "25%"},
        {"de_DE", 4, "", 0.125, "12,50%"},
        {"en_US", 5, "USD", 1234.56, "$1,234.56"},
        {"de_DE", 5, "EUR", 1234.56, "1.234,56 \u20ac"},
        {"ja_JP", 5, "JPY", 1234, "\uffe51,234"},
        {"en_US", -1, "scientific", 12345, "1.2345E4"},
        {"en_US", -1, "#,##0.0 'kg';'none';(#,##0.0 'kg')", -3.5, "(3.5 kg)"},
        {"en_US", -1, "#,##0.0 'kg';'none';(#,##0.0 'kg')", 0, "none"},
        {"en_US", -1, "0.00;;", 7, "7.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto formatter = c.tag >= 0 ? TLNumberFormatter::standardNumberFormatterWithTag(c.tag)
                                    : std::make_shared<TLNumberFormatter>();
        formatter->setLocale(QString::fromLatin1(c.locale));
        const QString setup = QString::fromUtf8(c.setup);
        // The setup text is read in one of three ways: as a currency code for the currency tag, as
        // the word for the scientific style, or else as a pattern. The currency check comes first,
        // or "USD" would be taken for a pattern.
        if (c.tag == TLNumberFormatter::CurrencyTag) {
            ASSERT_TRUE(formatter->setCurrencyCode(setup));
        } else if (setup == QLatin1String("scientific")) {
            formatter->setNumberStyle(TLNumberFormatter::Style::Scientific);
        } else if (!setup.isEmpty()) {
            ASSERT_TRUE(formatter->setFormat(setup));
        }
        // Changing the locale or the currency code leaves a standard formatter its tag, while a
        // formatter with its own pattern or the scientific style reports -1.
        EXPECT_EQ(formatter->standardFormatterTag(), c.tag);
        const QString text = formatter->stringForObjectValue(c.value);
        EXPECT_EQ(plain(text), QString::fromUtf8(c.text));
        kit::Error error;
        // Reads back the unchanged text, so the values in the table must not have more digits than
        // their format shows.
        EXPECT_DOUBLE_EQ(formatter->objectValueForString(text, &error).toDouble(), c.value);
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
}

TEST(TLNumberFormatter, BadPatternsCurrenciesAndTextGiveErrors) {
    TLNumberFormatter formatter;
    formatter.setLocale(QStringLiteral("en_US"));
    kit::Error error;
    // The patterns fail for different reasons: a second decimal point, no digit at all, four
    // sections where three are the limit, and a required digit after an optional one in the
    // fraction.
    for (const char* bad : {"0.0.0", "kg", "0;0;0;0", "#,##0.0#0"}) {
        error = kit::Error();
        EXPECT_FALSE(formatter.setFormat(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_EQ(error.code(), TLFormatterError::InvalidFormat) << bad;
    }
    EXPECT_EQ(formatter.numberStyle(), TLNumberFormatter::Style::Decimal); // unchanged
    // The code has the right form, three capital letters, but names no currency; the factory
    // answers with null in that case.
    EXPECT_FALSE(formatter.setCurrencyCode(QStringLiteral("QQQ"), &error));
    EXPECT_EQ(TLNumberFormatter::currencyFormatterWithCurrencyCode(QStringLiteral("QQQ")), nullptr);
    EXPECT_NE(TLNumberFormatter::currencyFormatterWithCurrencyCode(QStringLiteral("CHF")), nullptr);
    // The standard tags run from 0 to 5, so 6 is the first one without a formatter.
    EXPECT_EQ(TLNumberFormatter::standardNumberFormatterWithTag(6), nullptr);

    // As with dates, the whole text has to be a number: "12abc" is not read as 12.
    for (const char* bad : {"abc", "", "12abc", "1,2,3,4.5.6"}) {
        error = kit::Error();
        EXPECT_FALSE(formatter.objectValueForString(QString::fromLatin1(bad), &error).isValid()) << bad;
        EXPECT_EQ(error.code(), TLFormatterError::UnparsableValue) << bad;
    }
    // The limits are inclusive: 10 is accepted and 11 refused. The code differs from that for
    // unreadable text, so a caller can tell a number that is too large from something that isn't a
    // number.
    formatter.setMinimum(0);
    formatter.setMaximum(10);
    EXPECT_FALSE(formatter.objectValueForString(QStringLiteral("11"), &error).isValid());
    EXPECT_EQ(error.code(), TLFormatterError::OutOfRange);
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("10"), &error).toDouble(), 10);
    EXPECT_TRUE(formatter.stringForObjectValue(QStringLiteral("12")).isEmpty());
}

TEST(TLNumberFormatter, StandardListFixingAndPropertyLists) {
    auto list = TLNumberFormatter::standardNumberFormattersAndExampleNumbers();
    ASSERT_EQ(list->size(), 6);
    // Compares pointers: callers share a single list, so changing a formatter in it would change
    // it for all of them.
    EXPECT_EQ(TLNumberFormatter::standardNumberFormattersAndExampleNumbers(), list); // the same object
    // A tag is also the index into the list, which is why the order of the entries matters.
    for (int tag = 0; tag < list->size(); ++tag)
        EXPECT_EQ((*list)[tag].first->standardFormatterTag(), tag);

    // Spaces at both ends are removed before the open quote is closed. The other way round, the
    // two spaces after "kg" would end up inside the quotes and be shown with each number.
    EXPECT_EQ(TLFixNumberFormatString(QStringLiteral("  0.00 'kg  ")), QStringLiteral("0.00 'kg'"));
    EXPECT_EQ(TLFixNumberFormatString(QStringLiteral("   ")), QString());

    TLNumberFormatter custom;
    ASSERT_TRUE(custom.setFormat(QStringLiteral("0.0#")));
    EXPECT_EQ(custom.minimalFormat(), QStringLiteral("0.0#"));
    // The currency code and the maximum are not part of the pattern, so the saved list has to
    // carry them separately for the restored formatter to be equal.
    custom.setCurrencyCode(QStringLiteral("EUR"));
    custom.setMaximum(5);
    for (const TLFormatter* formatter :
         {static_cast<const TLFormatter*>(&custom), static_cast<const TLFormatter*>((*list)[5].first.get())}) {
        auto back = TLFormatter::fromPropertyList(formatter->propertyList());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqualToFormatter(*formatter));
    }
    kit::Error error;
    // Kind and style are both known here, so the list is refused only because its pattern is:
    // reading a saved formatter checks the pattern just as setFormat() does.
    EXPECT_EQ(TLFormatter::fromPropertyList({{QStringLiteral("kind"), QStringLiteral("number")},
                                             {QStringLiteral("style"), QStringLiteral("custom")},
                                             {QStringLiteral("format"), QStringLiteral("0.0.0")}},
                                            &error),
              nullptr);
    EXPECT_EQ(error.code(), TLFormatterError::InvalidFormat);
}

TEST(TLTimeSpanFormatter, FormatsAndParsesDurations) {
    struct Case {
        bool verbose, calendar;
        const char* locale;
        double seconds;
        const char* text;
    };
    // Work time counts 8 hours a day and 40 a week, calendar time 24 hours a day and 720 a month.
    // The first case is 51.5 hours: 40 make a week, 8 a day, and 3 hours 30 minutes remain. Units
    // that come to zero are left out, but a span of zero still shows "0h". A minus sign in front
    // applies to the whole span, so "-1h 30m" is -5400 seconds and not -1800.
    const Case cases[] = {
        {false, false, "en_US", 3600 * 8 * 5 + 3600 * 8 + 3 * 3600 + 1800, "1w 1d 3h 30m"},
        {true, false, "en_US", 3600 * 8 + 3600 * 2, "1 day 2 hours"},
        {true, true, "en_US", 3600 * 48 + 60, "2 days 1 minute"},
        {false, true, "en_US", 3600 * 720 + 90, "1mo 1m 30s"},
        {false, false, "en_US", 0, "0h"},
        {false, false, "en_US", -5400, "-1h 30m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLTimeSpanFormatter formatter;
        formatter.setUseVerboseFormat(c.verbose);
        // A new formatter starts with work time, so only the calendar cases need a call.
        if (c.calendar)
            formatter.setStandardCalendarTime();
        formatter.setLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(formatter.stringForObjectValue(c.seconds), QString::fromLatin1(c.text));
        kit::Error error;
        EXPECT_DOUBLE_EQ(formatter.objectValueForString(QString::fromLatin1(c.text), &error).toDouble(), c.seconds);
        EXPECT_TRUE(error.isNull());
    }

    TLTimeSpanFormatter work;
    struct Read {
        const char* locale;
        const char* text;
        double seconds;
    };
    // A number without a unit means hours, so "1.5" is 5400 seconds. Days and weeks follow work
    // time: "2 days, 1 hour" is 2 * 8 + 1 = 17 hours and "3 WEEKS" is 3 * 40 = 120. Upper case and
    // a comma between the parts are accepted.
    for (const Read& r : {Read{"en_US", "1.5", 5400}, Read{"de_DE", "1,5 h", 5400},
                          Read{"en_US", "2 days, 1 hour", 17 * 3600}, Read{"en_US", "3 WEEKS", 120 * 3600}}) {
        work.setLocale(QString::fromLatin1(r.locale));
        EXPECT_DOUBLE_EQ(work.objectValueForString(QString::fromLatin1(r.text)).toDouble(), r.seconds) << r.text;
    }
    work.setLocale(QStringLiteral("en_US"));
    // The comma in "1,5h" is a decimal sign in German but not in US English, so the text is
    // refused here. A unit without a number is refused too.
    for (const char* bad : {"soon", "", "3 fortnights", "1,5h", "h"}) {
        kit::Error error;
        EXPECT_FALSE(work.objectValueForString(QString::fromLatin1(bad), &error).isValid()) << bad;
        EXPECT_EQ(error.code(), TLFormatterError::UnparsableValue) << bad;
    }
}

TEST(TLTimeSpanFormatter, HoursStayAtLeastOneAndStandardsAreRecognised) {
    TLTimeSpanFormatter formatter;
    EXPECT_TRUE(formatter.isStandardWorkTime());
    formatter.setStandardCalendarTime();
    EXPECT_TRUE(formatter.isStandardCalendarTime());
    // Zero and negative hours are raised to 1, which keeps the divisions by these values defined.
    formatter.setHoursPerDay(0);
    formatter.setHoursPerWeek(-4);
    EXPECT_EQ(formatter.hoursPerDay(), 1);
    EXPECT_EQ(formatter.hoursPerWeek(), 1);
    // A week shorter than a day counts as a day: nothing is shown in weeks.
    formatter.setHoursPerDay(10);
    // The week is still 1 hour long from the calls above and the day is now 10, so 20 hours are 20
    // / 10 = 2 days.
    EXPECT_EQ(formatter.stringForObjectValue(20 * 3600.0), QStringLiteral("2d"));
    auto back = TLFormatter::fromPropertyList(formatter.propertyList());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualToFormatter(formatter));
}

TEST(TLEnumerationNameFormatter, NamesAndUnknownNames) {
    const QStringList names{QStringLiteral("Low"), QStringLiteral("High")};
    // Both functions refer to the list above and do not copy it, so the list must live at least as
    // long as the formatter.
    TLEnumerationNameFormatter formatter([&](const QVariant& v) { return names.value(v.toInt()); },
                                         [&](const QString& name) {
                                             const int i = names.indexOf(name);
                                             // An invalid variant says that the name is unknown,
                                             // and the formatter turns it into an error. The index
                                             // 0 of "Low" is a valid result and must not be
                                             // confused with it.
                                             return i >= 0 ? QVariant(i) : QVariant();
                                         });
    EXPECT_EQ(formatter.stringForObjectValue(1), QStringLiteral("High"));
    // Spaces around the name are removed before it is looked up.
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral(" Low ")).toInt(), 0);
    kit::Error error;
    EXPECT_FALSE(formatter.objectValueForString(QStringLiteral("Medium"), &error).isValid());
    EXPECT_EQ(error.code(), TLFormatterError::UnparsableValue);
    // The error from "Medium" has to be cleared first, because blank text sets none: it gives an
    // invalid value that means "no value" and not a mistake.
    error = kit::Error();
    EXPECT_FALSE(formatter.objectValueForString(QStringLiteral("  "), &error).isValid());
    EXPECT_TRUE(error.isNull());
}

TEST(TLLengthFormatter, ShowsDisplayUnitsReadsAnyUnitAndClips) {
    // The formatter is given no locale of its own, so the decimal point in the expected texts
    // depends on the default one. The checks in this test are all EXPECTs, which let it run on to
    // the last line, where the system locale is put back.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    TLLengthFormatter inches(QStringLiteral("0.3"), TLLengthFormatter::lengthUnitDescriptors(), TLInchesUnitName,
                             TLCentimetersUnitName);
    // Values are held in inches and shown in centimetres. The scale is the length of one display
    // unit in inches, about 0.3937, so 1 inch is shown as 1 / 0.3937 = 2.54 cm.
    EXPECT_DOUBLE_EQ(inches.displayUnitScale(), 1 / 2.54);
    EXPECT_EQ(inches.stringForObjectValue(1.0), QStringLiteral("2.54 cm"));
    EXPECT_EQ(inches.stringForObjectValue(0.5), QStringLiteral("1.27 cm"));
    struct Read {
        const char* text;
        double inches;
    };
    // A number without a unit is taken in the display unit, so "2.54" means centimetres and gives
    // 1 inch. Written units are converted whatever the display unit is: 72 points or 6 picas make
    // an inch, so "36pt" is 0.5.
    for (const Read& r : {Read{"2.54", 1}, Read{"2.54 cm", 1}, Read{"1.5 in", 1.5}, Read{"36pt", 0.5},
                          Read{"25.4 mm", 1}, Read{"6 pc", 1}}) {
        kit::Error error;
        EXPECT_NEAR(inches.objectValueForString(QString::fromLatin1(r.text), &error).toDouble(), r.inches, 1e-9)
            << r.text;
        EXPECT_TRUE(error.isNull()) << r.text;
    }
    // An unknown unit makes the whole text unreadable; "3 parsecs" is not read as a plain 3.
    for (const char* bad : {"wide", "3 parsecs", ""}) {
        kit::Error error;
        EXPECT_FALSE(inches.objectValueForString(QString::fromLatin1(bad), &error).isValid()) << bad;
        EXPECT_EQ(error.code(), TLFormatterError::UnparsableValue) << bad;
    }

    // Outside the range: clipped by default, refused when asked.
    inches.setMinimum(0);
    // The limits are in inches like the values, so 4 cm has to be multiplied by the scale: 4 /
    // 2.54 is about 1.575. "9 cm" is then cut down to that value and "-1 cm" raised to 0.
    inches.setMaximum(inches.displayUnitScale() * 4);
    EXPECT_DOUBLE_EQ(inches.objectValueForString(QStringLiteral("9 cm")).toDouble(), 4 / 2.54);
    EXPECT_DOUBLE_EQ(inches.objectValueForString(QStringLiteral("-1 cm")).toDouble(), 0);
    inches.setClipsToRange(false);
    kit::Error error;
    EXPECT_FALSE(inches.objectValueForString(QStringLiteral("9 cm"), &error).isValid());
    EXPECT_EQ(error.code(), TLFormatterError::OutOfRange);
    QLocale::setDefault(QLocale::system());
}
