// Pictures of templates for the picker: stored previews, renderings of the outline, and their failures.
#include "Frameworks/TLModel/TLBookArchive.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tools/OutlineBuilder/OutlineBuilder.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <thread>

namespace {

// A picture whose top-left corner is red and the rest blue, so a crop shows which part it kept.
QImage marked(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is returned.
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so the picture is encoded without a file on disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure too, and the file is closed when the local goes out of
    // scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class Previews : public DocumentWindowTest {
protected:
    void SetUp() override {
        // The base fixture goes first because it provides the controller and responder that the
        // tests use.
        DocumentWindowTest::SetUp();
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
    }

    // An outline with its rows, written as a template (no stored preview).
    QString writeOutline(const QString& name, int rows) {
        TLBook book;
        OutlineBuilder builder(*book.outline());
        for (int i = 0; i < rows; ++i)
            builder.add(QStringLiteral("Row %1 with some words").arg(i));
        const QString path = folder->filePath(name + QStringLiteral(".tltemplate"));
        kit::Error error;
        // A failed write is recorded without ending the helper, so the path is returned either
        // way.
        EXPECT_TRUE(writeOutlineBook(book, TLUTI::tltemplate(), path, {}, &error));
        return path;
    }

    // The done flag separates a request answered without a picture from one that has not been
    // answered yet.
    struct Result {
        bool done = false;
        std::optional<QImage> image;
        kit::Error error;
    };
    // Asks for the preview and runs the main queue until it comes.
    Result preview(const QString& path, VUIPickerColorScheme scheme = VUIPickerColorScheme::Light) {
        // Shared with the callback, which may still run after the wait below has timed out and
        // this function has returned. A reference to a local would dangle then.
        auto result = std::make_shared<Result>();
        controller->generatePreview(QUrl::fromLocalFile(path), QSize(64, 64), scheme,
                                    [result](const std::optional<QImage>& image, const kit::Error& error) {
                                        result->done = true;
                                        result->image = image;
                                        result->error = error;
                                    });
        // Checked before any event is processed, so a callback that ran inside the request is
        // caught here.
        EXPECT_FALSE(result->done) << "the picture comes later, never inside the request";
        // An upper limit of 60 seconds, so a picture that never comes fails the test instead of
        // hanging it.
        const QDeadlineTimer deadline(60000);
        while (!result->done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(result->done);
        return *result;
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
};

TEST_F(Previews, AStoredPictureIsCutToItsTopLeftSquare) {
    struct Case {
        int width, height, side;
    };
    // In these cases the side is the width limited to 240. 400x300 gives 240, while 100x50 gives
    // 100 although the picture is just 50 high.
    for (const Case& c : {Case{400, 300, 240}, Case{100, 50, 100}, Case{240, 240, 240}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QImage square = TLDocumentController::squarePreviewOfImage(marked(c.width, c.height));
        EXPECT_EQ(square.size(), QSize(c.side, c.side));
        // Point (5, 5) lies in the 20-pixel red corner. A centred cut of 400x300 would start at
        // (80, 30) and show blue here.
        EXPECT_EQ(QColor(square.pixel(5, 5)), QColor(Qt::red)) << "the top-left corner is kept";
        // Five pixels from the right edge and 30 down: below the red corner, yet still inside the
        // picture that is 50 high.
        EXPECT_EQ(QColor(square.pixel(c.side - 5, 30)), QColor(Qt::blue));
    }
}

TEST_F(Previews, StoredPicturesAreFoundInPackagesAndZipsOnly) {
    const QByteArray picture = png(marked(300, 200));
    // Builds a package in memory, with or without a "previews" folder; entry is the file name of
    // the picture inside it. The same tree can be written as a folder or zipped.
    auto package = [&](bool withPreviews, const QString& entry) {
        auto wrapper = kit::FileWrapper::directoryWithFileWrappers();
        wrapper->addRegularFile("<outline/>", QStringLiteral("contents.xml"));
        if (withPreviews) {
            auto previews = kit::FileWrapper::directoryWithFileWrappers();
            previews->addRegularFile(picture, entry);
            // Named before it is added, since addFileWrapper() is given no name of its own.
            previews->setPreferredFilename(QStringLiteral("previews"));
            wrapper->addFileWrapper(previews);
        }
        return wrapper;
    };
    const QString withFolder = folder->filePath(QStringLiteral("With.tltemplate"));
    ASSERT_TRUE(package(true, QStringLiteral("300x200.png"))->writeToURL(QUrl::fromLocalFile(withFolder)));
    const QString withoutFolder = folder->filePath(QStringLiteral("Without.tltemplate"));
    ASSERT_TRUE(package(false, {})->writeToURL(QUrl::fromLocalFile(withoutFolder)));
    const QString zipped = folder->filePath(QStringLiteral("Zipped.tltemplate"));
    ASSERT_TRUE(writeFile(zipped, TLBookArchive::zipData(*package(true, QStringLiteral("300x200.png")))));
    const QString noExtension = folder->filePath(QStringLiteral("NoExtension.tltemplate"));
    // The same valid picture under a name without an extension must not be taken for a preview.
    ASSERT_TRUE(writeFile(noExtension, TLBookArchive::zipData(*package(true, QStringLiteral("thumbnail")))));
    const QString encrypted = folder->filePath(QStringLiteral("Secret.tltemplate"));
    // A complete PNG follows the marker and the filler, so a null result shows that the bytes are
    // not simply searched for a picture.
    ASSERT_TRUE(writeFile(encrypted, QByteArray("TandrelEncrypted") + QByteArray(64, '\x01') + picture));
    const QString neither = folder->filePath(QStringLiteral("Plain.txt"));
    ASSERT_TRUE(writeFile(neither, "just text"));

    struct Case {
        QString path;
        bool found;
    };
    for (const Case& c : {Case{withFolder, true}, Case{withoutFolder, false}, Case{zipped, true},
                          Case{noExtension, false}, Case{encrypted, false}, Case{neither, false}}) {
        SCOPED_TRACE(QFileInfo(c.path).fileName().toStdString());
        const QImage stored = TLDocumentController::_embeddedDocumentPreviewForResource(QUrl::fromLocalFile(c.path));
        EXPECT_EQ(!stored.isNull(), c.found);
        if (c.found) {
            // The stored 300x200 comes back whole; the cut to a square is the separate step tested
            // above.
            EXPECT_EQ(stored.size(), QSize(300, 200)) << "unscaled";
        }
    }
}

TEST_F(Previews, OnlyTheStoredPictureOfAPackageIsRead) {
    // A file of 6 GB beside the preview (sparse: no disk used) is never read, nor is an oversized picture.
    auto wrapper = kit::FileWrapper::directoryWithFileWrappers();
    wrapper->addRegularFile("<outline/>", QStringLiteral("contents.xml"));
    auto previews = kit::FileWrapper::directoryWithFileWrappers();
    // Called b.png so that the oversized a.png added below sorts ahead of it. A reader that took
    // the first name without looking at sizes would choose the wrong one.
    previews->addRegularFile(png(marked(300, 200)), QStringLiteral("b.png"));
    previews->setPreferredFilename(QStringLiteral("previews"));
    wrapper->addFileWrapper(previews);
    const QString package = folder->filePath(QStringLiteral("Big.tltemplate"));
    ASSERT_TRUE(wrapper->writeToURL(QUrl::fromLocalFile(package)));
    // Added on disk after the package was written, so the huge files need not exist as bytes in
    // memory.
    for (const QString& name : {QStringLiteral("junk.bin"), QStringLiteral("previews/a.png")}) {
        QFile huge(QDir(package).filePath(name));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // 6 << 30 is 6,442,450,944 bytes, which does not fit a 32-bit int, hence the qint64. The
        // picture gets 100 << 20 = 104,857,600 bytes.
        ASSERT_TRUE(huge.resize(name.startsWith(QLatin1String("junk")) ? qint64(6) << 30 : qint64(100) << 20));
    }
    const Result result = preview(package);
    EXPECT_TRUE(result.error.isNull());
    ASSERT_TRUE(result.image);
    EXPECT_EQ(QColor(result.image->pixel(1, 1)), QColor(Qt::red)) << "the stored picture, not a fallback";
}

TEST_F(Previews, AnOutlineIsRenderedInTheAskedAppearanceByAHiddenDocument) {
    const QString file = writeOutline(QStringLiteral("Rows"), 30);
    // Counted before the requests, as the base for the check that the hidden documents leave no
    // windows behind.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    for (VUIPickerColorScheme scheme : {VUIPickerColorScheme::Dark, VUIPickerColorScheme::Light}) {
        SCOPED_TRACE(int(scheme));
        const Result result = preview(file, scheme);
        ASSERT_TRUE(result.image);
        ASSERT_FALSE(result.image->isNull());
        EXPECT_EQ(result.image->width(), result.image->height());
        EXPECT_LE(result.image->width(), TLDocumentController::PreviewSide);
        // Larger than the 64 asked for, which tells a rendering from the fallback made at exactly
        // the picker's size.
        EXPECT_GT(result.image->width(), 64);
        // Samples a point three pixels in from the bottom-right corner, and a grey value under 128
        // counts as dark.
        const bool dark = qGray(result.image->pixel(result.image->width() - 3, result.image->height() - 3)) < 128;
        EXPECT_EQ(dark, scheme == VUIPickerColorScheme::Dark) << "whatever the application's appearance";
    }
    // Lets the queued clean-up of the hidden documents run before documents and windows are
    // counted.
    settle();
    EXPECT_TRUE(controller->documents().isEmpty());
    int visible = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        visible += widget->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 0) << "no window of the hidden documents is shown";
    // Two previews were made, so an allowance of one still catches a window left over by each of
    // them.
    EXPECT_LE(int(QApplication::topLevelWidgets().size()), windowsBefore + 1) << "their windows are gone";
}

TEST_F(Previews, RequestsAreServedInTurnAndFailuresAreTold) {
    const QString first = writeOutline(QStringLiteral("First"), 3);
    const QString second = writeOutline(QStringLiteral("Second"), 3);
    // The callbacks hold references to these locals, so the loop further down waits for both
    // before the test goes on. The path is captured by value, because the temporary list it comes
    // from is gone once the requests are made.
    QStringList order;
    int done = 0;
    for (const QString& path : {first, second})
        controller->generatePreview(QUrl::fromLocalFile(path), QSize(64, 64), VUIPickerColorScheme::Light,
                                    [&, path](const std::optional<QImage>& image, const kit::Error&) {
                                        order << QFileInfo(path).completeBaseName();
                                        EXPECT_TRUE(image);
                                        ++done;
                                    });
    const QDeadlineTimer deadline(60000);
    while (done < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Both requests were made before any event ran, so this shows that the queue keeps their
    // order.
    EXPECT_EQ(order, (QStringList{"First", "Second"}));

    // A file that is gone fails with its error, no fallback; one that opens as nothing gives the fallback.
    const Result gone = preview(folder->filePath(QStringLiteral("Gone.tltemplate")));
    EXPECT_FALSE(gone.image);
    EXPECT_EQ(gone.error.code(), kit::ErrorCode::FileReadNoSuchFile);
    const QString damaged = folder->filePath(QStringLiteral("Damaged.tltemplate"));
    // Starts with the zip signature but holds no archive, so the file can be read and still opens
    // as nothing.
    ASSERT_TRUE(writeFile(damaged, "PK\x03\x04 damaged"));
    const Result fallback = preview(damaged);
    EXPECT_TRUE(fallback.error.isNull());
    ASSERT_TRUE(fallback.image);
    EXPECT_EQ(fallback.image->size(), QSize(64, 64)) << "the fallback of the picker's size";

    // An encrypted file is never opened for its picture: no password is asked for.
    const QString secret = folder->filePath(QStringLiteral("Secret.tltemplate"));
    ASSERT_TRUE(writeFile(secret, QByteArray("TandrelEncrypted") + QByteArray(64, '\x01')));
    const Result encrypted = preview(secret);
    EXPECT_TRUE(encrypted.error.isNull());
    ASSERT_TRUE(encrypted.image);
    EXPECT_EQ(encrypted.image->size(), QSize(64, 64));
    // Covers the missing and the damaged file as well: their outcomes reach the callback and no
    // alert is raised.
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(Previews, TheSquarePreviewRefusesTheMainThread) {
    const QString file = writeOutline(QStringLiteral("Rows"), 3);
    // Catches the assertion that the call on the main thread sets off, so the test can check it.
    VBDiagnosticCapture capture;
    EXPECT_TRUE(TLDocumentController::fullSizeDocumentPreviewForResource(QUrl::fromLocalFile(file),
                                                                         kit::Appearance::Light, true)
                    .isNull());
    EXPECT_FALSE(capture.assertionMessages().isEmpty());

    // From another thread it renders, the main thread serving the rendering meanwhile.
    QImage rendered;
    // Atomic because the worker sets it while the main thread polls it. It is set after rendered
    // is assigned, and rendered is read after join().
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        rendered = TLDocumentController::fullSizeDocumentPreviewForResource(QUrl::fromLocalFile(file),
                                                                            kit::Appearance::Light, true);
        finished = true;
    });
    const QDeadlineTimer deadline(60000);
    // Joining straight away would block the main thread, which the worker needs for the rendering,
    // so events are processed until the worker is done.
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_FALSE(rendered.isNull());
}

} // namespace
