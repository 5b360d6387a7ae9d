#include "Frameworks/TLModel/TLFindPattern.h"

bool TLFindPattern::isValid() const {
    return !findString.isEmpty() && expression().isValid();
}

QRegularExpression TLFindPattern::expression() const {
    QString source = regularExpression ? findString : QRegularExpression::escape(findString);
    if (wholeWords)
        source = QStringLiteral("\\b(?:%1)\\b").arg(source);
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(source, options);
}
