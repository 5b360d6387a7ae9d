/*
 * Writes styled text with attachments to RTFD folders, file wrappers and the flattened byte form,
 * then reads it back or feeds the readers damaged input. One shared sample supplies the round trip
 * and the well-formed flattened bytes; the other tests build small folders or byte strings by
 * hand. Reads report failure through an empty text plus an Error, so an error variable used for
 * several reads is cleared before each failing read whose code is checked. Temporary directories
 * own the files on disk and remove them when the test ends.
 */
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextErrors.h"

#include "Tests/Platform/Text/TextTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

using namespace kit;

namespace {

// Each attachment takes one character, and the tests rely on the resulting offsets. "first " fills
// 0 to 5, so the attachments sit at 6, 15, 16 and 17, with the eight characters of " second " at 7
// to 14. Changing a literal here shifts the indexes used below.
AttributedString withAttachments() {
    AttributedString text(QStringLiteral("first "));
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("notes.txt"), QByteArray("one"))));
    text.append(AttributedString(QStringLiteral(" second "), {{TextAttribute::FontWeight, 700}}));
    // Same preferred name, different file: both are kept under distinct names.
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("notes.txt"), QByteArray("two"))));
    // Only the last part of this name can be used inside the folder, and that part equals the name
    // of the main text file. It must therefore be saved under another name, which the folder test
    // expects to be "Attachment".
    text.append(AttributedString::fromAttachment(TextAttachment(QStringLiteral("../TXT.rtf"), QByteArray("three"))));
    // Non-ASCII characters in the file name and in a font family check that both survive being
    // written into RTF and read back.
    text.append(AttributedString::fromAttachment(
        TextAttachment(QStringLiteral("Gr\u00fc\u00dfe \u65e5.txt"), QByteArray("four")),
        {{TextAttribute::FontFamily, QStringLiteral("Schrift \u00dc")}}));
    return text;
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
// failed open ends the helper but not the calling test. The file is flushed and closed when it
// goes out of scope, so the data is on disk before the caller reads it.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(Rtfd, FolderHoldsTextAndUniquelyNamedAttachments) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtfd"));
    Error error;
    ASSERT_TRUE(Rtfd::writeFolder(withAttachments(), path, &error)) << error.localizedDescription().toStdString();
    // The list is sorted by name, and a space sorts before a dot, which puts "notes 2.txt" ahead
    // of "notes.txt". Five files are expected: the text and four attachments.
    EXPECT_EQ(QDir(path).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Attachment"), QStringLiteral("Gr\u00fc\u00dfe \u65e5.txt"),
                           QStringLiteral("TXT.rtf"), QStringLiteral("notes 2.txt"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(test::readFile(path + QStringLiteral("/notes 2.txt")), QByteArray("two"));

    const AttributedString back = Rtfd::readFolder(path, &error);
    ASSERT_TRUE(error.isNull());
    ASSERT_EQ(back.string(), withAttachments().string());
    EXPECT_EQ(back.attachment(6).contents(), QByteArray("one"));
    EXPECT_EQ(back.attachment(15).contents(), QByteArray("two"));
    // The attachment comes back with the name it was given on disk, not the preferred name
    // "notes.txt" it had before writing.
    EXPECT_EQ(back.attachment(15).fileName(), QStringLiteral("notes 2.txt"));
    EXPECT_EQ(back.attachment(16).contents(), QByteArray("three"));
    // Offset 8 is the "s" of " second ", inside the bold run.
    EXPECT_EQ(back.attribute(TextAttribute::FontWeight, 8).toInt(), 700);
    EXPECT_EQ(back.attachment(17).fileName(), QStringLiteral("Gr\u00fc\u00dfe \u65e5.txt"));
    EXPECT_EQ(back.attachment(17).contents(), QByteArray("four"));
    EXPECT_EQ(back.attribute(TextAttribute::FontFamily, 17).toString(), QStringLiteral("Schrift \u00dc"));
}

// Folders inside an RTFD are read with the same bounds: no links out, no names leading out, a limit on depth.
TEST(Rtfd, FoldersInsideStayInsideAndBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtfd"));
    // Creating the nested path also creates doc.rtfd itself, so the later writes into it have a
    // parent folder.
    QDir().mkpath(path + QStringLiteral("/Box/Inside"));
    QDir().mkpath(dir.filePath(QStringLiteral("outside")));
    writeFile(dir.filePath(QStringLiteral("outside/secret.txt")), "secret");
    writeFile(path + QStringLiteral("/Box/Inside/kept.txt"), "kept");
    // Two links lead to the same outside folder, one nested inside Box and one at the top level,
    // because a nested folder and a directly named attachment are separate ways to reach a link.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")), path + QStringLiteral("/Box/Linked")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")), path + QStringLiteral("/Elsewhere")));
    // Each inner group names one attachment and is followed by its placeholder character, so three
    // groups give a text of length 3 even when a name resolves to nothing.
    writeFile(path + QStringLiteral("/TXT.rtf"),
              "{\\rtf1 {{\\NeXTGraphic Box \\width0}\\'ac}{{\\NeXTGraphic Elsewhere \\width0}\\'ac}"
              "{{\\NeXTGraphic Box/Inside/kept.txt \\width0}\\'ac}}");
    Error error;
    const AttributedString text = Rtfd::readFolder(path, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(text.length(), 3);
    // Keys are paths relative to Box, joined with slashes. Linked is absent from the map, so the
    // nested link contributes neither a folder nor the file behind it.
    EXPECT_EQ(text.attachment(0).folderFiles(), (QMap<QString, QByteArray>{{QStringLiteral("Inside/kept.txt"), "kept"}}));
    EXPECT_FALSE(text.attachment(1).isFolder()); // a link is not followed
    EXPECT_TRUE(text.attachment(1).contents().isEmpty());
    EXPECT_TRUE(text.attachment(2).contents().isEmpty()); // a path is not a name
    EXPECT_FALSE(text.attachment(2).isFolder());

    // Too deep, on disk and in a file wrapper alike.
    QString deep = path + QStringLiteral("/Box");
    // The loop puts 32 folders below Box, so the chain is 33 levels deep counted from the document
    // folder. It is added after the first read, which had to succeed on the shallow tree.
    for (int i = 0; i < 32; ++i)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    error = Error();
    EXPECT_TRUE(Rtfd::readFolder(path, &error).isEmpty());
    EXPECT_EQ(error.code(), TextErrorCode::FileReadCorruptFile);
    // The wrapper for the deep tree is created without trouble, so the depth error below comes
    // from turning it into text.
    const auto wrapper = FileWrapper::withURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(wrapper);
    error = Error();
    EXPECT_TRUE(Rtfd::fromFileWrapper(*wrapper, &error).isEmpty());
    EXPECT_EQ(error.code(), TextErrorCode::FileReadCorruptFile);
}

// A document names its attachments; names leading outside the folder resolve to nothing.
TEST(Rtfd, AttachmentNamesStayInsideTheDocument) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evil.rtfd"));
    QDir().mkpath(path);
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret");
    writeFile(path + QStringLiteral("/inside.txt"), "inside");
    // The link has a plain name inside the folder but points outside it, so checking the name
    // alone would not catch it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), path + QStringLiteral("/link.txt")));
    const QString absolute = dir.filePath(QStringLiteral("secret.txt"));
    // The absolute path is known only at run time, hence the concatenation. The four names are, in
    // order, a parent path, an absolute path, a link and an ordinary file.
    writeFile(
        path + QStringLiteral("/TXT.rtf"),
        "{\\rtf1 {{\\NeXTGraphic ../secret.txt \\width0}\\'ac}{{\\NeXTGraphic " + absolute.toUtf8() +
            " \\width0}\\'ac}{{\\NeXTGraphic link.txt \\width0}\\'ac}{{\\NeXTGraphic inside.txt \\width0}\\'ac}}");
    Error error;
    const AttributedString text = Rtfd::readFolder(path, &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(text.length(), 4);
    // The first three attachments keep their place in the text with empty contents, and the read
    // as a whole still succeeds. The fourth shows that ordinary names are still loaded.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(text.attachment(i).contents().isEmpty()) << i;
    EXPECT_EQ(text.attachment(3).contents(), QByteArray("inside"));
}

TEST(Rtfd, MissingOrDamagedDocumentsGiveErrors) {
    QTemporaryDir dir;
    Error error;
    EXPECT_TRUE(Rtfd::readFolder(dir.filePath(QStringLiteral("none.rtfd")), &error).isEmpty());
    EXPECT_EQ(error.code(), ErrorCode::FileReadNoSuchFile);

    // A folder that exists but has no TXT.rtf counts as corrupt, whereas a missing folder gives
    // the no-such-file code.
    const QString empty = dir.filePath(QStringLiteral("empty.rtfd"));
    QDir().mkpath(empty);
    error = Error();
    Rtfd::readFolder(empty, &error);
    EXPECT_EQ(error.code(), TextErrorCode::FileReadCorruptFile);

    // The opening brace is never closed, so the text file is present but cannot be parsed.
    writeFile(empty + QStringLiteral("/TXT.rtf"), "{\\rtf1 broken");
    error = Error();
    Rtfd::readFolder(empty, &error);
    EXPECT_EQ(error.code(), TextErrorCode::FileReadCorruptFile);
}

TEST(Rtfd, FlattenedFormRejectsDamage) {
    const QByteArray good = Rtfd::flattened(withAttachments());
    Error error;
    // The map counts the main text too: TXT.rtf plus four attachments makes 5.
    EXPECT_EQ(Rtfd::fileMapFromFlattened(good, &error).size(), 5);
    EXPECT_TRUE(error.isNull());

    // Builds one record: a four-byte big-endian name length, the name, a four-byte big-endian data
    // length, the data. For example, entry("a", "1") is 00 00 00 01 61 00 00 00 01 31, ten bytes
    // in all.
    auto entry = [](const QByteArray& name, const QByteArray& data) {
        QByteArray out;
        const quint32 n = qToBigEndian(quint32(name.size())), d = qToBigEndian(quint32(data.size()));
        out.append(reinterpret_cast<const char*>(&n), 4).append(name);
        out.append(reinterpret_cast<const char*>(&d), 4).append(data);
        return out;
    };
    // Puts the magic line and a big-endian entry count before the records. The count is passed
    // separately from the records so that a case can make the two disagree.
    auto flat = [](quint32 count, const QByteArray& entries) {
        const quint32 c = qToBigEndian(count);
        return QByteArray("TRTFD1\n") + QByteArray(reinterpret_cast<const char*>(&c), 4) + entries;
    };
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Most cases break a single rule in otherwise well-formed data, so a failure points at one
    // check. "count beyond data" claims 3 entries but carries 1, and "folders too deep" puts a
    // file under 32 nested folders. A name ending in a slash stands for an empty folder, which is
    // why "d/" may not carry data.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", "RTFD" + good.mid(4)},
        {"truncated", good.left(good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"no files", flat(0, {})},
        {"count beyond data", flat(3, entry("TXT.rtf", "{\\rtf1 x}"))},
        {"huge count", flat(0xFFFFFFFF, entry("TXT.rtf", "{\\rtf1 x}"))},
        {"text not first", flat(2, entry("a.txt", "a") + entry("TXT.rtf", "{\\rtf1 x}"))},
        {"path in a name", flat(2, entry("TXT.rtf", "{\\rtf1 x}") + entry("../a.txt", "a"))},
        {"path out of a folder", flat(2, entry("TXT.rtf", "{\\rtf1 x}") + entry("a/../../b", "a"))},
        {"absolute path", flat(2, entry("TXT.rtf", "{\\rtf1 x}") + entry("/etc/passwd", "a"))},
        {"folders too deep", flat(2, entry("TXT.rtf", "{\\rtf1 x}") + entry(QByteArray("d/").repeated(32) + "f", "a"))},
        {"empty folder with data", flat(2, entry("TXT.rtf", "{\\rtf1 x}") + entry("d/", "a"))},
        {"file where a folder is", flat(3, entry("TXT.rtf", "{\\rtf1 x}") + entry("d", "1") + entry("d/e", "2"))},
        {"duplicate name", flat(3, entry("TXT.rtf", "{\\rtf1 x}") + entry("a", "1") + entry("a", "2"))},
        {"damaged text", flat(1, entry("TXT.rtf", "{\\rtf1 x"))},
    };
    // The error is cleared for each case; otherwise a code left by the previous one would hide a
    // case that reported nothing.
    for (const Case& c : cases) {
        error = Error();
        EXPECT_TRUE(Rtfd::fromFlattened(c.data, &error).isEmpty()) << c.name;
        EXPECT_EQ(error.code(), TextErrorCode::FileReadCorruptFile) << c.name;
    }
}
