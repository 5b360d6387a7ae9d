/*
 * Tests reading zip archives and turning a zipped document into a package of file wrappers.
 * Archives are built in memory by makeZip with libzip, sometimes altered byte by byte, and handed
 * to openData. Some faults are found on opening, such as a bad entry name or a truncated archive;
 * others, such as size caps, compression ratio and checksums, show only when an entry is read.
 * That is why many tests first assert that the archive opened and then expect empty data and a
 * particular error code. The package tests go through the same steps in one call, so there any
 * fault refuses the whole package.
 */
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Frameworks/VeskUnzip/VUUnzippedFileWrapper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// One entry to write. With stored set the data goes in uncompressed, so its bytes can be found
// unchanged in the finished archive.
struct Item {
    QByteArray name;
    QByteArray data; // ignored for directories (names ending with "/")
    bool stored = false;
};

// Writes a zip with libzip and returns its bytes.
QByteArray makeZip(const QList<Item>& items) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int status = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    EXPECT_NE(archive, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is noted
    // above and an empty archive returned.
    if (!archive)
        return {};
    for (const Item& item : items) {
        if (item.name.endsWith('/')) {
            // The trailing slash is only this test's mark for a directory; it is cut off here
            // because libzip appends its own to the stored name.
            EXPECT_GE(zip_dir_add(archive, item.name.chopped(1).constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // libzip reads the buffer at zip_close; the items outlive that.
        zip_source_t* source = zip_source_buffer(archive, item.data.constData(), zip_uint64_t(item.data.size()), 0);
        // Once added, the source belongs to the archive, so it is not freed here.
        const zip_int64_t index = zip_file_add(archive, item.name.constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << item.name.constData();
        if (item.stored)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // libzip writes the file on closing, so it can be read back only after this.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QFile::decodeName(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Opens from bytes with no path. The description stands in for a file name in error messages,
// which a test below looks for.
std::unique_ptr<VUUnzipArchive> openData(const QByteArray& data, kit::Error* error, const VUUnzipLimits& limits = {}) {
    return VUUnzipArchive::initWithPath({}, data, QStringLiteral("document thumbnail"), error, limits);
}

// A small document covering the kinds of entry that matter: compressed files, one stored file and
// an explicit directory.
const QList<Item> DocumentItems = {
    {"contents.xml", "<outline><root/></outline>"},
    {"previews/", {}},
    {"previews/256x128.png", QByteArray(300, 'p')},
    {"previews/64x32.png", "small", true},
    {"metadata.xml", "<plist/>"},
};

TEST(VUUnzipArchive, ListsAndReadsANormalArchive) {
    const QList<Item> items = DocumentItems;
    kit::Error error;
    auto archive = openData(makeZip(items), &error);
    ASSERT_TRUE(archive) << qPrintable(error.localizedDescription());

    QStringList names;
    for (const auto& entry : archive->entries())
        names.append(entry.name());
    EXPECT_EQ(names,
              (QStringList{"contents.xml", "previews/", "previews/256x128.png", "previews/64x32.png", "metadata.xml"}));
    EXPECT_TRUE(archive->entries()[1].isDirectory());
    EXPECT_FALSE(archive->entries()[2].isDirectory());
    EXPECT_EQ(archive->entries()[2].uncompressedSize(), 300);
    // 26 bytes of contents, 300 and 5 of previews and 8 of metadata make 339; the directory adds
    // nothing.
    EXPECT_EQ(archive->declaredUncompressedSize(), 26 + 300 + 5 + 8);

    // The prefix also matches the directory entry itself, which comes first, so the two files are
    // at 1 and 2.
    const auto previews = archive->entriesWithNamePrefix(QStringLiteral("previews/"));
    ASSERT_EQ(previews.size(), 3);
    EXPECT_EQ(previews[1].name(), "previews/256x128.png");
    EXPECT_EQ(archive->dataForEntry(previews[1], &error), QByteArray(300, 'p'));
    EXPECT_EQ(archive->dataForEntry(previews[2], &error), "small");
    // Reading a directory gives empty data, and the check at the end shows that this is not an
    // error.
    EXPECT_TRUE(archive->dataForEntry(previews[0], &error).isEmpty());
    EXPECT_EQ(archive->dataForEntryNamed(QStringLiteral("contents.xml"), &error), "<outline><root/></outline>");
    EXPECT_TRUE(error.isNull());
}

TEST(VUUnzipArchive, OpensFromAPath) {
    const QList<Item> items = DocumentItems;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Outline.tdl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the same bytes the in-memory tests use, so only the way of opening differs.
    file.write(makeZip(items));
    file.close();

    kit::Error error;
    auto archive = VUUnzipArchive::initWithPath(path, &error);
    ASSERT_TRUE(archive) << qPrintable(error.localizedDescription());
    EXPECT_EQ(archive->path(), path);
    EXPECT_EQ(archive->entries().size(), 5);
    EXPECT_EQ(archive->dataForEntryNamed(QStringLiteral("metadata.xml"), &error), "<plist/>");
}

TEST(VUUnzipArchive, MissingFileGivesTheFileError) {
    kit::Error error;
    EXPECT_FALSE(VUUnzipArchive::initWithPath(QStringLiteral("/nonexistent/Outline.tdl"), &error));
    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile));
    EXPECT_EQ(error.userInfo().value(kit::FilePathErrorKey).toString(), "/nonexistent/Outline.tdl");
}

TEST(VUUnzipArchive, MissingEntryIsAnError) {
    const QList<Item> items = {{"a.txt", "a"}};
    auto archive = openData(makeZip(items), nullptr);
    ASSERT_TRUE(archive);
    kit::Error error;
    // Looking an entry up finds nothing without reporting why; reading it by name is what gives
    // the error.
    EXPECT_FALSE(archive->entryNamed(QStringLiteral("b.txt")));
    EXPECT_TRUE(archive->dataForEntryNamed(QStringLiteral("b.txt"), &error).isEmpty());
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorNoSuchEntry));
    // An entry value made up by the caller is not read blindly by index.
    EXPECT_TRUE(archive->dataForEntry(VUUnzipEntry(0, QStringLiteral("other"), 1, 1), &error).isEmpty());
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorNoSuchEntry));
}

