/*
 * The lookup, editing and output side of a small XML tree whose children are either elements or
 * pieces of text. Attributes live in two parallel lists, so a name and its value share one index
 * and a change that adds or removes an entry has to touch both. Writing and text collection walk
 * the children recursively in document order, so they use as much call stack as the tree is deep.
 */
#include "Frameworks/VeskFoundation/VFXMLElement.h"

#include <QXmlStreamWriter>

QList<std::shared_ptr<VFXMLElement>> VFXMLElement::childElements() const {
    QList<std::shared_ptr<VFXMLElement>> result;
    for (const VFXMLChild& child : m_children) {
        if (const auto* element = std::get_if<std::shared_ptr<VFXMLElement>>(&child))
            result.append(*element);
    }
    return result;
}

std::shared_ptr<VFXMLElement> VFXMLElement::firstChildElementNamed(const QString& name) const {
    for (const VFXMLChild& child : m_children) {
        if (const auto* element = std::get_if<std::shared_ptr<VFXMLElement>>(&child);
            element && (*element)->name() == name)
            return *element;
    }
    return nullptr;
}

// A null child is dropped. An element must not end up inside itself or one of its descendants,
// because appendXML and appendCharacterData recurse with no check for a cycle.
void VFXMLElement::appendChild(std::shared_ptr<VFXMLElement> child) {
    if (child)
        m_children.append(std::move(child));
}

void VFXMLElement::appendString(const QString& string) {
    if (string.isEmpty())
        return;
    // The last child alone decides: "a" then "b" gives one child "ab", while "a", an element and
    // "b" stay three children.
    if (!m_children.isEmpty()) {
        if (auto* text = std::get_if<QString>(&m_children.last())) {
            text->append(string);
            return;
        }
    }
    m_children.append(string);
}

QString VFXMLElement::attributeNamed(const QString& name) const {
    const qsizetype index = m_attributeNames.indexOf(name);
    return index >= 0 ? m_attributeValues.at(index) : QString();
}

void VFXMLElement::setAttribute(const QString& name, const QString& value) {
    const qsizetype index = m_attributeNames.indexOf(name);
    // Null and empty differ here: an empty but non-null value is stored, and the attribute is
    // written as name="".
    if (value.isNull()) {
        if (index >= 0) {
            m_attributeNames.removeAt(index);
            m_attributeValues.removeAt(index);
        }
        return;
    }
    if (index >= 0) {
        m_attributeValues[index] = value;
    } else {
        m_attributeNames.append(name);
        m_attributeValues.append(value);
    }
}

void VFXMLElement::appendXML(QXmlStreamWriter& writer) const {
    // writeEmptyElement still accepts the attributes that follow but takes no writeEndElement,
    // hence the early return below.
    if (m_children.isEmpty())
        writer.writeEmptyElement(m_name);
    else
        writer.writeStartElement(m_name);
    for (qsizetype i = 0; i < m_attributeNames.size(); ++i)
        writer.writeAttribute(m_attributeNames.at(i), m_attributeValues.at(i));
    if (m_children.isEmpty())
        return;
    for (const VFXMLChild& child : m_children) {
        if (const auto* element = std::get_if<std::shared_ptr<VFXMLElement>>(&child))
            (*element)->appendXML(writer);
        else
            writer.writeCharacters(std::get<QString>(child));
    }
    writer.writeEndElement();
}

namespace {

void appendCharacterData(const VFXMLElement& element, QString& out, bool& found) {
    for (const VFXMLChild& child : element.children()) {
        if (const auto* nested = std::get_if<std::shared_ptr<VFXMLElement>>(&child)) {
            appendCharacterData(**nested, out, found);
        } else {
            out += std::get<QString>(child);
            found = true;
        }
    }
}

} // namespace

QString VFCharacterDataFromElement(const VFXMLElement* element) {
    if (!element)
        return {};
    QString text;
    bool found = false;
    appendCharacterData(*element, text, found);
    return found ? text : QString();
}
