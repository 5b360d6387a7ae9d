/*
 * Calls the importer directly and checks three results of each import: the returned flag, the
 * attribute map and the diagnostic text. DocumentFixture supplies the documents, and the
 * attributes read from the plain XML sample serve as the reference for the other forms. The flag
 * and the map have to be looked at separately, since a failed import can still leave attributes
 * behind and a successful one can report a problem.
 */
#include "DocumentFixture.h"

#include "Extensions/Spotlight/MetadataImporter.h"
#include "Extensions/Spotlight/ParserContext.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

namespace {

// Collects the importer's diagnostics for the length of a test.
class Diagnostics {
public:
    // The handler keeps a pointer to this object and is set through a free function, so only one
    // collector should exist at a time. A second would take over the messages, and its end would
    // remove the handler for both.
    Diagnostics() {
        setMetadataImporterDiagnosticsHandler([this](const QString& message) { m_text += message; });
    }
    // Takes the handler away before m_text is destroyed, so no later message can reach a dead
    // object.
    ~Diagnostics() { setMetadataImporterDiagnosticsHandler(nullptr); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

QByteArray plist(const QVariant& value) {
    return kit::PropertyList::write(value, kit::PropertyList::Format::XML);
}

// The reference comes from the importer itself. Comparing with it shows that the forms agree, not
// that the values are right; the exact values are checked in the tests of the command. The
// temporary document is gone on return, but the map doesn't need it.
QVariantMap sampleAttributes() {
    DocumentFixture fixture;
    QVariantMap attributes;
    EXPECT_TRUE(MetadataImporterImportData(attributes, "public.xml",
                                           fixture.writeFile("plain.xml", DocumentFixture::sampleContents())));
    return attributes;
}

} // namespace

TEST(MetadataImporterTest, EverySavedFormReadsTheSame) {
    DocumentFixture fixture;
    const QByteArray contents = DocumentFixture::sampleContents();
    // The preview is there to show that other entries add nothing to the attributes and cause no
    // message.
    const QList<DocumentFixture::Entry> entries = {{"contents.xml", contents},
                                                   {"previews/64x48.png", DocumentFixture::pngData(QSize(64, 48))}};
    // The entry keeps the name contents.xml, so only its bytes tell that it is compressed.
    const QList<DocumentFixture::Entry> gzipped = {{"contents.xml", DocumentFixture::gzipData(contents)}};
    const QStringList paths = {
        fixture.writePackage("Package.tloutline", entries),
        fixture.writeFlat("Flat.tloutline", entries),
        fixture.writeFile("Plain.xml", contents),
        fixture.writeFile("Plain.xml.gz", DocumentFixture::gzipData(contents)),
        fixture.writePackage("Gzipped.tloutline", gzipped),
        fixture.writeFlat("GzippedFlat.tloutline", gzipped),
    };
    const QVariantMap expected = sampleAttributes();
    for (const QString& path : paths) {
        // A new collector for each path, so that a message can be traced to the document that
        // caused it.
        Diagnostics diagnostics;
        QVariantMap attributes;
        EXPECT_TRUE(MetadataImporterImportData(attributes, "com.veskgroup.tandrel.tloutline", path))
            << qPrintable(path);
        EXPECT_EQ(attributes, expected) << qPrintable(path);
        EXPECT_EQ(diagnostics.text(), QString()) << qPrintable(path);
    }
}

// The metadata is merged into attributes that already hold values, and how a key is treated
// depends on its name and on the type of its value.
TEST(MetadataImporterTest, MetadataFileIsMergedByTheSchema) {
    DocumentFixture fixture;
    // A list for keywords, a single string where a list of authors is kept, a plain comment, a
    // title that competes with the outline's, and two keys of the document's own with a number and
    // a date. The last three have values that must be dropped: raw bytes, a nested dictionary, and
    // a dictionary where projects need an array.
    const QVariantMap metadata = {
        {"kMDItemKeywords", QVariantList{"a", "b"}},
        {"kMDItemAuthors", "Solo"},
        {"kMDItemComment", "a comment"},
        {"kMDItemTitle", "replaced by the outline title"},
        {"custom", qint64(7)},
        {"created", QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC)},
        {"kMDItemCopyright", QByteArray("data is skipped")},
        {"nested", QVariantMap{{"x", 1}}},
        {"kMDItemProjects", QVariantMap{{"not", "an array"}}},
    };
    const QString package = fixture.writePackage(
        "Meta.tloutline", {{"contents.xml", DocumentFixture::sampleContents()}, {"metadata.xml", plist(metadata)}});
    QVariantMap attributes = {{"kMDItemKeywords", QVariantList{"already"}}, {"kMDItemComment", "old"}};
    ASSERT_TRUE(MetadataImporterImportData(attributes, "t", package));
    // Lists are joined with the old values first: "already" followed by "a" and "b".
    EXPECT_EQ(attributes.value("kMDItemKeywords"), QVariant(QVariantList{"already", "a", "b"}));
    // The single string was wrapped in a list.
    EXPECT_EQ(attributes.value("kMDItemAuthors"), QVariant(QVariantList{"Solo"}));
    // A single value replaces the old one instead of joining it.
    EXPECT_EQ(attributes.value("kMDItemComment"), "a comment");
    // The title in the outline wins over the one in metadata.xml.
    EXPECT_EQ(attributes.value("kMDItemTitle"), "Plan");
    EXPECT_EQ(attributes.value("custom"), qint64(7));
    EXPECT_EQ(attributes.value("created").toDateTime(), QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC));
    EXPECT_FALSE(attributes.contains("kMDItemCopyright"));
    EXPECT_FALSE(attributes.contains("nested"));
    EXPECT_FALSE(attributes.contains("kMDItemProjects"));
}

