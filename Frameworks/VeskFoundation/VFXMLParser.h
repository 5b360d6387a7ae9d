#pragma once

#include "Frameworks/VeskFoundation/VFXMLQName.h"
#include "Frameworks/VeskFoundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

inline const QString VFXMLErrorDomain = QStringLiteral("com.veskgroup.VeskFoundation.XML");
// Codes of VFXMLErrorDomain.
namespace VFXMLErrorCode {
inline constexpr int Malformed = 1;         // not well-formed XML, or cut short
inline constexpr int EntityDeclaration = 2; // the document declares entities, which are never expanded
inline constexpr int UnsupportedEncoding = 3;
} // namespace VFXMLErrorCode
// userInfo keys of a parse error: where it was found (both count from 1).
inline const QString VFXMLErrorLineKey = QStringLiteral("VFXMLErrorLine");
inline const QString VFXMLErrorColumnKey = QStringLiteral("VFXMLErrorColumn");

// What the parser does with an element, as its target answers.
enum class VFXMLParserElementBehavior : int {
    Normal = 0, // reported: start, content, end
    Skip = 3,   // neither the element nor anything inside it is reported
};

// The attribute of an element that has exactly one.
class VFXMLSingleAttributeGenerator {
public:
    VFXMLSingleAttributeGenerator(VFXMLQName name, QString value)
        : m_name(std::move(name))
        , m_value(std::move(value)) {}
    void
    generateAttributeWithQName(const std::function<void(const VFXMLQName& name, const QString& value)>& receive) const {
        receive(m_name, m_value);
    }

private:
    VFXMLQName m_name;
    QString m_value;
};

// The attributes of an element that has two or more, in document order.
class VFXMLMultipleAttributeGenerator {
public:
    VFXMLMultipleAttributeGenerator(QList<VFXMLQName> names, QStringList values)
        : m_names(std::move(names))
        , m_values(std::move(values)) {}
    void generateAttributesWithQNames(
        const std::function<void(const QList<VFXMLQName>& names, const QStringList& values)>& receive) const {
        receive(m_names, m_values);
    }

private:
    QList<VFXMLQName> m_names;
    QStringList m_values;
};

class VFXMLParser;

// Receives what the parser reads. For each element exactly one of the generators is given when it has attributes
// (the single one for one attribute, the multiple one for more), neither when it has none; they live only for
// the call.
class VFXMLParserTarget {
public:
    virtual ~VFXMLParserTarget() = default;

    virtual VFXMLParserElementBehavior behaviorForElementWithQName(VFXMLParser& parser, const VFXMLQName& name,
                                                                   const VFXMLMultipleAttributeGenerator* multiple,
                                                                   const VFXMLSingleAttributeGenerator* single);
    virtual void startElementWithQName(VFXMLParser& parser, const VFXMLQName& name,
                                       const VFXMLMultipleAttributeGenerator* multiple,
                                       const VFXMLSingleAttributeGenerator* single);
    // The text between two tags, in one piece (entity and character references resolved, CDATA included).
    virtual void addString(VFXMLParser& parser, const QString& string);
    virtual void endElementWithQName(VFXMLParser& parser, const VFXMLQName& name);
};

// A streaming XML reader that calls its target for each element and each piece of text, with white space handled
// per element name. Comments and processing instructions are not reported. A document type declaration is read but
// nothing it names is ever loaded; a document that declares entities is refused (VFXMLErrorCode::EntityDeclaration),
// so that no entity is ever expanded. Errors carry the line and column where parsing stopped.
class VFXMLParser {
public:
    // `whitespaceBehavior` may be null (every element then has `defaultWhitespaceBehavior`); `target` is not owned
    // and must outlive the parse.
    VFXMLParser(std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                VFXMLWhitespaceHandling defaultWhitespaceBehavior, VFXMLParserTarget* target);

    // Parses the whole document, calling the target as it goes. False with an error when the data is not a
    // well-formed document; the target may then have heard part of it.
    bool parseData(const QByteArray& data, kit::Error* error = nullptr);

    // Where the parser is in the data (counting from 1), for targets that report problems.
    qint64 lineNumber() const { return m_line; }
    qint64 columnNumber() const { return m_column; }

private:
    std::shared_ptr<const VFXMLWhitespaceBehavior> m_whitespaceBehavior;
    VFXMLWhitespaceHandling m_defaultWhitespaceBehavior;
    VFXMLParserTarget* m_target;
    qint64 m_line = 0;
    qint64 m_column = 0;
};
