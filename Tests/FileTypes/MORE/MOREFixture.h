/*
 * Shared ground for the tests that import MORE files. Each import() makes a new outline and
 * importer from a byte array, and the other helpers read rows, notes and text back from that pair.
 * The helpers need an earlier import(), and item pointers taken from one outline must not be used
 * after the next import() replaces it.
 */
#pragma once

#include "MOREFileBuilder.h"

#include "FileTypes/MORE/MOREFormatPlugIn.h"
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Importer.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/FileWrapper.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using MOREImporter = com_veskgroup_Tandrel_FileType_MORE_Importer;

// The classes linked into the tests are registered before the registry loads any module, so they are found first.
inline void registerLinkedMOREClassesOnce() {
    // A function-local static is initialised once, so repeated calls register nothing more.
    static const bool registered = [] {
        registerMOREFormats(TLPlugInRegistry::shared());
        return true;
    }();
    (void)registered;
}

// Imports builder-made files into a fresh outline and reads the rows back.
class MOREImportFixture : public ::testing::Test {
protected:
    // The preference outlives a single test, so a format set by a picture test would otherwise
    // reach the tests after it.
    void TearDown() override { MOREImporter::attachmentFormatPreference()->restoreDefaultValue(); }

    bool import(const QByteArray& bytes) {
        outline = std::make_unique<TLOutline>();
        importer = std::make_unique<MOREImporter>(MOREFileType, kit::FileWrapper::regularFileWithContents(bytes),
                                                  outline.get());
        return importer->performImport(nullptr);
    }
    TLEditorState* editorState() const { return importer->editorStates().value(0).get(); }
    TLItem* root() const { return outline->rootItem(); }
    // Walks child indexes down from the root: {2, 0} is the first child of the third top row. A
    // missing row gives null and ends the descent, and an empty path gives the root.
    TLItem* row(std::initializer_list<int> path) const {
        TLItem* item = root();
        for (int index : path)
            item = item ? item->childAtIndex(index) : nullptr;
        return item;
    }
    static QString note(const TLItem* item) { return TLColumnType::plainString(item->valueForNoteColumn()); }
    static TLTextStoragePtr topicStorage(const TLItem* item) {
        return item->valueForColumn(item->schema()->outlineColumn()).value<TLTextStoragePtr>();
    }
    // "a[b,c],d": each row's topic, its children in brackets.
    static QString dump(const TLItem* item) {
        // The item passed in is not printed, only what lies below it, so dump(root()) starts with
        // the top rows.
        QStringList parts;
        for (const auto& child : item->children()) {
            QString part = child->displayStringForOutlineColumn();
            if (child->hasChildren())
                part += QLatin1Char('[') + dump(child.get()) + QLatin1Char(']');
            parts << part;
        }
        return parts.join(QLatin1Char(','));
    }

    // Declared before the importer, which holds a raw pointer to it: members are destroyed in
    // reverse order, so the outline goes last.
    std::unique_ptr<TLOutline> outline;
    std::unique_ptr<MOREImporter> importer;
};
