#pragma once

#include "Platform/Kit/SaveOperation.h"
#include "Platform/Kit/View.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class TLSavePanelAccessoryView;
namespace kit {
class PopUpButton;
}

// One entry of the format pop-up: its title and its type identifier.
struct TLSavePanelFileTypeRecord {
    QString displayName;
    QString fileType;
    bool operator==(const TLSavePanelFileTypeRecord& other) const = default;
};
Q_DECLARE_METATYPE(TLSavePanelFileTypeRecord)

// The document behind the accessory. Both are optional: the defaults answer nothing and do nothing.
class TLSavePanelAccessoryViewDelegate {
public:
    virtual ~TLSavePanelAccessoryViewDelegate() = default;
    virtual std::optional<QString> savePanelAccessoryViewDisplayNameForFileType(TLSavePanelAccessoryView& accessory,
                                                                                const QString& type) {
        Q_UNUSED(accessory);
        Q_UNUSED(type);
        return std::nullopt;
    }
    virtual void savePanelAccessoryViewDidChangeFromFileType(TLSavePanelAccessoryView& accessory,
                                                             const QString& oldType, const QString& newType) {
        Q_UNUSED(accessory);
        Q_UNUSED(oldType);
        Q_UNUSED(newType);
    }
};

// The save panel's file-format accessory: the label "File Format:", a pop-up of the writable types sorted by display
// name (the native names ahead of the older-format ones) and a note shown for OPML only. Loaded from the scene
// "TLSavePanelAccessoryView"; owned by the panel it is installed in. Main thread only.
class TLSavePanelAccessoryView : public kit::View {
    Q_OBJECT
public:
    static inline const QString SceneName = QStringLiteral("TLSavePanelAccessoryView");

    explicit TLSavePanelAccessoryView(QWidget* parent = nullptr);
    ~TLSavePanelAccessoryView() override;

    // A new accessory from its scene; null when the scene cannot be built or holds no accessory.
    static TLSavePanelAccessoryView* accessoryView();
    // Registers the scene (once).
    static void registerScene();

    QStringList fileTypes() const;
    void setFileTypes(const QStringList& types);
    QString selectedFileType() const { return m_selectedFileType; }
    void setSelectedFileType(const QString& type);
    QString fileTypeLabel() const;
    void setFileTypeLabel(const QString& label);
    kit::SaveOperation saveOperationType() const { return m_saveOperationType; }
    void setSaveOperationType(kit::SaveOperation operation) { m_saveOperationType = operation; }
    TLSavePanelAccessoryViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TLSavePanelAccessoryViewDelegate* delegate) { m_delegate = delegate; }
    QList<TLSavePanelFileTypeRecord> fileTypeRecords() const { return m_fileTypeRecords; }

    static QString descriptionStringForOPMLFiles();
    // Sorts by display name: alphabetical (localized, case-insensitive), the native document and template names
    // ahead of the older-format ones.
    static void sortRecords(QList<TLSavePanelFileTypeRecord>& records, const QStringList& nativeNames,
                            const QStringList& olderNames);

    QString _displayNameForFileType(const QString& type);
    void _changeSelectedFileTypeTo(const QString& type);
    void _rebuildPopUp();

    // The outlets.
    QLabel* fileTypeLabelField() const { return m_labelField; }
    kit::PopUpButton* fileTypePopUpButton() const { return m_popUp; }
    QLabel* fileTypeDescription() const { return m_description; }

private:
    void _takeFileTypeFrom(QObject* sender);

    QString m_selectedFileType;
    bool m_hasSelectedFileType = false;
    QStringList m_nativeNames; // the native document and template names at creation
    QStringList m_olderNames;  // the older-format ones
    TLSavePanelAccessoryViewDelegate* m_delegate = nullptr;
    kit::SaveOperation m_saveOperationType = kit::SaveOperation::Save;
    QLabel* m_labelField = nullptr;
    kit::PopUpButton* m_popUp = nullptr;
    QLabel* m_description = nullptr;
    QList<TLSavePanelFileTypeRecord> m_fileTypeRecords;
};
