#pragma once

#include "Extensions/Thumbnails/ThumbnailReply.h"
#include "Platform/Foundation/Error.h"

#include <QString>

// Writes reply as a PNG of at most size x size pixels to outputPath, atomically: the file appears whole or not at
// all, and a file already there survives a failure.
bool writeThumbnailPNG(const ThumbnailReply& reply, int size, const QString& outputPath, kit::Error* error = nullptr);