TEST(MetadataImporterTest, BadMetadataFileIsReportedAndTheContentsStillIndexed) {
    DocumentFixture fixture;
    struct Case {
        QByteArray metadata;
        QStringList messages;
    };
    // The first is a sound property list with an array at its root, the second breaks off inside a
    // key. The messages are given in pieces because the text between them, such as the folder,
    // varies; their order isn't checked.
    const QList<Case> cases = {
        {plist(QVariantList{"a"}),
         {"Expected a dictionary in '", "/metadata.xml', but got something with a type id of "}},
        {"<plist><dict><key>", {"CFPropertyListCreateFromXMLData failed for '", "/metadata.xml'\n", "   error = "}},
    };
    for (const Case& c : cases) {
        const QString flat = fixture.writeFlat(
            "Meta.tloutline", {{"contents.xml", DocumentFixture::sampleContents()}, {"metadata.xml", c.metadata}});
        Diagnostics diagnostics;
        QVariantMap attributes;
        EXPECT_TRUE(MetadataImporterImportData(attributes, "t", flat));
        // A bad metadata.xml adds nothing, so the result equals that of the contents alone.
        EXPECT_EQ(attributes, sampleAttributes());
        for (const QString& message : c.messages)
            EXPECT_TRUE(diagnostics.text().contains(message)) << qPrintable(diagnostics.text());
    }
}

// Past the size below which the zip reader checks no compression ratio, and far past the ratio.
constexpr qsizetype bombSize = qsizetype(65) << 20;

TEST(MetadataImporterTest, EntriesNotReadAreNeverUnpacked) {
    DocumentFixture fixture;
    // The junk entry is 65 MiB of zeros and stands before the entries that are needed. Unpacking
    // it would break the limit that stops Bomb.tloutline in the next test, so success here means
    // it was passed over.
    const QString flat =
        fixture.writeFlat("Junk.tloutline", {{"junk.bin", QByteArray(bombSize, 0)},
                                             {"contents.xml", DocumentFixture::sampleContents()},
                                             {"metadata.xml", plist(QVariantMap{{"kMDItemComment", "kept"}})}});
    Diagnostics diagnostics;
    QVariantMap attributes;
    EXPECT_TRUE(MetadataImporterImportData(attributes, "t", flat)) << qPrintable(diagnostics.text());
    QVariantMap expected = sampleAttributes();
    expected.insert("kMDItemComment", "kept");
    EXPECT_EQ(attributes, expected);
}

