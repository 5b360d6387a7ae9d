/*
 * Keeps the process-wide table of style attributes and converts their values between loose
 * QVariants, each attribute's own type and text. The first use of the registry fills it with the
 * built-in attributes; later registrations are appended under the same mutex. Lookups hand out
 * plain pointers that stay good because entries are never removed or replaced. Values from code
 * pass through validatedValue, which stringFromValue also uses before writing, while
 * valueFromString parses text by itself. The named getters at the end look up their key once and
 * keep the pointer.
 */
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

#include "Platform/Foundation/Error.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include <memory>
#include <vector>

using Type = VSStyleAttribute::ValueType;
using Group = VSStyleAttribute::Group;

// Owns the attributes in m_all and indexes them by key in m_byKey. The two must grow together: an
// attribute in only one of them would be missing either from find or from all.
class VSStyleAttributeRegistry {
public:
    // A function-local static, so the built-ins are defined before any caller gets the registry,
    // and C++ lets only one thread run the constructor while others wait.
    static VSStyleAttributeRegistry& shared() {
        static VSStyleAttributeRegistry registry;
        return registry;
    }

    const VSStyleAttribute* find(const QString& key) {
        QMutexLocker lock(&m_mutex);
        return m_byKey.value(key, nullptr);
    }

    // The first definition of a key wins: a later one with another type or default is ignored and
    // the caller gets the existing attribute. Check and insertion share one lock, so two threads
    // registering the same key receive the same pointer.
    const VSStyleAttribute* add(const VSStyleAttribute::Definition& definition) {
        QMutexLocker lock(&m_mutex);
        if (const VSStyleAttribute* existing = m_byKey.value(definition.key, nullptr))
            return existing;
        // Plain new, because the constructor is private and only this class is a friend;
        // std::make_unique could not call it.
        m_all.push_back(std::unique_ptr<VSStyleAttribute>(new VSStyleAttribute(definition)));
        const VSStyleAttribute* attribute = m_all.back().get();
        m_byKey.insert(definition.key, attribute);
        return attribute;
    }

    // Returns a copy of the list, so the caller can walk it without the lock while others
    // register.
    QList<const VSStyleAttribute*> all() {
        QMutexLocker lock(&m_mutex);
        QList<const VSStyleAttribute*> result;
        for (const auto& attribute : m_all)
            result.append(attribute.get());
        return result;
    }

private:
    VSStyleAttributeRegistry();
    // For the constructor only: it takes no lock and does not look for duplicates, so each
    // built-in key must be defined once. An extent left out is stored as {0, 0}, which is no
    // limit: font/size has it with a default of 13.
    void define(const QString& key, Type type, const QVariant& defaultValue, Group group, VSEnumTable table = {},
                VSStyleAttribute::Extent extent = {}) {
        m_all.push_back(std::unique_ptr<VSStyleAttribute>(
            new VSStyleAttribute({key, type, defaultValue, group, std::move(table), extent})));
        m_byKey.insert(key, m_all.back().get());
    }

    QMutex m_mutex;
    // Held by pointer so that the attributes keep their addresses when the vector reallocates.
    std::vector<std::unique_ptr<VSStyleAttribute>> m_all;
    QHash<QString, const VSStyleAttribute*> m_byKey;
};

namespace {

// Shared by underline/style and strikethrough/style. The names are what stringFromValue writes and
// valueFromString accepts, so renaming one makes text already written with it unreadable.
VSEnumTable underlineStyles() {
    return VSEnumTable({{VSStyleAttribute::UnderlineNone, QStringLiteral("none")},
                        {VSStyleAttribute::UnderlineSingle, QStringLiteral("single")},
                        {VSStyleAttribute::UnderlineThick, QStringLiteral("thick")},
                        {VSStyleAttribute::UnderlineDouble, QStringLiteral("double")}},
                       VSStyleAttribute::UnderlineNone);
}

// These numbers share no bits with the underline styles (at most 9) or with AffinityByWord, so one
// of each can be combined: 9 | 0x200 | 0x8000 is 0x8209.
VSEnumTable underlinePatterns() {
    return VSEnumTable({{VSStyleAttribute::PatternSolid, QStringLiteral("solid")},
                        {VSStyleAttribute::PatternDot, QStringLiteral("dot")},
                        {VSStyleAttribute::PatternDash, QStringLiteral("dash")},
                        {VSStyleAttribute::PatternDashDot, QStringLiteral("dash-dot")},
                        {VSStyleAttribute::PatternDashDotDot, QStringLiteral("dash-dot-dot")}},
                       VSStyleAttribute::PatternSolid);
}

VSEnumTable underlineAffinities() {
    return VSEnumTable({{VSStyleAttribute::AffinityNone, QStringLiteral("none")},
                        {VSStyleAttribute::AffinityByWord, QStringLiteral("by-word")}},
                       VSStyleAttribute::AffinityNone);
}

} // namespace

