#include "Frameworks/TLModel/TLPlugInRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#ifndef TANDREL_BUILD_PLUGIN_DIR
#define TANDREL_BUILD_PLUGIN_DIR ""
#endif

TLPlugInRegistry& TLPlugInRegistry::shared() {
    static TLPlugInRegistry registry;
    return registry;
}

QStringList TLPlugInRegistry::plugInFolders() {
    QStringList folders;
    const QString build = QStringLiteral(TANDREL_BUILD_PLUGIN_DIR);
    if (!build.isEmpty())
        folders << build;
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tandrel/PlugIns"));
        if (!folders.contains(installed))
            folders << installed;
    }
    return folders;
}

void TLPlugInRegistry::loadAllPlugIns() {
    std::lock_guard lock(m_mutex);
    if (m_loadedAll)
        return;
    m_loadedAll = true;
    for (const QString& folder : plugInFolders())
        loadPlugInsInFolder(folder);
}

void TLPlugInRegistry::loadPlugInsInFolder(const QString& folder) {
    std::lock_guard lock(m_mutex);
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!QLibrary::isLibrary(info.fileName()))
            continue;
        const QString path = info.canonicalFilePath();
        if (path.isEmpty() || m_loadedModules.contains(path))
            continue;
        loadModule(path);
    }
}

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
    function(*this);
}

void TLPlugInRegistry::registerImporterClass(const TLDocumentImporterClass& importerClass) {
    std::lock_guard lock(m_mutex);
    m_importers << std::make_shared<TLDocumentImporterClass>(importerClass);
}

void TLPlugInRegistry::registerExporterClass(std::shared_ptr<TLDocumentExporterClass> exporterClass) {
    std::lock_guard lock(m_mutex);
    if (exporterClass)
        m_exporters << std::move(exporterClass);
}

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