// Entry names ------------------------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    bool safe;
};

// Each name is tried twice: by the name check alone, and as the second entry of a real archive.
class EntryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNames, AreCheckedOnTheirOwnAndInAnArchive) {
    const NameCase c = GetParam();
    EXPECT_EQ(VUUnzipArchive::isSafeEntryName(QString::fromUtf8(c.name)), c.safe);

    // The first entry is a good one, so a refusal shows that one bad name turns down the archive
    // as a whole, already on opening.
    const QList<Item> items = {{"contents.xml", "<outline/>"}, {c.name, "x"}};
    kit::Error error;
    auto archive = openData(makeZip(items), &error);
    EXPECT_EQ(bool(archive), c.safe) << c.name;
    if (!c.safe) {
        EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorUnsafeEntryName));
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(c.name)));
    }
}

// A path component that is exactly ".." is refused wherever it stands, as are a leading slash, a
// backslash and a drive letter. Dots within a longer component are ordinary characters, so
// "a..b.png", "..hidden" and "..." pass, and so do names beyond ASCII.
INSTANTIATE_TEST_SUITE_P(VUUnzipArchive, EntryNames,
                         ::testing::Values(NameCase{"../evil", false}, NameCase{"previews/../../evil", false},
                                           NameCase{"a/..", false}, NameCase{"/etc/passwd", false},
                                           NameCase{"..\\evil", false}, NameCase{"previews\\x.png", false},
                                           NameCase{"C:evil", false}, NameCase{"..", false},
                                           NameCase{"previews/a..b.png", true}, NameCase{"..hidden", true},
                                           NameCase{"a/.../b", true}, NameCase{"Ünïcode/名前.txt", true}));

// Sizes ------------------------------------------------------------------------------------------------------

