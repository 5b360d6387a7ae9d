/*
 * Exercises gzip recognition and size-limited unpacking against streams packed on the spot with
 * zlib, so the expected bytes are known exactly. A local helper makes one gzip member per call;
 * the tests join, shorten or limit its output and then look at the unpacked data or at the error's
 * domain and code. The limit handed to the decompressor counts unpacked bytes, not packed ones.
 */
#include "Frameworks/VeskFoundation/VFDataCompression.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib wrap the data in a gzip header and trailer.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the initialised stream, and room for it lets one Z_FINISH call reach
    // Z_STREAM_END.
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

} // namespace

TEST(VFDataCompressionTest, GuessesGzipByItsMagic) {
    EXPECT_EQ(VFDataGuessCompressionContainer(gzip("x")), VFDataCompressionContainer::Gzip);
    EXPECT_EQ(VFDataGuessCompressionContainer("<outline/>"), VFDataCompressionContainer::None);
    EXPECT_EQ(VFDataGuessCompressionContainer("\x1f"), VFDataCompressionContainer::None);
}

TEST(VFDataCompressionTest, UnpacksMembersInOrder) {
    const auto one = VFDataCreateDecompressedData(gzip("<outline/>"), VFDataCompressionContainer::Gzip, 1 << 20);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, "<outline/>");
    // Joined members unpack to one joined result.
    const auto two = VFDataCreateDecompressedData(gzip("ab") + gzip("cd"), VFDataCompressionContainer::Gzip, 1 << 20);
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, "abcd");
    // A limit of 0 still admits a stream that unpacks to nothing.
    const auto empty = VFDataCreateDecompressedData(gzip(""), VFDataCompressionContainer::Gzip, 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(VFDataCompressionTest, RefusesDamagedAndOversizedData) {
    const QByteArray bomb = gzip(QByteArray(4 << 20, '\0')); // a few kilobytes that unpack to 4 MB
    struct Case {
        QByteArray data;
        qint64 maxSize;
        int code;
    };
    // Ten bytes against a limit of 9 is the smallest overrun. Chopping 12 bytes removes the 8-byte
    // trailer and the last 4 bytes before it.
    const QList<Case> cases = {
        {bomb, 1 << 20, VFCompressionErrorTooLarge},
        {gzip("0123456789"), 9, VFCompressionErrorTooLarge},
        {gzip("<outline>some text</outline>").chopped(12), 1 << 20, VFCompressionErrorDamaged},
        {QByteArray("\x1f\x8b\x08garbage garbage", 18), 1 << 20, VFCompressionErrorDamaged},
    };
    for (const Case& c : cases) {
        kit::Error error;
        EXPECT_FALSE(VFDataCreateDecompressedData(c.data, VFDataCompressionContainer::Gzip, c.maxSize, &error));
        EXPECT_TRUE(error.is(VFCompressionErrorDomain, c.code)) << error.code();
    }
    kit::Error error;
    EXPECT_FALSE(VFDataCreateDecompressedData("plain", VFDataCompressionContainer::None, 100, &error));
    EXPECT_TRUE(error.is(VFCompressionErrorDomain, VFCompressionErrorUnknown));
}
