/*
 * Finds a stored preview image for a document and wraps it in a reply, or falls back to a
 * placeholder page. The search lists candidates from a package folder or a zip archive and picks
 * one by the width written in its name. Only a search that failed, not one that found nothing,
 * leads on to the encryption check and the placeholder. A null reply without an error therefore
 * means "no thumbnail", and each step has to keep that apart from a null reply with an error.
 */
#include "Extensions/Thumbnails/ThumbnailProvider.h"

#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Frameworks/VeskBase/VBLogger.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFGeometry.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace; that
// is why this helper stands apart from the ones below.
static void initThumbnailResources() {
    Q_INIT_RESOURCE(Thumbnails);
}

namespace {

QString lastPathComponent(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

// A dot in first place does not count as an extension: "512x512.png" becomes "512x512", but ".png"
// stays ".png".
QString deletingPathExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The pattern is stricter than toLongLong, which would also accept surrounding spaces. Signs are
// allowed, so "-5" parses to -5 here and is turned down later by chooseBestPreview.
std::optional<qint64> wholeNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt; // beyond 64 bits
    return value;
}

// The message shows only the file's name, while the full path travels in the error's user info.
kit::Error fileError(int code, const QString& path, const QString& reason) {
    kit::Error error =
        kit::Error::make(kit::FoundationErrorDomain, code,
                         QStringLiteral("The file \"%1\" could not be read.").arg(QFileInfo(path).fileName()));
    error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    error.setUserInfoValue(kit::FilePathErrorKey, path);
    return error;
}

} // namespace

ThumbnailProvider::ThumbnailProvider(QString placeholderImagePath)
    : m_placeholderImagePath(std::move(placeholderImagePath)) {
    VBInvokeRegisteredLoadActions();
    // Registers the compiled-in resources so that the default ":/" path can be opened. The image
    // itself is loaded afresh for each placeholder request.
    initThumbnailResources();
}

QString ThumbnailProvider::defaultPlaceholderImagePath() {
    return QStringLiteral(":/Thumbnails/EncryptedPlaceholder.xpm");
}

const VBLogger& ThumbnailProvider::logger() {
    static const VBLogger logger(QStringLiteral("com.veskgroup.Tandrel.ThumbnailProvider"), QStringLiteral("General"));
    return logger;
}

void ThumbnailProvider::provideThumbnailForFileRequest(const ThumbnailRequest& request,
                                                       const CompletionHandler& handler) const {
    // There is no security-scoped access to start or stop here: the thumbnailer runs with the user's rights.
    logger().debug(QStringLiteral("DEBUG: start: fileURL=%1").arg(request.fileURL.fileName()));
    kit::Error error;
    std::shared_ptr<ThumbnailReply> reply = replyForRequest(request, &error);
    // The error is passed on only without a reply, so the handler never receives both.
    handler(reply, reply ? kit::Error() : error);
}

std::shared_ptr<ThumbnailReply> ThumbnailProvider::replyForRequest(const ThumbnailRequest& request,
                                                                   kit::Error* error) const {
    const QUrl& url = request.fileURL;
    // The search error is held locally, so *error stays untouched when the placeholder ends up
    // being used.
    kit::Error searchError;
    if (std::shared_ptr<ThumbnailReply> reply = previewReplyForFileURL(url, &searchError)) {
        logger().debug(
            QStringLiteral("DEBUG: returned: fileURL=%1, reply=%2").arg(url.fileName(), reply->description()));
        return reply;
    }
    // The search worked but found no usable preview. Returning here without an error keeps such a
    // document from getting the encrypted placeholder.
    if (searchError.isNull()) {
        logger().debug(QStringLiteral("DEBUG: no preview found for fileURL=%1").arg(url.toString()));
        return nullptr;
    }
    logger().debug(QStringLiteral("DEBUG: checking if encrypted fileURL=%1").arg(url.toString()));
    if (VFDocumentEncryptionSettings::fileMayBeEncrypted(url.toLocalFile())) {
        // If the placeholder cannot be made either, control falls through and the original search
        // error is reported.
        if (std::shared_ptr<ThumbnailReply> placeholder = encryptedPlaceholderReplyForRequest(request))
            return placeholder;
    }
    logger().error(QStringLiteral("Error building preview for fileURL=%1, %2")
                       .arg(url.toString(QUrl::FullyEncoded), searchError.localizedDescription()));
    kit::Error::assign(error, searchError);
    return nullptr;
}

