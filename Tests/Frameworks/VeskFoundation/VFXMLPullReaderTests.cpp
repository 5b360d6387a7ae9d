/*
 * Runs VFXMLPullReader and Qt's QXmlStreamReader over the same bytes, reduces both to an outline
 * string and expects the strings to match. The two outline() overloads use the same loop and
 * format, so a difference comes from the readers. An error replaces the whole outline with
 * "error", so the comparison shows that both refuse a document but not why. Further tests look at
 * the pull reader alone: encodings, document types, error positions, and reading or skipping whole
 * elements.
 */
#include "Frameworks/VeskFoundation/VFXMLPullReader.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Elements, attributes (sorted by the order written) and text, with adjacent text joined: what a reader of the
// book's files sees of a document.
QString outline(VFXMLPullReader& xml) {
    QString out;
    QString text;
    // Text is gathered until the next tag because one run may arrive as several Characters tokens.
    // Trimming only decides whether the run is written: " x " comes out as "[ x ]" with its
    // spaces, while a run of pure whitespace is dropped.
    auto flush = [&] {
        if (!text.trimmed().isEmpty())
            out += QStringLiteral("[%1]").arg(text);
        text.clear();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case VFXMLPullReader::StartElement:
            flush();
            out += QStringLiteral("<%1").arg(xml.name());
            for (qsizetype i = 0; i < xml.attributeCount(); ++i)
                out += QStringLiteral(" %1=%2").arg(xml.attributeName(i), xml.attributeValue(i));
            out += u'>';
            break;
        case VFXMLPullReader::EndElement:
            flush();
            out += QStringLiteral("</%1>").arg(xml.name());
            break;
        case VFXMLPullReader::Characters:
            text += xml.text();
            break;
        // Other tokens do not flush, so text on both sides of a comment or instruction joins:
        // "x<?pi?>y" becomes "[xy]".
        default:
            break;
        }
    }
    // Asked only after the loop, so a document that fails late loses the outline built so far.
    // Nothing is left to flush on success, since text inside a well-formed document is followed by
    // an end tag.
    return xml.hasError() ? QStringLiteral("error") : out;
}

// Keep this in step with the overload above. Elements are written by local name but attributes by
// qualified name, so <p:a p:k="v"> gives "<a p:k=v>", and the pull reader has to make the same
// distinction.
QString outline(QXmlStreamReader& xml) {
    QString out;
    QString text;
    auto flush = [&] {
        if (!text.trimmed().isEmpty())
            out += QStringLiteral("[%1]").arg(text);
        text.clear();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            flush();
            out += QStringLiteral("<%1").arg(xml.name());
            for (const auto& attribute : xml.attributes())
                out += QStringLiteral(" %1=%2").arg(attribute.qualifiedName(), attribute.value());
            out += u'>';
            break;
        case QXmlStreamReader::EndElement:
            flush();
            out += QStringLiteral("</%1>").arg(xml.name());
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? QStringLiteral("error") : out;
}

struct Case {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* name;
    QByteArray data;
};

class VFXMLPullReaderAgrees : public ::testing::TestWithParam<Case> {};

} // namespace

// Whatever the book's files may hold reads as the platform's stream reader reads it, and what it refuses is refused.
TEST_P(VFXMLPullReaderAgrees, WithTheStreamReader) {
    VFXMLPullReader ours(GetParam().data);
    QXmlStreamReader theirs(GetParam().data);
    EXPECT_EQ(outline(ours).toStdString(), outline(theirs).toStdString());
}

