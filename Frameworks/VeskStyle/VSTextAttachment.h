#pragma once

#include "Platform/Text/AttributedString.h"
#include "Platform/Text/TextAttachment.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace kit {
class Error;
class FileWrapper;
class Pasteboard;
} // namespace kit
class VFPreference;

// The title of the menu item that breaks an embedded object's link when no such object is selected.
QString LinkBackBreakNoneMenuTitle();

// Notifications about attachments in styled text (posted by the attachment's host, object the host); the
// user info holds the attachment (a kit::TextAttachment) under VSTextAttachmentNotificationAttachmentKey.
inline const QString VSTextAttachmentCloseLinkBackNotification =
    QStringLiteral("VSTextAttachmentCloseLinkBackNotification");
inline const QString VSTextAttachmentForceDocumentToBeDirtyNotification =
    QStringLiteral("VSTextAttachmentForceDocumentToBeDirtyNotification");
inline const QString VSTextAttachmentNotificationAttachmentKey =
    QStringLiteral("VSTextAttachmentNotificationAttachmentKey");

// Attachments of styled text are kit::TextAttachment values; these helpers make and read them.
class VSTextAttachment {
public:
    // A regular file's contents under its preferred name (initWithFileWrapper:). Folders and links can't be
    // attached: a null attachment and an error.
    static kit::TextAttachment attachmentWithFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error = nullptr);
    static std::shared_ptr<kit::FileWrapper> fileWrapper(const kit::TextAttachment& attachment);
    // A link to a file by its absolute path: no contents, the file's name as its name. Opening it opens the file.
    static kit::TextAttachment attachmentLinkingToFile(const QString& path);
    // The linked file's path; empty for an attachment that holds its file.
    static QString linkedFilePath(const kit::TextAttachment& attachment);
    static inline const QString LinkedFilePathKey = kit::TextAttachmentLinkedFilePathProperty;

    // Opens the attachment's file in the program the desktop chooses: a linked file where it is, a held file as a
    // copy in the cache folder (recorded for the owner, see updatePresentedFiles). Answers whether it was handed
    // on; a linked file that is gone answers false.
    static bool open(const kit::TextAttachment& attachment, const void* owner = nullptr);
    // The file open() writes for a held attachment (under its own name, in a folder of its own); empty on failure.
    static QString presentedFilePath(const kit::TextAttachment& attachment, const void* owner = nullptr);
    // After the owner's text was read again: each file presented for it whose attachment (by name) is among the
    // attachments takes the new contents.
    static void updatePresentedFiles(const void* owner, const QList<kit::TextAttachment>& attachments);
    // One attachment character carrying the attachment, with the attributes.
    static kit::AttributedString attributedStringWithAttachment(const kit::TextAttachment& attachment,
                                                                const kit::TextAttributes& attributes = {});

    // The data of an embedded object that can be edited in the program that made it; empty for none.
    static QVariantMap linkBackDictionary(const kit::TextAttachment& attachment);
    static void setLinkBackDictionary(kit::TextAttachment& attachment, const QVariantMap& dictionary);
    static inline const QString LinkBackDictionaryKey = QStringLiteral("linkBackDictionary");

    // An attachment holding the pasteboard's data of type (attachmentWithPasteboard:type:); a property-list
    // dictionary in the data is kept as the link-back dictionary. Null when the pasteboard has no such data.
    static kit::TextAttachment attachmentWithPasteboard(const kit::Pasteboard& pasteboard, const QString& type);

    // Whether typed and pasted web addresses become links (a boolean preference, on by default).
    static std::shared_ptr<VFPreference> automaticURLifyEnabled();
};
