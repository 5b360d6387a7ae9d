/*
 * Feeds damaged, oversized or unfamiliar documents to TLBook and checks which error comes back and
 * what the book holds afterwards. Small builders make the input in memory as a package folder, a
 * flat file or a zip, and a table pairs such inputs with the expected error code, so that one
 * parameterised body covers them through readFromFileWrapper. The tests after it cover input that
 * must still open, and those that depend on file sizes, names or leftovers write real files into a
 * temporary folder and go through readFromURL. Books are made afresh inside the tests, so no state
 * passes from one test to another.
 */
#include "BookFixture.h"

#include "Frameworks/TLModel/TLBookArchive.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"

#include <zip.h>

#include <sys/time.h>

#include <ctime>

namespace {

// A document in its folder form: the bytes go in unchecked under the name the book looks for, so a
// case decides freely how broken they are.
std::shared_ptr<kit::FileWrapper> packageWith(const QByteArray& contents) {
    auto package = kit::FileWrapper::directoryWithFileWrappers();
    package->addRegularFile(contents, QStringLiteral("contents.xml"));
    return package;
}

// Builds a one-entry zip in memory with libzip, because the cases need entry names and damage that
// an ordinary save would not produce. The name is stored as given, "../contents.xml" included.
QByteArray zipWithEntry(const char* name, const QByteArray& data) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // ZIP_TRUNCATE starts an empty archive instead of trying to parse the empty buffer as an
    // existing zip.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // Closing the archive releases its reference to the buffer. This extra one keeps the finished
    // bytes readable afterwards, and the zip_source_free below gives it back.
    zip_source_keep(buffer);
    // The last 0 tells libzip not to take ownership of the bytes. It reads them only when the
    // archive is closed, so data must stay alive until then.
    zip_file_add(archive, name, zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0), 0);
    // The entry and the central directory are written here; before this call the buffer holds no
    // zip.
    zip_close(archive);
    zip_source_open(buffer);
    // Seeking to the end and asking for the position gives the length, so the result can be
    // allocated at its exact size before the second seek goes back to read it.
    zip_source_seek(buffer, 0, SEEK_END);
    QByteArray out(qsizetype(zip_source_tell(buffer)), Qt::Uninitialized);
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), zip_uint64_t(out.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// Well-formed XML with rows inside rows, so that only the depth can be objected to. Each row adds
// two element levels: a depth of 2 gives item, children, item, children, then the four closing
// tags in reverse.
QByteArray deepNesting(int depth) {
    QByteArray xml = "<outline version=\"2\"><root>";
    for (int i = 0; i < depth; ++i)
        xml += "<item><children>";
    for (int i = 0; i < depth; ++i)
        xml += "</children></item>";
    return xml + "</root></outline>";
}

// The columns get distinct ids, c0 up to c(count - 1), and a known type, so neither the duplicate
// check nor the type check can answer before the limit on their number does.
QByteArray manyColumns(int count) {
    QByteArray xml = "<outline><columns>";
    for (int i = 0; i < count; ++i)
        xml += "<column id=\"c" + QByteArray::number(i) + "\" type=\"com.veskgroup.tandrel.column-type.number\"/>";
    return xml + "</columns><root/></outline>";
}

// One row of the table: a test name, an input and the expected code.
struct BadCase {
    const char* name;
    // A function rather than a finished wrapper, so the input is built only when its own test
    // runs, the large and the encrypted ones included.
    std::function<std::shared_ptr<kit::FileWrapper>()> wrapper;
    int code; // of TLModelErrorDomain
};

// Needs no members of its own; it only gives the parameterised test a suite to which the table can
// be attached.
class TLBookBadInputTest : public ::testing::TestWithParam<BadCase> {};

// One number column with the id "n", to which the value cases refer. The duplicateColumn case cuts
// off the enclosing tags by their length, so the two must change together.
const QByteArray kColumns =
    "<columns><column id=\"n\" role=\"user\" type=\"com.veskgroup.tandrel.column-type.number\"/>"
    "</columns>";

} // namespace

