#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MOREDataReader;
class TLEditorState;
class VFPreference;
class VSStyle;

// The MORE file type: binary outlines whose header carries "MOR3".
inline const QString MOREFileType = QStringLiteral("org.tandrel.more-outline");

// Reads a MORE file into a new outline: rows with their styled text, expansion, clones and comments (as notes),
// pictures as attachments.
//
// Everything in the file is checked before it is used. A file that is not MORE answers NO; so does one whose
// tables, text blocks, escapes, levels or clone indexes point outside the data or make no progress, and the
// caller reports the import error. No error object is set.
class com_veskgroup_Tandrel_FileType_MORE_Importer : public TLDocumentImporter {
public:
    using TLDocumentImporter::TLDocumentImporter;

    // The types the class is registered for.
    static QStringList importedTypes();
    // "TLMOREImportAttachmentFormat": "pict" (the default, the picture data kept as it is), "pdf" or "tiff".
    static const std::shared_ptr<VFPreference>& attachmentFormatPreference();

    bool performImport(kit::Error* error) override;

    // Builds the rows into the outline; false when the data is not a well-formed MORE file, or (with the error) when
    // its rows nest deeper than the book reads back.
    bool _loadMOREDocument(const QByteArray& data, TLEditorState* editorState, kit::Error* error = nullptr);
    // The comment texts of count records from firstRecord on; records that give no comment take no place.
    // Nothing when a record or its text lies outside the data.
    std::optional<QList<TLTextStoragePtr>> _commentsFromFirstCommentRecord(uint64_t firstRecord, uint64_t count,
                                                                           const QByteArray& data) const;
    // The text of length bytes of Mac Roman with 0x1B escapes, on the base style. Null when an escape runs past
    // the text or does not advance the scan.
    static TLTextStoragePtr _newTextStorageFromMOREEscapedString(const uint8_t* bytes, uint64_t length,
                                                                 const std::shared_ptr<VSStyle>& style);

    // The attachment a picture escape makes for PICT data in the current attachment format: its file name and
    // contents. Nothing when the picture is to be left out.
    struct PictureFile {
        QString name;
        QByteArray contents;
    };
    static std::optional<PictureFile> pictureFileForPICTData(const QByteArray& pictData, int width, int height,
                                                             const QString& format);

private:
    // The text of the block (u32 length, then the bytes) at offset; null when it lies outside the data.
    static TLTextStoragePtr textOfBlock(const MOREDataReader& reader, uint64_t offset,
                                        const std::shared_ptr<VSStyle>& style);
};
