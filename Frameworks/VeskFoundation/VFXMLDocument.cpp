/*
 * Makes XML documents from a root name, a root element or parsed data, and writes them out again.
 * The three ways of making one meet in initWithRootElement, which checks the encoding and the root
 * and starts the stack that pushElement and popElement work on. Parsed data reaches it through
 * TreeBuilder, which the parser calls for each start, text and end. xmlData checks the whole tree
 * before it writes, so bad content gives an error and no partial output.
 */
#include "Frameworks/VeskFoundation/VFXMLDocument.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>

namespace {

kit::Error unsupportedEncoding(int encoding) {
    return kit::Error::make(VFXMLErrorDomain, VFXMLErrorCode::UnsupportedEncoding,
                            QStringLiteral("The string encoding %1 is not supported for XML documents.").arg(encoding));
}

// The colon is accepted, so names with a prefix such as "a:b" pass.
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u':';
}

// Digits, hyphens, dots and combining marks may only follow the first character: "x-1" passes,
// "1x" and "-x" don't.
bool isXMLName(const QString& name) {
    if (name.isEmpty() || !isNameStart(name.front()))
        return false;
    for (QChar c : name) {
        if (!isNameStart(c) && !c.isDigit() && c != u'-' && c != u'.' && !c.isMark())
            return false;
    }
    return true;
}

// Characters XML 1.0 can carry: tab, line feed, carriage return and everything from space up, except the
// non-characters FFFE and FFFF and unpaired surrogates.
bool isXMLText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A character above FFFF takes two units, such as D83D DE00 for U+1F600. Both are consumed
        // here; otherwise the next round would meet the low half alone and refuse it.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Walks the tree depth first and returns the message for the first fault, or an empty string when
// there is none. An element's name and attributes are checked before its children.
QString firstProblem(const VFXMLElement& element) {
    if (!isXMLName(element.name()))
        return QStringLiteral("\u201c%1\u201d is not a valid element name.").arg(element.name());
    for (const QString& name : element.attributeNames()) {
        if (!isXMLName(name))
            return QStringLiteral("\u201c%1\u201d is not a valid attribute name.").arg(name);
        if (!isXMLText(element.attributeNamed(name)))
            return QStringLiteral("The attribute \u201c%1\u201d holds characters XML cannot carry.").arg(name);
    }
    for (const VFXMLChild& child : element.children()) {
        if (const auto* nested = std::get_if<std::shared_ptr<VFXMLElement>>(&child)) {
            const QString problem = firstProblem(**nested);
            if (!problem.isEmpty())
                return problem;
        } else if (!isXMLText(std::get<QString>(child))) {
            return QStringLiteral("The element \u201c%1\u201d holds characters XML cannot carry.").arg(element.name());
        }
    }
    return {};
}

// Builds the element tree as the parser reads. Element and attribute names are local names; an element whose
// namespace differs from its parent's carries it as its default namespace declaration.
class TreeBuilder : public VFXMLParserTarget {
public:
    void startElementWithQName(VFXMLParser&, const VFXMLQName& name, const VFXMLMultipleAttributeGenerator* multiple,
                               const VFXMLSingleAttributeGenerator* single) override {
        auto element = std::make_shared<VFXMLElement>(name.name());
        const QString parentNamespace = m_open.isEmpty() ? QString() : m_namespaces.last();
        // The root is compared with no namespace. Below a parent in "urn:a", a child in "urn:a"
        // gets no declaration, while a child without a namespace gets an empty xmlns, which ends
        // the inherited one.
        if (name.namespaceURL() != parentNamespace)
            element->setAttribute(QStringLiteral("xmlns"), name.namespaceURL());
        if (single)
            single->generateAttributeWithQName([&](const VFXMLQName& attribute, const QString& value) {
                element->setAttribute(attribute.name(), value);
            });
        if (multiple)
            multiple->generateAttributesWithQNames([&](const QList<VFXMLQName>& names, const QStringList& values) {
                // Names and values are paired by index, so there must be at least as many values
                // as names.
                for (qsizetype i = 0; i < names.size(); ++i)
                    element->setAttribute(names.at(i).name(), values.at(i));
            });
        if (m_open.isEmpty())
            root = element;
        else
            m_open.last()->appendChild(element);
        // The two lists grow and shrink together, so the last namespace is that of the innermost
        // open element.
        m_open.append(element);
        m_namespaces.append(name.namespaceURL());
    }
    void addString(VFXMLParser&, const QString& string) override {
        // Text outside the root has no element to go to and is dropped.
        if (!m_open.isEmpty())
            m_open.last()->appendString(string);
    }
    // Relies on the parser reporting an end only after its start, as the lists must not be empty
    // here.
    void endElementWithQName(VFXMLParser&, const VFXMLQName&) override {
        m_open.removeLast();
        m_namespaces.removeLast();
    }

    // Null until the first element starts; initWithData takes it once parsing is done.
    std::shared_ptr<VFXMLElement> root;

private:
    QList<std::shared_ptr<VFXMLElement>> m_open;
    QStringList m_namespaces;
};

} // namespace

