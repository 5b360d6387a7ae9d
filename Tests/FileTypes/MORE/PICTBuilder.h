#pragma once

#include "MOREFileBuilder.h"

#include <QByteArray>
#include <QList>

// Small PICT pictures made from the opcodes the format defines.
namespace pict {

using more::u16;
using more::u32;

inline QByteArray rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return u16(uint16_t(top)) + u16(uint16_t(left)) + u16(uint16_t(bottom)) + u16(uint16_t(right));
}

// Version 2: size, frame, version and header opcodes, then the opcodes given (each padded to a word) and the end.
inline QByteArray version2(const QByteArray& frame, const QList<QByteArray>& opcodes) {
    QByteArray bytes = u16(0) + frame + u16(0x0011) + u16(0x02FF) + u16(0x0C00) + QByteArray(24, 0);
    for (QByteArray opcode : opcodes) {
        if (opcode.size() % 2)
            opcode += '\0';
        bytes += opcode;
    }
    return bytes + u16(0x00FF);
}

// Version 1: byte opcodes.
inline QByteArray version1(const QByteArray& frame, const QByteArray& opcodes) {
    return u16(0) + frame + QByteArray("\x11\x01", 2) + opcodes + QByteArray(1, char(0xFF));
}

// The PixMap fields after bounds, up to the colour table.
inline QByteArray pixMapFields(uint16_t packType, uint16_t pixelType, uint16_t pixelSize, uint16_t componentCount,
                               uint16_t componentSize) {
    return u16(0) + u16(packType) + u32(0) + u32(0x00480000) + u32(0x00480000) + u16(pixelType) + u16(pixelSize) +
           u16(componentCount) + u16(componentSize) + u32(0) + u32(0) + u32(0);
}

// A PackBitsRect of 8-bit indexes, every row one packed run of `index`; palette entries are (r, g, b).
inline QByteArray packBitsRect8(int16_t width, int16_t height, uint8_t index, const QList<QList<uint16_t>>& palette) {
    QByteArray bytes = u16(0x0098) + u16(uint16_t(0x8000 | width)) + rect(0, 0, height, width) +
                       pixMapFields(0, 0, 8, 1, 8) + u32(0) + u16(0) + u16(uint16_t(palette.size() - 1));
    for (int i = 0; i < palette.size(); ++i)
        bytes += u16(uint16_t(i)) + u16(palette[i][0]) + u16(palette[i][1]) + u16(palette[i][2]);
    bytes += rect(0, 0, height, width) + rect(0, 0, height, width) + u16(0);
    for (int y = 0; y < height; ++y)
        bytes += QByteArray(1, 2) + QByteArray(1, char(257 - width)) + QByteArray(1, char(index));
    return bytes;
}

// A DirectBitsRect of 32-bit pixels packed by component planes (packing 4, three components), one colour per row.
inline QByteArray directBitsRect32(int16_t width, const QList<QList<uint8_t>>& rowColors) {
    const int16_t height = int16_t(rowColors.size());
    QByteArray bytes = u16(0x009A) + u32(0xFF) + u16(uint16_t(0x8000 | (width * 4))) + rect(0, 0, height, width) +
                       pixMapFields(4, 16, 32, 3, 8) + rect(0, 0, height, width) + rect(0, 0, height, width) + u16(0);
    for (const QList<uint8_t>& color : rowColors) {
        QByteArray row;
        for (uint8_t component : color)
            row += QByteArray(1, char(257 - width)) + QByteArray(1, char(component));
        bytes += QByteArray(1, char(row.size())) + row;
    }
    return bytes;
}

// A DirectBitsRect of 16-bit pixels packed by words (packing 3), one pixel value per row.
inline QByteArray directBitsRect16(int16_t width, const QList<uint16_t>& rowPixels) {
    const int16_t height = int16_t(rowPixels.size());
    QByteArray bytes = u16(0x009A) + u32(0xFF) + u16(uint16_t(0x8000 | (width * 2))) + rect(0, 0, height, width) +
                       pixMapFields(3, 16, 16, 3, 5) + rect(0, 0, height, width) + rect(0, 0, height, width) + u16(0);
    for (uint16_t pixel : rowPixels)
        bytes += QByteArray(1, 3) + QByteArray(1, char(257 - width)) + u16(pixel);
    return bytes;
}

} // namespace pict
