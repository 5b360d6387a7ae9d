/*
 * Turns files, file wrappers and pasteboard data into text attachments and back, and hands
 * attachments to the desktop to open. An attachment either holds its contents or links to a file
 * by a path kept as a property, and that property decides the way taken when it is opened. A held
 * attachment is first written to a new cache folder and recorded in a list for the whole process,
 * under the owner that asked for it. When the owner's text changes later, that list is how the
 * written files are found and given their new contents.
 */
#include "Frameworks/VeskStyle/VSTextAttachment.h"

#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Text/Rtfd.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

// Name candidates are tried in order: preferred file name, current file name, then a fixed word,
// so the attachment has a name even for an unnamed wrapper.
kit::TextAttachment VSTextAttachment::attachmentWithFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error) {
    if (!wrapper.isRegularFile()) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadUnknown,
                                                   QCoreApplication::translate("VSTextAttachment",
                                                                               "Only files can be attached to text.")));
        return {};
    }
    QString name = wrapper.preferredFilename();
    if (name.isEmpty())
        name = wrapper.filename();
    if (name.isEmpty())
        name = QStringLiteral("Attachment");
    return kit::TextAttachment(name, wrapper.regularFileContents());
}

std::shared_ptr<kit::FileWrapper> VSTextAttachment::fileWrapper(const kit::TextAttachment& attachment) {
    if (attachment.isNull())
        return nullptr;
    // A folder attachment is rebuilt as a folder wrapper from its stored files. The name is set
    // afterwards because the builder gets only the files.
    if (attachment.isFolder()) {
        auto folder = kit::Rtfd::folderWrapper(attachment.folderFiles());
        folder->setPreferredFilename(attachment.fileName());
        return folder;
    }
    return kit::FileWrapper::regularFileWithContents(attachment.contents(), attachment.fileName());
}

kit::TextAttachment VSTextAttachment::attachmentLinkingToFile(const QString& path) {
    kit::TextAttachment attachment(QFileInfo(path).fileName(), QByteArray());
    // The path is made absolute now, so a relative path keeps its meaning when the current
    // directory changes later.
    attachment.setProperty(LinkedFilePathKey, QFileInfo(path).absoluteFilePath());
    return attachment;
}

// Without the property the variant is invalid and reads as an empty string, which is how the
// callers here tell a held file from a linked one.
QString VSTextAttachment::linkedFilePath(const kit::TextAttachment& attachment) {
    return attachment.properties().value(LinkedFilePathKey).toString();
}