// Each case must fail with one line of its own, which lets a user tell a missing file from a
// damaged or refused one.
TEST(MetadataImporterTest, UnreadableDocumentsFailWithTheirMessage) {
    DocumentFixture fixture;
    const QString noContents = fixture.writePackage("NoContents.tloutline", {{"metadata.xml", plist(QVariantMap{})}});
    const QString secret = fixture.writeFile("secret.xml", DocumentFixture::sampleContents());
    // An empty package, into which the link to a perfectly readable outline is then placed. The
    // import must fail because of the link and not because of the contents.
    const QString linkedContents = fixture.writePackage("Linked.tloutline", {});
    ASSERT_TRUE(QFile::link(secret, linkedContents + "/contents.xml"));
    const QString linkedDocument = fixture.path("Alias.tloutline");
    // Here the document itself is the link, and it is refused by its type instead.
    ASSERT_TRUE(QFile::link(secret, linkedDocument));
    struct Case {
        QString path;
        QString message;
    };
    // Each message is matched as a prefix. The gzip data is cut to 30 bytes, which keeps its
    // header, so it is still taken for gzip and then ends too early. The zip is cut to 60 bytes,
    // which keeps the signature at its start but loses the directory at its end.
    const QList<Case> cases = {
        {fixture.path("missing.tloutline"),
         "-[NSFileWrapper initWithURL:options:error:] failed for '" + fixture.path("missing.tloutline") + "'\n"},
        {noContents, "no contents.xml?\n"},
        {linkedContents, "Unable to read file contents for " + linkedContents + "\n"}, // the link is not followed
        {linkedDocument, "unknown content type 'the-type'\n"},
        {fixture.writeFile("malformed.xml", "<outline><root></outline>"), "not a Tandrel document: Opening"},
        {fixture.writeFile("entities.xml", "<!DOCTYPE o [<!ENTITY e \"boom\">]><outline>&e;</outline>"),
         "not a Tandrel document: The document declares entities"},
        {fixture.writeFile("damaged.gz", DocumentFixture::gzipData(DocumentFixture::sampleContents()).left(30)),
         "not a Tandrel document: Encountered"},
        // Zip archives that cannot be read say so, rather than that their bytes are no XML.
        {fixture.writeFile("Cut.tloutline",
                           DocumentFixture::zipData({{"contents.xml", DocumentFixture::sampleContents()}}).left(60)),
         "not a Tandrel document: The zip archive \u201cCut.tloutline\u201d is damaged."},
        {fixture.writeFlat("Bomb.tloutline", {{"contents.xml", QByteArray(bombSize, '<')}}),
         "not a Tandrel document: The zip archive \u201cBomb.tloutline\u201d unpacks to more data than is allowed."},
    };
    for (const Case& c : cases) {
        Diagnostics diagnostics;
        QVariantMap attributes;
        // The type passed here is the one quoted in the message for the linked document.
        EXPECT_FALSE(MetadataImporterImportData(attributes, "the-type", c.path)) << qPrintable(c.path);
        EXPECT_TRUE(diagnostics.text().startsWith(c.message)) << qPrintable(diagnostics.text());
        EXPECT_EQ(diagnostics.text().count(u'\n'), 1) << qPrintable(diagnostics.text());
        // Only the text is ruled out. Attributes from metadata.xml may remain, as the next test
        // shows.
        EXPECT_FALSE(attributes.contains(kMDItemTextContent));
    }
}

// A failure in the contents doesn't undo what metadata.xml has already given, so a caller can't
// take false to mean that the map is unchanged.
TEST(MetadataImporterTest, AFailedParseKeepsTheMetadataAlreadyCopied) {
    DocumentFixture fixture;
    // The outline is never closed, so parsing fails, while metadata.xml beside it is sound.
    const QString package =
        fixture.writePackage("Broken.tloutline", {{"contents.xml", "<outline><root>"},
                                                  {"metadata.xml", plist(QVariantMap{{"kMDItemComment", "kept"}})}});
    QVariantMap attributes;
    EXPECT_FALSE(MetadataImporterImportData(attributes, "t", package));
    EXPECT_EQ(attributes, (QVariantMap{{"kMDItemComment", "kept"}}));
}

// No password is given, and this still counts as a success. The comment in metadata.xml must not
// appear, since it is encrypted along with the rest, and the attributes that were there before
// stay as they were.
TEST(MetadataImporterTest, EncryptedDocumentGivesOnlyWhatTheHeaderTells) {
    DocumentFixture fixture;
    const QString encrypted =
        fixture.writeEncrypted("Secret.tloutline", {{"contents.xml", DocumentFixture::sampleContents()},
                                                    {"metadata.xml", plist(QVariantMap{{"kMDItemComment", "x"}})}});
    Diagnostics diagnostics;
    QVariantMap attributes = {{"existing", "kept"}};
    EXPECT_TRUE(MetadataImporterImportData(attributes, "t", encrypted));
    EXPECT_EQ(attributes, (QVariantMap{{"existing", "kept"}}));
    // An encrypted document is an expected input, so nothing is reported for it.
    EXPECT_EQ(diagnostics.text(), QString());
}