TEST(VUUnzipArchive, EntryOverTheCapIsRefused) {
    const QList<Item> items = {{"big.bin", QByteArray(5000, '\0')}, {"small.bin", QByteArray(100, 's')}};
    kit::Error error;
    // The first limit is for a single entry and the second for the total. The 5000 byte entry
    // exceeds 1000, yet the archive opens, since the cap is applied when the entry is read.
    auto archive = openData(makeZip(items), &error, {1000, 1 << 20});
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->dataForEntryNamed(QStringLiteral("big.bin"), &error).isEmpty());
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorTooLarge));
    // Cleared so that the null check below speaks for the second read alone; the refusal of one
    // entry must not spoil the next.
    error = {};
    EXPECT_EQ(archive->dataForEntryNamed(QStringLiteral("small.bin"), &error).size(), 100);
    EXPECT_TRUE(error.isNull());
}

TEST(VUUnzipArchive, TotalCapCountsEverythingRead) {
    const QList<Item> items = {{"a", QByteArray(600, 'a')}, {"b", QByteArray(600, 'b')}};
    kit::Error error;
    // Each entry of 600 bytes is under the cap of 1000 for one entry, but the second read would
    // bring the total to 1200.
    auto archive = openData(makeZip(items), &error, {1000, 1000});
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->dataForEntryNamed(QStringLiteral("a"), &error).size(), 600);
    EXPECT_TRUE(archive->dataForEntryNamed(QStringLiteral("b"), &error).isEmpty());
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorTooLarge));
}

// Past the size a real entry reaches uncompressed, what holds a bomb back is its compression ratio.
TEST(VUUnzipArchive, LargeEntriesAreHeldToTheCompressionRatio) {
    QByteArray prose;
    // A fixed seed gives the same text on each run, and so the same compressed size. The unsigned
    // arithmetic wraps around by definition.
    quint32 seed = 1;
    while (prose.size() < 5000) { // text that compresses about as much as a document's
        seed = seed * 1103515245u + 12345u;
        // The upper bits choose a start from 0 to 39 in a string of 52 characters, so seven
        // characters can be taken each time. The first step gives 16838, hence start 38 and "aft
        // mee". The loop stops at 5005 bytes after 715 pieces.
        prose += QByteArray("plan write review ship call buy fix draft meet read ").mid(int(seed >> 16) % 40, 7);
    }
    const QList<Item> items = {
        {"zeros.bin", QByteArray(5000, '\0')}, {"prose.txt", prose}, {"small.bin", QByteArray(900, '\0')}};
    // Both caps are 1 MiB, far above these entries, so only the ratio can refuse one.
    VUUnzipLimits limits{qint64(1) << 20, qint64(1) << 20};
    limits.ratioCheckedAbove = 1000;
    // An entry of 5000 bytes must then take up at least 250 compressed. The zeros shrink to far
    // less and are refused, while the prose stays within the ratio. The 900 zeros are below the
    // 1000 from which the ratio is checked, so they are admitted however well they compress.
    limits.maxCompressionRatio = 20;
    kit::Error error;
    auto archive = openData(makeZip(items), &error, limits);
    ASSERT_TRUE(archive);
    const struct {
        const char* name;
        bool admitted;
    } cases[] = {{"zeros.bin", false}, {"prose.txt", true}, {"small.bin", true}};
    for (const auto& c : cases) {
        // Without this the error of zeros.bin would still be set when the admitted entries are
        // checked.
        error = {};
        const QByteArray data = archive->dataForEntryNamed(QString::fromLatin1(c.name), &error);
        EXPECT_EQ(!data.isEmpty(), c.admitted) << c.name;
        EXPECT_EQ(error.is(VUUnzipErrorDomain, VUUnzipErrorTooLarge), !c.admitted) << c.name;
    }
    // What the program writes passes the defaults: a 600 MB document compressed tenfold.
    EXPECT_TRUE(VUUnzipLimits().admitsEntry(qint64(600) << 20, qint64(60) << 20));
    // The same size from a single MiB is a ratio of 600, which the defaults refuse.
    EXPECT_FALSE(VUUnzipLimits().admitsEntry(qint64(600) << 20, qint64(1) << 20));
    // Here the ratio is a mere 1.25, so it is the size of 5 GiB that is refused.
    EXPECT_FALSE(VUUnzipLimits().admitsEntry(qint64(5) << 30, qint64(4) << 30));
}

