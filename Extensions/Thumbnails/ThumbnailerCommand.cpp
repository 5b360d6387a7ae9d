/*
 * Runs one thumbnail request from the command line and turns the outcome into an exit status.
 * Arguments are checked first, then the input becomes a local file URL, the provider answers
 * through a callback, and the reply goes to the PNG writer. The first step that fails prints to
 * err and returns, so the output path is touched just when a reply exists.
 */
#include "Extensions/Thumbnails/ThumbnailerCommand.h"

#include "Extensions/Thumbnails/ThumbnailProvider.h"
#include "Extensions/Thumbnails/ThumbnailWriter.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Bad arguments exit with kExitUsage; a non-local input, a document without a preview and a failed
// write all share this status.
constexpr int kExitNoThumbnail = 1;
constexpr int kExitUsage = 2;
// Far above what file managers ask for (up to 1024), low enough that a bad argument cannot demand gigabytes.
constexpr int kMaxSize = 4096;

const QString kUsage = QStringLiteral("usage: tandrel-thumbnailer -s SIZE INPUT OUTPUT");

// Thumbnailers are handed a path (%i) or a URI (%u); only local files can be read.
QUrl inputURL(const QString& input) {
    if (input.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(input);
        return url.isLocalFile() ? url : QUrl();
    }
    if (input.contains(QLatin1String("://")))
        return {};
    // A plain path is not parsed as a URL, so characters such as % and # in a file name keep their
    // literal meaning. A relative path is resolved against the current directory.
    return QUrl::fromLocalFile(QFileInfo(input).absoluteFilePath());
}

} // namespace

int runThumbnailerCommand(const QStringList& arguments, QTextStream& err) {
    QString sizeText;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("-s") || argument == QLatin1String("--size")) {
            if (++i >= arguments.size()) {
                err << kUsage << Qt::endl;
                return kExitUsage;
            }
            sizeText = arguments[i];
        } else {
            positional.append(argument);
        }
    }
    bool sizeOK = false;
    const int size = sizeText.toInt(&sizeOK);
    if (positional.size() != 2 || !sizeOK || size < 1 || size > kMaxSize) {
        err << kUsage << Qt::endl;
        // The second message needs a SIZE that was given but is unusable, such as "12x" or 5000; a
        // missing -s prints the usage line alone.
        if (!sizeText.isEmpty() && (!sizeOK || size < 1 || size > kMaxSize))
            err << "tandrel-thumbnailer: SIZE must be a whole number from 1 to " << kMaxSize << Qt::endl;
        return kExitUsage;
    }
    const QString& input = positional[0];
    const QString& output = positional[1];
    const QUrl url = inputURL(input);
    if (url.isEmpty()) {
        err << "tandrel-thumbnailer: " << input << ": not a local file" << Qt::endl;
        return kExitNoThumbnail;
    }

    std::shared_ptr<ThumbnailReply> reply;
    kit::Error error;
    ThumbnailProvider provider;
    // The callback captures locals by reference and reply is read in the next statement, so this
    // relies on the callback having run by the time the call returns.
    provider.provideThumbnailForFileRequest({url, QSize(size, size)},
                                            [&](std::shared_ptr<ThumbnailReply> r, const kit::Error& e) {
                                                reply = std::move(r);
                                                error = e;
                                            });
    if (!reply) {
        if (error.isNull())
            err << "tandrel-thumbnailer: " << input << ": the document has no preview" << Qt::endl;
        else
            err << "tandrel-thumbnailer: " << input << ": " << error.localizedDescription() << Qt::endl;
        return kExitNoThumbnail;
    }
    if (!writeThumbnailPNG(*reply, size, output, &error)) {
        err << "tandrel-thumbnailer: " << input << ": " << error.localizedDescription();
        if (!error.localizedFailureReason().isEmpty())
            err << " (" << error.localizedFailureReason() << ")";
        err << Qt::endl;
        return kExitNoThumbnail;
    }
    return 0;
}
