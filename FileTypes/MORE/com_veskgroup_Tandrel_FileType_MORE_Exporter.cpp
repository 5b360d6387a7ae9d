/*
 * Turns outline rows into the tabbed text that MORE opens. TLTabbedTextExporter does the writing,
 * while this subclass fixes the line end and the row handles, picks the text encoding and notes
 * the classic Mac codes once a file has been made.
 */
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Exporter.h"

#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/TextEncoding.h"

com_veskgroup_Tandrel_FileType_MORE_Exporter::com_veskgroup_Tandrel_FileType_MORE_Exporter(const QString& type,
                                                                                           TLOutline* outline,
                                                                                           QList<TLItem*> items)
    : TLTabbedTextExporter(type, outline, std::move(items)) {
    setEOLString(QStringLiteral("\r"));
}

QStringList com_veskgroup_Tandrel_FileType_MORE_Exporter::exportedTypes() {
    return {MORETextFileType};
}

uint32_t com_veskgroup_Tandrel_FileType_MORE_Exporter::defaultStringEncoding() const {
    // The default's value names the encoding; its key alone names none.
    const uint32_t encoding = cfStringEncodingForDefaultValue(
        kit::UserDefaults::standard().stringValue(QStringLiteral("TLMOREStringEncoding")));
    // Invalid means the default gave no usable encoding, so the base class decides.
    return encoding != kit::EncodingId::Invalid ? encoding : TLTabbedTextExporter::defaultStringEncoding();
}

// A childless row gets "- " even when it is not expanded, because the children are tested first.
void com_veskgroup_Tandrel_FileType_MORE_Exporter::appendHandleForEntry(const TLExportEntry& entry) {
    // Collapsed: children not written (not expanded, and collapsed rows are not exported).
    appendString(entryHasChildren(entry) && !isEntryExpanded(entry) ? QStringLiteral("+ ") : QStringLiteral("- "));
}

std::shared_ptr<kit::FileWrapper> com_veskgroup_Tandrel_FileType_MORE_Exporter::fileWrapper(kit::Error* error) {
    std::shared_ptr<kit::FileWrapper> file = TLTabbedTextExporter::fileWrapper(error);
    // A failed write leaves the map as it was. Inserting replaces equal keys, so repeated exports
    // do not pile up entries.
    if (file) {
        m_fileAttributes.insert(MOREFileHFSTypeCodeKey, hfsTypeCode);
        m_fileAttributes.insert(MOREFileHFSCreatorCodeKey, hfsCreatorCode);
    }
    return file;
}
