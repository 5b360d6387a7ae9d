#pragma once

#include "Frameworks/TLModel/TLDocumentExporter.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class TLPlugInRegistry;

// Every plug-in module exports this C function; the registry calls it once after loading the module.
#define TL_PLUGIN_REGISTRATION_FUNCTION "TLRegisterPlugIn"
using TLPlugInRegistrationFunction = void (*)(TLPlugInRegistry& registry);

// The importer and exporter classes of the plug-in modules, by file or pasteboard type.
//
// Native modules load from one folder: an installed program's own (<prefix>/<libdir>/tandrel/PlugIns, found relative
// to its bin folder), else, for a program of the build tree, the build's (<build>/PlugIns, the build folder being the
// nearest one above the program with a CMakeCache.txt). Never from a folder a user's documents can reach; test
// modules are loaded by tests only, with loadPlugInsInFolder. loadAllPlugIns runs once per process; classes may
// also be registered directly (built-in exporters, tests).
class TLPlugInRegistry {
public:
    static TLPlugInRegistry& shared();

    // Loads every module of the plug-in folders, once. Failures are kept in loadErrors(), not fatal.
    void loadAllPlugIns();
    // loadAllBundledClasses (archive plug-ins) and friends: the same, once.
    void loadAllBundledClasses() { loadAllPlugIns(); }
    // Loads the modules of one folder (every call loads what it has not loaded yet).
    void loadPlugInsInFolder(const QString& folder);
    // The folders of this program, and of a program in programFolder.
    static QStringList plugInFolders();
    static QStringList plugInFoldersForProgram(const QString& programFolder);
    // Where an installed program in programFolder keeps its modules.
    static QString installedPlugInFolder(const QString& programFolder);

    void registerImporterClass(const TLDocumentImporterClass& importerClass);
    void registerExporterClass(std::shared_ptr<TLDocumentExporterClass> exporterClass);

    const TLDocumentImporterClass* importerClassForType(const QString& type);
    const TLDocumentExporterClass* exporterClassForType(const QString& type);
    QStringList importableTypes();
    QStringList exportableTypes();
    // The help entries of every exporter, in registration order.
    QList<QVariantMap> exporterHelpEntries();

    QStringList loadedModules() const;
    QList<kit::Error> loadErrors() const;

private:
    TLPlugInRegistry() = default;
    void loadModule(const QString& path);

    mutable std::recursive_mutex m_mutex;
    bool m_loadedAll = false;
    QStringList m_loadedModules;
    QList<kit::Error> m_loadErrors;
    QList<std::shared_ptr<TLDocumentImporterClass>> m_importers;
    QList<std::shared_ptr<TLDocumentExporterClass>> m_exporters;
};
