#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class VSStyle;

// A row-numbering prefix and suffix, as the row inspector offers them. Equal when both strings are.
class RowHeadingPrefixSuffixPair {
public:
    RowHeadingPrefixSuffixPair() = default; // for QVariant only: the empty pair
    RowHeadingPrefixSuffixPair(QString prefix, QString suffix);
    // The style's prefix and suffix values.
    explicit RowHeadingPrefixSuffixPair(const VSStyle& style);

    const QString& prefix() const { return m_prefix; }
    const QString& suffix() const { return m_suffix; }
    bool operator==(const RowHeadingPrefixSuffixPair& other) const {
        return m_prefix == other.m_prefix && m_suffix == other.m_suffix;
    }
    bool operator!=(const RowHeadingPrefixSuffixPair& other) const { return !(*this == other); }

    // The standard pairs: read once from the user default "TLDefaultRowHeadingPrefixSuffixPairs" (an element that
    // is not a dictionary of strings is skipped with a line on standard output), unless set.
    static const QList<RowHeadingPrefixSuffixPair>& standardPairs();
    static void setStandardPairs(const QList<RowHeadingPrefixSuffixPair>& pairs);
    // The pairs of a value of that default.
    static QList<RowHeadingPrefixSuffixPair> pairsFromDefaultValue(const QVariant& value);
    // Reads the default again on the next use.
    static void resetStandardPairsForTesting();

private:
    QString m_prefix;
    QString m_suffix;
};

size_t qHash(const RowHeadingPrefixSuffixPair& pair, size_t seed = 0);

inline const QString TLDefaultRowHeadingPrefixSuffixPairsKey = QStringLiteral("TLDefaultRowHeadingPrefixSuffixPairs");

Q_DECLARE_METATYPE(RowHeadingPrefixSuffixPair)
