#pragma once

#include "Frameworks/TLModel/TLItemPasteboardImporter.h"

#include <QVariant>

class TLItem;
class TLPlugInRegistry;

// Pastes a browser's bookmark list (a property list) as rows: one per bookmark or folder, keeping the folders'
// hierarchy; the title, linked to the address, in the outline column and the annotation as the note.
class com_veskgroup_Tandrel_Pasteboard_BravikBookmarks_Importer : public TLItemPasteboardImporter {
public:
    using TLItemPasteboardImporter::TLItemPasteboardImporter;

    static QStringList importedTypes();
    // The module's registration (its TLRegisterPlugIn).
    static void registerClasses(TLPlugInRegistry& registry);

    // Always true: a pasteboard without a bookmark list adds nothing.
    bool importFromPasteboard(const kit::Pasteboard& pasteboard, kit::Error* error) override;

    // Adds one row per dictionary of the list at index (lowered to the child count) and on, folders' children
    // under their rows. Values of the wrong type are skipped and logged.
    static void _addItemsFromPropertyList(const QVariantList& propertyList, TLItem* parent, int index);
};
