#pragma once

#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/VeskFoundation/VFXMLParser.h"
#include "Frameworks/VeskFoundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>

#include <memory>

// The platform's number for UTF-8, the only encoding documents are read and written in.
inline constexpr int VFUTF8StringEncoding = 4;

// An XML document as a small tree of VFXMLElement, built by pushing and popping elements or read from data.
class VFXMLDocument {
public:
    // A document whose root element is `rootElementName`, with `namespaceURL` (when not empty) as its default
    // namespace. Null with VFXMLErrorCode::UnsupportedEncoding for an encoding other than UTF-8.
    static std::shared_ptr<VFXMLDocument>
    initWithRootElementName(const QString& rootElementName, const QString& namespaceURL,
                            std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior, int stringEncoding,
                            kit::Error* error = nullptr);
    // A document around an existing element (shared, not copied); the identifiers go into the document type
    // declaration when the document is written. Null for a null element or an encoding other than UTF-8.
    static std::shared_ptr<VFXMLDocument>
    initWithRootElement(std::shared_ptr<VFXMLElement> rootElement, const QString& dtdSystemID,
                        const QString& dtdPublicID, std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                        int stringEncoding, kit::Error* error = nullptr);
    // A document read from data with VFXMLParser (white space handled by `whitespaceBehavior` and
    // `defaultWhitespaceBehavior`); null with the parser's error when the data is not well-formed. Element and
    // attribute names are local names; an element in another namespace than its parent gets an "xmlns" attribute.
    static std::shared_ptr<VFXMLDocument>
    initWithData(const QByteArray& data, std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                 VFXMLWhitespaceHandling defaultWhitespaceBehavior, kit::Error* error = nullptr);

    const std::shared_ptr<VFXMLElement>& rootElement() const { return m_rootElement; }
    const std::shared_ptr<const VFXMLWhitespaceBehavior>& whitespaceBehavior() const { return m_whitespaceBehavior; }
    int stringEncoding() const { return m_stringEncoding; }
    const QString& dtdSystemID() const { return m_dtdSystemID; }
    const QString& dtdPublicID() const { return m_dtdPublicID; }

    // Building: the element being filled is the top of a stack that starts at the root element.
    std::shared_ptr<VFXMLElement> topElement() const { return m_stack.last(); }
    // Appends a new element to the top element and makes it the top.
    std::shared_ptr<VFXMLElement> pushElement(const QString& name);
    // Goes back to the enclosing element; the root element is never popped.
    void popElement();
    void setAttribute(const QString& name, const QString& string) { topElement()->setAttribute(name, string); }
    void appendString(const QString& string) { topElement()->appendString(string); }

    // The document as UTF-8 XML with a declaration. Empty with VFXMLErrorCode::Malformed when a name is not an XML
    // name or a text holds characters XML cannot carry.
    QByteArray xmlData(kit::Error* error = nullptr) const;

private:
    VFXMLDocument() = default;

    std::shared_ptr<VFXMLElement> m_rootElement;
    QList<std::shared_ptr<VFXMLElement>> m_stack;
    std::shared_ptr<const VFXMLWhitespaceBehavior> m_whitespaceBehavior;
    int m_stringEncoding = VFUTF8StringEncoding;
    QString m_dtdSystemID;
    QString m_dtdPublicID;
};

// A new identifier for an XML "id" attribute: unique for the process's life in practice (random), starting with a
// letter, made of letters, digits, "-" and "_".
QString VFXMLCreateID();
