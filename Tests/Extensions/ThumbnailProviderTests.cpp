/*
 * Tests how a preview is picked from an outline document and how it is written out as a PNG
 * thumbnail. The provider tests build packages, zipped and encrypted documents with a fixture,
 * send them through provide() and look at the reply, the error and the captured log. The reply is
 * an image file, image data in memory or a drawing; a null reply with a null error means that
 * there is no preview. The writer tests then pass replies to writeThumbnailPNG and check the size
 * of the output and what a failed write leaves on disk.
 */
#include "DocumentFixture.h"

#include "Extensions/Thumbnails/ThumbnailProvider.h"
#include "Extensions/Thumbnails/ThumbnailWriter.h"
#include "Frameworks/VeskUnzip/VUUnzipErrors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <zlib.h>

namespace {

// Collects what the provider logs, as "D: text" (debug) or "E: text" (error).
class LogCapture {
public:
    // Clears the lines before the handler goes in, so each capture starts empty. The list is
    // static, so two captures must not be alive at the same time: the second would wipe the lines
    // of the first.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts the earlier handler back, so that messages after the test take their usual way again.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }
    // Compares the start of a line only, so a test can leave out the parts that vary, such as full
    // paths.
    bool contains(const QString& prefix) const {
        for (const QString& line : s_lines)
            if (line.startsWith(prefix))
                return true;
        return false;
    }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, with no place for an
    // object. Messages of other categories are dropped and not passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (QLatin1String(context.category) != QLatin1String("com.veskgroup.Tandrel.ThumbnailProvider.General"))
            return;
        // Only critical messages become "E: "; a warning would be filed under "D: " like a debug
        // line.
        s_lines.append((type == QtCriticalMsg ? QStringLiteral("E: ") : QStringLiteral("D: ")) + message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Counting the calls lets a test show that the completion handler ran exactly once, neither
// skipped nor repeated.
struct Outcome {
    int calls = 0;
    std::shared_ptr<ThumbnailReply> reply;
    kit::Error error;
};

Outcome provide(const ThumbnailProvider& provider, const QString& path, QSize maximumSize = QSize(256, 256)) {
    Outcome outcome;
    // The handler refers to the local outcome, so it has to run before this call returns. If it
    // came later, calls would still be 0 in the returned copy and the handler would write to an
    // object that is gone.
    provider.provideThumbnailForFileRequest({QUrl::fromLocalFile(path), maximumSize},
                                            [&](std::shared_ptr<ThumbnailReply> reply, const kit::Error& error) {
                                                ++outcome.calls;
                                                outcome.reply = std::move(reply);
                                                outcome.error = error;
                                            });
    return outcome;
}

// Builds the entries of a document, with contents.xml first and the previews in the order given.
// Each PNG has the size that its name claims, so decoding a reply shows which entry was taken. A
// name that ends in a slash gets no data and stands for a folder.
QList<DocumentFixture::Entry> previews(const QStringList& names) {
    QList<DocumentFixture::Entry> entries = {{"contents.xml", DocumentFixture::sampleContents()}};
    for (const QString& name : names) {
        const auto size = ThumbnailProvider::previewSizeFromName(name);
        // The limits are tested before the casts to int. Names without a size, such as
        // "thumbnail.png", and sizes that are not positive or reach 5000 get an image of 8x8
        // instead.
        const QSize pixels = size && size->first > 0 && size->second > 0 && size->first < 5000 && size->second < 5000
                                 ? QSize(int(size->first), int(size->second))
                                 : QSize(8, 8);
        entries.append({name, name.endsWith('/') ? QByteArray() : DocumentFixture::pngData(pixels)});
    }
    return entries;
}

QSize pngSize(const QString& path) {
    QImageReader reader(path);
    // Checks the format as well as the size, so an output in another image format does not pass.
    EXPECT_EQ(reader.format(), "png");
    return reader.size();
}

} // namespace

// --- Choosing the best preview

struct ChoiceCase {
    const char* label;
    QStringList names;
    int expected; // index, or -1 for none
};

class ChooseBestPreviewTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseBestPreviewTest, PicksTheFirstOfTheWidest) {
    const ChoiceCase& c = GetParam();
    const auto best = ThumbnailProvider::chooseBestPreview(c.names);
    if (c.expected < 0) {
        EXPECT_FALSE(best) << c.label;
    } else {
        // Fatal, because the next line reads through best, which must not be empty there.
        ASSERT_TRUE(best) << c.label;
        EXPECT_EQ(best->index, c.expected) << c.label;
    }
}

// In the first case indexes 1 and 2 share the width 1024, so the earlier one wins. The second case
// ties at width 100, and index 0 wins although the other image is far taller. The number with
// twenty nines exceeds the signed 64-bit maximum of 9223372036854775807, which leaves 2x2 as the
// only candidate. "300x200" beats "200x300.jpg" by width without having an extension.
INSTANTIATE_TEST_SUITE_P(
    Names, ChooseBestPreviewTest,
    ::testing::Values(ChoiceCase{"first of the widest", {"512x400.png", "1024x800.png", "1024x600.png"}, 1},
                      ChoiceCase{"heights are not compared", {"100x1.png", "100x900.png"}, 0},
                      ChoiceCase{
                          "malformed names ignored", {"thumbnail.png", "12x.png", "4x3x2.png", "1024x768@2x.png"}, -1},
                      ChoiceCase{"uppercase X is no separator", {"1024X768.png", "10x10.png"}, 1},
                      ChoiceCase{"width 0 or less never wins", {"0x10.png", "-5x10.png"}, -1},
                      ChoiceCase{"a plus sign is allowed", {"+512x3.png", "100x100.png"}, 0},
                      ChoiceCase{"beyond 64 bits ignored", {"99999999999999999999x1.png", "2x2.png"}, 1},
                      ChoiceCase{"no extension still counts", {"300x200", "200x300.jpg"}, 0},
                      ChoiceCase{"spaces are not digits", {" 64x64.png", "32x32.png"}, 1},
                      ChoiceCase{"empty list", {}, -1}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ThumbnailProviderTest, PreviewSizeFromNameUsesTheLastPathComponent) {
    const auto size = ThumbnailProvider::previewSizeFromName(QStringLiteral("previews/sub/640x480.jpg"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 640);
    EXPECT_EQ(size->second, 480);
}

// --- Packages

TEST(ThumbnailProviderTest, PackageGivesTheWidestPreviewFileDirectly) {
    DocumentFixture fixture;
    // The folder named 2000x1.png would win by width if folders counted. The log expects 3 files
    // because notes.txt is found as well, although its name gives no size.
    const QString package = fixture.writePackage(
        "Plan.tloutline",
        previews({"previews/512x400.png", "previews/1024x800.png", "previews/notes.txt", "previews/2000x1.png/"}));
    LogCapture log;
    const Outcome outcome = provide(ThumbnailProvider(), package);
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.reply);
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(outcome.reply->kind(), ThumbnailReply::Kind::ImageFile);
    // The URL points into the package itself, so the preview is handed over without a copy.
    EXPECT_EQ(outcome.reply->imageFileURL().toLocalFile(), package + "/previews/1024x800.png");
    EXPECT_TRUE(log.contains("D: DEBUG: start: fileURL=Plan.tloutline"));
    EXPECT_TRUE(log.contains("D: DEBUG: Found 3 preview files in directory fileURL="));
    EXPECT_TRUE(log.contains("D: DEBUG: Returning direct preview URL preview file"));
    EXPECT_TRUE(log.contains("D: DEBUG: returned: fileURL=Plan.tloutline, reply="));
}

TEST(ThumbnailProviderTest, SymbolicLinksInsideAPackageAreNotFollowed) {
    DocumentFixture fixture;
    // Lies outside the package and is 4000 wide against 64 for the real preview, so it would be
    // chosen if the link to it were followed.
    const QString secret = fixture.writeFile("private.png", DocumentFixture::pngData(QSize(4000, 10)));
    const QString package = fixture.writePackage("Links.tloutline", previews({"previews/64x48.png"}));
    ASSERT_TRUE(QFile::link(secret, package + "/previews/4000x10.png"));
    // Reading this device never reaches an end, so the link must be passed over without opening
    // its target.
    ASSERT_TRUE(QFile::link("/dev/zero", package + "/previews/9000x9000.png"));

    Outcome outcome = provide(ThumbnailProvider(), package);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->imageFileURL().fileName(), "64x48.png");

    // A "previews" folder that is itself a link is not entered either.
    const QString elsewhere = fixture.writePackage("Elsewhere", previews({"previews/800x600.png"}));
    // This package has no previews of its own, so a reply could only have come through the linked
    // folder.
    const QString linked = fixture.writePackage("LinkedFolder.tloutline", {{"contents.xml", "<outline/>"}});
    ASSERT_TRUE(QFile::link(elsewhere + "/previews", linked + "/previews"));
    outcome = provide(ThumbnailProvider(), linked);
    EXPECT_FALSE(outcome.reply);
    EXPECT_TRUE(outcome.error.isNull());
}

TEST(ThumbnailProviderTest, DocumentsWithoutUsablePreviewsGetNoThumbnailAndNoError) {
    DocumentFixture fixture;
    // Three ways to have nothing usable: no previews folder, previews whose names give no size,
    // and a zip in which the folder is present but empty.
    const QStringList documents = {
        fixture.writePackage("NoFolder.tloutline", {{"contents.xml", "<outline/>"}}),
        fixture.writePackage("Ignored.tloutline", previews({"previews/thumbnail.png", "previews/12x.png"})),
        fixture.writeFlat("NoPreviews.tloutline", {{"contents.xml", "<outline/>"}, {"previews/", {}}}),
    };
    for (const QString& document : documents) {
        // A new capture for each document, so that a line logged for an earlier one cannot satisfy
        // the check.
        LogCapture log;
        const Outcome outcome = provide(ThumbnailProvider(), document);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.reply) << qPrintable(document);
        EXPECT_TRUE(outcome.error.isNull()) << qPrintable(document);
        EXPECT_TRUE(log.contains("D: DEBUG: no preview found for fileURL=")) << qPrintable(document);
    }
}

