#pragma once

#include <QSize>
#include <QUrl>

// What a client asks a thumbnail of: the document and the largest size it wants, in pixels.
struct ThumbnailRequest {
    QUrl fileURL;
    QSize maximumSize;
};
