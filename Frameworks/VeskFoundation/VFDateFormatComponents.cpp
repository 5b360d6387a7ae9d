/*
 * Splits a date pattern in one pass from left to right. Quotes, runs of a letter and other
 * characters each have a branch that moves the index past what it used; literal text goes through
 * one helper that joins neighbours.
 */
#include "Frameworks/VeskFoundation/VFDateFormatComponents.h"

namespace {
// ASCII letters only: other alphabets' letters count as literal text.
bool isPatternLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
} // namespace

QList<VFDateFormatComponent> VFComponentsFromICUDateFormatString(const QString& format) {
    QList<VFDateFormatComponent> components;
    auto appendLiteral = [&components](const QString& text) {
        // For "h 'o''clock'", the space and the quoted text join into one literal " o'clock" after
        // the field "h".
        if (!components.isEmpty() && components.last().isLiteral)
            components.last().string += text;
        else
            components.append({text, true});
    };
    const int length = int(format.size());
    int i = 0;
    while (i < length) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            if (i + 1 < length && format.at(i + 1) == QLatin1Char('\'')) {
                appendLiteral(QStringLiteral("'")); // '' outside quotes: one apostrophe
                i += 2;
                continue;
            }
            QString quoted;
            ++i;
            while (i < length) {
                if (format.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < length && format.at(i + 1) == QLatin1Char('\'')) {
                        quoted += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += format.at(i++);
            }
            // Empty only when a lone quote ends the pattern.
            if (!quoted.isEmpty())
                appendLiteral(quoted);
            continue;
        }
        if (isPatternLetter(c)) {
            int end = i;
            // A change of letter ends the run: "yyyyMM" gives "yyyy" and "MM".
            while (end < length && format.at(end) == c)
                ++end;
            components.append({format.mid(i, end - i), false});
            i = end;
            continue;
        }
        appendLiteral(QString(c));
        ++i;
    }
    return components;
}
