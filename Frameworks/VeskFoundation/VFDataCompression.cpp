/*
 * Recognises gzip data by its first bytes and unpacks it with zlib under a size limit. The input
 * is inflated in pieces through a fixed buffer, and each piece is counted against the limit before
 * it joins the output. A failure discards what was unpacked so far.
 */
#include "Frameworks/VeskFoundation/VFDataCompression.h"

#include <zlib.h>

#include <limits>

namespace {

kit::Error compressionError(int code, const QString& reason) {
    kit::Error error =
        kit::Error::make(VFCompressionErrorDomain, code, QStringLiteral("The data could not be uncompressed."));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    return error;
}

} // namespace

VFDataCompressionContainer VFDataGuessCompressionContainer(const QByteArray& data) {
    if (data.size() >= 3 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b && quint8(data[2]) == 0x08)
        return VFDataCompressionContainer::Gzip;
    return VFDataCompressionContainer::None;
}

std::optional<QByteArray> VFDataCreateDecompressedData(const QByteArray& data, VFDataCompressionContainer container,
                                                       qint64 maxSize, kit::Error* error) {
    if (container != VFDataCompressionContainer::Gzip) {
        kit::Error::assign(error, compressionError(VFCompressionErrorUnknown, QStringLiteral("Unknown container.")));
        return std::nullopt;
    }

    // zlib counts its input in a uInt, so a longer array would be truncated by the cast below.
    if (qint64(data.size()) > qint64(std::numeric_limits<uInt>::max())) {
        kit::Error::assign(error,
                           compressionError(VFCompressionErrorTooLarge, QStringLiteral("The data is too large.")));
        return std::nullopt;
    }
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept only the gzip wrapper and check its trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        kit::Error::assign(error, compressionError(VFCompressionErrorDamaged, QStringLiteral("zlib failed to start.")));
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());

    QByteArray output;
    char buffer[64 * 1024];
    int status = Z_OK;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Corrupt input and input that ends early both leave here, and share the damaged error
        // below.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qint64 produced = qint64(sizeof buffer - stream.avail_out);
        // With a limit of 100000, the first 65536 bytes fit; a second full buffer would make
        // 131072 and is refused before it is appended.
        if (qint64(output.size()) + produced > maxSize) {
            inflateEnd(&stream);
            kit::Error::assign(error,
                               compressionError(VFCompressionErrorTooLarge,
                                                QStringLiteral("It unpacks to more than %1 bytes.").arg(maxSize)));
            return std::nullopt;
        }
        output.append(buffer, produced);
        if (status == Z_STREAM_END) {
            // Another gzip member may follow; trailing bytes that are not one end the data.
            if (stream.avail_in >= 2 && quint8(stream.next_in[0]) == 0x1f && quint8(stream.next_in[1]) == 0x8b) {
                // The reset keeps the input position, so the next round starts at the new member's
                // header. The output and its limit run on across members.
                if (inflateReset(&stream) != Z_OK)
                    break;
                continue;
            }
            break;
        }
        // No input is left and nothing came out, so another round could not make progress.
        if (stream.avail_in == 0 && produced == 0) {
            status = Z_BUF_ERROR; // cut short
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        kit::Error::assign(error, compressionError(VFCompressionErrorDamaged,
                                                   QStringLiteral("The compressed data is damaged or cut short.")));
        return std::nullopt;
    }
    return output;
}
