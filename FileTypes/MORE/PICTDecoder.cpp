/*
 * Turns the bitmaps inside PICT data into one QImage by walking the picture's opcodes. A Decoder
 * reads the frame and version, fills a white canvas of the frame's size and loops over opcodes
 * until 0x00FF. Bitmap opcodes are unpacked by readPixels and painted on the canvas, while other
 * known opcodes are stepped over by their length, so a wrong length would put the loop out of
 * step. A Decoder's parsing shares one Cursor whose failure flag sticks, which lets code read
 * several fields and check once afterwards.
 */
#include "FileTypes/MORE/PICTDecoder.h"

#include <QColor>
#include <QList>
#include <QPainter>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// PICT files may carry 512 bytes ahead of the picture; decode() uses this as its second starting
// point.
constexpr uint64_t fileHeaderSize = 512;

// A bounded big-endian cursor: a read past the end fails and every later read fails too.
class Cursor {
public:
    // Keeps a raw pointer into data, so the byte array must outlive the cursor and stay
    // unmodified. A start past the end is allowed and makes the first read fail.
    Cursor(const QByteArray& data, uint64_t start)
        : m_data(reinterpret_cast<const uint8_t*>(data.constData()))
        , m_size(uint64_t(data.size()))
        , m_start(start)
        , m_position(start) {}

