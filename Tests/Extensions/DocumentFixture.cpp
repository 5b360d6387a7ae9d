/*
 * Turns lists of entries into documents on disk for the tests. A package is written entry by
 * entry, while the flat and encrypted forms first become a zip archive in memory and then go
 * through writeFile. Everything lands in a temporary folder owned by the fixture, so a returned
 * path is good only while the fixture lives. Failures are reported as expectations, which mark the
 * test as failed but let the helper carry on.
 */
#include "DocumentFixture.h"

#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <zip.h>
#include <zlib.h>

DocumentFixture::DocumentFixture() {
    EXPECT_TRUE(m_dir.isValid());
}

// Creates the folder even for an empty list, which gives a test an empty package to fill itself.
QString DocumentFixture::writePackage(const QString& name, const QList<Entry>& entries) const {
    const QString root = path(name);
    EXPECT_TRUE(QDir().mkpath(root));
    for (const Entry& entry : entries) {
        const QString target = QDir(root).filePath(entry.name);
        // A name such as "previews/" makes an empty folder and writes no file.
        if (entry.name.endsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(QDir().mkpath(target));
            continue;
        }
        // Opening a file doesn't create its folders, so "previews/64x48.png" needs "previews" made
        // first.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(target);
        file.write(entry.data);
    }
    return root;
}

// The archive is built by file name in a temporary folder, read back, and removed with that folder
// on return.
QByteArray DocumentFixture::zipData(const QList<Entry>& entries) {
    QTemporaryDir dir;
    const QByteArray zipPath = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int status = 0;
    zip_t* archive = zip_open(zipPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &status);
    EXPECT_NE(archive, nullptr);
    if (!archive)
        return {};
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (name.endsWith('/')) {
            // The slash is cut off because libzip adds the one that marks a folder entry.
            EXPECT_GE(zip_dir_add(archive, name.chopped(1).constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // libzip reads the buffer at zip_close; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        // Once added, the source belongs to the archive, so it isn't freed here.
        EXPECT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0) << name.constData();
    }
    // Closing is what writes the archive, so it has to come before the file is read.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QFile::decodeName(zipPath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QString DocumentFixture::writeFlat(const QString& name, const QList<Entry>& entries) const {
    return writeFile(name, zipData(entries));
}

// Encrypts the finished zip as a whole, so the entry names are hidden along with their data.
// Returns an empty path if the settings can't be made.
QString DocumentFixture::writeEncrypted(const QString& name, const QList<Entry>& entries,
                                        const QString& password) const {
    kit::Error error;
    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(password, QStringLiteral("the usual"), &error);
    EXPECT_TRUE(settings) << qPrintable(error.localizedDescription());
    if (!settings)
        return {};
    return writeFile(name, settings->encryptData(zipData(entries), &error));
}

QString DocumentFixture::writeFile(const QString& name, const QByteArray& data) const {
    const QString target = path(name);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(target);
    file.write(data);
    return target;
}

QByteArray DocumentFixture::gzipData(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own
    // format.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is large enough for the whole input, so a single call with Z_FINISH can reach the
    // end of the stream. The spare bytes are cut off afterwards.
    QByteArray output(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return output;
}

QByteArray DocumentFixture::pngData(const QSize& size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    {
        // The inner block ends the painter before the image is saved. The band is a fifth of the
        // height but at least one row: 9 rows for a height of 48.
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, size.width(), qMax(1, size.height() / 5)), color.darker(200));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return data;
}

// Two rows, Row with the child Child, two columns, one named style and one cell in a note. Tests
// compare exact counts and text against it, so any change here changes their expected values.
QByteArray DocumentFixture::sampleContents() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<outline>
  <outline-title><text><p><run><lit>Plan</lit></run></p></text></outline-title>
  <columns>
    <column><title><text><p><run><lit>Topic</lit></run></p></text></title></column>
    <column><title><text><p><run><lit>Due</lit></run></p></text></title></column>
  </columns>
  <root>
    <item state="checked">
      <values><text><p><run><lit>Row</lit></run></p></text><date>2026-12-21</date></values>
      <note><text><p><run><lit>n</lit><cell name="plan.pdf"/></run></p></text></note>
      <children><item><values><text><p><run><lit>Child</lit></run></p></text></values></item></children>
    </item>
  </root>
  <named-styles><named-style name="Heading"/></named-styles>
</outline>
)";
}
