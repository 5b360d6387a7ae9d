/*
 * Assembles in-memory files for the MORE importer tests. The chained calls only queue records and
 * comments; build() then turns both lists into bytes, so the order of calls is the order of
 * records in the file. The functions in esc return byte strings to be joined into a row's text.
 * Levels, flags, clone numbers and bare comment offsets are written as given, so a test can also
 * describe irregular input.
 */
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Writes MORE files from rows and comments, in the layout the format fixes: the 116-byte header, the head-record
// table, the comment-record table, then the text blocks. Big-endian throughout.
namespace more {

// Writes over two existing bytes and does not grow the array, so it must already reach offset + 2.
// The high byte goes first: 0x1234 is stored as 0x12, 0x34.
inline void putU16(QByteArray& bytes, qsizetype offset, uint16_t value) {
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value);
}
inline void putU32(QByteArray& bytes, qsizetype offset, uint32_t value) {
    putU16(bytes, offset, uint16_t(value >> 16));
    putU16(bytes, offset + 2, uint16_t(value));
}
inline QByteArray u16(uint16_t value) {
    QByteArray bytes(2, 0);
    putU16(bytes, 0, value);
    return bytes;
}
inline QByteArray u32(uint32_t value) {
    QByteArray bytes(4, 0);
    putU32(bytes, 0, value);
    return bytes;
}

// Escape sequences of the text blocks.
namespace esc {
inline QByteArray code(char c) {
    return QByteArray("\x1B") + c;
}
inline QByteArray tab() {
    return code('\t');
}
inline QByteArray lineBreak() {
    return code('\r');
}
// The size is followed by two zero bytes: 18 points gives 1B 31 00 12 00 00.
inline QByteArray fontSize(uint16_t points) {
    return code('1') + u16(points) + QByteArray(2, 0);
}
inline QByteArray endFontSize() {
    return code('.');
}
// The length counts the whole sequence: two escape bytes, two for the length itself and six for
// the colour make 10. A larger length is filled up with zeros; a smaller one is written as given
// and shortens nothing.
inline QByteArray color(uint16_t r, uint16_t g, uint16_t b, uint16_t length = 10) {
    return code('8') + u16(length) + u16(r) + u16(g) + u16(b) + QByteArray(length > 10 ? length - 10 : 0, 0);
}
inline QByteArray endColor() {
    return code('/');
}
// A picture escape: size, two unused bytes, the frame (top, left, bottom, right), the data.
inline QByteArray picture(int16_t top, int16_t left, int16_t bottom, int16_t right, const QByteArray& data) {
    // The size field covers the whole escape: 2 lead bytes, 4 for the size, 2 unused and 8 for the
    // frame make 16, plus the data.
    return code('\xF9') + u32(uint32_t(16 + data.size())) + QByteArray(2, 0) + u16(uint16_t(top)) +
           u16(uint16_t(left)) + u16(uint16_t(bottom)) + u16(uint16_t(right)) + data;
}
// 14 is again the full length, 2 + 4 + 8, so it ends two bytes before a complete frame would.
inline QByteArray noPicture() {
    return code('\xF9') + u32(14) + QByteArray(8, 0);
}
} // namespace esc

// Unscoped on a 16-bit base, so values combine with | and pass straight into the flags parameters,
// together with bits that have no name here.
enum Flag : uint16_t { Expanded = 0x01, CloneSource = 0x10, Clone = 0x20, HasComment = 0x80 };

class MOREFileBuilder {
public:
    struct Record {
        int16_t level = 0;
        uint16_t flags = 0;
        QByteArray text;
        // Written in place of the text offset when the Clone flag is set; otherwise unused.
        uint32_t cloneIndex = 0;
        // Must name an earlier record, because build() looks up offsets it has already assigned;
        // -1 means the record gets its own block.
        int sharesTextOf = -1;
    };

    // Returning the builder lets calls chain on a temporary, and build() returns its own array
    // before that temporary dies.
    MOREFileBuilder& row(int16_t level, const QByteArray& text, uint16_t flags = 0) {
        m_records << Record{level, flags, text, 0, -1};
        return *this;
    }
    MOREFileBuilder& clone(int16_t level, uint32_t sourceIndex, uint16_t flags = 0) {
        m_records << Record{level, uint16_t(flags | Clone), {}, sourceIndex, -1};
        return *this;
    }
    // A row whose record points at the text block of record `index`.
    MOREFileBuilder& rowSharingText(int16_t level, int index, uint16_t flags = 0) {
        m_records << Record{level, flags, {}, 0, index};
        return *this;
    }
    MOREFileBuilder& comment(const QByteArray& text) {
        m_comments << Comment{text, 0, false};
        return *this;
    }
    // A comment record that gives no comment: offset 0 or one with the top bit set.
    MOREFileBuilder& noComment(uint32_t offset = 0) {
        m_comments << Comment{{}, offset, true};
        return *this;
    }

    QByteArray build() const {
        const qsizetype headOffset = 116;
        const qsizetype commentOffset = headOffset + m_records.size() * 10;
        // Blocks start after both tables: 3 records and 2 comments give 116 + 30 + 16 = 162. The
        // tables are zero-filled up front and patched later, so appending blocks never moves them.
        qsizetype blockOffset = commentOffset + m_comments.size() * 8;
        QByteArray bytes(blockOffset, 0);
        // Four bytes replace four, so the length and the offsets computed above stay right.
        bytes.replace(2, 4, "MOR3");
        putU32(bytes, 32, uint32_t(headOffset));
        putU32(bytes, 36, uint32_t(m_records.size() * 10));
        putU32(bytes, 40, uint32_t(commentOffset));
        putU32(bytes, 44, uint32_t(m_comments.size() * 8));

        auto addBlock = [&](const QByteArray& text) {
            // Taken before the append, so it points at the block's 4-byte length and not at its
            // text.
            const qsizetype at = bytes.size();
            bytes += u32(uint32_t(text.size())) + text;
            return uint32_t(at);
        };
        QList<uint32_t> textOffsets;
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const Record& record = m_records.at(i);
            uint32_t offset;
            if (record.flags & Clone)
                offset = record.cloneIndex;
            else if (record.sharesTextOf >= 0)
                offset = textOffsets.at(record.sharesTextOf);
            else
                offset = addBlock(record.text);
            // Clones add an entry too, which keeps list positions equal to record indexes.
            textOffsets << offset;
            const qsizetype at = headOffset + i * 10;
            putU16(bytes, at, uint16_t(record.level));
            putU16(bytes, at + 2, record.flags);
            putU32(bytes, at + 4, offset);
        }
        for (qsizetype i = 0; i < m_comments.size(); ++i) {
            const Comment& comment = m_comments.at(i);
            // Text blocks of comments land after those of all rows, since the row loop has
            // finished by now.
            putU32(bytes, commentOffset + i * 8, comment.none ? comment.offset : addBlock(comment.text));
        }
        (void)blockOffset;
        return bytes;
    }

private:
    struct Comment {
        QByteArray text;
        uint32_t offset;
        bool none;
    };
    QList<Record> m_records;
    QList<Comment> m_comments;
};

} // namespace more
