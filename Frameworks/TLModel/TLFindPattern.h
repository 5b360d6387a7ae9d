#pragma once

#include <QRegularExpression>
#include <QString>

// What to find in rows' texts and what to put in its place.
struct TLFindPattern {
    QString findString;
    QString replaceString;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool regularExpression = false; // the find string is a pattern; the replacement may use \1 ...

    bool isValid() const;
    QRegularExpression expression() const;
};
