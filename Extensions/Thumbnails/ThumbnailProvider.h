#pragma once

#include "Extensions/Thumbnails/ThumbnailReply.h"
#include "Extensions/Thumbnails/ThumbnailRequest.h"
#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VBLogger;

// Gives a saved document its thumbnail: the widest of the preview images stored in its "previews" folder (or zip
// entries), or a placeholder page for a document that may be encrypted. It renders nothing of the outline and
// decrypts nothing. Symbolic links inside a package are never followed, and zip entries are read with a size cap.
class ThumbnailProvider {
public:
    // Called exactly once per request, before provideThumbnailForFileRequest returns: a reply, or none with an
    // error, or neither (the document simply has no thumbnail).
    using CompletionHandler = std::function<void(std::shared_ptr<ThumbnailReply> reply, const kit::Error& error)>;

    // The placeholder image's resource; the default is the one compiled into the thumbnailer.
    explicit ThumbnailProvider(QString placeholderImagePath = defaultPlaceholderImagePath());

    void provideThumbnailForFileRequest(const ThumbnailRequest& request, const CompletionHandler& handler) const;

    // --- Steps, public for tests.
    struct PreviewChoice {
        int index = -1; // in the list given
        qint64 width = 0;
        qint64 height = 0;
    };
    // The widest item whose name (its last path component without extension) is "<width>x<height>" in whole
    // decimal numbers; the first of equally wide ones; widths of 0 or less never win. nullopt when none fits.
    static std::optional<PreviewChoice> chooseBestPreview(const QStringList& names);
    // Parses a preview name ("1024x768.png", a path is reduced to its last component) into width and height.
    static std::optional<std::pair<qint64, qint64>> previewSizeFromName(const QString& name);

    // The preview of the document at fileURL: a reply, or nullptr (with *error filled when the search failed).
    std::shared_ptr<ThumbnailReply> previewReplyForFileURL(const QUrl& fileURL, kit::Error* error) const;
    // A page of proportions 1 : 1.3 fitting the request's maximum size with the placeholder drawn in it; nullptr
    // when the image is missing.
    std::shared_ptr<ThumbnailReply> encryptedPlaceholderReplyForRequest(const ThumbnailRequest& request) const;

    static QString defaultPlaceholderImagePath();
    static const VBLogger& logger();

    // Cap on one zipped preview's bytes, and on everything read from the archive.
    static constexpr qint64 maxPreviewEntrySize = qint64(64) << 20;

private:
    std::shared_ptr<ThumbnailReply> replyForRequest(const ThumbnailRequest& request, kit::Error* error) const;

    QString m_placeholderImagePath;
};
