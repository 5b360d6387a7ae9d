#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

inline const QString VFCompressionErrorDomain = QStringLiteral("com.veskgroup.VeskFoundation.Compression");

// Codes of VFCompressionErrorDomain.
enum VFCompressionErrorCode : int {
    VFCompressionErrorDamaged = 1,  // the compressed stream is cut short or corrupt
    VFCompressionErrorTooLarge = 2, // it unpacks to more than the limit
    VFCompressionErrorUnknown = 3,  // not a container we recognise
};

// The containers recognised by their first bytes.
enum class VFDataCompressionContainer : int {
    None = 0,
    Gzip = 1, // RFC 1952: 1F 8B 08
};

// The container that data appears to be in, from its magic bytes.
VFDataCompressionContainer VFDataGuessCompressionContainer(const QByteArray& data);

// The unpacked bytes of data in container, or nullopt with an error when it is damaged or unpacks to more than
// maxSize bytes (a small hostile file must not fill memory). Concatenated gzip members are read one after another.
std::optional<QByteArray> VFDataCreateDecompressedData(const QByteArray& data, VFDataCompressionContainer container,
                                                       qint64 maxSize, kit::Error* error = nullptr);
