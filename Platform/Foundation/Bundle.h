#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/StringTable.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace kit {

// Keys of the Info table.
namespace InfoKey {
inline const QString Identifier = QStringLiteral("CFBundleIdentifier");
inline const QString Name = QStringLiteral("CFBundleName");
inline const QString DisplayName = QStringLiteral("CFBundleDisplayName");
inline const QString ShortVersion = QStringLiteral("CFBundleShortVersionString");
inline const QString Version = QStringLiteral("CFBundleVersion");
inline const QString Signature = QStringLiteral("CFBundleSignature");
inline const QString DocumentTypes = QStringLiteral("CFBundleDocumentTypes");
inline const QString DocumentTypeName = QStringLiteral("CFBundleTypeName");
inline const QString DocumentTypeRole = QStringLiteral("CFBundleTypeRole");
inline const QString DocumentTypeExtensions = QStringLiteral("CFBundleTypeExtensions");
inline const QString DocumentContentTypes = QStringLiteral("LSItemContentTypes");
inline const QString DocumentTypeIsPackage = QStringLiteral("LSTypeIsPackage");
inline const QString DocumentClass = QStringLiteral("NSDocumentClass");
inline const QString ExportedTypes = QStringLiteral("UTExportedTypeDeclarations");
inline const QString ImportedTypes = QStringLiteral("UTImportedTypeDeclarations");
inline const QString URLTypes = QStringLiteral("CFBundleURLTypes");
inline const QString URLSchemes = QStringLiteral("CFBundleURLSchemes");
inline const QString URLName = QStringLiteral("CFBundleURLName");
} // namespace InfoKey

// One entry of the Info table's document types.
struct DocumentTypeInfo {
    QString name;
    QString role;             // "Editor", "Viewer" or "None"
    QStringList contentTypes; // type identifiers
    QStringList extensions;   // without dots
    bool isPackage = false;
    QString documentClass;
    QVariantMap entry; // the whole entry, for keys without an accessor
};

// A bundle: a folder (on disk or in Qt resources) with an Info table, resources and string tables.
//
//   <root>/Info.json                           the Info table, a JSON object (keys in InfoKey)
//   <root>/Resources/<name>                    resources by name, sub-folders allowed
//   <root>/Resources/Strings/<Table>.json      a string table: a JSON object of key -> text
//   <root>/Resources/Strings/<lang>/<Table>.json   its translation, e.g. "de" or "pt_BR"
//   <root>/PlugIns/                            plug-in modules
//
// The root may be a Qt resource path (":/..."). A bundle without Info.json has an empty Info table.
// Thread-safe after construction; string tables load on first use.
class Bundle {
public:
    // The application's bundle. Unless setMainBundle() chose another, the first of: the Qt resource folder
    // ":/MainBundle" when it holds Info.json, "<executable folder>/../share/tandrel" when it holds Info.json,
    // the executable's folder.
    static std::shared_ptr<Bundle> mainBundle();
    // Tests and the application's start-up choose the main bundle; nullptr restores the default choice.
    static void setMainBundle(std::shared_ptr<Bundle> bundle);

    // A bundle at a folder; nullptr with an error when the folder is missing or its Info.json is damaged.
    static std::shared_ptr<Bundle> bundleWithPath(const QString& path, Error* error = nullptr);

    // The languages translations are looked up for, best first (default: QLocale's UI languages).
    // Tests pin them; an empty list restores the default.
    static void setPreferredLanguages(const QStringList& languages);
    static QStringList preferredLanguages();

    QString bundlePath() const { return m_path; }
    QString resourcePath() const;
    QString builtInPlugInsPath() const;

    const QVariantMap& infoDictionary() const { return m_info; }
    // The Info table with the texts of the "InfoPlist" string table put over the values of the same keys.
    QVariantMap localizedInfoDictionary() const;
    // A localized value when "InfoPlist" has one, else the Info table's.
    QVariant objectForInfoDictionaryKey(const QString& key) const;

    QString bundleIdentifier() const;
    // CFBundleName, else CFBundleDisplayName, else the folder's name.
    QString name() const;
    QString shortVersionString() const;
    QString version() const;

    QList<DocumentTypeInfo> documentTypes() const;
    QVariantList exportedTypeDeclarations() const;
    QVariantList importedTypeDeclarations() const;
    QStringList urlSchemes() const;

    // Path of resource name (with type as its extension when given) under Resources/, or under
    // Resources/<subdirectory>/; empty when there is none. Names with ".." or absolute paths find nothing.
    QString pathForResource(const QString& name, const QString& type = {}, const QString& subdirectory = {}) const;
    QUrl urlForResource(const QString& name, const QString& type = {}, const QString& subdirectory = {}) const;
    // Every resource with that extension in the folder, sorted.
    QStringList pathsForResources(const QString& type, const QString& subdirectory = {}) const;
    // Contents of a resource; empty with a "no such file" error when there is none.
    QByteArray dataForResource(const QString& name, const QString& type = {}, Error* error = nullptr) const;

    // The text for key in table (default "Localizable"): the best translation, else the base table, else
    // value when given, else the key itself.
    QString localizedString(const QString& key, const QString& value = {}, const QString& table = {}) const;
    // The table merged from base and translation; empty when it does not exist.
    StringTable stringTable(const QString& table) const;
    // The languages with a translation folder.
    QStringList localizations() const;

private:
    Bundle(QString path, QVariantMap info);
    QString resolveResource(const QString& relative) const;

    QString m_path;
    QVariantMap m_info;
    mutable QMutex m_tablesMutex;
    mutable QHash<QString, StringTable> m_tables; // by table name, for the languages when loaded
    mutable QStringList m_tablesLanguages;
};

// The main bundle's localizedString(key, {}, table): user-visible texts go through this.
QString localized(const QString& key, const QString& table = {});
// localized() of a format, then its %@, %d... placeholders filled (see formatString).
QString localizedFormat(const QString& key, const QVariantList& arguments, const QString& table = {});

} // namespace kit