namespace {

// One file written for an opened attachment. The owner is only compared, not dereferenced; the
// name is the attachment's own file name, which can differ from the cleaned last part of the path.
struct PresentedFile {
    const void* owner;
    QString name;
    QString path;
};

// Shared by the whole process without a lock, so callers have to stay on one thread.
QList<PresentedFile>& presentedFiles() {
    static QList<PresentedFile> files;
    return files;
}

// The attachment's name as one file name: no folders, nothing hidden, never empty.
QString safeFileName(const kit::TextAttachment& attachment) {
    QString name = QFileInfo(attachment.fileName().isEmpty() ? attachment.name() : attachment.fileName()).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Strips leading dots one by one: ".notes.txt" becomes "notes.txt", and "..." becomes empty
    // and gets the fallback name below.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Attachment") : name;
}

// QSaveFile writes to a temporary file and replaces the target only on commit. After a short write
// commit is not reached, so a file already at the path keeps its old contents.
bool writeFile(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

// The attachment's file, or its folder with the files in it.
bool writeAttachment(const QString& path, const kit::TextAttachment& attachment) {
    if (attachment.isFolder())
        return kit::Rtfd::writeFiles(attachment.folderFiles(), path);
    return writeFile(path, attachment.contents());
}

} // namespace

QString VSTextAttachment::presentedFilePath(const kit::TextAttachment& attachment, const void* owner) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    // A fresh UUID folder for each call lets two attachments called "report.pdf" exist side by
    // side, each under its plain name.
    const QString folder = base + QStringLiteral("/Attachments/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + safeFileName(attachment);
    if (!writeAttachment(path, attachment))
        return {};
    // Recorded only after the write succeeded, with the uncleaned file name, because
    // updatePresentedFiles compares it with the attachments' file names.
    presentedFiles().append({owner, attachment.fileName(), path});
    return path;
}

bool VSTextAttachment::open(const kit::TextAttachment& attachment, const void* owner) {
    if (attachment.isNull())
        return false;
    // The link has to be checked first: a linked attachment carries no contents, so presenting it
    // would write an empty file and open that.
    if (const QString linked = linkedFilePath(attachment); !linked.isEmpty())
        return QFileInfo::exists(linked) && QDesktopServices::openUrl(QUrl::fromLocalFile(linked));
    const QString path = presentedFilePath(attachment, owner);
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Goes through the records, not the attachments: an attachment opened twice has two records, and
// both files are rewritten. A record without a match keeps its file as it is.
void VSTextAttachment::updatePresentedFiles(const void* owner, const QList<kit::TextAttachment>& attachments) {
    for (const PresentedFile& file : presentedFiles()) {
        if (file.owner != owner)
            continue;
        for (const kit::TextAttachment& attachment : attachments)
            if (attachment.fileName() == file.name && linkedFilePath(attachment).isEmpty()) {
                writeAttachment(file.path, attachment);
                // The first attachment with the name wins; later ones with the same name are
                // ignored for this file.
                break;
            }
    }
}

kit::AttributedString VSTextAttachment::attributedStringWithAttachment(const kit::TextAttachment& attachment,
                                                                       const kit::TextAttributes& attributes) {
    return kit::AttributedString::fromAttachment(attachment, attributes);
}

QVariantMap VSTextAttachment::linkBackDictionary(const kit::TextAttachment& attachment) {
    return attachment.properties().value(LinkBackDictionaryKey).toMap();
}

void VSTextAttachment::setLinkBackDictionary(kit::TextAttachment& attachment, const QVariantMap& dictionary) {
    // An empty dictionary is stored as an invalid variant, which linkBackDictionary reads back as
    // an empty map.
    attachment.setProperty(LinkBackDictionaryKey, dictionary.isEmpty() ? QVariant() : QVariant(dictionary));
}

QString LinkBackBreakNoneMenuTitle() {
    return QCoreApplication::translate("VSTextAttachment", "Break Link");
}

kit::TextAttachment VSTextAttachment::attachmentWithPasteboard(const kit::Pasteboard& pasteboard, const QString& type) {
    const QByteArray data = pasteboard.dataForType(type);
    // Only null data counts as missing; data that is present but empty still makes an attachment.
    if (data.isNull())
        return {};
    // The file name carries the type's usual extension so that the file opens in the right program.
    static const QList<std::pair<QString, const char*>> extensions{
        {kit::TypeIdentifiers::PNG, "png"}, {kit::TypeIdentifiers::JPEG, "jpg"}, {kit::TypeIdentifiers::TIFF, "tiff"},
        {kit::TypeIdentifiers::PDF, "pdf"}, {kit::TypeIdentifiers::RTF, "rtf"},  {kit::TypeIdentifiers::HTML, "html"},
        {kit::TypeIdentifiers::SVG, "svg"}, {kit::TypeIdentifiers::GIF, "gif"}};
    QString name = QStringLiteral("Attachment");
    // For PNG data the name becomes "Attachment.png"; a type outside the table keeps the bare
    // name.
    for (const auto& [identifier, extension] : extensions)
        if (identifier == type)
            name += QLatin1Char('.') + QLatin1String(extension);
    kit::TextAttachment attachment(name, data);
    kit::Error error;
    const QVariant list = kit::PropertyList::read(data, &error);
    // Both tests are needed: data may fail to parse, or may parse to something other than a
    // dictionary. Either way the attachment keeps the raw data and gets no link-back dictionary.
    if (error.isNull() && list.metaType().id() == QMetaType::QVariantMap)
        setLinkBackDictionary(attachment, list.toMap());
    return attachment;
}

std::shared_ptr<VFPreference> VSTextAttachment::automaticURLifyEnabled() {
    return VFPreference::preferenceForKey(QStringLiteral("VSTextAttachmentAutomaticURLify"), true);
}
