/*
 * Builds a regular expression from the find settings; an empty find string or malformed pattern is
 * invalid.
 */
#include "Frameworks/TLModel/TLFindPattern.h"

#include "Frameworks/VeskFoundation/VFFindExpression.h"

bool TLFindPattern::isValid() const {
    return !findString.isEmpty() && expression().isValid();
}

QRegularExpression TLFindPattern::expression() const {
    return VFFindExpression(findString, caseSensitive, wholeWords, regularExpression);
}