std::optional<std::pair<qint64, qint64>> ThumbnailProvider::previewSizeFromName(const QString& name) {
    const QStringList parts = deletingPathExtension(lastPathComponent(name)).split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<qint64> width = wholeNumber(parts[0]);
    const std::optional<qint64> height = wholeNumber(parts[1]);
    if (!width || !height)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

std::optional<ThumbnailProvider::PreviewChoice> ThumbnailProvider::chooseBestPreview(const QStringList& names) {
    logger().debug(QStringLiteral("DEBUG: Choosing best item from %1 previews").arg(names.size()));
    std::optional<PreviewChoice> best;
    // Starting at 0 with a strict comparison rules out widths of 0 or less and keeps the first of
    // equal widths. For 256x256, 512x400 and 512x512 the result is index 1, because height is not
    // compared.
    qint64 bestWidth = 0;
    for (int index = 0; index < names.size(); ++index) {
        const std::optional<std::pair<qint64, qint64>> size = previewSizeFromName(names[index]);
        if (!size)
            continue;
        logger().debug(
            QStringLiteral("DEBUG: Item %1 has size %2x%3").arg(names[index]).arg(size->first).arg(size->second));
        if (size->first > bestWidth) {
            logger().debug(QStringLiteral("DEBUG: New best"));
            bestWidth = size->first;
            // The index refers to the full list given, unparsable names included, so callers can
            // use it directly on their own list.
            best = PreviewChoice{index, size->first, size->second};
        }
    }
    return best;
}

std::shared_ptr<ThumbnailReply> ThumbnailProvider::previewReplyForFileURL(const QUrl& fileURL,
                                                                          kit::Error* error) const {
    const QString path = fileURL.toLocalFile();
    const QFileInfo info(path);
    // A URL that is not a local file gets the same error as a missing file.
    if (!fileURL.isLocalFile() || !info.exists()) {
        kit::Error::assign(
            error, fileError(kit::ErrorCode::FileReadNoSuchFile, path, QStringLiteral("There is no such file.")));
        return nullptr;
    }

    if (info.isDir()) {
        logger().debug(
            QStringLiteral("DEBUG: Looking for preview files in directory fileURL=%1").arg(fileURL.toString()));
        // Links inside the package are never followed, "previews" itself included: a link named like a preview
        // could point at a device or at someone's private file.
        const QFileInfo previews(QDir(path).filePath(QStringLiteral("previews")));
        QStringList names;
        // The link test is needed because exists() follows links and would accept one that leads
        // to a real folder. In this branch names stays empty, so chooseBestPreview finds nothing
        // and the method returns null without an error.
        if (previews.isSymLink() || !previews.exists()) {
            // No previews folder: a document saved without previews. No thumbnail, and no error.
        } else if (!previews.isDir() || !previews.isReadable()) {
            kit::Error::assign(error, fileError(kit::ErrorCode::FileReadUnknown, previews.filePath(),
                                                QStringLiteral("The previews folder cannot be listed.")));
            return nullptr;
        } else {
            // Sorting by name makes the choice between equally wide previews repeatable, since the
            // first one wins.
            const QFileInfoList entries =
                QDir(previews.filePath()).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
            for (const QFileInfo& entry : entries) {
                if (entry.isFile() && !entry.isSymLink())
                    names.append(entry.fileName());
            }
        }
        logger().debug(QStringLiteral("DEBUG: Found %1 preview files in directory fileURL=%2")
                           .arg(names.size())
                           .arg(fileURL.toString()));
        const std::optional<PreviewChoice> best = chooseBestPreview(names);
        if (!best)
            return nullptr;
        const QString previewPath = QDir(previews.filePath()).filePath(names[best->index]);
        logger().debug(QStringLiteral("DEBUG: Returning direct preview URL preview file %1 in fileURL=%2")
                           .arg(previewPath, fileURL.toString()));
        // Only the location is handed on; the file is opened when the reply is asked for its
        // image.
        return ThumbnailReply::replyWithImageFileURL(QUrl::fromLocalFile(previewPath));
    }

    logger().debug(QStringLiteral("DEBUG: Attempting to open as zip archive fileURL=%1").arg(fileURL.toString()));
    VUUnzipLimits limits;
    // Both caps are 64 MiB (67,108,864 bytes), and they are set before the archive is opened.
    limits.maxEntrySize = maxPreviewEntrySize;
    limits.maxTotalSize = maxPreviewEntrySize;
    kit::Error zipError;
    std::unique_ptr<VUUnzipArchive> archive = VUUnzipArchive::initWithPath(info.absoluteFilePath(), &zipError, limits);
    if (!archive) {
        kit::Error::assign(error, zipError);
        return nullptr;
    }
    // The two lists grow together, so the index chosen from names also fits entries. Anything
    // skipped must be skipped in both.
    QList<VUUnzipEntry> entries;
    QStringList names;
    for (const VUUnzipEntry& entry : archive->entriesWithNamePrefix(QStringLiteral("previews/"))) {
        // A name ending in a slash is a folder entry with no image in it.
        if (entry.name().endsWith(QLatin1Char('/')))
            continue;
        entries.append(entry);
        // Just the last component is kept, so "previews/small/512x512.png" is a candidate too,
        // whereas the folder branch above lists direct children only.
        names.append(lastPathComponent(entry.name()));
    }
    const std::optional<PreviewChoice> best = chooseBestPreview(names);
    if (!best)
        return nullptr;
    const VUUnzipEntry& entry = entries[best->index];
    const QByteArray data = archive->dataForEntry(entry, &zipError);
    // Failure is judged by zipError, not by the data, so an empty entry is passed on and fails
    // when it is decoded.
    if (!zipError.isNull()) {
        kit::Error::assign(error, zipError);
        return nullptr;
    }
    // The preview stays in memory and is written straight to the thumbnail: no temporary copy is left behind.
    logger().debug(QStringLiteral("DEBUG: Returning temporary preview URL preview file %1 in fileURL=%2")
                       .arg(entry.name(), fileURL.toString()));
    return ThumbnailReply::replyWithImageData(data, entry.name());
}

std::shared_ptr<ThumbnailReply>
ThumbnailProvider::encryptedPlaceholderReplyForRequest(const ThumbnailRequest& request) const {
    logger().debug(QStringLiteral("DEBUG: Loading encrypted placeholder image"));
    const QImage image(m_placeholderImagePath);
    if (image.isNull()) {
        logger().debug(QStringLiteral("DEBUG: failed to load encrypted placeholder image"));
        logger().error(QStringLiteral("Missing encrypted badge image"));
        return nullptr;
    }
    // For a 256x256 maximum the height is the limit: 256 / 1.3 gives a page about 197 wide and 256
    // high, before rounding to whole pixels.
    const QRect page = VFLargestCenteredIntegralRectInRectWithAspectRatioAsSize(
        QRectF(QPointF(0, 0), QSizeF(request.maximumSize)), QSizeF(1.0, 1.3));
    logger().debug(
        QStringLiteral("DEBUG: Using encrypted badge page rect with size %1x%2").arg(page.width()).arg(page.height()));
    // A maximum size with no area leaves no page to draw on.
    if (page.isEmpty())
        return nullptr;
    const QSize pageSize = page.size();
    // The block runs after this function has returned, so image and pageSize are captured by
    // value. Copying a QImage shares its pixels and costs little.
    return ThumbnailReply::replyWithContextSize(pageSize, [image, pageSize](QPainter& painter) {
        logger().debug(QStringLiteral("DEBUG: Drawing encrypted badge image in size %1x%2")
                           .arg(image.width())
                           .arg(image.height()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The image keeps its own proportions inside the page, and whatever it does not cover
        // stays transparent. Coordinates are those of pageSize; imageFittingSize scales the
        // painter if the output is smaller.
        const QRect target = VFCenterAndFitIntegralRectInRectWithSameAspectRatioAsSize(
            QRectF(QPointF(0, 0), QSizeF(pageSize)), QSizeF(image.size()));
        painter.drawImage(target, image);
        return true;
    });
}
