/*
 * Feeds small in-memory documents to VFXMLParser and compares the callbacks it makes with expected
 * text. A recording target turns callbacks into strings, and parse() builds a new target and
 * parser for every document, adding "FAILED" at the end when parseData returns false, so content
 * and failure are read from one list. The tests cover whitespace handling, delivery of attributes,
 * namespaces and text, skipped elements, error positions, and the refusal of entities together
 * with outside files.
 */
#include "Frameworks/VeskFoundation/VFXMLParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Writes what it hears as one line per event: "<name a=v>", "'text'", "</name>".
class Recorder : public VFXMLParserTarget {
public:
    QStringList events;
    // Names to skip, without namespace. They must be set before parsing starts, because the parser
    // asks for the behaviour while it reads.
    QStringList skipped;

    VFXMLParserElementBehavior behaviorForElementWithQName(VFXMLParser&, const VFXMLQName& name,
                                                           const VFXMLMultipleAttributeGenerator*,
                                                           const VFXMLSingleAttributeGenerator*) override {
        return skipped.contains(name.name()) ? VFXMLParserElementBehavior::Skip : VFXMLParserElementBehavior::Normal;
    }
    void startElementWithQName(VFXMLParser&, const VFXMLQName& name, const VFXMLMultipleAttributeGenerator* multiple,
                               const VFXMLSingleAttributeGenerator* single) override {
        QString event = u'<' + name.name();
        if (!name.namespaceURL().isEmpty())
            event += u'{' + name.namespaceURL() + u'}';
        // The prefixes keep the delivery route visible in the event: "1:" for a lone attribute
        // handed over through single, "n:" for two or more handed over through multiple. The
        // expectations inside fail if both generators come at once or if the list form carries
        // fewer than two names.
        if (single) {
            EXPECT_EQ(multiple, nullptr);
            single->generateAttributeWithQName(
                [&](const VFXMLQName& a, const QString& v) { event += QStringLiteral(" 1:%1=%2").arg(a.name(), v); });
        }
        if (multiple) {
            // Names and values are parallel lists, so index i pairs a name with its value.
            multiple->generateAttributesWithQNames([&](const QList<VFXMLQName>& names, const QStringList& values) {
                EXPECT_GE(names.size(), 2);
                for (qsizetype i = 0; i < names.size(); ++i)
                    event += QStringLiteral(" n:%1=%2").arg(names[i].name(), values[i]);
            });
        }
        events.append(event + u'>');
    }
    // The quotes make text that is only whitespace visible in the list and keep it apart from
    // tags.
    void addString(VFXMLParser&, const QString& string) override { events.append(u'\'' + string + u'\''); }
    void endElementWithQName(VFXMLParser&, const VFXMLQName& name) override {
        events.append(QStringLiteral("</%1>").arg(name.name()));
    }
};

QStringList parse(const QByteArray& xml, VFXMLWhitespaceHandling defaultHandling,
                  const std::shared_ptr<VFXMLWhitespaceBehavior>& behavior = nullptr, kit::Error* error = nullptr,
                  const QStringList& skipped = {}) {
    // The parser gets the recorder's address, so the recorder is declared first and is destroyed
    // after it.
    Recorder recorder;
    recorder.skipped = skipped;
    VFXMLParser parser(behavior, defaultHandling, &recorder);
    const bool ok = parser.parseData(xml, error);
    // Events heard before a failure are kept and the marker goes last. A failed parse therefore
    // never gives an empty list, and callers may use events.last() even for empty input.
    if (!ok)
        recorder.events.append(QStringLiteral("FAILED"));
    return recorder.events;
}

// The spacing here is test data: "lit" has spaces before, between and after its words, while "p"
// holds nothing but a newline and four spaces.
const QByteArray Document = "<?xml version=\"1.0\"?>\n"
                            "<outline>\n"
                            "  <item>\n"
                            "    <lit>  two  spaces </lit>\n"
                            "    <p>\n    </p>\n"
                            "  </item>\n"
                            "</outline>\n";

} // namespace

TEST(VFXMLParser, WhitespaceIsHandledPerElementAndInherited) {
    auto behavior = std::make_shared<VFXMLWhitespaceBehavior>();
    behavior->setBehavior(VFXMLWhitespaceHandling::Ignore, QStringLiteral("outline"));
    behavior->setBehavior(VFXMLWhitespaceHandling::Preserve, QStringLiteral("lit"));

    // "item" and "p" have no entry of their own and the parser's default is Default, so the
    // missing whitespace events can only come from the Ignore inherited from "outline". The closer
    // entry for "lit" wins over it.
    EXPECT_EQ(parse(Document, VFXMLWhitespaceHandling::Default, behavior),
              (QStringList{"<outline>", "<item>", "<lit>", "'  two  spaces '", "</lit>", "<p>", "</p>", "</item>",
                           "</outline>"}));

    // With no behaviour for "outline", everything below takes the default.
    const QStringList ignored = parse(Document, VFXMLWhitespaceHandling::Ignore);
    EXPECT_EQ(ignored.count(QStringLiteral("'  two  spaces '")), 1);
    // Four start tags, four end tags and the one text of "lit" make nine. Ignore drops runs that
    // are only whitespace but leaves the spaces around real words alone.
    EXPECT_EQ(ignored.size(), 9);
    const QStringList kept = parse(Document, VFXMLWhitespaceHandling::Default);
    EXPECT_TRUE(kept.contains(QStringLiteral("'\n    '"))) << kept.join(u'|').toStdString();
    // Under Default the whitespace between tags arrives as text events of its own, which takes the
    // count past nine.
    EXPECT_GT(kept.size(), 9);
}

