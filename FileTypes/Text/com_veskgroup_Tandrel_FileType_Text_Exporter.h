#pragma once

#include "Frameworks/TLModel/TLDocumentExporter.h"

#include <QStringList>

#include <memory>

class TLExportEntryNavigator;
class TLSimpleDocumentExporter;

// Writes a whole outline as a plain-text, RTF or RTFD file: tabbed text for plain text, and for RTF and RTFD
// the single-column exporter when the outline has one column besides the note and status columns, else the
// multi-column one.
class com_veskgroup_Tandrel_FileType_Text_Exporter : public TLDocumentExporter {
public:
    com_veskgroup_Tandrel_FileType_Text_Exporter(const QString& type, TLOutline* outline, QList<TLItem*> items = {});

    static QStringList exportedTypes();
    // The entries to export; made from the exporter's rows, editor state and tree controller when none was set.
    TLExportEntryNavigator* entryNavigator() const;
    void setEntryNavigator(std::shared_ptr<TLExportEntryNavigator> navigator) { m_navigator = std::move(navigator); }

    // The exporter that writes the file's type; null (and an error, code 5) for any other type.
    std::unique_ptr<TLSimpleDocumentExporter> makeExporter(kit::Error* error) const;
    std::shared_ptr<kit::FileWrapper> fileWrapper(kit::Error* error) override;

private:
    mutable std::shared_ptr<TLExportEntryNavigator> m_navigator;
};