std::shared_ptr<VFXMLDocument>
VFXMLDocument::initWithRootElementName(const QString& rootElementName, const QString& namespaceURL,
                                       std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                                       int stringEncoding, kit::Error* error) {
    auto root = std::make_shared<VFXMLElement>(rootElementName);
    // The namespace is kept as an ordinary xmlns attribute of the root, the same form TreeBuilder
    // gives it.
    if (!namespaceURL.isEmpty())
        root->setAttribute(QStringLiteral("xmlns"), namespaceURL);
    return initWithRootElement(std::move(root), {}, {}, std::move(whitespaceBehavior), stringEncoding, error);
}

std::shared_ptr<VFXMLDocument> VFXMLDocument::initWithRootElement(
    std::shared_ptr<VFXMLElement> rootElement, const QString& dtdSystemID, const QString& dtdPublicID,
    std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior, int stringEncoding, kit::Error* error) {
    // UTF-8 is the one encoding accepted; any other fails before a document is made.
    if (stringEncoding != VFUTF8StringEncoding) {
        kit::Error::assign(error, unsupportedEncoding(stringEncoding));
        return nullptr;
    }
    if (!rootElement) {
        kit::Error::assign(error, kit::Error::make(VFXMLErrorDomain, VFXMLErrorCode::Malformed,
                                                   QStringLiteral("An XML document needs a root element.")));
        return nullptr;
    }
    std::shared_ptr<VFXMLDocument> document(new VFXMLDocument);
    // The root is copied here before it is moved into the stack. Both then refer to the same
    // element, which stays at the bottom of the stack.
    document->m_rootElement = rootElement;
    document->m_stack.append(std::move(rootElement));
    document->m_whitespaceBehavior = std::move(whitespaceBehavior);
    document->m_stringEncoding = stringEncoding;
    document->m_dtdSystemID = dtdSystemID;
    document->m_dtdPublicID = dtdPublicID;
    return document;
}

std::shared_ptr<VFXMLDocument>
VFXMLDocument::initWithData(const QByteArray& data, std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                            VFXMLWhitespaceHandling defaultWhitespaceBehavior, kit::Error* error) {
    TreeBuilder builder;
    VFXMLParser parser(whitespaceBehavior, defaultWhitespaceBehavior, &builder);
    if (!parser.parseData(data, error))
        return nullptr;
    // Should parsing succeed without yielding an element, the null root is refused there as
    // malformed. The whitespace behavior is moved only now, after the parser was given it.
    return initWithRootElement(builder.root, {}, {}, std::move(whitespaceBehavior), VFUTF8StringEncoding, error);
}

std::shared_ptr<VFXMLElement> VFXMLDocument::pushElement(const QString& name) {
    auto element = std::make_shared<VFXMLElement>(name);
    // The element is part of the document at once, so what the caller later sets on the returned
    // pointer shows up in the output. The stack always holds at least the root to append to.
    m_stack.last()->appendChild(element);
    m_stack.append(element);
    return element;
}

void VFXMLDocument::popElement() {
    // The root stays, so extra pops do no harm and the next push still has a parent.
    if (m_stack.size() > 1)
        m_stack.removeLast();
}

QByteArray VFXMLDocument::xmlData(kit::Error* error) const {
    QString problem = firstProblem(*m_rootElement);
    // The identifiers are written between double quotes and so can't contain one. The PUBLIC form
    // writes both identifiers, so a public one needs a system one beside it.
    if (problem.isEmpty() && (m_dtdSystemID.contains(u'"') || m_dtdPublicID.contains(u'"') ||
                              (!m_dtdPublicID.isEmpty() && m_dtdSystemID.isEmpty())))
        problem = QStringLiteral("The document type identifiers cannot be written.");
    if (!problem.isEmpty()) {
        kit::Error::assign(error, kit::Error::make(VFXMLErrorDomain, VFXMLErrorCode::Malformed, problem));
        return {};
    }
    QByteArray data;
    QXmlStreamWriter writer(&data);
    // The order is fixed by XML: the declaration, then the document type, then the root element.
    writer.writeStartDocument();
    if (!m_dtdPublicID.isEmpty())
        writer.writeDTD(QStringLiteral("<!DOCTYPE %1 PUBLIC \"%2\" \"%3\">")
                            .arg(m_rootElement->name(), m_dtdPublicID, m_dtdSystemID));
    else if (!m_dtdSystemID.isEmpty())
        writer.writeDTD(QStringLiteral("<!DOCTYPE %1 SYSTEM \"%2\">").arg(m_rootElement->name(), m_dtdSystemID));
    m_rootElement->appendXML(writer);
    writer.writeEndDocument();
    // Data written so far is discarded. An empty result therefore means failure, as a successful
    // one holds at least the declaration.
    if (writer.hasError()) {
        kit::Error::assign(error, kit::Error::make(VFXMLErrorDomain, VFXMLErrorCode::Malformed,
                                                   QStringLiteral("The XML document couldn't be written.")));
        return {};
    }
    return data;
}

// Gives 11 characters from the system's random source, about 65 bits; uniqueness rests on chance,
// as nothing is compared with existing IDs.
QString VFXMLCreateID() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QRandomGenerator* random = QRandomGenerator::system();
    QString id;
    id.reserve(11);
    // The first 52 entries of the alphabet are the letters; the later characters draw from all 64.
    id.append(QChar(alphabet[random->bounded(52)])); // a letter first, as XML names need
    for (int i = 0; i < 10; ++i)
        id.append(QChar(alphabet[random->bounded(64)]));
    return id;
}
