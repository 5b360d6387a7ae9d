#pragma once

#include <QRegularExpression>
#include <QString>

// The expression a find string stands for: the string itself, or a regular expression; whole words only when asked.
QRegularExpression VFFindExpression(const QString& findString, bool caseSensitive, bool wholeWords,
                                    bool regularExpression);

// The replacement for one match: with a regular expression, \0 ... \9 stand for the match's groups.
QString VFExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match, bool regularExpression);
