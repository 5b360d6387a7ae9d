#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The binary layout of a MORE file. Every integer is big-endian and every offset counts from the start of the
// file. The structures are read through a bounded cursor and never converted in place, so a block that two
// records share reads the same both times.

// Reads big-endian integers from bytes it does not own; every read outside the bytes answers nothing.
class MOREDataReader {
public:
    explicit MOREDataReader(const QByteArray& data)
        : m_data(reinterpret_cast<const uint8_t*>(data.constData()))
        , m_size(uint64_t(data.size())) {}
    MOREDataReader(const uint8_t* data, uint64_t size)
        : m_data(data)
        , m_size(size) {}

    const uint8_t* data() const { return m_data; }
    uint64_t size() const { return m_size; }
    // Whether [offset, offset + length) lies inside the bytes (overflow-safe).
    bool contains(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }

    std::optional<uint16_t> u16(uint64_t offset) const;
    std::optional<int16_t> i16(uint64_t offset) const;
    std::optional<uint32_t> u32(uint64_t offset) const;

private:
    const uint8_t* m_data;
    uint64_t m_size;
};

struct MOREHeader {
    static constexpr uint64_t size = 116;
    static constexpr uint64_t magicOffset = 2;

    uint32_t headRecordsOffset = 0;
    uint32_t headRecordsLength = 0; // records = length / MOREHeadRecord::size
    uint32_t commentRecordsOffset = 0;
    uint32_t commentRecordsLength = 0; // records = length / MORECommentRecord::size

    // The header when the file is long enough and carries the magic "MOR3".
    static std::optional<MOREHeader> read(const MOREDataReader& reader);
};

struct MOREHeadRecord {
    static constexpr uint64_t size = 10;
    enum Flag : uint16_t { Expanded = 0x01, CloneSource = 0x10, Clone = 0x20, HasComment = 0x80 };

    int16_t level = 0; // < 0: the record makes no row
    uint16_t flags = 0;
    uint32_t offset = 0; // of the text block; for a clone, the 1-based index of its clone source

    static std::optional<MOREHeadRecord> read(const MOREDataReader& reader, uint64_t offset);
};

struct MORECommentRecord {
    static constexpr uint64_t size = 8;

    uint32_t textOffset = 0; // 0, or with the top bit set: no comment

    bool givesComment() const { return int32_t(textOffset) > 0; }
    static std::optional<MORECommentRecord> read(const MOREDataReader& reader, uint64_t offset);
};

// A picture frame: top, left, bottom, right.
struct MORERect {
    static constexpr uint64_t size = 8;

    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;

    int width() const { return left > right ? left - right : right - left; }
    int height() const { return top > bottom ? top - bottom : bottom - top; }
    static std::optional<MORERect> read(const MOREDataReader& reader, uint64_t offset);
};

// The picture escape, from its 0x1B byte: the size s (the scan resumes s bytes on), two unused bytes, the frame,
// then the PICT data up to s.
struct MOREImageHeader {
    static constexpr uint64_t noPictureSize = 14;
    static constexpr uint64_t dataOffset = 16;

    uint32_t size = 0;
    MORERect frame;

    static std::optional<MOREImageHeader> read(const MOREDataReader& reader, uint64_t offset);
};