    bool ok() const { return m_ok; }
    uint64_t position() const { return m_position; }
    uint64_t remaining() const { return m_ok && m_position <= m_size ? m_size - m_position : 0; }
    // Compares against what is left instead of adding to the position, so a huge count cannot wrap
    // around. A false answer also sets the failure flag, so this is not a harmless probe.
    bool has(uint64_t count) {
        if (m_ok && m_position <= m_size && count <= m_size - m_position)
            return true;
        m_ok = false;
        return false;
    }
    // A failed read answers 0, which is also a valid value; callers tell the two apart with ok().
    uint8_t u8() { return has(1) ? m_data[m_position++] : 0; }
    uint16_t u16() {
        if (!has(2))
            return 0;
        const uint16_t value = uint16_t((m_data[m_position] << 8) | m_data[m_position + 1]);
        m_position += 2;
        return value;
    }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32() {
        // Read in a statement of its own, because the operands of | have no fixed order of
        // evaluation and the high word must come first.
        const uint32_t high = u16();
        return (high << 16) | u16();
    }
    void skip(uint64_t count) {
        if (has(count))
            m_position += count;
    }
    // Version 2 opcodes start on an even offset from the picture's start.
    void alignToWord() {
        if ((m_position - m_start) % 2)
            skip(1);
    }
    // The result points into the caller's bytes and is null on failure; a count of 0 succeeds.
    const uint8_t* take(uint64_t count) {
        if (!has(count))
            return nullptr;
        const uint8_t* bytes = m_data + m_position;
        m_position += count;
        return bytes;
    }
    QRect rect() {
        // The file gives top, left, bottom, right with exclusive far edges, while QRect's corner
        // is inclusive, hence the - 1. Values 0, 0, 10, 20 make a rectangle 20 wide and 10 high.
        const int top = i16(), left = i16(), bottom = i16(), right = i16();
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    void fail() { m_ok = false; }

private:
    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_start;
    uint64_t m_position;
    bool m_ok = true;
};

bool sizeIsAcceptable(const QRect& rect) {
    // Multiplied in 64 bits: 16-bit coordinates allow sides of 65535, whose product does not fit
    // an int.
    return rect.width() > 0 && rect.height() > 0 && qint64(rect.width()) * rect.height() <= PICTDecoder::maximumPixels;
}

// PackBits: a flag n < 128 copies n + 1 units, n > 128 repeats the next unit 257 - n times; unit is 1 or 2 bytes.
bool unpackBits(const uint8_t* in, uint64_t inLength, std::vector<uint8_t>& out, uint64_t unit) {
    // A flag of 128 does nothing but use up its own byte. With unit 2, flag 1 copies 4 bytes and
    // flag 254 repeats the next two bytes 3 times. Input that ends early between runs still
    // succeeds and leaves the rest of out as it was, while a run cut short fails; output beyond
    // out is dropped.
    uint64_t i = 0, o = 0;
    const uint64_t outLength = out.size();
    while (i < inLength && o < outLength) {
        const uint8_t flag = in[i++];
        if (flag < 128) {
            const uint64_t count = (uint64_t(flag) + 1) * unit;
            if (i + count > inLength)
                return false;
            for (uint64_t k = 0; k < count && o < outLength; ++k)
                out[o++] = in[i + k];
            i += count;
        } else if (flag > 128) {
            const uint64_t repeat = 257 - uint64_t(flag);
            if (i + unit > inLength)
                return false;
            for (uint64_t r = 0; r < repeat; ++r)
                for (uint64_t k = 0; k < unit && o < outLength; ++k)
                    out[o++] = in[i + k];
            i += unit;
        }
    }
    return true;
}

// The defaults describe a plain one-bit bitmap, so readPixMapFields has just the bounds and a
// palette to fill in for one.
struct PixMapInfo {
    bool isPixMap = false;
    uint16_t rowBytes = 0;
    QRect bounds;
    uint16_t packType = 0;
    uint16_t pixelSize = 1;
    uint16_t componentCount = 1;
    QList<QRgb> palette;
};

// The rows of a bitmap into an image of its bounds. packedRows: rows carry a byte count and PackBits data (when
// rowBytes is 8 or more).
QImage readPixels(Cursor& cursor, const PixMapInfo& info, bool direct, bool packedRows) {
    const int width = info.bounds.width();
    const int height = info.bounds.height();
    const uint16_t pixelSize = info.pixelSize;
    if (direct ? (pixelSize != 16 && pixelSize != 32)
               : (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8))
        return {};

    // What one row holds once unpacked.
    uint64_t unpackedLength = info.rowBytes;
    uint64_t unit = 1;
    bool planar = false;
    uint16_t packType = info.packType;
    if (direct) {
        // Pack type 0 leaves the choice to the pixel size: 3 for 16 bits, 4 for 32 bits.
        if (packType == 0)
            packType = pixelSize == 16 ? 3 : 4;
        // Rows this short are stored unpacked whatever the pack type says, so this must come after
        // the default is chosen.
        if (info.rowBytes < 8)
            packType = 1;
        if (pixelSize == 32 && packType == 2)
            unpackedLength = uint64_t(width) * 3;
        else if (pixelSize == 32 && packType == 4) {
            // The length follows from the width and component count, not from rowBytes: 100 pixels
            // of 3 components unpack to 300 bytes.
            planar = true;
            unpackedLength = uint64_t(width) * info.componentCount;
        } else if (pixelSize == 16 && packType == 3)
            unit = 2;
        if (pixelSize == 32 && packType == 4 && info.componentCount != 3 && info.componentCount != 4)
            return {};
    }
    // Bytes the pixels of one row occupy, rounded up for indexed pixels: 10 pixels of 4 bits need
    // (40 + 7) / 8 = 5. rowBytes may be larger when rows are padded.
    const uint64_t needed =
        direct && !planar && packType != 2 ? uint64_t(width) * (pixelSize / 8) : (uint64_t(width) * pixelSize + 7) / 8;
    if (!planar && packType != 2 && info.rowBytes < needed)
        return {};

    const bool packed = direct ? (packType == 3 || packType == 4) : (packedRows && info.rowBytes >= 8);
    // Every row takes at least its byte count, or all its bytes: what the data cannot hold is not allocated.
    if (uint64_t(height) * (packed ? 1 : unpackedLength) > cursor.remaining())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    std::vector<uint8_t> row(unpackedLength);
    for (int y = 0; y < height; ++y) {
        if (packed) {
            // The row's byte count is itself one byte wide, or two when rowBytes exceeds 250;
            // reading the wrong width would shift everything that follows.
            const uint64_t count = info.rowBytes > 250 ? cursor.u16() : cursor.u8();
            const uint8_t* bytes = cursor.take(count);
            if (!bytes)
                return {};
            // The buffer is reused, so it is cleared to keep the previous row's pixels out of a
            // row that unpacks short.
            std::fill(row.begin(), row.end(), 0);
            if (!unpackBits(bytes, count, row, unit))
                return {};
        } else {
            const uint8_t* bytes = cursor.take(unpackedLength);
            if (!bytes)
                return {};
            std::copy(bytes, bytes + unpackedLength, row.begin());
        }

        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!direct) {
                const uint64_t bit = uint64_t(x) * pixelSize;
                // The leftmost pixel sits in the highest bits. For 4-bit pixels, x = 3 gives bit
                // 12, so byte 1 with shift 0, its low half.
                const int shift = 8 - int(bit % 8) - pixelSize;
                const int index = (row[bit / 8] >> shift) & ((1 << pixelSize) - 1);
                line[x] = index < info.palette.size() ? info.palette.at(index) : qRgb(0, 0, 0);
            } else if (pixelSize == 16) {
                const uint16_t pixel = uint16_t((row[x * 2] << 8) | row[x * 2 + 1]);
                const int r = (pixel >> 10) & 0x1F, g = (pixel >> 5) & 0x1F, b = pixel & 0x1F;
                // Five bits widen to eight by repeating the top bits at the bottom, so 31 becomes
                // 255 and 16 becomes 132.
                line[x] = qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
            } else if (planar) {
                // Planes of one component each; with four, alpha comes first and is not drawn.
                const uint64_t plane0 = info.componentCount == 4 ? uint64_t(width) : 0;
                line[x] = qRgb(row[plane0 + x], row[plane0 + width + x], row[plane0 + 2 * uint64_t(width) + x]);
            } else if (packType == 2) {
                line[x] = qRgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
            } else {
                // The first of each pixel's four bytes is skipped; red, green and blue follow.
                line[x] = qRgb(row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
            }
        }
    }
    return image;
}

