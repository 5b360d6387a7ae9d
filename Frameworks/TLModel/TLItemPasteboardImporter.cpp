/*
 * Holds the parameters of one pasteboard import and the process-wide list of importer classes,
 * found by type or by name. The list is local to this file, separate from the exporters' one, and
 * is read and changed under its own mutex. Lookups load the plug-ins before they search.
 */
#include "Frameworks/TLModel/TLItemPasteboardImporter.h"

#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <mutex>

namespace {

struct ClassList {
    std::mutex mutex;
    // The lookups hand out raw pointers to these entries after the mutex is released; separate
    // allocation keeps them in place as more classes are added.
    QList<std::shared_ptr<TLItemPasteboardImporterClass>> classes;
};

ClassList& classList() {
    static ClassList list;
    return list;
}

} // namespace

TLItemPasteboardImporter::TLItemPasteboardImporter(Parameters parameters)
    : m_parameters(std::move(parameters)) {}

TLItemPasteboardImporter::~TLItemPasteboardImporter() = default;

TLOutline* TLItemPasteboardImporter::outline() const {
    // Asked of the parent row at each call, not stored; null when the parameters have no parent
    // row.
    return m_parameters.parentItem ? m_parameters.parentItem->outline() : nullptr;
}

void TLItemPasteboardImporter::registerClass(const TLItemPasteboardImporterClass& importerClass) {
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    // A copy is stored, so the caller's description may be a temporary.
    list.classes << std::make_shared<TLItemPasteboardImporterClass>(importerClass);
}

const TLItemPasteboardImporterClass* TLItemPasteboardImporter::classForType(const QString& type) {
    // Loading must come before locking, as registerClass locks the same mutex.
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    // Searched in registration order, so an earlier class takes precedence for a type that several
    // can read.
    for (const auto& importerClass : list.classes)
        if (importerClass->types.contains(type))
            return importerClass.get();
    return nullptr;
}

const TLItemPasteboardImporterClass* TLItemPasteboardImporter::classNamed(const QString& name) {
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    for (const auto& importerClass : list.classes)
        if (importerClass->name == name)
            return importerClass.get();
    return nullptr;
}

QStringList TLItemPasteboardImporter::importableTypes() {
    TLPlugInRegistry::shared().loadAllPlugIns();
    ClassList& list = classList();
    std::lock_guard lock(list.mutex);
    QStringList types;
    for (const auto& importerClass : list.classes)
        for (const QString& type : importerClass->types)
            if (!types.contains(type))
                types << type;
    return types;
}