// The order here is the order allAttributes reports. An enumeration states its default twice, as a
// name and as the last argument of its table; both must mean the same entry, or defaultValue and
// the fallback of enumForValue would disagree.
VSStyleAttributeRegistry::VSStyleAttributeRegistry() {
    const QColor clear(0, 0, 0, 0);
    define(QStringLiteral("font/family"), Type::String, QStringLiteral("Sans Serif"), Group::Character);
    define(QStringLiteral("font/size"), Type::Number, 13.0, Group::Character);
    // An extent is a start and a length, not a start and an end: {1, 13} runs from 1 to 14.
    define(QStringLiteral("font/weight"), Type::Integer, 5, Group::Character, {}, {1, 13});
    define(QStringLiteral("font/italic"), Type::Boolean, false, Group::Character);
    define(QStringLiteral("font/fill"), Type::Color, QColor(Qt::black), Group::Character);
    define(QStringLiteral("underline/style"), Type::Enumeration, QStringLiteral("none"), Group::Character,
           underlineStyles());
    define(QStringLiteral("underline/pattern"), Type::Enumeration, QStringLiteral("solid"), Group::Character,
           underlinePatterns());
    define(QStringLiteral("underline/affinity"), Type::Enumeration, QStringLiteral("none"), Group::Character,
           underlineAffinities());
    // No default colour: defaultValue is an invalid QVariant here, so callers must handle null
    // before reading a QColor.
    define(QStringLiteral("underline/color"), Type::Color, QVariant(), Group::Character);
    define(QStringLiteral("strikethrough/style"), Type::Enumeration, QStringLiteral("none"), Group::Character,
           underlineStyles());
    define(QStringLiteral("strikethrough/pattern"), Type::Enumeration, QStringLiteral("solid"), Group::Character,
           underlinePatterns());
    define(QStringLiteral("strikethrough/affinity"), Type::Enumeration, QStringLiteral("none"), Group::Character,
           underlineAffinities());
    define(QStringLiteral("strikethrough/color"), Type::Color, QVariant(), Group::Character);
    define(QStringLiteral("text-background-color"), Type::Color, clear, Group::Character);
    define(QStringLiteral("baseline-offset"), Type::Number, 0.0, Group::Character);
    // Runs from -1 to -1 + 2, that is 1.
    define(QStringLiteral("baseline-superscript"), Type::Integer, 0, Group::Character, {}, {-1, 2});
    define(QStringLiteral("kerning-adjust"), Type::Number, 0.0, Group::Character);
    // The fallback is 4 (natural), not 0, which is a real choice here (left).
    define(QStringLiteral("paragraph/alignment"), Type::Enumeration, QStringLiteral("natural"), Group::Paragraph,
           VSEnumTable({{VSStyleAttribute::AlignLeft, QStringLiteral("left")},
                        {VSStyleAttribute::AlignRight, QStringLiteral("right")},
                        {VSStyleAttribute::AlignCenter, QStringLiteral("center")},
                        {VSStyleAttribute::AlignJustified, QStringLiteral("justified")},
                        {VSStyleAttribute::AlignNatural, QStringLiteral("natural")}},
                       VSStyleAttribute::AlignNatural));
    // Natural is -1 and 0 means left-to-right, so a zero must not be taken for "not set".
    define(QStringLiteral("paragraph/base-writing-direction"), Type::Enumeration, QStringLiteral("natural"),
           Group::Paragraph,
           VSEnumTable({{VSStyleAttribute::DirectionNatural, QStringLiteral("natural")},
                        {VSStyleAttribute::DirectionLeftToRight, QStringLiteral("left-to-right")},
                        {VSStyleAttribute::DirectionRightToLeft, QStringLiteral("right-to-left")}},
                       VSStyleAttribute::DirectionNatural));
    define(QStringLiteral("paragraph/line-height-multiple"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/line-spacing"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/spacing"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/spacing-before"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/first-line-head-indent"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/head-indent"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/tail-indent"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/minimum-line-height"), Type::Number, 0.0, Group::Paragraph);
    define(QStringLiteral("paragraph/maximum-line-height"), Type::Number, 0.0, Group::Paragraph);
    // The row layout attributes (TLLayoutStyles) are built in, so that styles read from a file keep them
    // whether or not the layout code ran first.
    define(QStringLiteral("item/gutter-color"), Type::Color, clear, Group::Item);
    // This table has no enum in the class; its numbers 0 to 2 appear only here, and validatedValue
    // turns 2 into "on-hover".
    define(
        QStringLiteral("item/handle-drawing-mode"), Type::Enumeration, QStringLiteral("always"), Group::Item,
        VSEnumTable({{0, QStringLiteral("always")}, {1, QStringLiteral("never")}, {2, QStringLiteral("on-hover")}}, 0));
    define(QStringLiteral("item/padding"), Type::Number, 2.0, Group::Item, {}, {0, 100});
    define(QStringLiteral("item/note-space"), Type::Number, 2.0, Group::Item, {}, {0, 100});
    // Negative space is within the extent: -50 up to -50 + 150, that is 100.
    define(QStringLiteral("item/pre-child-space"), Type::Number, 0.0, Group::Item, {}, {-50, 150});
    define(QStringLiteral("item/post-child-space"), Type::Number, 0.0, Group::Item, {}, {-50, 150});
    define(QStringLiteral("item/force-page-break"), Type::Boolean, false, Group::Item);
    define(QStringLiteral("item/child-indentation-allowed"), Type::Boolean, true, Group::Item);
    define(QStringLiteral("item/child-indentation"), Type::Number, 18.0, Group::Item);
}

VSStyleAttribute::VSStyleAttribute(Definition definition)
    : m_definition(std::move(definition)) {}

// Null for a key that nobody has registered yet.
const VSStyleAttribute* VSStyleAttribute::attributeForKey(const QString& key) {
    return VSStyleAttributeRegistry::shared().find(key);
}

QList<const VSStyleAttribute*> VSStyleAttribute::allAttributes() {
    return VSStyleAttributeRegistry::shared().all();
}

// An empty key gives null and registers nothing.
const VSStyleAttribute* VSStyleAttribute::registerAttribute(const Definition& definition) {
    if (definition.key.isEmpty())
        return nullptr;
    return VSStyleAttributeRegistry::shared().add(definition);
}

// Converts by the stored type of the QVariant and never parses text: the string "12" is refused
// for a Number, and "#ff0000" for a Color. Text belongs in valueFromString.
QVariant VSStyleAttribute::validatedValue(const QVariant& value, bool* ok) const {
    auto result = [ok](const QVariant& v, bool good) {
        if (ok)
            *ok = good;
        return v;
    };
    // Tested before the type, so null is accepted by every kind of attribute and comes back as a
    // plain QVariant without a type.
    if (!value.isValid() || value.isNull())
        return result(QVariant(), true);
    const int id = value.metaType().id();
    // Bool counts as a number, so true becomes 1.0 for a Number, and an integer 0 becomes false
    // for a Boolean.
    const bool numeric = id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int ||
                         id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong ||
                         id == QMetaType::Long || id == QMetaType::Short || id == QMetaType::Bool;
    switch (m_definition.valueType) {
    case ValueType::Number:
        return numeric ? result(value.toDouble(), true) : result(QVariant(), false);
    case ValueType::Integer:
        return numeric ? result(int(value.toLongLong()), true) : result(QVariant(), false);
    case ValueType::Boolean:
        return numeric ? result(value.toBool(), true) : result(QVariant(), false);
    case ValueType::String:
        return id == QMetaType::QString ? result(value, true) : result(QVariant(), false);
    case ValueType::Color:
        if (id == QMetaType::QColor && value.value<QColor>().isValid())
            return result(value, true);
        return result(QVariant(), false);
    case ValueType::Enumeration:
        // Enumerations are kept as names, whichever form comes in: for underline/style both
        // "double" and 9 give "double".
        if (id == QMetaType::QString && m_definition.enumTable.hasName(value.toString()))
            return result(value, true);
        // Bool is shut out here, otherwise true would pick the entry numbered 1, such as "single".
        if (numeric && id != QMetaType::Bool && m_definition.enumTable.hasEnum(value.toInt()))
            return result(m_definition.enumTable.nameForEnum(value.toInt()), true);
        return result(QVariant(), false);
    }
    return result(QVariant(), false);
}

// Unlike validatedValue this reports no failure: null, or a number outside the table such as 7 for
// underline/style, gives the table's default.
int VSStyleAttribute::enumForValue(const QVariant& value) const {
    const VSEnumTable& table = m_definition.enumTable;
    if (value.metaType().id() == QMetaType::QString)
        return table.enumForName(value.toString());
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    return isNumber && table.hasEnum(number) ? number : table.defaultEnum();
}

// Validates first, so an enumeration passed as a number is still written as its name. Null and
// unconvertible values both give an empty string; a caller that must tell them apart needs
// validatedValue.
QString VSStyleAttribute::stringFromValue(const QVariant& value) const {
    bool ok = false;
    const QVariant v = validatedValue(value, &ok);
    if (!ok || v.isNull())
        return {};
    switch (m_definition.valueType) {
    case ValueType::Number:
        // Fifteen significant digits keep 0.1 as "0.1", where seventeen would write
        // 0.10000000000000001; 13.0 becomes "13".
        return QString::number(v.toDouble(), 'g', 15);
    case ValueType::Integer:
        return QString::number(v.toInt());
    case ValueType::Boolean:
        return v.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case ValueType::Color:
        // HexArgb keeps the alpha, which the default format of name() drops: opaque black is
        // "#ff000000".
        return v.value<QColor>().name(QColor::HexArgb);
    case ValueType::String:
    case ValueType::Enumeration:
        return v.toString();
    }
    return {};
}

// The result is an invalid QVariant only on failure; an empty string for a String attribute still
// gives a valid one.
QVariant VSStyleAttribute::valueFromString(const QString& string, kit::Error* error) const {
    auto fail = [&]() {
        // Both arguments go into one arg() call, so a "%2" inside the user's text is not replaced
        // by the key.
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                                   QStringLiteral("The value \u201c%1\u201d is not valid for the "
                                                                  "style attribute \u201c%2\u201d.")
                                                       .arg(string, key())));
        return QVariant();
    };
    // Reads numbers the same way whatever the user's locale is.
    const QLocale c = QLocale::c();
    bool ok = false;
    switch (m_definition.valueType) {
    case ValueType::Number: {
        const double d = c.toDouble(string.trimmed(), &ok);
        return ok ? QVariant(d) : fail();
    }
    case ValueType::Integer: {
        // Stricter than validatedValue: the text "5.0" fails, though the double 5.0 converts.
        const int i = c.toInt(string.trimmed(), &ok);
        return ok ? QVariant(i) : fail();
    }
    case ValueType::Boolean: {
        const QString s = string.trimmed().toLower();
        if (s == QLatin1String("yes") || s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("no") || s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        return fail();
    }
    case ValueType::Color: {
        // Eight hex digits are read alpha first, matching stringFromValue: "#80ff0000" is a
        // half-transparent red.
        const QColor color = QColor::fromString(string.trimmed());
        return color.isValid() ? QVariant(color) : fail();
    }
    case ValueType::String:
        // Not trimmed, since spaces may be part of the value.
        return string;
    case ValueType::Enumeration:
        return m_definition.enumTable.hasName(string) ? QVariant(string) : fail();
    }
    return fail();
}

// Looks the key up on the first call only and keeps the result, even a null one, so each key below
// must match a built-in key exactly.
#define VS_ATTRIBUTE(getter, key)                                                                                      \
    const VSStyleAttribute* VSStyleAttribute::getter() {                                                               \
        static const VSStyleAttribute* attribute = attributeForKey(QStringLiteral(key));                               \
        return attribute;                                                                                              \
    }

VS_ATTRIBUTE(fontFamilyName, "font/family")
VS_ATTRIBUTE(fontSize, "font/size")
VS_ATTRIBUTE(fontWeight, "font/weight")
VS_ATTRIBUTE(fontItalic, "font/italic")
VS_ATTRIBUTE(fontFillColor, "font/fill")
VS_ATTRIBUTE(underlineStyle, "underline/style")
VS_ATTRIBUTE(underlinePattern, "underline/pattern")
VS_ATTRIBUTE(underlineAffinity, "underline/affinity")
VS_ATTRIBUTE(underlineColor, "underline/color")
VS_ATTRIBUTE(strikethroughStyle, "strikethrough/style")
VS_ATTRIBUTE(strikethroughPattern, "strikethrough/pattern")
VS_ATTRIBUTE(strikethroughAffinity, "strikethrough/affinity")
VS_ATTRIBUTE(strikethroughColor, "strikethrough/color")
VS_ATTRIBUTE(backgroundColor, "text-background-color")
VS_ATTRIBUTE(baselineOffset, "baseline-offset")
VS_ATTRIBUTE(baselineSuperscript, "baseline-superscript")
VS_ATTRIBUTE(kerningAdjustment, "kerning-adjust")
VS_ATTRIBUTE(paragraphAlignment, "paragraph/alignment")
VS_ATTRIBUTE(paragraphBaseWritingDirection, "paragraph/base-writing-direction")
VS_ATTRIBUTE(paragraphLineHeightMultiple, "paragraph/line-height-multiple")
VS_ATTRIBUTE(paragraphLineSpacing, "paragraph/line-spacing")
VS_ATTRIBUTE(paragraphSpacing, "paragraph/spacing")
VS_ATTRIBUTE(paragraphSpacingBefore, "paragraph/spacing-before")
VS_ATTRIBUTE(paragraphFirstLineHeadIndent, "paragraph/first-line-head-indent")
VS_ATTRIBUTE(paragraphHeadIndent, "paragraph/head-indent")
VS_ATTRIBUTE(paragraphTailIndent, "paragraph/tail-indent")
VS_ATTRIBUTE(paragraphMinimumLineHeight, "paragraph/minimum-line-height")
VS_ATTRIBUTE(paragraphMaximumLineHeight, "paragraph/maximum-line-height")

#undef VS_ATTRIBUTE