// Overwrites every declared uncompressed size of the entry (local header and central directory).
void patchDeclaredSize(QByteArray& zipData, quint32 size) {
    // Finds each record by its signature and writes the size at the given offset from it, lowest
    // byte first as zip stores numbers: 10 becomes 0A 00 00 00. The search would also match a
    // signature inside an entry's data, so the data must not contain one.
    const auto patch = [&](const QByteArray& signature, int offset) {
        for (qsizetype at = zipData.indexOf(signature); at >= 0; at = zipData.indexOf(signature, at + 4))
            for (int i = 0; i < 4; ++i)
                zipData[at + offset + i] = char((size >> (8 * i)) & 0xff);
    };
    // The uncompressed size sits 22 bytes into a local header but 24 into a central directory
    // record, which has an extra version field before it. Both are patched so that the two
    // declarations agree.
    patch(QByteArrayLiteral("PK\x03\x04"), 22);
    patch(QByteArrayLiteral("PK\x01\x02"), 24);
}

TEST(VUUnzipArchive, EntryUnpackingToMoreThanItDeclaresIsRefused) {
    // A bomb that declares a tiny size: the bytes actually unpacked are held to the declaration.
    const QList<Item> items = {{"bomb.bin", QByteArray(1 << 20, '\0')}};
    QByteArray data = makeZip(items);
    patchDeclaredSize(data, 10);
    kit::Error error;
    // The declared 10 bytes are well within both caps of 1000, so the caps do not stop this entry
    // before it is unpacked.
    auto archive = openData(data, &error, {1000, 1000});
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries()[0].uncompressedSize(), 10);
    EXPECT_TRUE(archive->dataForEntry(archive->entries()[0], &error).isEmpty());
    // The error is damage and not excess size, because the entry breaks its own declaration.
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorDamaged)) << qPrintable(error.localizedFailureReason());
}

// Damage -----------------------------------------------------------------------------------------------------

TEST(VUUnzipArchive, TruncatedArchiveIsDamaged) {
    const QList<Item> items = DocumentItems;
    const QByteArray data = makeZip(items);
    // The lengths leave just the first signature, half of the archive, and all but the last 10
    // bytes, which cuts into the closing record. Each piece still begins like a zip, which is why
    // it counts as damaged and not as some other kind of data.
    for (qsizetype length : {qsizetype(4), data.size() / 2, data.size() - 10}) {
        kit::Error error;
        EXPECT_FALSE(openData(data.left(length), &error)) << length;
        EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorDamaged)) << length;
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

TEST(VUUnzipArchive, OtherDataIsNotAZipArchive) {
    for (const QByteArray& data :
         {QByteArray(), QByteArray("<?xml version=\"1.0\"?><outline/>"), QByteArray(40, 'z')}) {
        kit::Error error;
        EXPECT_FALSE(openData(data, &error));
        EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorNotAZipArchive)) << data.constData();
        // The description given to openData has to reach the user's message, as there is no path
        // to name.
        EXPECT_TRUE(error.localizedDescription().contains("document thumbnail"));
    }
}

TEST(VUUnzipArchive, CorruptEntryDataFailsItsCheck) {
    const QByteArray content(2000, 'c');
    // Stored uncompressed, so that the content can be located in the archive and altered without
    // upsetting a compressed stream.
    const QList<Item> items = {{"contents.xml", content, true}};
    QByteArray data = makeZip(items);
    const qsizetype at = data.indexOf(content);
    ASSERT_GE(at, 0);
    // Changes one byte in the middle of the data. The headers and sizes stay right, so the archive
    // still opens and only the entry's checksum can reveal the change on reading.
    data[at + 1000] = 'X';
    kit::Error error;
    auto archive = openData(data, &error);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->dataForEntryNamed(QStringLiteral("contents.xml"), &error).isEmpty());
    EXPECT_TRUE(error.is(VUUnzipErrorDomain, VUUnzipErrorDamaged));
}