// A PixMap record after its row bytes: bounds and the fields up to the colour table.
bool readPixMapFields(Cursor& cursor, PixMapInfo& info) {
    info.bounds = cursor.rect();
    if (info.isPixMap) {
        cursor.skip(2); // version
        info.packType = cursor.u16();
        cursor.skip(4 + 4 + 4); // pack size, resolutions
        cursor.skip(2);         // pixel type
        info.pixelSize = cursor.u16();
        info.componentCount = cursor.u16();
        cursor.skip(2 + 4 + 4 + 4); // component size, plane bytes, table, reserved
    } else {
        // A plain bitmap stores no colour table: bit 0 is white and bit 1 is black.
        info.palette = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    }
    return cursor.ok() && sizeIsAcceptable(info.bounds);
}

bool readColorTable(Cursor& cursor, PixMapInfo& info) {
    cursor.skip(4); // seed
    const uint16_t flags = cursor.u16();
    // The stored count is one less than the number of entries, so 255 means 256. Each entry takes
    // 8 bytes, and all of them must be there before any is read.
    const uint32_t count = uint32_t(cursor.u16()) + 1;
    if (!cursor.has(uint64_t(count) * 8))
        return false;
    // Filled to 256 entries up front, so an index the table leaves out comes out black.
    info.palette = QList<QRgb>(256, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t value = cursor.u16();
        const int r = cursor.u16() >> 8, g = cursor.u16() >> 8, b = cursor.u16() >> 8;
        // With the top flag bit set, entries are numbered by position and their stored value is
        // ignored. Entries past 255 are still read, to keep the cursor in step, but dropped.
        const uint32_t index = (flags & 0x8000) ? i : value;
        if (index < 256)
            info.palette[index] = qRgb(r, g, b);
    }
    return cursor.ok();
}

class Decoder {
public:
    Decoder(const QByteArray& data, uint64_t start)
        : m_cursor(data, start) {}

    QImage run(QString* reason) {
        m_cursor.skip(2); // picture size: only its low 16 bits, unreliable
        m_frame = m_cursor.rect();
        if (!m_cursor.ok())
            return failed(reason, QStringLiteral("the picture is truncated"));
        if (!sizeIsAcceptable(m_frame))
            return failed(reason, QStringLiteral("the picture frame is empty or too large"));
        // Version 1 has the bytes 0x11 0x01 here; version 2 has the word 0x0011 followed by
        // 0x02FF. The second word is read just when the first matches.
        const uint16_t first = m_cursor.u16();
        if (first == 0x1101) {
            m_version = 1;
        } else if (first == 0x0011 && m_cursor.u16() == 0x02FF) {
            m_version = 2;
        } else {
            return failed(reason, QStringLiteral("not a PICT picture"));
        }

        m_canvas = QImage(m_frame.size(), QImage::Format_ARGB32);
        if (m_canvas.isNull())
            return failed(reason, QStringLiteral("the picture frame is too large"));
        // Areas that no bitmap covers stay white.
        m_canvas.fill(Qt::white);
        for (;;) {
            uint16_t opcode;
            if (m_version == 2) {
                m_cursor.alignToWord();
                opcode = m_cursor.u16();
            } else {
                opcode = m_cursor.u8();
            }
            if (!m_cursor.ok())
                return failed(reason, QStringLiteral("the picture is truncated"));
            if (opcode == 0x00FF)
                break;
            if (!perform(opcode, reason))
                return {};
        }
        // A picture made up of other drawing opcodes parses to its end but would give a blank
        // canvas, so it is reported as a failure.
        if (!m_drewBitmap)
            return failed(reason, QStringLiteral("the picture holds no bitmap"));
        return m_canvas;
    }

