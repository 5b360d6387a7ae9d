/*
 * Runs the metadata program as a separate process on documents made by DocumentFixture and checks
 * its exit code and both output streams. A success prints one JSON object and nothing on standard
 * error. A failure prints a single line on standard error and nothing on standard output, with
 * exit code 1 for an input that can't be read and 2 for a wrong number of arguments. The last test
 * also limits the memory the program may use.
 */
#include "DocumentFixture.h"

#include "Extensions/Spotlight/MetadataImporter.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QUrl>

#include <sys/resource.h>

namespace {

// As long as exitCode is -1 the process has not ended normally.
struct ProcessRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Waits at most 60 seconds, then reads both streams. A timeout fails the test but still returns a
// result.
ProcessRun runMetadata(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TANDREL_METADATA_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(MetadataCommandTest, PrintsTheAttributesAsOneJSONObject) {
    DocumentFixture fixture;
    const QByteArray metadata =
        kit::PropertyList::write(QVariantMap{{"kMDItemAuthors", QVariantList{"Ann", "Bo"}},
                                             {"dateCreated", QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC)}},
                                 kit::PropertyList::Format::XML);
    const QString flat = fixture.writeFlat(
        "Plan.tloutline", {{"contents.xml", DocumentFixture::sampleContents()}, {"metadata.xml", metadata}});
    // Compared byte for byte, so the order of the keys and the closing newline count too. Row is
    // checked and its child is not, which gives 2 items, 1 checked and 1 unchecked, at a depth of
    // 2. The one cell is plan.pdf in the note, and the note's text comes after its own row and
    // before the child. In these raw strings \n is JSON's two-character escape; only the last
    // literal is a real newline.
    const QByteArray expected =
        R"({"com_veskgroup_Tandrel_CellCount":1,"com_veskgroup_Tandrel_CheckedItemCount":1,)"
        R"("com_veskgroup_Tandrel_ColumnCount":2,"com_veskgroup_Tandrel_ColumnTitles":["Topic","Due"],)"
        R"("com_veskgroup_Tandrel_IndeterminateItemCount":0,"com_veskgroup_Tandrel_ItemCount":2,)"
        R"("com_veskgroup_Tandrel_MaxItemDepth":2,"com_veskgroup_Tandrel_NamedStyleCount":1,)"
        R"("com_veskgroup_Tandrel_NamedStyles":["Heading"],"com_veskgroup_Tandrel_UncheckedItemCount":1,)"
        R"("dateCreated":"2026-12-21T09:30:00Z","kMDItemAuthors":["Ann","Bo"],)"
        R"("kMDItemTextContent":"Row 2026-12-21 \nn plan.pdf \nChild","kMDItemTitle":"Plan"})"
        "\n";
    // A plain path and a file URL must give the same output.
    for (const QString& input : {flat, QUrl::fromLocalFile(flat).toString()}) {
        const ProcessRun run = runMetadata({input});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, QString());
    }
}

TEST(MetadataCommandTest, FailuresGoToStandardErrorWithANonZeroExit) {
    DocumentFixture fixture;
    // A proper folder that holds only an empty "previews" folder, so what it lacks is
    // contents.xml.
    const QString noContents = fixture.writePackage("Empty.tloutline", {{"previews/", {}}});
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const QString opml = fixture.writeFile(
        "List.opml", "<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"a\"/></body></opml>");
    const QString otherXML = fixture.writeFile("Other.tloutline", "<?xml version=\"1.0\"?><html><p>x</p></html>");
    // Bytes from a fixed formula, so every run reads the same noise. It starts with 13 and 151,
    // which is the signature of neither a zip nor a gzip file.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString random = fixture.writeFile("Noise.tloutline", noise);
    const QString empty = fixture.writeFile("Empty", {});
    const QString zipWithout = fixture.writeFlat("Other.zip", {{"readme.txt", "hello"}});
    const QString notOurs = "tandrel-metadata: %1: not a Tandrel document: ";
    // Each message is only the start of what is expected. Noise and the empty file leave out the
    // reason that follows, and the missing file stops at the name of the failing call.
    const QList<Case> cases = {
        {{noContents}, 1, notOurs.arg(noContents) + "no contents.xml?\n"},
        {{zipWithout}, 1, notOurs.arg(zipWithout) + "no contents.xml?\n"},
        {{opml}, 1, notOurs.arg(opml) + "the root element is \"opml\", not \"outline\"\n"},
        {{otherXML}, 1, notOurs.arg(otherXML) + "the root element is \"html\", not \"outline\"\n"},
        {{random}, 1, notOurs.arg(random)},
        {{empty}, 1, notOurs.arg(empty)},
        {{fixture.path("missing")}, 1, "tandrel-metadata: " + fixture.path("missing") + ": -[NSFileWrapper"},
        {{}, 2, "usage: tandrel-metadata INPUT"},
        {{"a", "b"}, 2, "usage: tandrel-metadata INPUT"},
    };
    for (const Case& c : cases) {
        const ProcessRun run = runMetadata(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.startsWith(c.message)) << qPrintable(run.err);
        // Exactly one newline means that no second message follows the expected one.
        EXPECT_EQ(run.err.count(u'\n'), 1) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A small document needs little memory: the file is read by its size, never by the cap on it (which is larger than
// the address space the extractor is given here).
TEST(MetadataCommandTest, ASmallFileIsReadInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
    // If the cap fitted into 192 MiB, a program that reserved the whole cap could still pass, and
    // the test would show nothing.
    static_assert(MetadataImporterLimits::maxFileSize > (qint64(192) << 20));
    DocumentFixture fixture;
    const QString plain = fixture.writeFile("Plain.tloutline", DocumentFixture::sampleContents());
    QProcess process;
    // The modifier runs in the child between fork and exec. The limit therefore holds for the
    // extractor, which keeps it across exec, and not for the test program itself.
    process.setChildProcessModifier([] {
        // 192 shifted left by 20 is 201326592 bytes, set as both the soft and the hard limit.
        const rlimit limit{rlim_t(192) << 20, rlim_t(192) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(TANDREL_METADATA_PATH), {plain});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("\"kMDItemTitle\":\"Plan\""));
}