// Unzipped packages -----------------------------------------------------------------------------------------

TEST(VUUnzippedFileWrapper, ZippedDocumentBecomesItsPackage) {
    // "previews/" has an entry of its own, while "resources" and "audio" are merely implied by a
    // file's path; both kinds must end up as folders.
    const QList<Item> items = {{"contents.xml", "<outline/>"},
                               {"previews/", {}},
                               {"previews/256x128.png", "png"},
                               {"resources/audio/a.m4a", "aac"}};
    const auto file = kit::FileWrapper::regularFileWithContents(makeZip(items), QStringLiteral("Outline.tdl"));
    kit::Error error;
    const auto package = unzippedFileWrapper(*file, &error);
    ASSERT_TRUE(package) << qPrintable(error.localizedDescription());
    ASSERT_TRUE(package->isDirectory());
    EXPECT_EQ(package->fileWrappers().keys(), (QStringList{"contents.xml", "previews", "resources"}));
    EXPECT_EQ(package->fileWrapperForKey("contents.xml")->regularFileContents(), "<outline/>");
    const auto previews = package->fileWrapperForKey("previews");
    ASSERT_TRUE(previews && previews->isDirectory());
    EXPECT_EQ(previews->fileWrapperForKey("256x128.png")->regularFileContents(), "png");
    // Neither folder was listed in the archive, so they were made on the way to the file.
    const auto audio = package->fileWrapperForKey("resources")->fileWrapperForKey("audio");
    ASSERT_TRUE(audio);
    // The wrapper is named by the last component alone, not by the full entry name.
    EXPECT_EQ(audio->fileWrapperForKey("a.m4a")->filename(), "a.m4a");
}

TEST(VUUnzippedFileWrapper, RefusesWhatIsNoSoundArchive) {
    // An input that must not become a package, with the limits to apply and the error code
    // expected for it.
    struct Case {
        const char* what;
        std::shared_ptr<kit::FileWrapper> wrapper;
        VUUnzipLimits limits;
        int code;
    };
    // Both names are acceptable by themselves, but "a" cannot be a file and the folder of "b" at
    // once.
    const QList<Item> conflicting = {{"a", "file"}, {"a/b", "under a file"}};
    // Together 1200 bytes against a total of 1000. Unpacking the package reads both entries, so
    // the call fails although either would fit alone.
    const QList<Item> large = {{"a", QByteArray(600, 'a')}, {"b", QByteArray(600, 'b')}};
    const QList<Item> escaping = {{"../a", "x"}};
    const Case cases[] = {
        {"plain XML", kit::FileWrapper::regularFileWithContents("<outline/>", "x.tdl"), {}, VUUnzipErrorNotAZipArchive},
        {"a folder", kit::FileWrapper::directoryWithFileWrappers(), {}, VUUnzipErrorNotAZipArchive},
        {"a file where a folder must go",
         kit::FileWrapper::regularFileWithContents(makeZip(conflicting), "x"),
         {},
         VUUnzipErrorDamaged},
        {"over the total cap",
         kit::FileWrapper::regularFileWithContents(makeZip(large), "x"),
         {1000, 1000},
         VUUnzipErrorTooLarge},
        {"an escaping name",
         kit::FileWrapper::regularFileWithContents(makeZip(escaping), "x"),
         {},
         VUUnzipErrorUnsafeEntryName},
    };
    // The code is checked along with the refusal, so a case that fails for the wrong reason does
    // not pass; the label tells which one it was.
    for (const Case& c : cases) {
        kit::Error error;
        EXPECT_FALSE(unzippedFileWrapper(*c.wrapper, &error, c.limits)) << c.what;
        EXPECT_TRUE(error.is(VUUnzipErrorDomain, c.code)) << c.what << ": " << error.code();
    }
}

} // namespace