// --- Zipped documents

TEST(ThumbnailProviderTest, ZippedDocumentGivesTheEntryInMemoryInArchiveOrder) {
    DocumentFixture fixture;
    // 1024x800 and 1024x600 tie on width, and the one stored first in the archive wins.
    const QString flat =
        fixture.writeFlat("Plan.tloutline", previews({"previews/", "previews/512x400.png", "previews/1024x800.png",
                                                      "previews/1024x600.png", "previews/old/900x900.png"}));
    // Compared with a listing taken afterwards instead of with an empty list, since the shared
    // temporary folder may already hold matching names.
    const QStringList before = QDir::temp().entryList({"Tandrel-QL-*"});
    const Outcome outcome = provide(ThumbnailProvider(), flat);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->kind(), ThumbnailReply::Kind::ImageData);
    EXPECT_EQ(outcome.reply->imageName(), "previews/1024x800.png");
    EXPECT_EQ(QImage::fromData(outcome.reply->imageData()).size(), QSize(1024, 800));
    EXPECT_EQ(QDir::temp().entryList({"Tandrel-QL-*"}), before); // no temporary copy left behind

    // An entry in a sub-folder of "previews/" counts by its last path component.
    const QString nested = fixture.writeFlat("Nested.tloutline", previews({"previews/old/300x200.png"}));
    const Outcome nestedOutcome = provide(ThumbnailProvider(), nested);
    ASSERT_TRUE(nestedOutcome.reply);
    EXPECT_EQ(nestedOutcome.reply->imageName(), "previews/old/300x200.png");
}

