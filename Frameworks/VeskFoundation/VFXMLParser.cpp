/*
 * Drives a QXmlStreamReader over a byte array and turns its tokens into calls on the target. At a
 * start tag the target is first asked whether it wants the element; if so, it gets the start, the
 * content and the end. Text is gathered in a buffer and handed over at the next tag, so pieces
 * split by a comment or a CDATA section arrive as one string. A stack of open elements remembers
 * each name and its white space rule. The first failure ends the loop and becomes the error
 * returned to the caller.
 */
#include "Frameworks/VeskFoundation/VFXMLParser.h"

#include <QXmlStreamReader>

#include <optional>

VFXMLParserElementBehavior VFXMLParserTarget::behaviorForElementWithQName(VFXMLParser&, const VFXMLQName&,
                                                                          const VFXMLMultipleAttributeGenerator*,
                                                                          const VFXMLSingleAttributeGenerator*) {
    return VFXMLParserElementBehavior::Normal;
}

void VFXMLParserTarget::startElementWithQName(VFXMLParser&, const VFXMLQName&, const VFXMLMultipleAttributeGenerator*,
                                              const VFXMLSingleAttributeGenerator*) {}

void VFXMLParserTarget::addString(VFXMLParser&, const QString&) {}

void VFXMLParserTarget::endElementWithQName(VFXMLParser&, const VFXMLQName&) {}

VFXMLParser::VFXMLParser(std::shared_ptr<const VFXMLWhitespaceBehavior> whitespaceBehavior,
                         VFXMLWhitespaceHandling defaultWhitespaceBehavior, VFXMLParserTarget* target)
    : m_whitespaceBehavior(std::move(whitespaceBehavior))
    , m_defaultWhitespaceBehavior(defaultWhitespaceBehavior)
    , m_target(target) {}

namespace {

// Only the four characters XML counts as white space qualify; a no-break space, for example, is
// content and keeps the text from being dropped.
bool isXMLWhitespace(const QString& text) {
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

struct OpenElement {
    VFXMLQName name;
    // Already resolved when stored, so it is Ignore or Preserve but not Default, and children can
    // inherit it directly.
    VFXMLWhitespaceHandling whitespace;
};

} // namespace

bool VFXMLParser::parseData(const QByteArray& data, kit::Error* error) {
    QXmlStreamReader reader(data);
    // No entity resolver is installed, so nothing outside the data is ever read.
    reader.setNamespaceProcessing(true);

    QList<OpenElement> open;
    QString pendingText;
    std::optional<kit::Error> failure;

    // Records the failure with the reader's position at the moment of the call; the loop condition
    // then stops the parse before another token is read.
    auto fail = [&](int code, const QString& description) {
        kit::Error e = kit::Error::make(VFXMLErrorDomain, code,
                                        QStringLiteral("%1 (line %2, column %3)")
                                            .arg(description)
                                            .arg(reader.lineNumber())
                                            .arg(reader.columnNumber()));
        e.setUserInfoValue(VFXMLErrorLineKey, reader.lineNumber());
        e.setUserInfoValue(VFXMLErrorColumnKey, reader.columnNumber());
        failure = e;
    };
    // Judges the text by the innermost open element, so it has to run before that element is
    // popped or a child is pushed. Text is dropped whole or passed whole: under Ignore, "  "
    // disappears but " a " arrives with its spaces.
    auto flushText = [&] {
        if (pendingText.isEmpty())
            return;
        const bool drop = open.isEmpty() ||
                          (open.last().whitespace == VFXMLWhitespaceHandling::Ignore && isXMLWhitespace(pendingText));
        if (!drop && m_target)
            m_target->addString(*this, pendingText);
        pendingText.clear();
    };

    while (!failure && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Updated before any call to the target, so that a target asking for the position gets
        // that of the current token.
        m_line = reader.lineNumber();
        m_column = reader.columnNumber();
        switch (token) {
        case QXmlStreamReader::DTD:
            // The reader would expand internal entities in place; refusing their declaration keeps them out.
            if (!reader.entityDeclarations().isEmpty())
                fail(VFXMLErrorCode::EntityDeclaration,
                     QStringLiteral("The document declares entities, which are not supported."));
            break;
        case QXmlStreamReader::EntityReference:
            // Left by the reader for entities of an external DTD, which is never loaded.
            fail(VFXMLErrorCode::EntityDeclaration,
                 QStringLiteral("The document refers to the undeclared entity \u201c%1\u201d.").arg(reader.name()));
            break;
        case QXmlStreamReader::StartElement: {
            flushText();
            const VFXMLQName name(reader.namespaceUri().toString(), reader.name().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            std::optional<VFXMLSingleAttributeGenerator> single;
            std::optional<VFXMLMultipleAttributeGenerator> multiple;
            // Both generators are locals of this case, and the target sees pointers to them, which
            // is why they are valid during the two calls below and not after.
            if (attributes.size() == 1) {
                const QXmlStreamAttribute& a = attributes.first();
                single.emplace(VFXMLQName(a.namespaceUri().toString(), a.name().toString()), a.value().toString());
            } else if (attributes.size() > 1) {
                QList<VFXMLQName> names;
                QStringList values;
                for (const QXmlStreamAttribute& a : attributes) {
                    names.append(VFXMLQName(a.namespaceUri().toString(), a.name().toString()));
                    values.append(a.value().toString());
                }
                multiple.emplace(std::move(names), std::move(values));
            }
            const VFXMLMultipleAttributeGenerator* multiplePointer = multiple ? &*multiple : nullptr;
            const VFXMLSingleAttributeGenerator* singlePointer = single ? &*single : nullptr;
            // skipCurrentElement reads through the matching end tag. Nothing was pushed for the
            // element and its end does not reach this loop, so the stack stays balanced.
            if (m_target && m_target->behaviorForElementWithQName(*this, name, multiplePointer, singlePointer) ==
                                VFXMLParserElementBehavior::Skip) {
                reader.skipCurrentElement(); // still checks that the skipped part is well-formed
                break;
            }
            // The rule is settled in steps: the behaviour set for the element's local name, then
            // the parent's rule (or the parser's default for the root), then Preserve. With Ignore
            // set for "list" and nothing for "item", an item inside a list gets Ignore too.
            VFXMLWhitespaceHandling whitespace = m_whitespaceBehavior
                                                     ? m_whitespaceBehavior->behaviorForElementName(name.name())
                                                     : VFXMLWhitespaceHandling::Default;
            if (whitespace == VFXMLWhitespaceHandling::Default)
                whitespace = open.isEmpty() ? m_defaultWhitespaceBehavior : open.last().whitespace;
            if (whitespace == VFXMLWhitespaceHandling::Default)
                whitespace = VFXMLWhitespaceHandling::Preserve;
            open.append({name, whitespace});
            if (m_target)
                m_target->startElementWithQName(*this, name, multiplePointer, singlePointer);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                pendingText += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            flushText();
            if (open.isEmpty())
                break;
            const OpenElement element = open.takeLast();
            if (m_target)
                m_target->endElementWithQName(*this, element.name);
            break;
        }
        // An error makes atEnd() true, so the loop ends and the error is picked up below.
        case QXmlStreamReader::Invalid:
            break;
        default: // document start and end, comments, processing instructions
            break;
        }
    }
    // A failure recorded in the loop takes precedence over the reader's own error.
    if (!failure && reader.hasError())
        fail(VFXMLErrorCode::Malformed, reader.errorString());
    if (failure) {
        kit::Error::assign(error, *failure);
        return false;
    }
    return true;
}
