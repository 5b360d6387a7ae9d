#pragma once

#include "App/Inspectors/TLDocumentInspector.h"
#include "App/Inspectors/TLDocumentMetadataProxy.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QListWidget;
class QPushButton;
class VALabelField;
namespace kit {
class PopUpButton;
class TextField;
} // namespace kit

// The document's descriptive metadata: text fields, the five string lists and compression on disk. Each change
// is one undo step of the document.
class TLDocumentMetadataInspector : public TLDocumentInspector {
public:
    TLDocumentMetadataInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLDocumentMetadataInspector() override;

    static QString sceneName() { return QStringLiteral("TLDocumentMetadataInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    bool canInspectOutline(const TLOutline* outline) const override;
    bool canEdit() const;
    bool canDeleteStringListEntry() const;
    bool canAddStringListEntry() const;
    bool canEditTypeOfFileOnDisk() const;
    int typeOfFileOnDisk() const;
    void setTypeOfFileOnDisk(int type);
    bool canEditIsCompressedOnDisk() const;
    bool canEncryptFile() const;
    // What the document's encryption is, never its secrets.
    QString encryptionSummary() const;

    // The book's metadata by key. Writing stores "" and [] as no value and leaves an equal value (or none against
    // none) unwritten.
    QVariant metadataValue(const QString& key) const;
    void setMetadataValue(const QVariant& value, const QString& key);
    bool isChangingMetadata() const { return m_metadata.isChangingMetadata(); }

    // The list being edited: its key and its strings (entries that are no strings are left out).
    static const QList<std::pair<QString, QString>>& stringLists(); // key, English title
    const QString& stringListKey() const { return m_stringListKey; }
    void setStringListKey(const QString& key);
    const QStringList& stringList() const { return m_stringList; }
    void setStringList(const QStringList& list);
    void addStringListItem();
    void deleteSelectedStringListEntries();

    void redisplay() override;
    int redisplayCount() const { return m_redisplayCount; }

    struct Outlets {
        QPointer<kit::TextField> titleTextField;
        QPointer<kit::TextField> commentTextField;
        QPointer<kit::TextField> copyrightTextField;
        QPointer<kit::PopUpButton> stringListPopUpButton;
        QPointer<QListWidget> stringListTableView;
        QPointer<QPushButton> addButton;
        QPointer<QPushButton> deleteButton;
        QPointer<QCheckBox> compressOnDiskButton;
        QPointer<kit::PopUpButton> typeOfFilePopUpButton;
        QPointer<VALabelField> encryptionLabel;
        QPointer<VALabelField> encryptionSummaryField;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;
    void willChangeBook() override;
    void didChangeBook() override;
    // The second row shows the file size's compression or the encryption, by the outline's kind of file.
    void didChangeOutline() override;

private:
    void rebuildStringList();
    void takeStringListFromTable();

    Outlets m_outlets;
    QString m_stringListKey;
    QStringList m_stringList;
    bool m_redisplaying = false;
    int m_redisplayCount = 0;
    TLDocumentMetadataProxy m_metadata;
};
