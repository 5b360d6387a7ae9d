/*
 * Builds XML trees, writes them, parses the bytes again and walks the result with a cursor. A
 * document keeps a current element: pushing adds a child and makes it current, attributes and text
 * go to the current element, and popping returns to its parent. Bad names or characters are not
 * reported while building but when the document is written, so callers have to check the result of
 * writing.
 */
#include "Frameworks/VeskFoundation/VFXMLCursor.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Makes a root with three keyed children. The text of the first holds the five characters that XML
// has predefined entities for, so a round trip also tests escaping.
std::shared_ptr<VFXMLDocument> printInfoDocument() {
    auto document =
        VFXMLDocument::initWithRootElementName(QStringLiteral("print-info"), {}, nullptr, VFUTF8StringEncoding);
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("A"), QStringLiteral("<&\"'>")},
                                                     {QStringLiteral("b"), QStringLiteral("false")},
                                                     {QStringLiteral("C"), QStringLiteral("2")}};
    for (const auto& [name, text] : entries) {
        document->pushElement(QStringLiteral("print-info-key"));
        document->setAttribute(QStringLiteral("name"), name);
        document->setAttribute(QStringLiteral("type"), QStringLiteral("string"));
        document->appendString(text);
        // Without this pop the next key would be nested in this one instead of becoming its
        // sibling.
        document->popElement();
    }
    return document;
}

} // namespace

TEST(VFXMLDocument, BuildsWritesAndReadsBackATree) {
    auto document = printInfoDocument();
    ASSERT_TRUE(document);
    auto root = document->rootElement();
    EXPECT_EQ(root->childrenCount(), 3);
    // The loop that built the tree has already returned to the root, so this pop has nothing to
    // leave and must change nothing.
    document->popElement(); // the root is never popped
    EXPECT_EQ(document->topElement(), root);

    kit::Error error;
    const QByteArray data = document->xmlData(&error);
    ASSERT_FALSE(data.isEmpty()) << error.localizedDescription().toStdString();
    auto read = VFXMLDocument::initWithData(data, nullptr, VFXMLWhitespaceHandling::Ignore, &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    const auto children = read->rootElement()->childElements();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(read->rootElement()->name(), QStringLiteral("print-info"));
    EXPECT_EQ(children[0]->attributeNamed(QStringLiteral("name")), QStringLiteral("A"));
    // Attributes keep the order in which they were set, through writing and reading.
    EXPECT_EQ(children[0]->attributeNames(), (QStringList{QStringLiteral("name"), QStringLiteral("type")}));
    EXPECT_EQ(VFCharacterDataFromElement(children[0]), QStringLiteral("<&\"'>"));
    EXPECT_EQ(VFCharacterDataFromElement(children[1]), QStringLiteral("false"));
    EXPECT_TRUE(children[0]->attributeNamed(QStringLiteral("missing")).isNull());
}

TEST(VFXMLDocument, NamespacesAndDocumentTypeAreWritten) {
    auto document = VFXMLDocument::initWithRootElementName(QStringLiteral("outline"), QStringLiteral("urn:tandrel"),
                                                           nullptr, VFUTF8StringEncoding);
    document->pushElement(QStringLiteral("item"));
    auto again = VFXMLDocument::initWithData(document->xmlData(), nullptr, VFXMLWhitespaceHandling::Default);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rootElement()->attributeNamed(QStringLiteral("xmlns")), QStringLiteral("urn:tandrel"));
    // The namespace is declared once on the root, and the child does not repeat it.
    EXPECT_TRUE(again->rootElement()->childElements().first()->attributeNamed(QStringLiteral("xmlns")).isNull());

    // The system identifier is passed before the public one but written after it, and the name in
    // the declaration is that of the root element.
    auto typed =
        VFXMLDocument::initWithRootElement(document->rootElement(), QStringLiteral("outline.dtd"),
                                           QStringLiteral("-//Tandrel//Outline//EN"), nullptr, VFUTF8StringEncoding);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->xmlData().contains("<!DOCTYPE outline PUBLIC \"-//Tandrel//Outline//EN\" \"outline.dtd\">"));
}