// Runs once for each row of the table. The checks are EXPECT, so a wrong domain, a wrong code and
// a lost outline all show up in the same run.
TEST_P(TLBookBadInputTest, GivesAClearErrorAndKeepsTheBook) {
    TLBook book;
    // Taken before reading, to show below that a failed read does not swap in a half-built
    // outline. The comparison is of addresses, not of contents.
    const TLOutline* before = book.outline();
    kit::Error error;
    // The same password that seals the truncatedEncryptedFile case, so the failure there comes
    // from the missing bytes and not from a wrong password.
    ScriptedPasswords delegate({QStringLiteral("pw")});
    EXPECT_FALSE(book.readFromFileWrapper(GetParam().wrapper(), {}, nullptr, nullptr, &delegate, &error));
    // Codes have a meaning only within their domain, so the domain is checked as well.
    EXPECT_EQ(error.domain(), TLModelErrorDomain) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(error.code(), GetParam().code) << error.localizedFailureReason().toStdString();
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(book.outline(), before);
}

// The names become part of the test names, for which gtest requires them to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TLBookBadInputTest,
    ::testing::Values(
        BadCase{"malformedXML", [] { return packageWith("<outline><root><item></root>"); }, TLModelErrorMalformedFile},
        BadCase{"truncatedXML", [] { return packageWith("<outline version=\"2\"><root><item id=\"a\">"); },
                TLModelErrorMalformedFile},
        BadCase{"entityDeclaration",
                [] {
                    // Expanded, b would be four times the ten characters of a, just 40. The input
                    // is tiny, so the expected code is the one for a malformed file and not the
                    // one for size.
                    return packageWith("<!DOCTYPE outline [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                       "<outline><root><item><values><text><p><run><lit>&b;</lit></run></p></text>"
                                       "</values></item></root></outline>");
                },
                TLModelErrorMalformedFile},
        BadCase{"externalEntity",
                [] {
                    // The entity points to a file outside the document. The read has to fail,
                    // rather than put that file's text into the row.
                    return packageWith("<!DOCTYPE outline [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                       "<outline><root><item><values><text><p><run><lit>&x;</lit></run></p>"
                                       "</text></values></item></root></outline>");
                },
                TLModelErrorMalformedFile},
        BadCase{"wrongRoot", [] { return packageWith("<html><body/></html>"); }, TLModelErrorMalformedFile},
        BadCase{"noRows", [] { return packageWith("<outline version=\"2\"/>"); }, TLModelErrorMalformedFile},
        BadCase{"emptyFile", [] { return packageWith(""); }, TLModelErrorMalformedFile},
        BadCase{"notANumber",
                [] {
                    // The column and the element agree on the type; only the text "ten" cannot be
                    // read as a number.
                    return packageWith("<outline>" + kColumns +
                                       "<root><item><values><number column=\"n\">ten"
                                       "</number></values></item></root></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"valueOfWrongColumnType",
                [] {
                    // The date itself is well formed, but column "n" holds numbers, so the
                    // mismatch between element and column is what has to be caught.
                    return packageWith("<outline>" + kColumns +
                                       "<root><item><values><date column=\"n\">"
                                       "2026-01-01</date></values></item></root></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"unknownColumnType",
                [] {
                    return packageWith("<outline><columns><column id=\"x\" type=\"no.such.type\"/></columns>"
                                       "<root/></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"duplicateColumn",
                [] {
                    // The opening tag has 9 characters and the closing one 10, so mid(9, size -
                    // 19) leaves just the column element. Put in twice, it gives two columns with
                    // the id "n".
                    return packageWith("<outline><columns>" + kColumns.mid(9, kColumns.size() - 19) +
                                       kColumns.mid(9, kColumns.size() - 19) + "</columns><root/></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"badState", [] { return packageWith("<outline><root><item state=\"maybe\"/></root></outline>"); },
                TLModelErrorBadValue},
        BadCase{"badBoolean", [] { return packageWith("<outline><settings editable=\"perhaps\"/><root/></outline>"); },
                TLModelErrorBadValue},
        BadCase{"badStyleValue",
                [] {
                    // The attribute key is followed by a word where a font size belongs, which is
                    // a bad value in otherwise well-formed XML.
                    return packageWith("<outline><base-style><attribute key=\"font/size\">big</attribute>"
                                       "</base-style><root/></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"folderAttachmentLeavesItsFolder",
                [] {
                    // The path of a file in a folder attachment must stay below that folder; a
                    // leading ".." would step out of it.
                    return packageWith("<outline><root><item><values><text><p><run><cell name=\"F\" folder=\"yes\">"
                                       "<file path=\"../secret\" data=\"eA==\"/></cell></run></p></text></values>"
                                       "</item></root></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"badFilter",
                [] {
                    // The comparison has no right-hand side, so the XML parses but the predicate
                    // does not.
                    return packageWith("<outline><filters><filter id=\"f\"><predicate>topic ==</predicate>"
                                       "</filter></filters><root/></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"badEditorStateValue",
                [] {
                    // Two numbers do not make a rectangle. The value sits inside a dictionary, so
                    // the error also has to come up through the enclosing value.
                    return packageWith("<outline><editor-states><editor-state><value type=\"dict\">"
                                       "<value type=\"rect\" key=\"windowFrame\">1 2</value></value></editor-state>"
                                       "</editor-states><root/></outline>");
                },
                TLModelErrorBadValue},
        BadCase{"rowsNestedTooDeeply", [] { return packageWith(deepNesting(5000)); }, TLModelErrorTooLarge},
        BadCase{"tooManyColumns", [] { return packageWith(manyColumns(10001)); }, TLModelErrorTooLarge},
        BadCase{"opmlWithTooManyAttributeKinds",
                [] {
                    // A flat OPML file instead of a package, to reach the import of foreign
                    // attributes.
                    QByteArray opml = "<opml version=\"2.0\"><body><outline text=\"a\"";
                    // Adds a0 to a1001, which are 1002 different names on a single row. Repeating
                    // one name would not do, as XML forbids a duplicate attribute on an element.
                    for (int i = 0; i < 1002; ++i)
                        opml += " a" + QByteArray::number(i) + "=\"x\"";
                    return kit::FileWrapper::regularFileWithContents(opml + "/></body></opml>");
                },
                TLModelErrorTooLarge},
        BadCase{"missingContents",
                [] {
                    // The package is not empty; it just lacks the one name the book needs.
                    auto package = kit::FileWrapper::directoryWithFileWrappers();
                    package->addRegularFile("x", QStringLiteral("other.xml"));
                    return package;
                },
                TLModelErrorMissingEntry},
        BadCase{"contentsIsAFolder",
                [] {
                    // The name is present but belongs to a folder, so looking the entry up by name
                    // alone is not enough.
                    auto package = kit::FileWrapper::directoryWithFileWrappers();
                    auto folder = kit::FileWrapper::directoryWithFileWrappers();
                    // Named before it is added, since addFileWrapper takes no name of its own.
                    folder->setPreferredFilename(QStringLiteral("contents.xml"));
                    package->addFileWrapper(folder);
                    return package;
                },
                TLModelErrorMissingEntry},
        BadCase{"metadataNotADictionary",
                [] {
                    // The contents are valid on purpose, so the error can only come from the
                    // metadata, whose top level is an array.
                    auto package = packageWith("<outline><root/></outline>");
                    package->addRegularFile("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
                                            QStringLiteral("metadata.xml"));
                    return package;
                },
                TLModelErrorBadValue},
        BadCase{"zipEntryEscapes",
                [] { return kit::FileWrapper::regularFileWithContents(zipWithEntry("../contents.xml", "<outline/>")); },
                TLModelErrorMalformedFile},
        BadCase{"truncatedZip",
                [] {
                    // A zip keeps its central directory at the end, so the first half has lost it
                    // however well the data is compressed.
                    QByteArray zip = zipWithEntry("contents.xml", QByteArray(5000, 'x'));
                    return kit::FileWrapper::regularFileWithContents(zip.left(zip.size() / 2));
                },
                TLModelErrorMalformedFile},
        BadCase{"zipWithoutContents",
                [] { return kit::FileWrapper::regularFileWithContents(zipWithEntry("readme.txt", "hello")); },
                TLModelErrorMissingEntry},
        BadCase{"garbageFile", [] { return kit::FileWrapper::regularFileWithContents("\x00\x01garbage"); },
                TLModelErrorMalformedFile},
        BadCase{"badGzip", [] { return kit::FileWrapper::regularFileWithContents("\x1f\x8b\x08garbage"); },
                TLModelErrorMalformedFile},
        BadCase{"truncatedEncryptedFile",
                [] {
                    // Encrypts with the password the test's delegate supplies, then keeps just the
                    // first 60 bytes.
                    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw"));
                    const QByteArray sealed = settings->encryptData(QByteArray(1000, 'x'));
                    return kit::FileWrapper::regularFileWithContents(sealed.left(60)); // inside the header
                },
                TLModelErrorEncryption}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts unknown names at several levels: an attribute and an element on the outline, the same on a
// row, and an element within a text run. The row and its text must come through all of them.
TEST(TLBookBadInput, UnknownElementsAndAttributesOfLaterVersionsAreSkipped) {
    TLBook book;
    const QByteArray xml = "<outline version=\"2\" future=\"1\"><gadgets><gadget/></gadgets><root>"
                           "<item id=\"a\" sparkle=\"yes\"><hologram>x</hologram><values><text column=\"topic\">"
                           "<p><run><lit>Kept</lit><sparkle/></run></p></text></values></item></root></outline>";
    kit::Error error;
    ASSERT_TRUE(book.readFromFileWrapper(packageWith(xml), {}, nullptr, nullptr, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    // ASSERT, because the next line takes the first child and must not run without one.
    ASSERT_EQ(book.outline()->rootItem()->countOfChildren(), 1);
    EXPECT_EQ(book.outline()->rootItem()->childAtIndex(0)->displayStringForOutlineColumn(), QStringLiteral("Kept"));
}

// Both rows must survive with different identifiers. Which of them keeps "a" is left open here.
TEST(TLBookBadInput, DuplicateRowIdentifiersGetFreshOnes) {
    TLBook book;
    const QByteArray xml = "<outline><root><item id=\"a\"/><item id=\"a\"/></root></outline>";
    ASSERT_TRUE(book.readFromFileWrapper(packageWith(xml), {}, nullptr, nullptr, nullptr, nullptr));
    const TLItem* root = book.outline()->rootItem();
    ASSERT_EQ(root->countOfChildren(), 2);
    EXPECT_NE(root->childAtIndex(0)->identifier(), root->childAtIndex(1)->identifier());
}

// The contents in the first call are valid, so it is the type name that is refused. The same name
// is refused when a save configuration is made from it.
TEST(TLBookBadInput, UnknownTypeAndSaveConfiguration) {
    TLBook book;
    kit::Error error;
    EXPECT_FALSE(book.readFromFileWrapper(packageWith("<outline><root/></outline>"), QStringLiteral("no.such.type"),
                                          nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error.code(), TLModelErrorUnknownFileType);
    EXPECT_FALSE(TLSaveConfiguration::initWithFileType(QStringLiteral("no.such.type"), &error));
    EXPECT_EQ(error.code(), TLModelErrorUnknownFileType);
    EXPECT_FALSE(book.readFromURL(QUrl::fromLocalFile(QStringLiteral("/no/such/file.tloutline")), {}, nullptr, nullptr,
                                  nullptr, &error));
    EXPECT_TRUE(error);
}

// The first text is well-formed XML but a whole document instead of rows; the second breaks off.
// The result is an empty list in both cases, so the error code is what tells a failure.
TEST(TLBookBadInput, PasteboardDataThatIsNoRows) {
    TLBook book;
    kit::Error error;
    EXPECT_TRUE(book.itemsFromPasteboardData("<outline><root/></outline>", &error).isEmpty());
    EXPECT_EQ(error.code(), TLModelErrorMalformedFile);
    EXPECT_TRUE(book.itemsFromPasteboardData("<items><item>", &error).isEmpty());
    EXPECT_EQ(error.code(), TLModelErrorMalformedFile);
}

namespace {

// Writes a file, making the folders above it, so a path inside a package creates the package too.
// A size of 0 or more then sets the file's length; -1 leaves it as written. ASSERT in a helper
// ends only the helper: the calling test goes on.
void writeFile(const QString& path, const QByteArray& contents, qint64 size = -1) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
    if (size >= 0) {
        ASSERT_TRUE(file.resize(size)); // sparse: no disk space, but this many bytes to read
    }
}

} // namespace

// Of a document only what the book reads comes into memory, each item within the zip reader's limits: a huge file
// beside "contents.xml", or a damaged entry the book does not read, changes nothing; a huge "contents.xml" or
// document file is refused with a clear error before it is read.
TEST(TLBookBadInput, OnlyWhatTheBookReadsComesIntoMemory) {
    QTemporaryDir dir;
    const QByteArray outline = "<outline version=\"2\"><root/></outline>";
    // One byte past the limit for an entry, the smallest size that has to be refused.
    const qint64 huge = VUUnzipLimits().maxEntrySize + 1; // made sparse: refused by its size, never read

    const QString withJunk = dir.filePath(QStringLiteral("Junk.tloutline"));
    writeFile(withJunk + QStringLiteral("/contents.xml"), outline);
    // 10 GiB. The cast comes first because 10 << 30 does not fit in a 32-bit int.
    writeFile(withJunk + QStringLiteral("/junk.bin"), {}, qint64(10) << 30);

    auto package = kit::FileWrapper::directoryWithFileWrappers();
    package->addRegularFile(outline, QStringLiteral("contents.xml"));
    package->addRegularFile(QByteArray(4096, 'j'), QStringLiteral("junk.png")); // stored as it is
    QByteArray zipped = TLBookArchive::zipData(*package);
    // A run of 64 finds the stored picture data, as the entry's name has only a single j.
    const qsizetype junk = zipped.indexOf(QByteArray(64, 'j'));
    // If the picture had been compressed, there would be no such run and indexOf would give -1,
    // leaving the next line to damage some other byte.
    ASSERT_GE(junk, 0);
    // Changes one byte within the 4096 of data. The lengths and the directory stay right, so the
    // archive still opens and only this entry fails its checksum.
    zipped[junk + 100] = 'X';
    kit::Error junkError;
    // Shows first that the damage is real; otherwise the book could open the file below simply
    // because nothing was wrong with it.
    EXPECT_TRUE(VUUnzipArchive::initWithPath({}, zipped, QStringLiteral("x"), nullptr)
                    ->dataForEntryNamed(QStringLiteral("junk.png"), &junkError)
                    .isEmpty());
    ASSERT_TRUE(junkError) << "the unused entry is damaged";
    const QString flatWithDamagedJunk = dir.filePath(QStringLiteral("DamagedJunk.tloutline"));
    writeFile(flatWithDamagedJunk, zipped);

    // The same expectation for both forms, the package folder and the flat zip.
    for (const QString& path : {withJunk, flatWithDamagedJunk}) {
        TLBook book;
        kit::Error error;
        EXPECT_TRUE(book.readFromURL(QUrl::fromLocalFile(path), {}, nullptr, nullptr, nullptr, &error))
            << path.toStdString() << ": " << error.localizedFailureReason().toStdString();
    }

    // The file begins with a valid outline and is then stretched, so its size is the only reason
    // to refuse it.
    const QString hugeContents = dir.filePath(QStringLiteral("HugeContents.tloutline"));
    writeFile(hugeContents + QStringLiteral("/contents.xml"), outline, huge);
    const QString hugeFile = dir.filePath(QStringLiteral("Huge.tloutline"));
    writeFile(hugeFile, outline, huge);
    // Once the entry inside a package is too large, once the flat document itself; the user should
    // see the same message for both.
    for (const QString& path : {hugeContents, hugeFile}) {
        TLBook book;
        kit::Error error;
        EXPECT_FALSE(book.readFromURL(QUrl::fromLocalFile(path), {}, nullptr, nullptr, nullptr, &error));
        EXPECT_EQ(error.code(), TLModelErrorTooLarge) << path.toStdString();
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("The document is too large to open."));
    }

    // A damaged archive is named by the user's file.
    QByteArray damaged = TLBookArchive::zipData(*packageWith(outline));
    damaged.truncate(damaged.size() / 2);
    const QString damagedFile = dir.filePath(QStringLiteral("Damaged.tloutline"));
    writeFile(damagedFile, damaged);
    TLBook book;
    kit::Error error;
    EXPECT_FALSE(book.readFromURL(QUrl::fromLocalFile(damagedFile), {}, nullptr, nullptr, nullptr, &error));
    // The file name has to appear in the reason, so the user can tell which document is meant.
    EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("Damaged.tloutline")))
        << error.localizedFailureReason().toStdString();
}

// A plain file that is no outline says why, with the line where reading stopped, after the usual sentence.
TEST(TLBookBadInput, AFileThatIsNoOutlineSaysWhy) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray contents;
        // The start of the expected reason. One that ends in a space is followed by the parser's
        // own words, which are not compared literally.
        QString reason;
    } cases[] = {
        {"Empty.tloutline", "", "The file is not an outline. The file is empty."},
        {"Blank.tloutline", "  \n", "The file is not an outline. The file is empty."},
        {"Instruction.tloutline", "<?xml version=\"1.0\"?>\n<?bad", "The file is not an outline. "},
        {"Text.tloutline", "just words", "The file is not an outline. "},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        writeFile(path, c.contents);
        TLBook book;
        kit::Error error;
        EXPECT_FALSE(book.readFromURL(QUrl::fromLocalFile(path), {}, nullptr, nullptr, nullptr, &error));
        EXPECT_EQ(error.code(), TLModelErrorMalformedFile) << c.name;
        const QString reason = error.localizedFailureReason();
        EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
        // Only the cases with an open-ended reason must name a line. For an empty or blank file
        // there is no place to point to, and the whole sentence is given above.
        if (c.reason.endsWith(u' ')) {
            EXPECT_TRUE(reason.contains(QStringLiteral("(line "))) << reason.toStdString();
        }
    }
}

// Opening a document removes what a save of it killed part-way left beside it.
TEST(TLBookBadInput, OpeningRemovesWhatAKilledSaveLeft) {
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("Plan.tloutline"));
    writeFile(document + QStringLiteral("/contents.xml"), "<outline version=\"2\"><root/></outline>");
    // Lies beside the document, not inside it, and holds a copy of the package under the
    // document's name.
    const QString left = dir.filePath(QStringLiteral(".tandrel-replace-Ab12Cd"));
    writeFile(left + QStringLiteral("/Plan.tloutline/contents.xml"), "<outline version=\"2\"><root/></outline>");
    // An hour ago, for both the access and the modification time. It is set after the files are
    // written, because creating something in a folder renews the folder's modification time.
    const timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(left).constData(), old), 0);
    TLBook book;
    ASSERT_TRUE(book.readFromURL(QUrl::fromLocalFile(document), {}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(QFileInfo::exists(left));
    // The clean-up must take the leftover only and not the document it lies next to.
    EXPECT_TRUE(QFileInfo::exists(document + QStringLiteral("/contents.xml")));
}

// Print settings that exceed the limits are cut down, and the document opens all the same. The
// three books look at text length, number of elements and depth in turn.
TEST(TLBookBadInput, PrintSettingsAreKeptWithinBounds) {
    QByteArray xml = "<outline><print-info>";
    // Five more than the 1000 that are kept, named k0 to k1004.
    for (int i = 0; i < 1005; ++i)
        xml += "<print-info-key name=\"k" + QByteArray::number(i) + "\" type=\"int\">1</print-info-key>";
    xml += "<a><b><c><d><e><f><g><h><i>deep</i></h></g></f></e></d></c></b></a>";
    xml += "</print-info><outline-title><text><p><run><lit>" + QByteArray(70 * 1024, 'x') +
           "</lit></run></p></text></outline-title>";
    // A second print-info element with 70 KiB of text, so the book has both to choose between the
    // two and to bound the text.
    xml += "<print-info>" + QByteArray(70 * 1024, 'y') + "</print-info><root><item id=\"a\"/></root></outline>";
    TLBook book;
    kit::Error error;
    ASSERT_TRUE(book.readFromFileWrapper(packageWith(xml), {}, nullptr, nullptr, nullptr, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(book.outline()->rootItem()->countOfChildren(), 1) << "the document still opens";
    // The last print-info element wins; its text was past the bound.
    const auto element = book.outline()->printInfoElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->name(), QStringLiteral("print-info"));
    // The overlong text is dropped as a whole, not shortened.
    EXPECT_TRUE(VFCharacterDataFromElement(element).isEmpty());

    TLBook first;
    // Cuts the document off before the title and closes it again, so that the first print-info is
    // the only one and its elements can be counted.
    const QByteArray one = xml.left(xml.indexOf("<outline-title>")) + "<root/></outline>";
    ASSERT_TRUE(first.readFromFileWrapper(packageWith(one), {}, nullptr, nullptr, nullptr, &error));
    const auto kept = first.outline()->printInfoElement();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->childElements().size(), 1000);
    // The first 1000 are kept in order, so the last is k999; k1000 to k1004 and the nested element
    // after them are gone.
    EXPECT_EQ(kept->childElements().last()->attributeNamed(QStringLiteral("name")), QStringLiteral("k999"));

    TLBook deep;
    // Eight elements, a to h, inside print-info, which itself counts as the first level.
    const QByteArray nested = "<outline><print-info><a><b><c><d><e><f><g><h>deep</h></g></f></e></d></c></b></a>"
                              "</print-info><root/></outline>";
    ASSERT_TRUE(deep.readFromFileWrapper(packageWith(nested), {}, nullptr, nullptr, nullptr, &error));
    auto level = deep.outline()->printInfoElement();
    int depth = 0;
    // Follows the first child downwards and counts the steps: a is 1, b is 2, and so on to g at 7.
    // With print-info that makes eight levels, and h, the ninth, is missing.
    while (level && !level->childElements().isEmpty()) {
        level = level->childElements().first();
        ++depth;
    }
    EXPECT_EQ(depth, 7) << "elements nested deeper than eight are left out";
}
