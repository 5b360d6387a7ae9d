/*
 * Pastes pasteboard text as rows under a parent item, starting at a child index.
 * importFromPasteboard() sorts the type into plain, styled, HTML, RTFD or RTF and sets up one
 * TLTextImporter for all of them. Plain text goes in as a string and styled text as a text
 * storage, while the other three are first read into an attributed string. refusedText() turns the
 * importer's error state into the return value. A static registration queues the class for
 * TLItemPasteboardImporter.
 */
#include "FileTypes/Text/com_veskgroup_Tandrel_Pasteboard_Text_Importer.h"

#include "FileTypes/Text/TLTextImporter.h"
#include "FileTypes/Text/TextFormatsPlugIn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Text/HtmlReader.h"
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/Rtfd.h"

namespace {

void registerPasteboardImporter(TLPlugInRegistry&) {
    TLItemPasteboardImporter::registerClass(
        {QStringLiteral("com_veskgroup_Tandrel_Pasteboard_Text_Importer"),
         com_veskgroup_Tandrel_Pasteboard_Text_Importer::importedTypes(),
         [](const TLItemPasteboardImporter::Parameters& parameters) {
             return std::make_unique<com_veskgroup_Tandrel_Pasteboard_Text_Importer>(parameters);
         }});
}
const TextFormatsRegistration registration(registerPasteboardImporter);

// The style of a new child's outline cell, before the row exists: a row style at the child's depth, then the
// outline column's style.
std::shared_ptr<VSStyle> cellStyleForNewRow(TLOutline* outline, TLItem* parent) {
    // Children sit one level below their parent, so a parent at level 1 gives a style for depth 2.
    const int depth = parent->level() + 1;
    auto itemStyle = VSStyle::create(outline->styleContext(), nullptr, outline->cascadeStylesForItemAtDepth(depth));
    TLColumn* column = parent->schema()->outlineColumn();
    // The parent's cell style class stands in for that of the row to come. A schema without an
    // outline column contributes a null column style.
    return parent->cellStyleClass()(outline->styleContext(), itemStyle, column ? column->style() : nullptr, nullptr);
}

// False, with the importer's error, when it refused the text.
bool refusedText(const TLTextImporter& importer, kit::Error* error) {
    // True means there was no error, so importFromPasteboard() can return this value as its own
    // result.
    if (!importer.error())
        return true;
    kit::Error::assign(error, importer.error());
    return false;
}

} // namespace

QStringList com_veskgroup_Tandrel_Pasteboard_Text_Importer::importedTypes() {
    return {kit::PasteboardType::String,   VSExcelTabbedText1PboardType,    kit::PasteboardType::HTML,
            kit::PasteboardType::RTFD,     kit::PasteboardType::RTF,        TextRTFPboardType,
            VSStyledTextStoragePboardType, VSStyledTextStorageOldPboardType};
}

bool com_veskgroup_Tandrel_Pasteboard_Text_Importer::importFromPasteboard(const kit::Pasteboard& pasteboard,
                                                                          kit::Error* error) {
    const QString& pasteType = type();
    const bool isPlain = pasteType == kit::PasteboardType::String || pasteType == VSExcelTabbedText1PboardType;
    const bool isHTML = pasteType == kit::PasteboardType::HTML;
    const bool isRTFD = pasteType == kit::PasteboardType::RTFD;
    const bool isRTF = pasteType == kit::PasteboardType::RTF || pasteType == TextRTFPboardType;
    const bool isStyled = pasteType == VSStyledTextStoragePboardType || pasteType == VSStyledTextStorageOldPboardType;
    // Rejects other types before the outline is looked at, so the branches below can assume one of
    // the five kinds.
    if (!isPlain && !isHTML && !isRTFD && !isRTF && !isStyled) {
        VBWrapUnderlyingError(error, TLModelErrorDomain, 6, QStringLiteral("Unable to import document."),
                              QStringLiteral("Not implemented"));
        return false;
    }
    TLOutline* target = outline();
    // Without an outline there is nowhere to put rows; the call returns true and sets no error.
    if (!target)
        return true;

    TLTextImporter importer(parentItem(), childIndex(), editorState());
    importer.setShouldSetColumnTitles(false);
    // New columns are allowed only when the outline has a features object and it supports several
    // columns; a missing object counts as no.
    importer.setShouldAddColumns(target->supportedFeatures() && target->supportedFeatures()->supportsMultipleColumns());

    if (isPlain) {
        // Tabbed text may come without a plain-text twin.
        QString text = pasteboard.stringForType(pasteType);
        // A null string means nothing was found under the requested type. For
        // VSExcelTabbedText1PboardType this then tries the ordinary string type.
        if (text.isNull())
            text = pasteboard.stringForType(kit::PasteboardType::String);
        importer.appendItemsFromString(text);
        return refusedText(importer, error);
    }
    if (isStyled) {
        // The style is worked out from the parent and handed to the reader, because the text is
        // converted before its rows are made. If no storage comes back, nothing is added.
        const auto storage = TLTextStorage::fromPasteboard(pasteboard, pasteType,
                                                           cellStyleForNewRow(target, parentItem()), pasteKind() == 3);
        if (storage)
            importer.appendItemsFromStyledTextStorage(*storage, pasteKind());
        return true;
    }
    const QByteArray data = pasteboard.dataForType(pasteType);
    // Null data ends the import with true and no error, while data that is empty but not null
    // still goes to a reader.
    if (data.isNull())
        return true;
    // Unreadable data imports nothing. HTML goes through the reader that loads no file or network resource.
    kit::Error readError;
    kit::AttributedString text;
    // The three readers fill the same text and readError, so one append below serves them all. The
    // last branch handles both RTF type names, as the check at the top leaves nothing else.
    if (isHTML)
        text = kit::attributedStringFromHtml(data, &readError);
    else if (isRTFD)
        text = kit::Rtfd::fromFlattened(data, &readError);
    else
        text = kit::attributedStringFromRtf(data, &readError);
    if (readError.isNull())
        importer.appendItemsFromAttributedString(text, pasteKind());
    return refusedText(importer, error);
}