// The documents down to "prefixes" are well-formed; those from "mismatchedTags" on break a rule of
// XML. A new row needs no expected result, because the stream reader supplies it.
INSTANTIATE_TEST_SUITE_P(
    Documents, VFXMLPullReaderAgrees,
    ::testing::Values(
        Case{"plain", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\" y='2'><b/>text<c>more</c></a>"},
        Case{"entitiesAndReferences", "<a t=\"&lt;&amp;&quot;&apos;&gt;\">&lt;p&gt; &#65;&#x42;&#x1F600; &amp;amp;</a>"},
        Case{"cdata", "<a>one <![CDATA[<b>&amp;</b> ]]>two</a>"},
        Case{"lineEnds", "<a t=\"x\r\ny\tz\">one\r\ntwo\rthree</a>"},
        Case{"utf8", "<a t=\"\xC3\xA9\">\xE2\x82\xAC \xF0\x9F\x98\x80</a>"},
        Case{"bom", "\xEF\xBB\xBF<a>x</a>"},
        Case{"commentsAndInstructions", "<!-- c --><?pi data?><a><!-- in -->x<?pi?>y</a><!-- after -->"},
        Case{"spaceInTags", "<a  x = \"1\"\n><b\n/></a >"},
        Case{"prefixes", "<p:a xmlns:p=\"urn:x\" p:k=\"v\"><p:b/></p:a>"},
        Case{"mismatchedTags", "<a><b></a></b>"},
        Case{"cutShort", "<a><b>text"},
        Case{"cutInTag", "<a><b x=\"1"},
        Case{"empty", ""},
        Case{"twoRoots", "<a/><b/>"},
        Case{"textOutsideRoot", "<a/>tail"},
        Case{"undeclaredEntity", "<a>&nbsp;</a>"},
        Case{"bareAmpersand", "<a>fish & chips</a>"},
        Case{"badCharacterReference", "<a>&#0;</a>"},
        Case{"controlCharacter", "<a>\x01</a>"},
        Case{"badUtf8", "<a>\xC3\x28</a>"},
        Case{"overlongUtf8", "<a>\xC0\xAF</a>"},
        Case{"lessThanInAttribute", "<a t=\"<\"/>"},
        Case{"repeatedAttribute", "<a t=\"1\" t=\"2\"/>"},
        Case{"unquotedAttribute", "<a t=1/>"},
        Case{"lateDeclaration", "<a/><?xml version=\"1.0\"?>"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(VFXMLPullReader, ReadsOtherEncodingsAsTheirCharacters) {
    const QString text = QStringLiteral("<a t=\"\u00e9\">\u20ac</a>");
    // FF FE marks little-endian UTF-16, and utf16() gives units in the machine's own byte order,
    // so the two fit on a little-endian machine. The size is doubled because it counts 16-bit
    // units, not bytes.
    QByteArray utf16 = QByteArray("\xFF\xFE") +
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"\xE9\">\xE9</a>";
    for (const auto& [data, expected] : {std::pair{utf16, QStringLiteral("<a t=\u00e9>[\u20ac]</a>")},
                                         std::pair{latin1, QStringLiteral("<a t=\u00e9>[\u00e9]</a>")}}) {
        VFXMLPullReader xml(data);
        EXPECT_EQ(outline(xml), expected);
    }
    VFXMLPullReader unknown("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>");
    EXPECT_EQ(outline(unknown), QStringLiteral("error"));
}

TEST(VFXMLPullReader, ReportsADocumentTypeAndReadsNothingAfterIt) {
    VFXMLPullReader xml("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>");
    // Steps over the start of the document and stops at the first token of another kind.
    while (xml.readNext() == VFXMLPullReader::StartDocument) {
    }
    EXPECT_EQ(xml.tokenType(), VFXMLPullReader::DTD);
    // The declaration is reported once and then reading ends in an error, so the element and its
    // &e; are never reached.
    EXPECT_EQ(xml.readNext(), VFXMLPullReader::Invalid);
    EXPECT_TRUE(xml.hasError());
}

TEST(VFXMLPullReader, NamesTheLineOfAnError) {
    VFXMLPullReader xml("<a>\n<b>\n\n<c></b>\n</a>");
    while (!xml.atEnd())
        xml.readNext();
    ASSERT_TRUE(xml.hasError());
    EXPECT_EQ(xml.lineNumber(), 4);
    EXPECT_EQ(xml.columnNumber(), 4);
}

TEST(VFXMLPullReader, ReadsElementTextAndSkipsElements) {
    VFXMLPullReader xml("<a><t>one<i>two</i>three</t><s><x><y/></x></s><e>four</e><n>x<i/></n></a>");
    ASSERT_TRUE(xml.readNextStartElement());
    // The first call enters "a", this one its first child "t".
    ASSERT_TRUE(xml.readNextStartElement());
    // The child's "two" is left out and the text around it joined. The reader then stands at the
    // end of "t", so the next call finds the sibling "s".
    EXPECT_EQ(xml.readElementText(VFXMLPullReader::SkipChildElements), QStringLiteral("onethree"));
    ASSERT_TRUE(xml.readNextStartElement());
    // Passes the nested "x" and "y" too; otherwise the next start element would be "x" instead of
    // "e".
    xml.skipCurrentElement();
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("e"));
    EXPECT_EQ(xml.readElementText(), QStringLiteral("four"));
    ASSERT_TRUE(xml.readNextStartElement());
    // "n" has a child element, which this mode treats as an error. The returned text is ignored
    // because only the error state matters.
    xml.readElementText(VFXMLPullReader::ErrorOnUnexpectedElement);
    EXPECT_TRUE(xml.hasError());
}
