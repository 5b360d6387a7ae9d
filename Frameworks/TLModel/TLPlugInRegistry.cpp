/*
 * Finds plug-in libraries on disk, loads them, and keeps the importer and exporter classes they
 * register so that they can be looked up by type. Control runs from loadAllPlugIns through
 * loadPlugInsInFolder to loadModule, which calls the module's registration function; that function
 * calls back into the register methods. One recursive mutex guards the lists along the whole path.
 * Lookups do not start any loading, so they see just what has been registered by then.
 */
#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef TANDREL_PLUGIN_DIR_FROM_BINDIR
#define TANDREL_PLUGIN_DIR_FROM_BINDIR "../lib/tandrel/PlugIns"
#endif

namespace {

// Deep enough for every program and test of the build tree (<build>/Tests/Frameworks/TLModel/...).
constexpr int maximumBuildTreeDepth = 6;

} // namespace

TLPlugInRegistry& TLPlugInRegistry::shared() {
    static TLPlugInRegistry registry;
    return registry;
}

// Works on the path text alone: with the default macro, "/opt/t/bin" gives
// "/opt/t/lib/tandrel/PlugIns", whether or not that folder exists.
QString TLPlugInRegistry::installedPlugInFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + u'/' + QStringLiteral(TANDREL_PLUGIN_DIR_FROM_BINDIR));
}

QStringList TLPlugInRegistry::plugInFoldersForProgram(const QString& programFolder) {
    if (programFolder.isEmpty())
        return {};
    // An installed program loads only what was installed with it.
    const QString installed = installedPlugInFolder(programFolder);
    if (QFileInfo(installed).isDir())
        return {installed};
    // A program of the build tree: the build folder is the nearest one above it that CMake configured.
    QDir folder(programFolder);
    // Tests the program's own folder first and then at most five parents, stopping early at the
    // root.
    for (int level = 0; level < maximumBuildTreeDepth; ++level) {
        if (QFileInfo(folder.filePath(QStringLiteral("CMakeCache.txt"))).isFile())
            return {QDir::cleanPath(folder.filePath(QStringLiteral("PlugIns")))};
        if (!folder.cdUp())
            break;
    }
    return {};
}

QStringList TLPlugInRegistry::plugInFolders() {
    if (!QCoreApplication::instance())
        return {};
    return plugInFoldersForProgram(QCoreApplication::applicationDirPath());
}

void TLPlugInRegistry::loadAllPlugIns() {
    std::lock_guard lock(m_mutex);
    if (m_loadedAll)
        return;
    // Set before loading, so a module that calls back here returns at once. It stays set even if
    // no folder was found, so the application object must exist before the first call.
    m_loadedAll = true;
    for (const QString& folder : plugInFolders())
        loadPlugInsInFolder(folder);
}

void TLPlugInRegistry::loadPlugInsInFolder(const QString& folder) {
    std::lock_guard lock(m_mutex);
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Sorting by name fixes the registration order, which decides the winner when two classes
    // claim one type.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!QLibrary::isLibrary(info.fileName()))
            continue;
        // The canonical path resolves symbolic links, so a library reachable under two names in
        // the folder loads once.
        const QString path = info.canonicalFilePath();
        if (path.isEmpty() || m_loadedModules.contains(path))
            continue;
        loadModule(path);
    }
}

// A module that fails is not added to m_loadedModules, so a later call for its folder tries it
// again and may record a second error.
void TLPlugInRegistry::loadModule(const QString& path) {
    QLibrary library(path);
    auto failed = [&](const QString& reason) {
        kit::Error error =
            TLModelErrors::make(TLModelErrorPlugInLoadFailed, QStringLiteral("A plug-in could not be loaded."), reason);
        error.setUserInfoValue(kit::FilePathErrorKey, path);
        m_loadErrors << error;
    };
    if (!library.load()) {
        failed(library.errorString());
        return;
    }
    auto function = reinterpret_cast<TLPlugInRegistrationFunction>(library.resolve(TL_PLUGIN_REGISTRATION_FUNCTION));
    if (!function) {
        failed(QStringLiteral("The module has no %1 function.").arg(QLatin1String(TL_PLUGIN_REGISTRATION_FUNCTION)));
        library.unload();
        return;
    }
    // Modules stay loaded for the process: the classes they registered point into them.
    m_loadedModules << path;
    // Runs with the mutex held; the register methods lock it again on this thread, which needs a
    // recursive mutex.
    function(*this);
}

void TLPlugInRegistry::registerImporterClass(const TLDocumentImporterClass& importerClass) {
    std::lock_guard lock(m_mutex);
    // Each class gets its own heap object, so pointers handed out by importerClassForType survive
    // growth of the list.
    m_importers << std::make_shared<TLDocumentImporterClass>(importerClass);
}

void TLPlugInRegistry::registerExporterClass(std::shared_ptr<TLDocumentExporterClass> exporterClass) {
    std::lock_guard lock(m_mutex);
    if (exporterClass)
        m_exporters << std::move(exporterClass);
}

// The first registered match wins. The registry keeps ownership, and entries are not removed, so
// the pointer outlives the lock.
const TLDocumentImporterClass* TLPlugInRegistry::importerClassForType(const QString& type) {
    std::lock_guard lock(m_mutex);
    for (const auto& importer : m_importers)
        if (importer->types.contains(type))
            return importer.get();
    return nullptr;
}

const TLDocumentExporterClass* TLPlugInRegistry::exporterClassForType(const QString& type) {
    std::lock_guard lock(m_mutex);
    for (const auto& exporter : m_exporters)
        if (exporter->types().contains(type))
            return exporter.get();
    return nullptr;
}

QStringList TLPlugInRegistry::importableTypes() {
    std::lock_guard lock(m_mutex);
    QStringList types;
    for (const auto& importer : m_importers)
        for (const QString& type : importer->types)
            if (!types.contains(type))
                types << type;
    return types;
}

QStringList TLPlugInRegistry::exportableTypes() {
    std::lock_guard lock(m_mutex);
    QStringList types;
    for (const auto& exporter : m_exporters)
        for (const QString& type : exporter->types())
            if (!types.contains(type))
                types << type;
    return types;
}

QList<QVariantMap> TLPlugInRegistry::exporterHelpEntries() {
    std::lock_guard lock(m_mutex);
    QList<QVariantMap> entries;
    for (const auto& exporter : m_exporters)
        entries << exporter->helpEntries();
    return entries;
}

QStringList TLPlugInRegistry::loadedModules() const {
    std::lock_guard lock(m_mutex);
    return m_loadedModules;
}

QList<kit::Error> TLPlugInRegistry::loadErrors() const {
    std::lock_guard lock(m_mutex);
    return m_loadErrors;
}