TEST(ThumbnailProviderTest, OversizedZipEntryIsAnErrorNotAnAllocation) {
    DocumentFixture fixture;
    // One byte over the limit. The name 10x10.png is a valid one, so the entry is chosen and it is
    // the size limit that stops it.
    const QByteArray huge(int(ThumbnailProvider::maxPreviewEntrySize + 1), '\0'); // compresses to almost nothing
    const QString flat =
        fixture.writeFlat("Bomb.tloutline", {{"contents.xml", "<outline/>"}, {"previews/10x10.png", huge}});
    const Outcome outcome = provide(ThumbnailProvider(), flat);
    EXPECT_FALSE(outcome.reply);
    EXPECT_TRUE(outcome.error.is(VUUnzipErrorDomain, VUUnzipErrorTooLarge))
        << qPrintable(outcome.error.localizedDescription());
}

// --- Files that do not open

TEST(ThumbnailProviderTest, EncryptedDocumentGetsThePlaceholderPage) {
    DocumentFixture fixture;
    const QString encrypted = fixture.writeEncrypted("Secret.tloutline", previews({"previews/800x600.png"}));
    LogCapture log;
    const Outcome outcome = provide(ThumbnailProvider(), encrypted, QSize(256, 256));
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.reply);
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(outcome.reply->kind(), ThumbnailReply::Kind::Drawing);
    // 256 / 1.3 is 196.9, which is cut to 196 and not rounded up.
    EXPECT_EQ(outcome.reply->contextSize(), QSize(196, 256)); // full height, 1/1.3 of it as width
    EXPECT_TRUE(log.contains("D: DEBUG: checking if encrypted fileURL="));
    EXPECT_TRUE(log.contains("D: DEBUG: Using encrypted badge page rect with size 196x256"));

    // The capture must still be alive here, because the line about drawing the badge is looked for
    // after this call.
    const QImage image = outcome.reply->imageFittingSize(QSize(256, 256));
    ASSERT_EQ(image.size(), QSize(196, 256));
    EXPECT_TRUE(log.contains("D: DEBUG: Drawing encrypted badge image in size 200x260"));
    // The middle of the page: 196 / 2 = 98 and 256 / 2 = 128. An alpha of 255 means fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(98, 128)), 255); // the page is drawn, centred
}

