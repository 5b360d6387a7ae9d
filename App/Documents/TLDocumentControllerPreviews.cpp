// Pictures of templates for the picker: the preview saved in a file, else its outline drawn by a hidden document.
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLArchivePlugin.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBAssertions.h"
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"
#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SerialQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <atomic>
#include <future>

namespace {

// Made once and kept for the process: destroying it at exit would wait for a rendering the main thread no longer runs.
kit::SerialQueue& previewQueue() {
    static kit::SerialQueue* queue = new kit::SerialQueue(QStringLiteral("Template previews"));
    return *queue;
}

void loadPlugInClassesOnce() {
    static std::atomic<bool> loaded{false};
    if (loaded.load())
        return;
    kit::RunLoop::runOnMainSync([] { TLArchivePlugin::loadAllBundledClasses(); });
    loaded.store(true);
}

// On the main thread: the hidden document's outline drawn as a still picture; the document is closed at the end.
QImage renderPreview(TLDocument& document, kit::Appearance appearance) {
    QImage picture;
    document.makeWindowControllers();
    TLWindowController* window = document.windowController();
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    if (TLOutlineView* view = content ? content->outlineView() : nullptr) {
        view->setSupportsMargins(false);
        view->setCanChangeOutlineContent(false);
        view->setCanChangeOutlineStyle(false);
        view->setCanChangeOutlineStructure(false);
        view->setAddTopPadding(false);
        view->setAddBottomPadding(false);
        view->setAppearance(appearance);
        view->forceLayout();
        const QRectF bounds = view->boundsForOutlineInsideMargins();
        const int side = int(std::min<qreal>(TLDocumentController::PreviewSide, bounds.width()));
        if (side > 0) {
            const QImage layer = view->imageForLayoutRect(QRectF(bounds.topLeft(), QSizeF(side, side)));
            picture = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            picture.fill(view->backgroundColor());
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, side, side), layer);
        }
    }
    document.close();
    return picture;
}

// A stored picture larger than this is not a preview the program wrote.
constexpr qint64 kMaximumPreviewSize = qint64(64) << 20;

QImage imageFromData(const QByteArray& data) {
    QImage image;
    image.loadFromData(data);
    return image;
}

} // namespace

QImage TLDocumentController::squarePreviewOfImage(const QImage& image) {
    if (image.isNull())
        return {};
    const int side = std::min(PreviewSide, image.width());
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), image, QRect(0, 0, side, side));
    return square;
}

QImage TLDocumentController::_embeddedDocumentPreviewForResource(const QUrl& url) {
    // Only the preview is read: a template may hold anything else, of any size, beside it.
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        const QFileInfo previews(QDir(path).filePath(QStringLiteral("previews")));
        if (previews.isSymLink() || !previews.isDir())
            return {};
        const QFileInfoList entries =
            QDir(previews.filePath()).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.size() <= kMaximumPreviewSize)
                return QImageReader(entry.filePath()).read();
        }
        return {};
    }
    if (!info.isFile() || VFDocumentEncryptionSettings::fileMayBeEncrypted(path))
        return {};
    VUUnzipLimits limits;
    limits.maxEntrySize = kMaximumPreviewSize;
    limits.maxTotalSize = kMaximumPreviewSize;
    auto archive = VUUnzipArchive::initWithPath(path, nullptr, limits);
    if (!archive)
        return {};
    for (const VUUnzipEntry& entry : archive->entriesWithNamePrefix(QStringLiteral("previews/"))) {
        if (kit::Paths::pathExtension(entry.name()).isEmpty())
            continue;
        return imageFromData(archive->dataForEntry(entry, nullptr));
    }
    return {};
}

QImage TLDocumentController::fullSizeDocumentPreviewForResource(const QUrl& url, kit::Appearance appearance,
                                                                bool ignoreCachedPreview) {
    VB_ASSERT(!kit::RunLoop::isMainThread());
    if (kit::RunLoop::isMainThread())
        return {}; // waiting below for the main thread would never end
    if (!ignoreCachedPreview) {
        if (const QImage stored = _embeddedDocumentPreviewForResource(url); !stored.isNull())
            return squarePreviewOfImage(stored);
    }
    // An encrypted file would ask for its password: the picker shows its fallback instead.
    if (const QFileInfo info(url.toLocalFile());
        (!info.exists() && !info.isSymLink()) || VFDocumentEncryptionSettings::fileMayBeEncrypted(info.filePath()))
        return {};
    loadPlugInClassesOnce();
    const QString type = VFUTIForFileURLPreferringNative(url);
    // The hidden document is read, drawn and closed in one main-queue block: reading posts the model's
    // notifications, whose observers (windows, inspectors) live on the main thread.
    auto rendered = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = rendered->get_future();
    kit::runOnMainAsync(
        [url, type, appearance, rendered] {
            auto document = std::make_shared<TLDocument>();
            if (!document->initWithContentsOfURLForPreviewGeneration(url, type, true, nullptr)) {
                document->close();
                rendered->set_value({});
                return;
            }
            rendered->set_value(renderPreview(*document, appearance));
        },
        kit::MainQueuePriority::VeryLow);
    return result.get();
}

void TLDocumentController::generatePreview(const QUrl& url, const QSize& size, VUIPickerColorScheme colorScheme,
                                           PreviewCompletion completion) {
    const kit::Appearance appearance =
        colorScheme == VUIPickerColorScheme::Dark ? kit::Appearance::Dark : kit::Appearance::Light;
    previewQueue().addOperation([url, size, colorScheme, appearance, completion = std::move(completion)] {
        // No lock: a save on the main thread must never wait for a picture. A vanished or unreadable file fails.
        QImage image;
        kit::Error error;
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (path.isEmpty())
            error = kit::FileSystem::makeError(kit::ErrorCode::FileReadNoSuchFile, url.toLocalFile());
        else if (!QFileInfo(path).isReadable())
            error = kit::FileSystem::makeError(kit::ErrorCode::FileReadUnknown, path);
        else
            image = fullSizeDocumentPreviewForResource(QUrl::fromLocalFile(path), appearance, false);
        kit::runOnMainAsync([url, size, colorScheme, image, error, completion] {
            if (!completion)
                return;
            if (!image.isNull())
                completion(image, {});
            else if (!error.isNull())
                completion(std::nullopt, error);
            else
                completion(VUIConnectedFolderResourcePicker::generateFallbackPreview(url, size, colorScheme), {});
        });
    });
}
