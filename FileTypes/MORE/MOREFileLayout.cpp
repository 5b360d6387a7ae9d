/*
 * Decodes the fixed-size records of a MORE file from big-endian bytes. Each record reader checks
 * that the bytes it needs lie inside the data and answers nothing otherwise; the integer reads all
 * go through MOREDataReader, so byte order is handled in one place.
 */
#include "FileTypes/MORE/MOREFileLayout.h"

#include <cstring>

std::optional<uint16_t> MOREDataReader::u16(uint64_t offset) const {
    if (!contains(offset, 2))
        return std::nullopt;
    return uint16_t((m_data[offset] << 8) | m_data[offset + 1]);
}

std::optional<int16_t> MOREDataReader::i16(uint64_t offset) const {
    std::optional<uint16_t> value = u16(offset);
    if (!value)
        return std::nullopt;
    // Reinterprets the same 16 bits as signed: 0xFFFF becomes -1.
    return int16_t(*value);
}

std::optional<uint32_t> MOREDataReader::u32(uint64_t offset) const {
    if (!contains(offset, 4))
        return std::nullopt;
    // Widened before shifting, since a byte promoted to int could overflow when shifted by 24.
    return (uint32_t(m_data[offset]) << 24) | (uint32_t(m_data[offset + 1]) << 16) |
           (uint32_t(m_data[offset + 2]) << 8) | uint32_t(m_data[offset + 3]);
}

std::optional<MOREHeader> MOREHeader::read(const MOREDataReader& reader) {
    if (!reader.contains(0, size) || std::memcmp(reader.data() + magicOffset, "MOR3", 4) != 0)
        return std::nullopt;
    MOREHeader header;
    // The size check above covers all 116 bytes, so these reads at offsets 32 to 47 cannot come
    // back empty and may be dereferenced directly.
    header.headRecordsOffset = *reader.u32(32);
    header.headRecordsLength = *reader.u32(36);
    header.commentRecordsOffset = *reader.u32(40);
    header.commentRecordsLength = *reader.u32(44);
    return header;
}

std::optional<MOREHeadRecord> MOREHeadRecord::read(const MOREDataReader& reader, uint64_t offset) {
    if (!reader.contains(offset, size))
        return std::nullopt;
    return MOREHeadRecord{*reader.i16(offset), *reader.u16(offset + 2), *reader.u32(offset + 4)};
}

std::optional<MORECommentRecord> MORECommentRecord::read(const MOREDataReader& reader, uint64_t offset) {
    if (!reader.contains(offset, size))
        return std::nullopt;
    return MORECommentRecord{*reader.u32(offset)};
}

std::optional<MORERect> MORERect::read(const MOREDataReader& reader, uint64_t offset) {
    if (!reader.contains(offset, size))
        return std::nullopt;
    return MORERect{*reader.i16(offset), *reader.i16(offset + 2), *reader.i16(offset + 4), *reader.i16(offset + 6)};
}

std::optional<MOREImageHeader> MOREImageHeader::read(const MOREDataReader& reader, uint64_t offset) {
    std::optional<uint32_t> size = reader.u32(offset + 2);
    if (!size)
        return std::nullopt;
    MOREImageHeader header;
    header.size = *size;
    // A size of 14 marks an escape without a picture: the frame stays all zero and is not read, so
    // the data may end there.
    if (header.size == noPictureSize)
        return header;
    std::optional<MORERect> frame = MORERect::read(reader, offset + 8);
    if (!frame)
        return std::nullopt;
    header.frame = *frame;
    return header;
}
