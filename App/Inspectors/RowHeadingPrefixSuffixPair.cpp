/*
 * Builds prefix and suffix pairs from strings, a style or a user default, and holds the standard
 * pairs for the whole process. The first call of standardPairs parses the default and stores the
 * list; later calls return the stored list until it is replaced or reset.
 */
#include "App/Inspectors/RowHeadingPrefixSuffixPair.h"

#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDebug>
#include <QHash>

#include <cstdio>
#include <optional>

namespace {
// The optional tells "not read yet" from "read, but no pairs", so an absent default is not parsed
// on each call.
std::optional<QList<RowHeadingPrefixSuffixPair>>& storedPairs() {
    static std::optional<QList<RowHeadingPrefixSuffixPair>> pairs;
    return pairs;
}

QString describe(const QVariant& value) {
    QString text;
    QDebug(&text).noquote().nospace() << value;
    return text;
}

void printSkipped(const QString& why, const QVariant& element) {
    const QByteArray line = (why + describe(element) + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// A value that is absent or not a string becomes the empty string.
QString styleString(const VSStyle& style, const VSStyleAttribute* attribute) {
    const QVariant value = style.valueForAttribute(attribute);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

RowHeadingPrefixSuffixPair::RowHeadingPrefixSuffixPair(QString prefix, QString suffix)
    : m_prefix(std::move(prefix))
    , m_suffix(std::move(suffix)) {}

RowHeadingPrefixSuffixPair::RowHeadingPrefixSuffixPair(const VSStyle& style)
    : m_prefix(styleString(style, TLHeading::prefixStyleAttribute()))
    , m_suffix(styleString(style, TLHeading::suffixStyleAttribute())) {}

// Equal pairs hash equally, as QHash and QSet require. XOR ignores order, so the pairs "(" ")" and
// ")" "(" share a hash and are told apart by operator==.
size_t qHash(const RowHeadingPrefixSuffixPair& pair, size_t seed) {
    return qHash(pair.prefix(), seed) ^ qHash(pair.suffix(), seed);
}

// Keeps the order and any duplicates of the default. A value that is not a list gives an empty
// list without a message.
QList<RowHeadingPrefixSuffixPair> RowHeadingPrefixSuffixPair::pairsFromDefaultValue(const QVariant& value) {
    QList<RowHeadingPrefixSuffixPair> pairs;
    if (value.typeId() != QMetaType::QVariantList)
        return pairs;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            printSkipped(QStringLiteral("Ignoring non-dictionary item in TLDefaultRowHeadingPrefixSuffixPairs: "),
                         element);
            continue;
        }
        const QVariantMap dictionary = element.toMap();
        // The empty string as fallback lets a missing key pass the type check below: a dictionary
        // with only the suffix "." becomes the pair "" and ".".
        const QVariant prefix = dictionary.value(QStringLiteral("prefix"), QString());
        const QVariant suffix = dictionary.value(QStringLiteral("suffix"), QString());
        if (prefix.typeId() != QMetaType::QString || suffix.typeId() != QMetaType::QString) {
            printSkipped(QStringLiteral("Ignoring item with a non-string prefix or suffix in "
                                        "TLDefaultRowHeadingPrefixSuffixPairs: "),
                         element);
            continue;
        }
        pairs.append(RowHeadingPrefixSuffixPair(prefix.toString(), suffix.toString()));
    }
    return pairs;
}

// The reference is to the stored list itself: setStandardPairs changes what it shows and a reset
// leaves it dangling, so copy the list to keep it.
const QList<RowHeadingPrefixSuffixPair>& RowHeadingPrefixSuffixPair::standardPairs() {
    if (!storedPairs())
        setStandardPairs(
            pairsFromDefaultValue(kit::UserDefaults::standard().value(TLDefaultRowHeadingPrefixSuffixPairsKey)));
    return *storedPairs();
}

void RowHeadingPrefixSuffixPair::setStandardPairs(const QList<RowHeadingPrefixSuffixPair>& pairs) {
    storedPairs() = pairs;
}

void RowHeadingPrefixSuffixPair::resetStandardPairsForTesting() {
    storedPairs().reset();
}