TEST(VFXMLParser, ReportsAttributesNamespacesAndTextInOnePiece) {
    const QByteArray xml = "<root xmlns='urn:x' xmlns:o='urn:other'>"
                           "<none/><one state='checked'/><two name='a' o:kind='b'/>"
                           "<text>t&amp;<![CDATA[<c>]]><!-- note -->&#65;u</text></root>";
    // The two xmlns declarations on "root" are not reported as attributes, and o:kind is reported
    // by its local name. The text joins "t", the "&" from &amp;, the CDATA "<c>", the "A" from
    // &#65; and "u" into a single addString call; the comment between them neither shows nor
    // splits it.
    EXPECT_EQ(
        parse(xml, VFXMLWhitespaceHandling::Preserve),
        (QStringList{"<root{urn:x}>", "<none{urn:x}>", "</none>", "<one{urn:x} 1:state=checked>", "</one>",
                     "<two{urn:x} n:name=a n:kind=b>", "</two>", "<text{urn:x}>", "'t&<c>Au'", "</text>", "</root>"}));
}

TEST(VFXMLParser, SkippedElementsHideEverythingInside) {
    const QByteArray xml = "<a><secret x='1'><b>inner</b></secret><c>after</c></a>";
    // Skipping covers the element's own start and end as well as its attribute, child and text.
    // Normal reporting resumes with the next sibling, "c".
    EXPECT_EQ(parse(xml, VFXMLWhitespaceHandling::Preserve, nullptr, nullptr, {QStringLiteral("secret")}),
              (QStringList{"<a>", "<c>", "'after'", "</c>", "</a>"}));
}

TEST(VFXMLParser, MalformedDataGivesAnErrorWithLineAndColumn) {
    struct Case {
        QByteArray xml;
        qint64 line;
    };
    const QList<Case> cases{
        {"<a>\n<b>\n</a>", 3}, {"<a>\n  <b attr=noquotes/>\n</a>", 2}, {"<a><b>cut short", 1}, {"", 1},
        {"<a/><second/>", 1},
    };
    for (const Case& c : cases) {
        kit::Error error;
        const QStringList events = parse(c.xml, VFXMLWhitespaceHandling::Preserve, nullptr, &error);
        EXPECT_EQ(events.last(), QStringLiteral("FAILED")) << c.xml.toStdString();
        EXPECT_TRUE(error.is(VFXMLErrorDomain, VFXMLErrorCode::Malformed)) << c.xml.toStdString();
        // The line is given twice, as a number in userInfo for code and as "line N" in the
        // description for people, and the two must agree.
        EXPECT_EQ(error.userInfo().value(VFXMLErrorLineKey).toLongLong(), c.line) << c.xml.toStdString();
        EXPECT_TRUE(error.userInfo().contains(VFXMLErrorColumnKey));
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("line %1").arg(c.line)));
    }
}

TEST(VFXMLParser, EntitiesAreNeverExpandedAndNothingExternalIsRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secretPath = folder.filePath(QStringLiteral("secret.txt"));
    const QString dtdPath = folder.filePath(QStringLiteral("outside.dtd"));
    {
        // The inner scope closes both files, so their contents are on disk before a parser could
        // try to read them.
        QFile secret(secretPath);
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET");
        QFile dtd(dtdPath);
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write("<!ENTITY ext 'SECRET'>");
    }
    const QByteArray secretURL = QUrl::fromLocalFile(secretPath).toEncoded();
    const QByteArray dtdURL = QUrl::fromLocalFile(dtdPath).toEncoded();

    // In order: an internal entity, an external one, a nested one (eight references to ten letters
    // would expand to 80), and one declared only in the outside file. The last document declares
    // no entity itself, yet its reference must give the same error code.
    const QList<QByteArray> cases{
        "<!DOCTYPE x [<!ENTITY e 'boom'>]><x>&e;</x>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM '" + secretURL + "'>]><x>&e;</x>",
        "<!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]><x>&b;</x>",
        "<!DOCTYPE x SYSTEM '" + dtdURL + "'><x>&ext;</x>",
    };
    for (const QByteArray& xml : cases) {
        kit::Error error;
        const QStringList events = parse(xml, VFXMLWhitespaceHandling::Preserve, nullptr, &error);
        EXPECT_EQ(events.last(), QStringLiteral("FAILED")) << xml.toStdString();
        EXPECT_TRUE(error.is(VFXMLErrorDomain, VFXMLErrorCode::EntityDeclaration)) << xml.toStdString();
        const QString heard = events.join(u'|');
        // Failing is not enough: text delivered before the failure must not hold any of the
        // replacement text either.
        EXPECT_FALSE(heard.contains(QStringLiteral("boom")) || heard.contains(QStringLiteral("SECRET")) ||
                     heard.contains(QStringLiteral("aaaa")))
            << heard.toStdString();
    }

    // A document type declaration without entities is read; what it names is not loaded.
    const QByteArray plain = "<!DOCTYPE x SYSTEM '" + dtdURL + "'><x>ok</x>";
    EXPECT_EQ(parse(plain, VFXMLWhitespaceHandling::Preserve), (QStringList{"<x>", "'ok'", "</x>"}));
}
