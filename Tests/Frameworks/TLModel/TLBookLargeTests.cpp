// An outline whose contents pass 512 MiB, the size a million rows reach, saved as one file and opened again: what
// the program writes it must read. Made at run time in a temporary folder; skipped where the disk or the caller
// says there is no room (TANDREL_SKIP_LARGE_TESTS=1, or `ctest -LE large`).
#include "Tests/Frameworks/TLModel/BookFixture.h"

#include "Frameworks/VeskUnzip/VUUnzipArchive.h"

#include <QRandomGenerator>
#include <QStorageInfo>

namespace {

constexpr int kRows = 20000;
constexpr int kNoteLength = 28000; // 20,000 notes of 28,000 characters: over 512 MiB of contents

TEST_F(BookFixture, AOneFileOutlineOverHalfAGigabyteOpensAgain) {
    if (qEnvironmentVariableIntValue("TANDREL_SKIP_LARGE_TESTS"))
        GTEST_SKIP() << "large tests are switched off";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (QStorageInfo(dir.path()).bytesAvailable() < (qint64(3) << 30))
        GTEST_SKIP() << "less than 3 GiB free for the temporary outline";

    // Words in a random order: text that compresses as prose does, not as a bomb.
    static const char* const words[] = {"plan ", "write ", "review ", "ship ", "call ",
                                        "buy ",  "fix ",   "draft ",  "meet ", "read "};
    QRandomGenerator random(7);
    QString note;
    note.reserve(kNoteLength + 8);
    for (int i = 0; i < kRows; ++i) {
        note.clear();
        while (note.size() < kNoteLength)
            note += QLatin1String(words[random.bounded(10)]);
        TLItem* row = add(outline().rootItem(), QStringLiteral("Row %1").arg(i));
        row->importerLoadValue(text(note), schema().noteColumn());
    }

    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Large.tloutline")));
    {
        auto wrapper = write(TLUTI::tloutlinePackage());
        ASSERT_TRUE(wrapper);
        ASSERT_TRUE(wrapper->writeToURL(url, kit::FileWrapper::WritingAtomic));
    }
    {
        kit::Error error;
        auto archive = VUUnzipArchive::initWithPath(url.toLocalFile(), &error);
        ASSERT_TRUE(archive) << error.localizedDescription().toStdString();
        const std::optional<VUUnzipEntry> contents = archive->entryNamed(QStringLiteral("contents.xml"));
        ASSERT_TRUE(contents);
        EXPECT_GT(contents->uncompressedSize(), qint64(512) << 20);
    }

    kit::Error error;
    TLBook copy;
    ASSERT_TRUE(copy.readFromURL(url, {}, nullptr, nullptr, nullptr, &error))
        << error.localizedDescription().toStdString() << ": " << error.localizedFailureReason().toStdString();
    const auto& rows = copy.outline()->rootItem()->children();
    ASSERT_EQ(rows.size(), size_t(kRows));
    for (const size_t index : {size_t(0), size_t(kRows / 2), size_t(kRows - 1)}) {
        const TLItem* original = outline().rootItem()->children()[index].get();
        EXPECT_EQ(rows[index]->displayStringForOutlineColumn(), original->displayStringForOutlineColumn());
        EXPECT_EQ(rows[index]->displayStringForColumn(copy.outline()->baseSchema()->noteColumn()),
                  original->displayStringForColumn(schema().noteColumn()));
    }
}

} // namespace
