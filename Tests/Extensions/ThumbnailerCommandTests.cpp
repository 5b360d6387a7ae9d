/*
 * Runs the thumbnailer program as a separate process and checks its exit code, its error output
 * and the PNG it writes. runThumbnailer starts the program, waits for it and returns the code and
 * the error text. One test goes through documents that give a thumbnail, the other through inputs
 * and arguments that must fail without creating an output.
 */
#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QUrl>

namespace {

struct ProcessRun {
    int exitCode = -1;
    QString err;
};

ProcessRun runThumbnailer(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TANDREL_THUMBNAILER_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // A crash is reported as -1, which differs from the codes 0, 1 and 2 that the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// The program as a file manager runs it: "-s %s %u %o".
TEST(ThumbnailerCommandTest, WritesPNGsOfTheAskedSize) {
    DocumentFixture fixture;
    QList<DocumentFixture::Entry> entries = {{"contents.xml", DocumentFixture::sampleContents()},
                                             {"previews/1024x800.png", DocumentFixture::pngData(QSize(1024, 800))},
                                             {"previews/256x200.png", DocumentFixture::pngData(QSize(256, 200))}};
    struct Case {
        QString input;
        int size;
        QSize expected;
    };
    const QString flat = fixture.writeFlat("Plan.tloutline", entries);
    // The application stores its previews as JPEG.
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The image is saved through the buffer into jpeg, and the buffer has to be open for writing
    // first.
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    const QString jpegDocument =
        fixture.writeFlat("Photo.tloutline", {{"contents.xml", "<outline/>"}, {"previews/640x480.jpg", jpeg}});
    // Inputs are given both as file URLs and as plain paths, one of them with a space. The sizes
    // keep the proportions: 640x480 at 256 gives 256x192. The encrypted document gets the
    // placeholder page, with 128 / 1.3 = 98.5 cut to 98 as its width.
    const QList<Case> cases = {
        {QUrl::fromLocalFile(flat).toString(), 128, QSize(128, 100)},
        {jpegDocument, 256, QSize(256, 192)},
        {fixture.writePackage("Plan Package.tloutline", entries), 512, QSize(512, 400)},
        {QUrl::fromLocalFile(fixture.writeEncrypted("Secret.tloutline", entries)).toString(), 128, QSize(98, 128)},
    };
    for (const Case& c : cases) {
        const QString output = fixture.path("thumb.png");
        // All cases share one output path, so an earlier thumbnail must go first or it could pass
        // for the result of this run.
        QFile::remove(output);
        const ProcessRun run = runThumbnailer({"-s", QString::number(c.size), c.input, output});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_EQ(run.err, QString()); // progress lines are off unless asked for
        QImageReader reader(output);
        EXPECT_EQ(reader.format(), "png") << qPrintable(c.input);
        EXPECT_EQ(reader.size(), c.expected) << qPrintable(c.input);
    }
}

TEST(ThumbnailerCommandTest, NoThumbnailIsANonZeroExitWithAMessage) {
    DocumentFixture fixture;
    const QString noPreview = fixture.writeFlat("Bare.tloutline", {{"contents.xml", "<outline/>"}});
    const QString damaged = fixture.writeFile("Damaged.tloutline", "garbage");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const QString output = fixture.path("thumb.png");
    // Exit code 1 stands for an input that gives no thumbnail, 2 for arguments that cannot be
    // used. The message is matched as a part of the error output.
    const QList<Case> cases = {
        {{"-s", "128", noPreview, output}, 1, "has no preview"},
        {{"-s", "128", damaged, output}, 1, "Damaged.tloutline"},
        {{"-s", "128", fixture.path("missing.tloutline"), output}, 1, "missing.tloutline"},
        {{"-s", "128", "https://example.com/a.tloutline", output}, 1, "not a local file"},
        {{"-s", "0", noPreview, output}, 2, "SIZE must be"},
        {{"-s", "big", noPreview, output}, 2, "SIZE must be"},
        {{noPreview, output}, 2, "usage:"},
        {{"-s", "128", noPreview}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        const ProcessRun run = runThumbnailer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
        // No case may create the output, so nothing has to be removed between the runs.
        EXPECT_FALSE(QFile::exists(output));
    }
}