    QRect frame() const { return m_frame; }

private:
    static QImage failed(QString* reason, const QString& text) {
        if (reason)
            *reason = text;
        return {};
    }

    void skipSized16(int adjust) {
        const uint16_t size = m_cursor.u16();
        // A size smaller than the bytes it should include, such as 1 with an adjustment of -2,
        // would turn into an enormous unsigned count, so it fails the cursor instead.
        if (int(size) + adjust < 0)
            m_cursor.fail();
        else
            m_cursor.skip(uint64_t(int(size) + adjust));
    }

    bool perform(uint16_t opcode, QString* reason) {
        // Leaves 0x90, 0x91 and 0x98 to 0x9B as bitmaps; 0x92 to 0x97 fall to the sized opcodes
        // below. Bitmaps and patterns are taken first because their length is found by parsing
        // them.
        if (opcode >= 0x0090 && opcode <= 0x009B && opcode != 0x92 && !(opcode >= 0x93 && opcode <= 0x97))
            return bitmap(opcode, reason);
        if (opcode == 0x0012 || opcode == 0x0013 || opcode == 0x0014)
            return pixPattern(reason);
        const std::optional<int64_t> length = fixedLength(opcode);
        if (length) {
            m_cursor.skip(uint64_t(*length));
        } else if (opcode == 0x0001 || (opcode >= 0x0070 && opcode <= 0x0077) ||
                   (opcode >= 0x0080 && opcode <= 0x0087)) {
            skipSized16(-2); // regions and polygons count their own size word
        } else if ((opcode >= 0x0024 && opcode <= 0x0027) || (opcode >= 0x002C && opcode <= 0x002F) ||
                   (opcode >= 0x0092 && opcode <= 0x0097) || (opcode >= 0x009C && opcode <= 0x009F) ||
                   (opcode >= 0x00A2 && opcode <= 0x00AF)) {
            skipSized16(0);
        } else if (opcode == 0x0028) {
            // This text opcode and the next three have a fixed part, then a count byte and that
            // many characters.
            m_cursor.skip(4);
            m_cursor.skip(m_cursor.u8());
        } else if (opcode == 0x0029 || opcode == 0x002A) {
            m_cursor.skip(1);
            m_cursor.skip(m_cursor.u8());
        } else if (opcode == 0x002B) {
            m_cursor.skip(2);
            m_cursor.skip(m_cursor.u8());
        } else if (opcode == 0x00A1) {
            m_cursor.skip(2);
            skipSized16(0);
        } else if ((opcode >= 0x00D0 && opcode <= 0x00FE) || opcode >= 0x8100) {
            m_cursor.skip(m_cursor.u32());
        } else {
            // Without a known length the next opcode cannot be found, so decoding ends here.
            failed(reason, QStringLiteral("unknown opcode 0x%1").arg(opcode, 4, 16, QLatin1Char('0')));
            return false;
        }
        if (!m_cursor.ok()) {
            failed(reason, QStringLiteral("the picture is truncated"));
            return false;
        }
        return true;
    }

    // Data bytes after the opcode when the opcode alone decides them; no value means that
    // perform() must read a length from the data or reject the opcode.
    std::optional<int64_t> fixedLength(uint16_t opcode) const {
        switch (opcode) {
        case 0x00:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1C:
        case 0x1E:
            return 0;
        case 0x04:
            return 1;
        case 0x03:
        case 0x05:
        case 0x08:
        case 0x0D:
        case 0x15:
        case 0x16:
        case 0x23:
        case 0xA0:
            return 2;
        case 0x11:
            // The version opcode's operand is one byte in version 1 and a word in version 2.
            return m_version == 2 ? 2 : 1;
        case 0x06:
        case 0x07:
        case 0x0B:
        case 0x0C:
        case 0x0E:
        case 0x0F:
        case 0x21:
            return 4;
        case 0x1A:
        case 0x1B:
        case 0x1D:
        case 0x1F:
        case 0x22:
            return 6;
        case 0x02:
        case 0x09:
        case 0x0A:
        case 0x10:
        case 0x20:
            return 8;
        default:
            break;
        }
        // Rectangles, rounded rectangles and ovals give a rectangle, arcs a rectangle and two angles; their
        // "same shape" forms only the angles or nothing.
        if (opcode >= 0x30 && opcode <= 0x6F) {
            // Bit 3 marks the "same shape" form: 0x30 has 8 bytes and 0x38 none, while for arcs
            // 0x60 has 12 and 0x68 has 4.
            const bool sameShape = (opcode & 0x08) != 0;
            if (opcode >= 0x60)
                return sameShape ? 4 : 12;
            return sameShape ? 0 : 8;
        }
        if ((opcode >= 0x78 && opcode <= 0x7F) || (opcode >= 0x88 && opcode <= 0x8F) ||
            (opcode >= 0xB0 && opcode <= 0xCF) || (opcode >= 0x8000 && opcode <= 0x80FF))
            return 0;
        if (opcode >= 0x0100 && opcode <= 0x7FFF)
            return int64_t(opcode >> 8) * 2;
        return std::nullopt;
    }

