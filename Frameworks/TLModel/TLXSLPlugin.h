#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace kit {
class Bundle;
class Error;
} // namespace kit

// An export transform plug-in: a "<name>.tlxsl" folder in the user's Plug-Ins folder with an Info.json naming its
// identifier (CFBundleIdentifier), its display name (CFBundleName), the type of file it makes
// ("TLXSLResultFormat"), its XSLT 1.0 stylesheet ("TLXSLStylesheet", a resource name; "Transform.xsl" when not
// given) and optional help pages ("TLXSLHelp": [{"title": ..., "page": <resource name>}]).
//
// The application tells the registry where its Plug-Ins folder is; the folder is scanned on first use and the
// list kept for the run (a plug-in installed while running counts from the next launch). Any thread.
class TLXSLPlugin {
public:
    static void setPluginsFolder(const QString& folder);
    static QString pluginsFolder();
    // Scans the folder again (tests, and a changed folder).
    static void reloadPlugins();

    static QList<std::shared_ptr<TLXSLPlugin>> allPlugins();
    static std::shared_ptr<TLXSLPlugin> pluginWithIdentifier(const QString& identifier);
    static std::shared_ptr<TLXSLPlugin> exportPluginForResultFormat(const QString& type);
    // The help items every plug-in offers, in plug-in order: "title" and "url" (a file inside the plug-in).
    static QList<QVariantMap> helpMenuEntries();

    QString identifier() const { return m_identifier; }
    QString displayName() const { return m_displayName; }
    QString resultFormat() const { return m_resultFormat; }
    // The extension of the files it writes: the preferred one of its result format's type.
    QString fileExtension() const;
    QString path() const { return m_path; }
    QList<QVariantMap> helpEntries() const { return m_help; }
    // The stylesheet's path; empty when the plug-in has none.
    QString stylesheetPath() const;

    // The stylesheet run over contents (the book's contents.xml): the result's bytes, or null with an error of
    // TLModelErrorDomain. The stylesheet comes from a file the user installed, so it runs confined: it may read
    // files inside its own plug-in folder only, and write, make folders or use the network not at all; documents
    // load no external entity; a result past maxResultSize is refused. Any thread (one transform at a time).
    QByteArray transformContents(const QByteArray& contents, kit::Error* error) const;
    static constexpr qint64 maxResultSize = qint64(512) << 20;

private:
    static std::shared_ptr<TLXSLPlugin> pluginAtPath(const QString& path);

    QString m_identifier;
    QString m_displayName;
    QString m_resultFormat;
    QString m_path;
    QString m_stylesheet;
    QList<QVariantMap> m_help;
};
