#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

// Decodes the bitmaps of a PICT picture (versions 1 and 2) into an image of the picture's frame, on white.
// Drawn: BitsRect, BitsRgn, PackBitsRect, PackBitsRgn (1, 2, 4 and 8 bits per pixel, with or without a colour
// table), DirectBitsRect and DirectBitsRgn (16 and 32 bits, every packing). Skipped without drawing: lines,
// shapes, text, regions used as masks or clips, patterns and compressed QuickTime data. A picture that holds
// no bitmap, or an opcode whose length cannot be known, gives no image and a reason.
//
// The data is untrusted: every read is bounded, and frames and bitmaps are capped at maximumPixels.
class PICTDecoder {
public:
    static constexpr qint64 maximumPixels = 64LL * 1024 * 1024;

    // data starts with the picture size and frame; a 512-byte file header before them is accepted too.
    static QImage decode(const QByteArray& data, QString* failureReason = nullptr);
    // The frame as the picture states it (its top-left may be anywhere); empty when unreadable.
    static QRect frame(const QByteArray& data);
};