    // A pixel pattern is read only to be passed over: patterns are not drawn.
    bool pixPattern(QString* reason) {
        const uint16_t type = m_cursor.u16();
        m_cursor.skip(8);
        if (type == 2) {
            m_cursor.skip(6);
        } else if (type == 1) {
            // The pixels are decoded and thrown away, since the length of packed rows is known
            // just by reading each row's count.
            PixMapInfo info;
            const uint16_t rowBytes = m_cursor.u16();
            info.isPixMap = true;
            info.rowBytes = rowBytes & 0x3FFF;
            if (!readPixMapFields(m_cursor, info) || !readColorTable(m_cursor, info) ||
                readPixels(m_cursor, info, false, true).isNull()) {
                failed(reason, QStringLiteral("unreadable pixel pattern"));
                return false;
            }
        }
        if (!m_cursor.ok()) {
            failed(reason, QStringLiteral("the picture is truncated"));
            return false;
        }
        return true;
    }

    bool bitmap(uint16_t opcode, QString* reason) {
        const bool direct = opcode == 0x9A || opcode == 0x9B;
        const bool withRegion = opcode == 0x91 || opcode == 0x99 || opcode == 0x9B;
        if (direct)
            m_cursor.skip(4); // base address
        PixMapInfo info;
        const uint16_t rowBytes = m_cursor.u16();
        // The top bit of the row bytes tells a PixMap from a plain bitmap, and the mask removes
        // the two flag bits: 0x8040 is a PixMap with rows of 64 bytes. Direct pixels are PixMaps
        // regardless of the bit.
        info.isPixMap = direct || (rowBytes & 0x8000);
        info.rowBytes = rowBytes & 0x3FFF;
        // Direct pixels hold their colours themselves, so no colour table is read for them.
        if (!readPixMapFields(m_cursor, info) || (info.isPixMap && !direct && !readColorTable(m_cursor, info))) {
            failed(reason, QStringLiteral("unreadable bitmap header"));
            return false;
        }
        const QRect source = m_cursor.rect();
        const QRect destination = m_cursor.rect();
        m_cursor.skip(2); // transfer mode
        if (withRegion)
            skipSized16(-2); // the mask region is not applied
        // Opcodes 0x90 and 0x91 store their rows unpacked. For direct pixels this argument has no
        // effect; their pack type decides.
        const QImage pixels = readPixels(m_cursor, info, direct, opcode != 0x90 && opcode != 0x91);
        if (!m_cursor.ok() || pixels.isNull()) {
            failed(reason, QStringLiteral("unreadable bitmap data"));
            return false;
        }
        QPainter painter(&m_canvas);
        // Both rectangles are moved to a zero origin. With a frame starting at (100, 50), a
        // destination at (110, 60) is drawn at (10, 10). The image is scaled when the two sizes
        // differ.
        painter.drawImage(destination.translated(-m_frame.topLeft()), pixels,
                          source.translated(-info.bounds.topLeft()));
        m_drewBitmap = true;
        return true;
    }

    Cursor m_cursor;
    QRect m_frame;
    int m_version = 0;
    QImage m_canvas;
    bool m_drewBitmap = false;
};

} // namespace

QImage PICTDecoder::decode(const QByteArray& data, QString* failureReason) {
    QString reason;
    QImage image = Decoder(data, 0).run(&reason);
    // The first attempt's reason is the one reported if both fail; the second one's is discarded.
    if (image.isNull() && uint64_t(data.size()) > fileHeaderSize) {
        QString withHeader;
        image = Decoder(data, fileHeaderSize).run(&withHeader);
    }
    if (failureReason)
        *failureReason = image.isNull() ? reason : QString();
    return image;
}

QRect PICTDecoder::frame(const QByteArray& data) {
    // Reads the frame alone, from offset 0 and without checking version or size. Data shorter than
    // 10 bytes gives an empty rectangle.
    Cursor cursor(data, 0);
    cursor.skip(2);
    const QRect frame = cursor.rect();
    return cursor.ok() ? frame : QRect();
}
