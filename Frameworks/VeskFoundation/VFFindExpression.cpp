/*
 * Builds the search expression for a find string and expands the replacement text for each match
 * it yields; both must be given the same regularExpression flag.
 */
#include "Frameworks/VeskFoundation/VFFindExpression.h"

QRegularExpression VFFindExpression(const QString& findString, bool caseSensitive, bool wholeWords,
                                    bool regularExpression) {
    QString source = regularExpression ? findString : QRegularExpression::escape(findString);
    // The group makes both boundaries apply to a whole alternation such as a|b, and being
    // non-capturing it leaves the numbering of the user's own groups unchanged.
    if (wholeWords)
        source = QStringLiteral("\\b(?:%1)\\b").arg(source);
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(source, options);
}

QString VFExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match, bool regularExpression) {
    if (!regularExpression)
        return replacement;
    // One pass, so that a group's text holding "\1" is not expanded again.
    QString expanded;
    expanded.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == u'\\' && i + 1 < replacement.size() && replacement.at(i + 1).isDigit()) {
            // A single digit is read, so \12 means group 1 followed by the character 2.
            const int group = replacement.at(i + 1).digitValue();
            // A lower-numbered group that took no part in the match expands to nothing.
            if (group <= match.lastCapturedIndex())
                expanded += match.captured(group);
            else
                expanded += replacement.mid(i, 2); // no such group: the text stays
            ++i;
            continue;
        }
        expanded += c;
    }
    return expanded;
}
