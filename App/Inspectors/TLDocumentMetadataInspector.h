#pragma once

#include "App/Inspectors/TLDocumentMetadataProxy.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QListWidget;
class QPushButton;
class VALabelField;
namespace kit {
class Button;
class PopUpButton;
class TextField;
} // namespace kit

// The document's descriptive metadata: text fields, the five string lists, the form and compression on disk, and the
// encryption (its summary, and the button that sets, changes or removes the password). Each metadata change is one
// undo step of the document.
class TLDocumentMetadataInspector : public TLDocumentMetadataInspectorBase {
public:
    TLDocumentMetadataInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLDocumentMetadataInspector() override;

    static QString sceneName() { return QStringLiteral("TLDocumentMetadataInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    bool canInspectOutline(const TLOutline* outline) const override;
    bool canEdit() const override;
    bool canDeleteStringListEntry() const;
    bool canAddStringListEntry() const;
    bool canEditTypeOfFileOnDisk() const;
    int typeOfFileOnDisk() const;
    void setTypeOfFileOnDisk(int type);
    bool canEditIsCompressedOnDisk() const;
    bool canEncryptFile() const;
    // What the document's encryption is, never its secrets.
    QString encryptionSummary() const;

    // The list being edited: its key and its strings (entries that are no strings are left out).
    static const QList<std::pair<QString, QString>>& stringLists(); // key, English title
    const QString& stringListKey() const { return m_stringListKey; }
    void setStringListKey(const QString& key);
    QStringList stringList() const;
    // A list that differs from the one shown is written to the book.
    void setStringList(const QStringList& list);
    const QList<std::shared_ptr<TLDocumentMetadataListEntry>>& stringListEntries() const { return m_stringList; }
    void stringListChanged() override;
    void addStringListItem();
    void deleteSelectedStringListEntries();

    void redisplay() override;

    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsAffectingKey(const QString& key) const override;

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
        QPointer<kit::Button> encryptionButton;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;
    // The second row shows the file size's compression or the encryption, by the outline's kind of file.
    void didChangeOutline() override;

private:
    void rebuildStringList();
    void showStringList();
    void bindFileControls();

    Outlets m_outlets;
    QString m_stringListKey;
    QList<std::shared_ptr<TLDocumentMetadataListEntry>> m_stringList;
    bool m_redisplaying = false;
    std::vector<std::unique_ptr<kit::Binding>> m_fileBindings;
};
