#pragma once

#include "Frameworks/TLModel/TLDocumentImporter.h"

// Imports a plain text, RTF or RTFD file into a new outline, one row per line.
class com_veskgroup_Tandrel_FileType_Text_Importer : public TLDocumentImporter {
public:
    using TLDocumentImporter::TLDocumentImporter;

    // The types the class is registered for.
    static QStringList importedTypes();

    bool performImport(kit::Error* error) override;
};