TEST(ThumbnailProviderTest, UnreadableFilesHandTheSearchErrorToTheCaller) {
    DocumentFixture fixture;
    // Begins like a zip and then breaks off into text. The space after \x04 also ends the escape,
    // which would otherwise take in any hex digits that follow.
    const QString damaged = fixture.writeFile("Damaged.tloutline", "PK\x03\x04 this is not the rest of a zip");
    const QString encrypted = fixture.writeEncrypted("Secret.tloutline", {{"contents.xml", "<outline/>"}});
    struct Case {
        QString path;
        QString placeholder;
        bool missingImageLogged;
    };
    // The first two have a usable placeholder image and still fail, so the placeholder does not
    // hide damaged or missing files. The third is encrypted, but its placeholder path does not
    // exist, so it ends in an error too.
    const QList<Case> cases = {
        {damaged, ThumbnailProvider::defaultPlaceholderImagePath(), false},
        {fixture.path("Missing.tloutline"), ThumbnailProvider::defaultPlaceholderImagePath(), false},
        {encrypted, fixture.path("no-such-image.png"), true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Outcome outcome = provide(ThumbnailProvider(c.placeholder), c.path);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.reply) << qPrintable(c.path);
        EXPECT_FALSE(outcome.error.isNull()) << qPrintable(c.path);
        EXPECT_TRUE(log.contains("E: Error building preview for fileURL=file://"))
            << qPrintable(log.lines().join('\n'));
        // Compared for equality, so these lines must also be absent when the placeholder image was
        // not the problem.
        EXPECT_EQ(log.contains("E: Missing encrypted badge image"), c.missingImageLogged);
        EXPECT_EQ(log.contains("D: DEBUG: failed to load encrypted placeholder image"), c.missingImageLogged);
    }
}

// --- Writing the thumbnail

