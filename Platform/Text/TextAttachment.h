#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace kit {

// A file embedded in text: the value of TextAttribute::Attachment on an AttachmentCharacter.
// A value type (copies are cheap): the file's preferred name and contents (or, for a folder, the files in it),
// the attachment's own name, and properties a higher layer keeps with it (link-back data, identifiers). Equal when
// all of them are.
class TextAttachment {
public:
    TextAttachment() = default;
    TextAttachment(QString fileName, QByteArray contents)
        : m_fileName(std::move(fileName))
        , m_contents(std::move(contents)) {}

    bool isNull() const {
        return m_fileName.isEmpty() && m_contents.isEmpty() && m_properties.isEmpty() && !m_isFolder;
    }

    // The preferred file name of the wrapped file ("image.png"); used for the file inside an RTFD folder.
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    const QByteArray& contents() const { return m_contents; }
    void setContents(const QByteArray& data) { m_contents = data; }

    // A folder (an RTFD inside an RTFD, say) has no contents of its own but files, by their paths inside it:
    // plain names joined by "/" ("TXT.rtf", "Pictures/a.png"); a path ending in "/" is a folder with nothing in it.
    bool isFolder() const { return m_isFolder; }
    const QMap<QString, QByteArray>& folderFiles() const { return m_folderFiles; }
    void setFolderFiles(QMap<QString, QByteArray> files) {
        m_isFolder = true;
        m_contents.clear();
        m_folderFiles = std::move(files);
    }

    // The name shown for the attachment; the file name when none is set.
    QString name() const { return m_name.isEmpty() ? m_fileName : m_name; }
    void setName(const QString& name) { m_name = name; }

    const QVariantMap& properties() const { return m_properties; }
    void setProperty(const QString& key, const QVariant& value);

    // The contents as an image when they are one; a null image otherwise. Decoding is bounded in size.
    QImage image() const;
    bool isImage() const;

    bool operator==(const TextAttachment&) const = default;

private:
    QImage decodeImage() const;

    QString m_fileName;
    QByteArray m_contents;
    bool m_isFolder = false;
    QMap<QString, QByteArray> m_folderFiles;
    QString m_name;
    QVariantMap m_properties;
};

// The property of an attachment that stands for a file elsewhere, by its absolute path (no contents kept).
inline const QString TextAttachmentLinkedFilePathProperty = QStringLiteral("linkedFilePath");

// The attachment a text document built from an attributed string (AttributedString::toTextDocument) holds in a
// character's format; a null attachment for any other format.
TextAttachment textAttachmentOfFormat(const class QTextFormat& format);

} // namespace kit

Q_DECLARE_METATYPE(kit::TextAttachment)
