/*
 * Reads a text, RTF or RTFD file and appends its contents as rows to an outline set up as a new
 * untitled document. A static registration queues registerFileImporter, which hands the registry
 * the types and a factory. performImport() checks the type, prepares the outline and editor state,
 * and then feeds a TLTextImporter either an attributed string or a plain string. Plain text passes
 * through decodePlainText(), which tries a list of encodings in order. An error held by the text
 * importer decides the outcome over the local result.
 */
#include "FileTypes/Text/com_veskgroup_Tandrel_FileType_Text_Importer.h"

#include "FileTypes/Text/TLTextImporter.h"
#include "FileTypes/Text/TextFormatsPlugIn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/Rtfd.h"
#include "Platform/Text/TextDataReader.h"
#include "Platform/Text/TextEncoding.h"

#include <QDebug>

namespace {

const QString DefaultStringEncodingKey = QStringLiteral("TLDefaultStringEncoding");

// Covers the UTF-16 marks and the three-byte UTF-8 mark EF BB BF.
bool startsWithUnicodeByteOrderMark(const QByteArray& data) {
    return kit::hasUtf16ByteOrderMark(data) || data.startsWith("\xEF\xBB\xBF");
}

// The preferred encoding, then UTF-16 by its mark, UTF-8 and Mac Roman. A byte-order mark names the encoding, so a
// preference for a legacy encoding (which decodes any bytes) does not turn a marked file into the wrong text.
QString decodePlainText(const QByteArray& data) {
    if (data.isEmpty())
        return QStringLiteral("");
    QList<kit::TextEncoding> cascade;
    const uint32_t preferred =
        cfStringEncodingForDefaultValue(kit::UserDefaults::standard().stringValue(DefaultStringEncodingKey));
    const kit::TextEncoding preferredEncoding = kit::TextEncoding::fromIdentifier(preferred);
    // A Unicode preference is tried even when the file has a mark. With a Mac Roman preference, a
    // file starting with EF BB BF is tried as UTF-8, then Mac Roman; without the mark the order is
    // Mac Roman, UTF-8, Mac Roman.
    if (preferredEncoding.isValid() && (preferredEncoding.isUnicode() || !startsWithUnicodeByteOrderMark(data)))
        cascade << preferredEncoding;
    if (kit::hasUtf16ByteOrderMark(data))
        cascade << kit::TextEncoding::fromIdentifier(kit::EncodingId::UTF16);
    // Mac Roman assigns a character to every byte value, so it has to stay last: an encoding
    // placed after it would not get a turn. UTF-8 rejects malformed sequences and can therefore go
    // before it.
    cascade << kit::TextEncoding::utf8() << kit::TextEncoding::fromIdentifier(kit::EncodingId::MacRoman);
    return kit::decodeWithFallback(data, cascade);
}

void registerFileImporter(TLPlugInRegistry& registry) {
    registry.registerImporterClass(
        {QStringLiteral("com_veskgroup_Tandrel_FileType_Text_Importer"),
         com_veskgroup_Tandrel_FileType_Text_Importer::importedTypes(),
         [](const QString& type, std::shared_ptr<kit::FileWrapper> wrapper, TLOutline* outline) {
             return std::make_unique<com_veskgroup_Tandrel_FileType_Text_Importer>(type, std::move(wrapper), outline);
         }});
}
const TextFormatsRegistration registration(registerFileImporter);

} // namespace

QStringList com_veskgroup_Tandrel_FileType_Text_Importer::importedTypes() {
    using namespace kit::TypeIdentifiers;
    return {PlainText, UTF8PlainText, UTF16PlainText, TabSeparatedText, RTF, RTFD};
}

bool com_veskgroup_Tandrel_FileType_Text_Importer::performImport(kit::Error* error) {
    const QString type = fileType();
    const kit::TypeIdentifierRegistry& types = kit::TypeIdentifierRegistry::shared();
    const bool isRTF = types.conformsTo(type, kit::TypeIdentifiers::RTF);
    const bool isRTFD = types.conformsTo(type, kit::TypeIdentifiers::RTFD);
    const bool accepted = types.conformsTo(type, kit::TypeIdentifiers::PlainText) || isRTF || isRTFD ||
                          type == kit::PasteboardType::String;
    // The type is checked before the outline, so an unknown type reports code 4 even when there is
    // no outline.
    if (!accepted) {
        VBWrapUnderlyingError(error, TLModelErrorDomain, 4, QStringLiteral("Unable to load document."),
                              QStringLiteral("Unknown file type %1").arg(type));
        return false;
    }
    if (!outline())
        return false;

    auto editorState = std::make_shared<TLEditorState>();
    editorState->setIsNewDocument(true);
    addEditorState(editorState);
    outline()->importerMakeUntitledDocumentWithEditorState(editorState.get());
    // The root item is read after the outline has been made an untitled document, so rows go under
    // the root which that call leaves in place. The same editor state serves the document and the
    // text importer.
    auto importer = TLTextImporter::initWithRootItem(outline()->rootItem(), editorState.get());
    // The supported features are taken from TLUTI::tloutline(), not from the type of the text file
    // being read.
    outline()->updateSupportedFeaturesWithNewFileType(TLUTI::tloutline());

    bool result = true;
    const kit::FileWrapper* file = wrapper().get();
    if (isRTF) {
        kit::Error readError;
        const kit::AttributedString text =
            kit::attributedStringFromData(file ? file->regularFileContents() : QByteArray(), &readError);
        if (readError.isNull())
            importer->appendItemsFromAttributedString(text, 2);
        else
            qWarning().noquote() << "Error importing RTF" << readError.localizedDescription();
    } else if (isRTFD) {
        kit::Error readError;
        // RTFD is a package of a text file and its attachments, so the reader takes the whole
        // wrapper. That is also why the regular-file test below applies to plain text alone.
        const kit::AttributedString text =
            file ? kit::Rtfd::fromFileWrapper(*file, &readError) : kit::AttributedString();
        if (file && readError.isNull())
            importer->appendItemsFromAttributedString(text, 2);
    } else if (!file || !file->isRegularFile()) {
        result = false;
    } else {
        const QString text = decodePlainText(file->regularFileContents());
        // Only a null string counts as a failed decode; a string that is merely empty is still
        // passed on.
        if (text.isNull())
            result = false;
        else
            importer->appendItemsFromString(text);
    }

    // Checked after all branches because the append calls return nothing here; the importer keeps
    // its error until asked.
    if (importer->error()) {
        kit::Error::assign(error, importer->error());
        return false;
    }
    editorState->setStatusColumnVisible(false, outline()->baseSchema());
    return result;
}