TEST(ThumbnailWriterTest, ScalesDownToTheAskedSizeAndNeverUp) {
    DocumentFixture fixture;
    const QString large = fixture.writeFile("large.png", DocumentFixture::pngData(QSize(1024, 800)));
    const QString small = fixture.writeFile("small.png", DocumentFixture::pngData(QSize(100, 50)));
    struct Case {
        std::shared_ptr<ThumbnailReply> reply;
        int size;
        QSize expected;
    };
    // 1024x800 shrinks by 4 to 256x200. 100x50 already fits and stays as it is. For 300x900 the
    // height is the limit: 300 * 128 / 900 is 42.7, cut to 42.
    const QList<Case> cases = {
        {ThumbnailReply::replyWithImageFileURL(QUrl::fromLocalFile(large)), 256, QSize(256, 200)},
        {ThumbnailReply::replyWithImageFileURL(QUrl::fromLocalFile(small)), 256, QSize(100, 50)},
        {ThumbnailReply::replyWithImageData(DocumentFixture::pngData(QSize(300, 900)), "p.png"), 128, QSize(42, 128)},
    };
    for (const Case& c : cases) {
        const QString output = fixture.path("out.png");
        kit::Error error;
        ASSERT_TRUE(writeThumbnailPNG(*c.reply, c.size, output, &error)) << qPrintable(error.localizedDescription());
        EXPECT_EQ(pngSize(output), c.expected);
    }
}

TEST(ThumbnailWriterTest, AThumbnailReplacesTheOldFileAndLeavesNothingElseBehind) {
    DocumentFixture fixture;
    const QString output = fixture.writeFile("thumbs/out.png", "previous");
    const auto reply = ThumbnailReply::replyWithImageData(DocumentFixture::pngData(QSize(64, 32)), "64x32.png");
    kit::Error error;
    ASSERT_TRUE(writeThumbnailPNG(*reply, 128, output, &error)) << qPrintable(error.localizedDescription());
    EXPECT_EQ(pngSize(output), QSize(64, 32));
    // A folder where the file should go: the write fails, and its unfinished file goes too.
    QDir().mkpath(fixture.path("thumbs/taken.png"));
    EXPECT_FALSE(writeThumbnailPNG(*reply, 128, fixture.path("thumbs/taken.png"), &error));
    EXPECT_TRUE(error.is(ThumbnailErrorDomain, ThumbnailErrorWriteFailed));
    // Hidden entries are listed too, so that a leftover with a leading dot would be noticed.
    EXPECT_EQ(QDir(fixture.path("thumbs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"out.png", "taken.png"}));
}

TEST(ThumbnailWriterTest, BadImagesFailAndLeaveTheOutputAlone) {
    DocumentFixture fixture;
    const QString output = fixture.writeFile("out.png", "previous");
    QByteArray hugeHeader = DocumentFixture::pngData(QSize(1, 1));
    // Claims 100000 x 100000 pixels in its header: refused before any pixel is allocated.
    const uchar dimensions[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    // In a PNG the width starts at byte 16 and the height at byte 20, each as four bytes with the
    // highest first.
    hugeHeader.replace(16, 8, reinterpret_cast<const char*>(dimensions), 8);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from byte 12, and is
    // stored right after them at byte 29. It has to match the new size, or the image could be
    // rejected as damaged before its size is looked at.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(hugeHeader.constData() + 12), 17);
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    hugeHeader.replace(29, 4, crcBytes, 4);
    const QList<std::shared_ptr<ThumbnailReply>> replies = {
        ThumbnailReply::replyWithImageData("not an image", "previews/10x10.png"),
        ThumbnailReply::replyWithImageData(hugeHeader, "previews/100000x100000.png"),
    };
    for (const auto& reply : replies) {
        kit::Error error;
        EXPECT_FALSE(writeThumbnailPNG(*reply, 128, output, &error));
        EXPECT_TRUE(error.is(ThumbnailErrorDomain, ThumbnailErrorUnreadableImage));
        // Both replies fail with the same error code, so the reason text is what shows that the
        // size check was reached.
        if (reply->imageData() == hugeHeader) {
            EXPECT_EQ(error.localizedFailureReason(), "The image is too large.");
        }
        // Read again after each failure, to show that the existing thumbnail was not emptied or
        // replaced.
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "previous");
    }
    kit::Error error;
    const auto reply = ThumbnailReply::replyWithImageData(DocumentFixture::pngData(QSize(8, 8)), "8x8.png");
    // The image is valid this time, so the failure comes from the missing folder, which the writer
    // does not create.
    EXPECT_FALSE(writeThumbnailPNG(*reply, 128, fixture.path("no/such/folder/out.png"), &error));
    EXPECT_TRUE(error.is(ThumbnailErrorDomain, ThumbnailErrorWriteFailed));
}
