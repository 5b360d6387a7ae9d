/*
 * Keeps the process-wide list of pasteboard exporter classes and the base state of one exporter.
 * Plug-ins add descriptions through registerClass; the lookups load the plug-ins first, then
 * search the list under its mutex. An exporter made from such a description builds its entry
 * navigator on first request and keeps it.
 */
#include "Frameworks/TLModel/TLItemPasteboardExporter.h"

#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <mutex>

namespace {

struct ClassList {
    std::mutex mutex;
    // Held by shared pointer so that the raw pointers the lookups return stay valid when the list
    // grows; entries are not removed.
    QList<std::shared_ptr<TLItemPasteboardExporterClass>> classes;
};

// Constructed on first use, so a class can register even during static initialization.
ClassList& classList() {
    static ClassList list;
    return list;
}

} // namespace

TLItemPasteboardExporter::TLItemPasteboardExporter(QString type, TLOutline* outline, QList<TLItem*> items,
                                                   TLEditorState* editorState)
    : m_type(std::move(type))
    , m_outline(outline)
    , m_items(std::move(items))
    , m_editorState(editorState) {}

TLItemPasteboardExporter::~TLItemPasteboardExporter() = default;

TLExportEntryNavigator* TLItemPasteboardExporter::entryNavigator() const {
    return sharedEntryNavigator().get();
}

const std::shared_ptr<TLExportEntryNavigator>& TLItemPasteboardExporter::sharedEntryNavigator() const {
    // A navigator set beforehand is used as it is; otherwise the one made here is shared by later
    // calls.
    if (!m_navigator)
        m_navigator = std::make_shared<TLExportEntryNavigator>(m_outline, m_items, m_editorState);
    return m_navigator;
}

void TLItemPasteboardExporter::registerClass(const TLItemPasteboardExporterClass& exporterClass) {
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    list.classes << std::make_shared<TLItemPasteboardExporterClass>(exporterClass);
}

const TLItemPasteboardExporterClass* TLItemPasteboardExporter::classForType(const QString& type) {
    // Before the lock is taken: a plug-in that registers while loading needs the same mutex, which
    // is not recursive.
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    // The first class registered for a type wins.
    for (const auto& exporterClass : list.classes)
        if (exporterClass->types.contains(type))
            return exporterClass.get();
    return nullptr;
}

const TLItemPasteboardExporterClass* TLItemPasteboardExporter::classNamed(const QString& name) {
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    for (const auto& exporterClass : list.classes)
        if (exporterClass->name == name)
            return exporterClass.get();
    return nullptr;
}

QStringList TLItemPasteboardExporter::exportableTypes() {
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    QStringList types;
    for (const auto& exporterClass : list.classes)
        for (const QString& type : exporterClass->types)
            if (!types.contains(type))
                types << type;
    return types;
}
