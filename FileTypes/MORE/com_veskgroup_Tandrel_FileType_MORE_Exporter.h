#pragma once

#include "Frameworks/TLModel/TLTabbedTextExporter.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

// The type of the indented text MORE reads.
inline const QString MORETextFileType = QStringLiteral("org.tandrel.more-text");

// File attribute keys of the classic Mac type and creator codes.
inline const QString MOREFileHFSTypeCodeKey = QStringLiteral("NSFileHFSTypeCode");
inline const QString MOREFileHFSCreatorCodeKey = QStringLiteral("NSFileHFSCreatorCode");

// Writes rows as the tabbed text MORE reads: every line ends with a single CR, each row starts with its handle
// ("+ " for a parent whose children are left out, "- " otherwise), and check boxes are never written.
class com_veskgroup_Tandrel_FileType_MORE_Exporter : public TLTabbedTextExporter {
public:
    // initWithType:outline:items:
    com_veskgroup_Tandrel_FileType_MORE_Exporter(const QString& type, TLOutline* outline, QList<TLItem*> items = {});

    static QStringList exportedTypes();

    // The encoding the user default "TLMOREStringEncoding" names, else the tabbed-text default.
    uint32_t defaultStringEncoding() const override;
    // The file, with the type 'TEXT' and creator 'MOR2' in fileAttributes().
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error* error) override;
    // The attributes the last file was made with (kit::FileWrapper keeps none of its own).
    const QVariantMap& fileAttributes() const { return m_fileAttributes; }

    static constexpr uint32_t hfsTypeCode = 0x54455854;    // 'TEXT'
    static constexpr uint32_t hfsCreatorCode = 0x4D4F5232; // 'MOR2'

protected:
    void appendHandleForEntry(const TLExportEntry& entry) override;
    void appendCheckboxForItem(const TLExportEntry&) override {}

private:
    QVariantMap m_fileAttributes;
};
