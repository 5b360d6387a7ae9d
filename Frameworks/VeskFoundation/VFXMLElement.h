#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

class QXmlStreamWriter;
class VFXMLElement;

// A child of an element: an element or a piece of text.
using VFXMLChild = std::variant<std::shared_ptr<VFXMLElement>, QString>;

// An element of a small XML tree: a (qualified) name, attributes in the order they were first set, and children.
// Elements own their children; a child may be shared by several parents only if the caller wants that.
class VFXMLElement {
public:
    explicit VFXMLElement(QString name)
        : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }

    const QList<VFXMLChild>& children() const { return m_children; }
    qsizetype childrenCount() const { return m_children.size(); }
    // The children that are elements, in order.
    QList<std::shared_ptr<VFXMLElement>> childElements() const;
    std::shared_ptr<VFXMLElement> firstChildElementNamed(const QString& name) const;

    void appendChild(std::shared_ptr<VFXMLElement> child);
    // Text right after other text joins it, so that text children never stand side by side.
    void appendString(const QString& string);
    void removeAllChildren() { m_children.clear(); }

    QStringList attributeNames() const { return m_attributeNames; }
    // Null when the element has no such attribute.
    QString attributeNamed(const QString& name) const;
    // A null value removes the attribute.
    void setAttribute(const QString& name, const QString& value);

    // Writes the element and everything inside it.
    void appendXML(QXmlStreamWriter& writer) const;

private:
    QString m_name;
    QStringList m_attributeNames;
    QStringList m_attributeValues;
    QList<VFXMLChild> m_children;
};

// All text inside the element and its descendants, in document order; null when there is none (or no element).
QString VFCharacterDataFromElement(const VFXMLElement* element);
inline QString VFCharacterDataFromElement(const std::shared_ptr<VFXMLElement>& element) {
    return VFCharacterDataFromElement(element.get());
}
