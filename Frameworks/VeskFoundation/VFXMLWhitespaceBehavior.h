#pragma once

#include <QHash>
#include <QString>

// How character data that is only white space (space, tab, line feed, carriage return) is treated inside an element.
enum class VFXMLWhitespaceHandling : int {
    Default = 0,  // as in the enclosing element; kept at the top of the document
    Ignore = 1,   // a run of text between two tags that is only white space is dropped; other text is kept as it is
    Preserve = 2, // all text is kept as it is
};

// The whitespace handling of elements by name; names not set answer Default.
class VFXMLWhitespaceBehavior {
public:
    void setBehavior(VFXMLWhitespaceHandling behavior, const QString& elementName) {
        m_behaviors.insert(elementName, behavior);
    }
    VFXMLWhitespaceHandling behaviorForElementName(const QString& elementName) const {
        return m_behaviors.value(elementName, VFXMLWhitespaceHandling::Default);
    }

private:
    QHash<QString, VFXMLWhitespaceHandling> m_behaviors;
};
