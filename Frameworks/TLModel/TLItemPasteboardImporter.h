#pragma once

#include "Frameworks/TLModel/TLBookErrors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TLEditorState;
class TLItem;
class TLOutline;
struct TLItemPasteboardImporterClass;
namespace kit {
class Pasteboard;
}

// The base of the pasteboard importer plug-ins: pastes or drops pasteboard data of one type as new rows under a
// parent row, starting at a child index. Subclasses override importFromPasteboard; errors are of
// TLModelErrorDomain.
//
// Ownership: the parent row, the editor state and the attachment owner belong to the caller and outlive the
// importer (it lives for one paste).
class TLItemPasteboardImporter {
public:
    // Paste kinds (the paste setting's numbers): 0 the application's default, 1 match the destination's style,
    // 2 keep the source's formatting, 3 keep it but drop its paragraph structure.
    enum PasteKind : int {
        PasteKindDefault = 0,
        PasteKindMatchStyle = 1,
        PasteKindKeepFormatting = 2,
        PasteKindKeepFormattingStripStructure = 3
    };

    struct Parameters {
        QString type;
        TLItem* parentItem = nullptr;
        int childIndex = 0;
        TLEditorState* editorState = nullptr;
        int pasteKind = PasteKindMatchStyle;
        // Who keeps the files of pasted attachments; opaque here.
        const void* attachmentOwner = nullptr;
    };

    explicit TLItemPasteboardImporter(Parameters parameters);
    virtual ~TLItemPasteboardImporter();

    const QString& type() const { return m_parameters.type; }
    TLOutline* outline() const;
    TLItem* parentItem() const { return m_parameters.parentItem; }
    int childIndex() const { return m_parameters.childIndex; }
    TLEditorState* editorState() const { return m_parameters.editorState; }
    int pasteKind() const { return m_parameters.pasteKind; }
    const void* attachmentOwner() const { return m_parameters.attachmentOwner; }

    virtual bool importFromPasteboard(const kit::Pasteboard& pasteboard, kit::Error* error) = 0;

    // The pasteboard importer classes, by pasteboard type. classForType loads the plug-ins first; null when none
    // reads the type. Registration is how plug-ins (from their registration function) and tests add classes.
    static void registerClass(const TLItemPasteboardImporterClass& importerClass);
    static const TLItemPasteboardImporterClass* classForType(const QString& type);
    static const TLItemPasteboardImporterClass* classNamed(const QString& name);
    static QStringList importableTypes();

private:
    Parameters m_parameters;
};

// What a plug-in registers for a pasteboard importer: its name, the types it reads and how to make one.
struct TLItemPasteboardImporterClass {
    QString name;
    QStringList types;
    std::function<std::unique_ptr<TLItemPasteboardImporter>(const TLItemPasteboardImporter::Parameters&)> make;
};