TEST(VFXMLDocument, RefusesWhatItCannotMakeOrWrite) {
    kit::Error error;
    // An encoding that cannot be used is refused at creation, before there is a tree to write.
    EXPECT_FALSE(VFXMLDocument::initWithRootElementName(QStringLiteral("x"), {}, nullptr, 10, &error));
    EXPECT_TRUE(error.is(VFXMLErrorDomain, VFXMLErrorCode::UnsupportedEncoding));
    EXPECT_FALSE(VFXMLDocument::initWithRootElement(nullptr, {}, {}, nullptr, VFUTF8StringEncoding));

    // In turn: a space in an element name, an attribute name that starts with a digit, a control
    // character XML does not allow, and half of a surrogate pair. Each case gets a document of its
    // own, so one fault can't hide another.
    const QList<std::function<void(VFXMLDocument&)>> breakers{
        [](VFXMLDocument& d) { d.pushElement(QStringLiteral("has space")); },
        [](VFXMLDocument& d) { d.setAttribute(QStringLiteral("1st"), QStringLiteral("v")); },
        [](VFXMLDocument& d) { d.appendString(QStringLiteral("bell \a")); },
        [](VFXMLDocument& d) { d.setAttribute(QStringLiteral("a"), QString(QChar(0xD800))); },
    };
    for (const auto& breakDocument : breakers) {
        auto document = VFXMLDocument::initWithRootElementName(QStringLiteral("x"), {}, nullptr, 4);
        breakDocument(*document);
        kit::Error writeError;
        // Empty bytes signal the failure, and the error tells why.
        EXPECT_TRUE(document->xmlData(&writeError).isEmpty());
        EXPECT_TRUE(writeError.is(VFXMLErrorDomain, VFXMLErrorCode::Malformed));
    }
    EXPECT_FALSE(VFXMLDocument::initWithData("<x>", nullptr, VFXMLWhitespaceHandling::Default, &error));
    EXPECT_TRUE(error.is(VFXMLErrorDomain, VFXMLErrorCode::Malformed));
}

TEST(VFXMLCursor, OpensNamedChildrenInOrderAndClosesBackToTheParent) {
    // "inner" carries the wanted name one level deeper, and "other" and the loose text stand
    // between the matches, so the walk must skip what is not a direct child with that name.
    auto document = VFXMLDocument::initWithData(
        "<print-info><other/><print-info-key name='a'><print-info-key name='inner'/></print-info-key>"
        "text<print-info-key name='b'/></print-info>",
        nullptr, VFXMLWhitespaceHandling::Default);
    ASSERT_TRUE(document);
    VFXMLCursor cursor(document, document->rootElement());

    QStringList visited;
    while (cursor.openNextChildElementNamed(QStringLiteral("print-info-key"))) {
        visited.append(cursor.attributeNamed(QStringLiteral("name")));
        // Goes back to the parent while keeping the place among its children. Without it the next
        // search would look inside "a" and find "inner".
        cursor.closeElement();
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(cursor.currentElement(), document->rootElement());
    cursor.closeElement(); // at the start: stays
    EXPECT_EQ(cursor.currentElement(), document->rootElement());
    // The search only moves forward, and "other" comes before the first match.
    EXPECT_FALSE(cursor.openNextChildElementNamed(QStringLiteral("other"))) << "already passed";

    // With no element given, the cursor starts at the root. The second opening then searches
    // inside "a", because nothing was closed.
    VFXMLCursor fresh(document, nullptr);
    ASSERT_TRUE(fresh.openNextChildElementNamed(QStringLiteral("print-info-key")));
    ASSERT_TRUE(fresh.openNextChildElementNamed(QStringLiteral("print-info-key")));
    EXPECT_EQ(fresh.attributeNamed(QStringLiteral("name")), QStringLiteral("inner"));

    // A cursor without a document is allowed and simply finds nothing.
    VFXMLCursor nothing(nullptr, nullptr);
    EXPECT_FALSE(nothing.openNextChildElementNamed(QStringLiteral("x")));
}

TEST(VFXMLElement, CharacterDataIsAllTextInsideOrNull) {
    auto element = std::make_shared<VFXMLElement>(QStringLiteral("p"));
    EXPECT_TRUE(VFCharacterDataFromElement(element).isNull());
    // The cast picks the raw pointer overload; a missing element gives null, like one without
    // text.
    EXPECT_TRUE(VFCharacterDataFromElement(static_cast<VFXMLElement*>(nullptr)).isNull());
    element->appendString(QStringLiteral("one "));
    auto run = std::make_shared<VFXMLElement>(QStringLiteral("run"));
    run->appendString(QStringLiteral("two"));
    element->appendChild(run);
    element->appendString(QStringLiteral(" three"));
    // Joins the text before it, so the children are "one ", the run element and " three!".
    // Collecting the text goes into the run as well, in document order.
    element->appendString(QStringLiteral("!"));
    EXPECT_EQ(element->childrenCount(), 3) << "adjacent text joins";
    EXPECT_EQ(VFCharacterDataFromElement(element), QStringLiteral("one two three!"));
}

TEST(VFXMLCreateID, MakesDistinctXMLNames) {
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = VFXMLCreateID();
        ASSERT_EQ(id.size(), 11);
        // An XML name can't start with a digit, so the first character has to be a letter for the
        // result to serve as an ID.
        ASSERT_TRUE(id.front().isLetter()) << id.toStdString();
        seen.insert(id);
    }
    // A repeated value would leave the set smaller than the number of calls.
    EXPECT_EQ(seen.size(), 2000);
}
