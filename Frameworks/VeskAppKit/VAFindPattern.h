#pragma once

#include <QString>

// What the Find panel asks to find and what to put in its place, as the user set it.
struct VAFindPattern {
    QString findString;
    QString replaceString;
    bool ignoreCase = true;
    bool wholeWord = false;
    bool regularExpression = false;
};

// What the Find panel drives: a window's texts. Found along the responder chain (key window first, then the main
// window): the first responder that is one and answers a target from veskFindControllerTarget.
class VAFindControllerTarget {
public:
    virtual ~VAFindControllerTarget() = default;
    virtual VAFindControllerTarget* veskFindControllerTarget() { return this; }
    // Selects and shows the next (or previous) match after the selection; answers whether there was one.
    virtual bool findPattern(const VAFindPattern& pattern, bool backwards, bool wrap) = 0;
    virtual bool supportsFindRegularExpressions() const { return false; }
    virtual QString selectedString() const = 0;
    virtual void replaceSelectionWithString(const QString& string) = 0;
    // Answers the number of replacements.
    virtual int replaceAllOfPattern(const VAFindPattern& pattern) = 0;
};
