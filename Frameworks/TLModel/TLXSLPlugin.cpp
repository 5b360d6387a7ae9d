#include "Frameworks/TLModel/TLXSLPlugin.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <QDir>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcXSLPlugin, "tandrel.model.xslplugin")

struct Registry {
    QString folder;
    bool scanned = false;
    QList<std::shared_ptr<TLXSLPlugin>> plugins;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void TLXSLPlugin::setPluginsFolder(const QString& folder) {
    if (registry().folder == folder)
        return;
    registry().folder = folder;
    registry().scanned = false;
    registry().plugins.clear();
}

QString TLXSLPlugin::pluginsFolder() {
    return registry().folder;
}

void TLXSLPlugin::reloadPlugins() {
    registry().scanned = false;
    registry().plugins.clear();
}

std::shared_ptr<TLXSLPlugin> TLXSLPlugin::pluginAtPath(const QString& path) {
    kit::Error error;
    auto bundle = kit::Bundle::bundleWithPath(path, &error);
    if (!bundle) {
        qCWarning(lcXSLPlugin).noquote() << "skipping plug-in" << path << error.localizedDescription();
        return nullptr;
    }
    auto plugin = std::make_shared<TLXSLPlugin>();
    plugin->m_path = path;
    const QVariantMap& info = bundle->infoDictionary();
    plugin->m_identifier = bundle->bundleIdentifier();
    if (plugin->m_identifier.isEmpty())
        plugin->m_identifier = kit::Paths::deletingPathExtension(kit::Paths::lastPathComponent(path));
    plugin->m_displayName = bundle->name();
    plugin->m_resultFormat = info.value(QStringLiteral("TLXSLResultFormat")).toString();
    for (const QVariant& value : info.value(QStringLiteral("TLXSLHelp")).toList()) {
        const QVariantMap entry = value.toMap();
        const QString title = entry.value(QStringLiteral("title")).toString();
        // Only pages inside the plug-in: the bundle refuses names that climb out of it.
        const QUrl url = bundle->urlForResource(entry.value(QStringLiteral("page")).toString());
        if (title.isEmpty() || url.isEmpty())
            continue;
        plugin->m_help.append({{QStringLiteral("title"), title}, {QStringLiteral("url"), url}});
    }
    return plugin;
}

QList<std::shared_ptr<TLXSLPlugin>> TLXSLPlugin::allPlugins() {
    Registry& r = registry();
    if (!r.scanned) {
        r.scanned = true;
        if (!r.folder.isEmpty()) {
            const QStringList names = QDir(r.folder).entryList({QStringLiteral("*.tlxsl")}, QDir::Dirs, QDir::Name);
            for (const QString& name : names) {
                if (auto plugin = pluginAtPath(kit::Paths::appendingPathComponent(r.folder, name)))
                    r.plugins.append(plugin);
            }
        }
    }
    return r.plugins;
}

std::shared_ptr<TLXSLPlugin> TLXSLPlugin::pluginWithIdentifier(const QString& identifier) {
    for (const auto& plugin : allPlugins()) {
        if (plugin->identifier() == identifier)
            return plugin;
    }
    return nullptr;
}

QString TLXSLPlugin::fileExtension() const {
    return kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(m_resultFormat);
}

std::shared_ptr<TLXSLPlugin> TLXSLPlugin::exportPluginForResultFormat(const QString& type) {
    for (const auto& plugin : allPlugins()) {
        if (!plugin->resultFormat().isEmpty() && plugin->resultFormat() == type)
            return plugin;
    }
    return nullptr;
}

QList<QVariantMap> TLXSLPlugin::helpMenuEntries() {
    QList<QVariantMap> entries;
    for (const auto& plugin : allPlugins())
        entries.append(plugin->helpEntries());
    return entries;
}
