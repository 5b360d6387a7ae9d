#pragma once

#include "Frameworks/TLModel/TLItemPasteboardImporter.h"

// Another program's name for RTF on the pasteboard (kit::PasteboardType::TextRTF); read as RTF.
inline const QString TextRTFPboardType = QStringLiteral("org.tandrel.text-rtf");

// Pastes plain, tabbed, HTML, RTF, RTFD or styled text as rows.
class com_veskgroup_Tandrel_Pasteboard_Text_Importer : public TLItemPasteboardImporter {
public:
    using TLItemPasteboardImporter::TLItemPasteboardImporter;

    // The types the class is registered for.
    static QStringList importedTypes();

    bool importFromPasteboard(const kit::Pasteboard& pasteboard, kit::Error* error) override;
};
