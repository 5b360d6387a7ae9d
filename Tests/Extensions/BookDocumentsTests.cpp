// The two programs on documents the book itself wrote, in each form it writes.
#include "Frameworks/TLDataTypes/TLPopulation.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSaveConfiguration.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskStyle/VSNamedStyle.h"
#include "Frameworks/VeskStyle/VSNamedStyleList.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// What a child process left behind. An exitCode of -1 stands for a crash, so a test that expects 0
// or 1 can't take a crash for an ordinary exit.
struct ProcessRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Blocks for up to 60 seconds. A program that can't be started or doesn't finish in that time
// fails the expectation, but the function still goes on and returns what it has.
ProcessRun run(const char* program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // The exit code means something only after a normal exit, hence the check of the exit status
    // before it is read.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Encodes a plain image in memory. The buffer has to be opened for writing before the image is
// saved through it, and it writes straight into data.
QByteArray png(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Holds one book with a small known outline: Alpha with the child Beta, then Gamma. The counts,
// titles and text the tests expect all follow from what the constructor puts in, so a change there
// has to be carried into them.
class BookDocumentsTest : public ::testing::Test {
protected:
    BookDocumentsTest()
        : book(&undo, &center) {
        // Undo registration stays off while the sample is built and goes on again at the end of
        // the constructor, so the setup itself can't be undone. The two calls belong together.
        undo.setGroupsByEvent(false);
        undo.disableUndoRegistration();
        TLOutline& outline = *book.outline();
        TLSchema& schema = *outline.baseSchema();
        outline.setOutlineTitle(QStringLiteral("Plan"));
        auto cost = TLColumn::create(TLNumberColumnType::shared(), &schema, QStringLiteral("cost"));
        cost->setTitle(QStringLiteral("Cost"));
        schema.addColumn(cost);
        auto heading = VSNamedStyle::create(outline.styleContext(), QStringLiteral("Heading"));
        outline.styleContext()->namedStyleList().appendStyle(heading);

        TLItem* alpha = add(outline.rootItem(), QStringLiteral("Alpha"));
        // The metadata test looks for this number as "12.5" in the indexed text.
        alpha->importerLoadValue(12.5, cost.get());
        // Alpha is the only row given a state. That makes the expected one checked row, with Beta
        // and Gamma counted as the two unchecked ones.
        alpha->importerLoadValue(QVariant::fromValue(TLPopulation::newPopulationWithState(TLPopulation::Checked)),
                                 schema.statusColumn());
        // A child of Alpha, which is what takes the depth of the outline to 2.
        add(alpha, QStringLiteral("Beta"));
        add(outline.rootItem(), QStringLiteral("Gamma"));
        book.setMetadataValue(QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")}, TLBookMetadataAuthorsKey);
        undo.enableUndoRegistration();
    }

    // Appends a row with the given topic and returns it without ownership. The local handle ends
    // with the call, so the pointer is good only as long as the tree holds the row.
    TLItem* add(TLItem* parent, const QString& topic) {
        TLSchema& schema = *book.outline()->baseSchema();
        auto item = TLItem::create(&schema);
        item->importerLoadValue(QVariant::fromValue(std::make_shared<TLTextStorage>(topic, nullptr)),
                                schema.outlineColumn());
        parent->importerAppendChildItem(item);
        return item.get();
    }

    // Saves the book as type to name, with previews of the given sizes.
    QString save(const QString& name, const QString& type, const QList<QSize>& previews) {
        auto configuration = TLSaveConfiguration::initWithFileType(type);
        EXPECT_TRUE(configuration);
        kit::Error error;
        auto wrapper = book.fileWrapperWithConfiguration(
            *configuration, TLBookSaveTypeSaveAs, name, nullptr, {},
            [&](TLPreviewAdder& adder) {
                // Adds the previews in the order of the list. An empty list gives a document
                // without any preview.
                for (const QSize& size : previews)
                    adder.addPreviewImageData(png(size), QStringLiteral("public.png"), uint(size.width()),
                                              uint(size.height()));
            },
            &error);
        EXPECT_TRUE(wrapper) << qPrintable(error.localizedDescription());
        const QString path = dir.filePath(name);
        // The wrapper is tested again because the expectation above doesn't stop the function.
        // After a failed save this one fails too, instead of using a null wrapper.
        EXPECT_TRUE(wrapper && wrapper->writeToURL(QUrl::fromLocalFile(path), {}, {}, &error))
            << qPrintable(error.localizedDescription());
        return path;
    }

    QTemporaryDir dir;
    kit::UndoManager undo;
    kit::NotificationCenter center;
    // Declared last because it is constructed with the addresses of undo and center. Members are
    // destroyed in reverse order, so the book goes before the two objects it was given.
    TLBook book;
};

} // namespace

// Runs the thumbnailer on a package, a flat file given as a URL, a file without previews and an
// encrypted file.
TEST_F(BookDocumentsTest, ThumbnailsOfEveryForm) {
    const QString package = save("Package.tloutline", TLUTI::tloutlinePackage(), {QSize(320, 240), QSize(640, 480)});
    const QString flat = save("Flat.tloutline", TLUTI::tloutline(), {QSize(640, 480), QSize(200, 400)});
    const QString bare = save("Bare.tloutline", TLUTI::tloutline(), {});
    // The password applies to the book, and so to every later save. The plain forms have to be
    // saved before this line.
    book.setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw")));
    const QString encrypted = save("Secret.tloutline", TLUTI::tloutline(), {QSize(640, 480)});

    struct Case {
        QString input;
        int exitCode;
        QSize size;
    };
    // With a limit of 128, a 640 by 480 preview becomes 128 by 96, since 480 * 128 / 640 = 96. The
    // flat file must give the same, so its 200 by 400 preview, which would come out as 64 by 128,
    // must not be chosen. The encrypted file's 98 by 128 doesn't have the 4:3 shape of its
    // preview, so the picture there can't be that preview.
    const QList<Case> cases = {
        {package, 0, QSize(128, 96)},
        {QUrl::fromLocalFile(flat).toString(), 0, QSize(128, 96)},
        {bare, 1, QSize()},
        {encrypted, 0, QSize(98, 128)},
    };
    for (const Case& c : cases) {
        const QString output = dir.filePath(QStringLiteral("thumbnail.png"));
        // All cases share one output name. Removing the old picture ensures that the size read
        // below comes from the present run.
        QFile::remove(output);
        const ProcessRun result = run(TANDREL_THUMBNAILER_PATH, {"-s", "128", c.input, output});
        EXPECT_EQ(result.exitCode, c.exitCode) << qPrintable(c.input) << qPrintable(result.err);
        if (c.exitCode == 0)
            EXPECT_EQ(QImageReader(output).size(), c.size) << qPrintable(c.input);
        else
            EXPECT_FALSE(result.err.isEmpty());
    }
}

TEST_F(BookDocumentsTest, MetadataOfEveryForm) {
    // One form has a preview and the other has none, yet both must give the same metadata.
    const QStringList paths = {save("Package.tloutline", TLUTI::tloutlinePackage(), {QSize(64, 48)}),
                               save("Flat.tloutline", TLUTI::tloutline(), {})};
    for (const QString& path : paths) {
        const ProcessRun result = run(TANDREL_METADATA_PATH, {path});
        // Stops the test on failure, as the checks below need the JSON of a successful run.
        ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);
        EXPECT_EQ(result.err, QString());
        const QJsonObject json = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(json.value("kMDItemTitle").toString(), "Plan");
        const QString text = json.value("kMDItemTextContent").toString();
        EXPECT_TRUE(text.contains("Alpha") && text.contains("Beta") && text.contains("Gamma") && text.contains("12.5"))
            << qPrintable(text);
        // Alpha, Beta and Gamma make three, of which one is checked and two are not.
        EXPECT_EQ(json.value("com_veskgroup_Tandrel_ItemCount").toInt(), 3);
        EXPECT_EQ(json.value("com_veskgroup_Tandrel_MaxItemDepth").toInt(), 2);
        EXPECT_EQ(json.value("com_veskgroup_Tandrel_CheckedItemCount").toInt(), 1);
        EXPECT_EQ(json.value("com_veskgroup_Tandrel_UncheckedItemCount").toInt(), 2);
        // Asks only that Cost is among the titles, because the schema has columns of its own as
        // well, such as the outline and status columns.
        EXPECT_TRUE(json.value("com_veskgroup_Tandrel_ColumnTitles").toArray().contains(QJsonValue("Cost")));
        EXPECT_EQ(json.value("com_veskgroup_Tandrel_NamedStyles").toArray(), QJsonArray({"Heading"}));
        EXPECT_EQ(json.value("kMDItemAuthors").toArray(), QJsonArray({"Ann", "Bo"}));
    }

    // Set after the loop's documents are saved, or they would be encrypted too.
    book.setEncryptionSettings(VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw")));
    const ProcessRun result = run(TANDREL_METADATA_PATH, {save("Secret.tloutline", TLUTI::tloutline(), {})});
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
    EXPECT_EQ(result.out, "{}\n"); // nothing of an encrypted document is indexed
}
