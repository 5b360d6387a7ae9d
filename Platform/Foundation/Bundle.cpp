/*
 * Finds a program's resources, Info table and translated texts in a folder on disk or in Qt's
 * resource system. bundleWithPath() reads Info.json once, and the accessors for identifier,
 * versions, document types and URL schemes answer from that map. String tables are merged from a
 * common file and the language folders on first use, then cached until the preferred languages
 * change. The main bundle and the pinned languages belong to the whole process and share one
 * mutex, while each bundle guards its table cache with its own.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

namespace kit {

namespace {

const QString InfoFileName = QStringLiteral("Info.json");
const QString DefaultTable = QStringLiteral("Localizable");

// Guards mainBundleSlot() and pinnedLanguages(). It is not recursive, so nothing that runs while
// it is held may call mainBundle(), preferredLanguages() or stringTable(), which asks for the
// languages; that thread would wait for itself.
QMutex& globalsMutex() {
    static QMutex mutex;
    return mutex;
}
std::shared_ptr<Bundle>& mainBundleSlot() {
    static std::shared_ptr<Bundle> bundle;
    return bundle;
}
QStringList& pinnedLanguages() {
    static QStringList languages;
    return languages;
}

// Lets an Info entry be a lone string or an array: "txt" and ["txt"] both give one item.
QStringList stringList(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

// A relative resource path that stays inside its folder.
bool isContainedRelativePath(const QString& path) {
    // A leading "/" marks an absolute path and a leading ":" one in Qt's resource system.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char(':')))
        return false;
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end up inside.
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".."))
            return false;
    }
    return true;
}

// Tries the built-in resources, then the shared folder (for /opt/app/bin that is
// /opt/app/share/tandrel), then the executable's own folder. The first two must have an Info.json,
// because bundleWithPath() also accepts a folder without one and would stop the search too early.
std::shared_ptr<Bundle> defaultMainBundle() {
    const QString resourceRoot = QStringLiteral(":/MainBundle");
    if (QFileInfo::exists(resourceRoot + QLatin1Char('/') + InfoFileName)) {
        if (auto bundle = Bundle::bundleWithPath(resourceRoot))
            return bundle;
    }
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString shared = QDir::cleanPath(executableFolder + QStringLiteral("/../share/tandrel"));
    if (QFileInfo::exists(shared + QLatin1Char('/') + InfoFileName)) {
        if (auto bundle = Bundle::bundleWithPath(shared))
            return bundle;
    }
    // applicationDirPath() is empty while no application object exists; the current folder then
    // takes its place.
    if (auto bundle = Bundle::bundleWithPath(executableFolder.isEmpty() ? QDir::currentPath() : executableFolder))
        return bundle;
    // A damaged Info.json beside the executable must not leave the program without a bundle.
    return Bundle::bundleWithPath(QDir::tempPath());
}

} // namespace

Bundle::Bundle(QString path, QVariantMap info)
    : m_path(std::move(path))
    , m_info(std::move(info)) {}

// Looks for the default bundle on the first call, and again after setMainBundle() was given null.
// The shared pointer keeps the bundle alive for its caller even if another one replaces it
// meanwhile.
std::shared_ptr<Bundle> Bundle::mainBundle() {
    QMutexLocker locker(&globalsMutex());
    if (!mainBundleSlot()) {
        mainBundleSlot() = defaultMainBundle();
        // Inside the lock, so that nobody sees the bundle before its types are known.
        TypeIdentifierRegistry::shared().registerTypesFromBundle(*mainBundleSlot());
    }
    return mainBundleSlot();
}

void Bundle::setMainBundle(std::shared_ptr<Bundle> bundle) {
    QMutexLocker locker(&globalsMutex());
    mainBundleSlot() = bundle;
    if (bundle)
        TypeIdentifierRegistry::shared().registerTypesFromBundle(*bundle);
}

// A folder without Info.json is still a bundle, with an empty Info table. A missing folder, or an
// Info.json that can't be read or parsed, answers null and fills the error.
std::shared_ptr<Bundle> Bundle::bundleWithPath(const QString& path, Error* error) {
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileReadNoSuchFile, path,
                                                   QStringLiteral("The bundle folder does not exist.")));
        return nullptr;
    }
    // Paths on disk are made absolute, so a later change of the current folder doesn't move the
    // bundle. Resource paths, which start with ":", are only tidied.
    const QString root = path.startsWith(QLatin1Char(':')) ? QDir::cleanPath(path) : folder.absoluteFilePath();
    const QString infoPath = root + QLatin1Char('/') + InfoFileName;
    QVariantMap info;
    if (QFileInfo::exists(infoPath)) {
        Error readError;
        const QByteArray data = FileSystem::readContents(infoPath, &readError);
        if (readError) {
            Error::assign(error, readError);
            return nullptr;
        }
        QJsonParseError parse{};
        const QJsonDocument document = QJsonDocument::fromJson(data, &parse);
        // Valid JSON of another shape, such as an array, is refused as well, since the table is
        // looked up by key.
        if (parse.error != QJsonParseError::NoError || !document.isObject()) {
            Error failure = FileSystem::makeError(ErrorCode::FileReadCorruptFile, infoPath,
                                                  parse.error != QJsonParseError::NoError
                                                      ? parse.errorString()
                                                      : QStringLiteral("The Info table is not a JSON object."));
            failure.setLocalizedDescription(
                QStringLiteral("The bundle “%1” couldn’t be read because its Info table is damaged.")
                    .arg(Paths::lastPathComponent(root)));
            Error::assign(error, failure);
            return nullptr;
        }
        info = document.object().toVariantMap();
    }
    return std::shared_ptr<Bundle>(new Bundle(root, std::move(info)));
}

// An empty list ends the pinning, and the locale's languages apply again.
void Bundle::setPreferredLanguages(const QStringList& languages) {
    QMutexLocker locker(&globalsMutex());
    pinnedLanguages() = languages;
}

QStringList Bundle::preferredLanguages() {
    {
        QMutexLocker locker(&globalsMutex());
        // The list is copied out while the lock is held, so a change made by another thread can't
        // disturb the caller.
        if (!pinnedLanguages().isEmpty())
            return pinnedLanguages();
    }
    return QLocale().uiLanguages();
}

QString Bundle::resourcePath() const {
    return m_path + QStringLiteral("/Resources");
}

QString Bundle::builtInPlugInsPath() const {
    return m_path + QStringLiteral("/PlugIns");
}

// Entries of the InfoPlist string table replace Info values with the same key;
// objectForInfoDictionaryKey() follows the same precedence for a single key.
QVariantMap Bundle::localizedInfoDictionary() const {
    QVariantMap result = m_info;
    const StringTable table = stringTable(QStringLiteral("InfoPlist"));
    for (auto it = table.entries().begin(); it != table.entries().end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const {
    const StringTable table = stringTable(QStringLiteral("InfoPlist"));
    if (table.contains(key))
        return table.value(key);
    return m_info.value(key);
}

QString Bundle::bundleIdentifier() const {
    return m_info.value(InfoKey::Identifier).toString();
}

// The first non-empty of name and display name wins, else the bundle folder's own name without its
// extension. These are the plain Info values, not the localized ones.
QString Bundle::name() const {
    for (const QString& key : {InfoKey::Name, InfoKey::DisplayName}) {
        const QString value = m_info.value(key).toString();
        if (!value.isEmpty())
            return value;
    }
    return Paths::deletingPathExtension(Paths::lastPathComponent(m_path));
}

QString Bundle::shortVersionString() const {
    return m_info.value(InfoKey::ShortVersion).toString();
}

QString Bundle::version() const {
    return m_info.value(InfoKey::Version).toString();
}

QList<DocumentTypeInfo> Bundle::documentTypes() const {
    QList<DocumentTypeInfo> result;
    for (const QVariant& item : m_info.value(InfoKey::DocumentTypes).toList()) {
        const QVariantMap entry = item.toMap();
        // An item that is not an object turns into an empty map and is passed over.
        if (entry.isEmpty())
            continue;
        DocumentTypeInfo type;
        type.name = entry.value(InfoKey::DocumentTypeName).toString();
        // A type that declares no role counts as an editor.
        type.role = entry.value(InfoKey::DocumentTypeRole, QStringLiteral("Editor")).toString();
        type.contentTypes = stringList(entry.value(InfoKey::DocumentContentTypes));
        for (QString extension : stringList(entry.value(InfoKey::DocumentTypeExtensions))) {
            // Extensions are kept without their dot: ".txt" becomes "txt", and a lone "." becomes
            // empty and is dropped.
            if (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            if (!extension.isEmpty())
                type.extensions.append(extension);
        }
        type.isPackage = entry.value(InfoKey::DocumentTypeIsPackage).toBool();
        type.documentClass = entry.value(InfoKey::DocumentClass).toString();
        // The whole entry is kept, so keys without a field of their own can still be read.
        type.entry = entry;
        result.append(type);
    }
    return result;
}

QVariantList Bundle::exportedTypeDeclarations() const {
    return m_info.value(InfoKey::ExportedTypes).toList();
}

QVariantList Bundle::importedTypeDeclarations() const {
    return m_info.value(InfoKey::ImportedTypes).toList();
}

QStringList Bundle::urlSchemes() const {
    QStringList schemes;
    for (const QVariant& item : m_info.value(InfoKey::URLTypes).toList()) {
        for (const QString& scheme : stringList(item.toMap().value(InfoKey::URLSchemes))) {
            // Schemes are compared without regard to case, and the first spelling stays: "Demo"
            // followed by "demo" gives just "Demo".
            if (!scheme.isEmpty() && !schemes.contains(scheme, Qt::CaseInsensitive))
                schemes.append(scheme);
        }
    }
    return schemes;
}

// Answers an empty string both for a path that is refused and for one that doesn't exist, so any
// path it does answer existed at the time of the call.
QString Bundle::resolveResource(const QString& relative) const {
    if (!isContainedRelativePath(relative))
        return {};
    const QString path = resourcePath() + QLatin1Char('/') + relative;
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subdirectory) const {
    if (name.isEmpty())
        return {};
    QString file = name;
    QString extension = type;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (!extension.isEmpty())
        file += QLatin1Char('.') + extension;
    if (!subdirectory.isEmpty()) {
        if (!isContainedRelativePath(subdirectory))
            return {};
        file = subdirectory + QLatin1Char('/') + file;
    }
    return resolveResource(file);
}

QUrl Bundle::urlForResource(const QString& name, const QString& type, const QString& subdirectory) const {
    const QString path = pathForResource(name, type, subdirectory);
    if (path.isEmpty())
        return {};
    // Qt writes resource files as qrc URLs, so ":/MainBundle/a" becomes "qrc:/MainBundle/a";
    // fromLocalFile() is for paths on disk.
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

// Lists the files directly in the folder, sorted by name, without descending into subfolders. An
// empty type lists files of every extension, and a missing folder gives an empty list.
QStringList Bundle::pathsForResources(const QString& type, const QString& subdirectory) const {
    QString folder = resourcePath();
    if (!subdirectory.isEmpty()) {
        if (!isContainedRelativePath(subdirectory))
            return {};
        folder += QLatin1Char('/') + subdirectory;
    }
    QString extension = type;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    QDir dir(folder);
    const QStringList names = dir.entryList(
        extension.isEmpty() ? QStringList() : QStringList{QStringLiteral("*.") + extension}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

QByteArray Bundle::dataForResource(const QString& name, const QString& type, Error* error) const {
    const QString path = pathForResource(name, type);
    if (path.isEmpty()) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileReadNoSuchFile,
                                                   type.isEmpty() ? name : name + QLatin1Char('.') + type,
                                                   QStringLiteral("The resource is not in the bundle.")));
        return {};
    }
    return FileSystem::readContents(path, error);
}

// Answers the table merged for the current languages, from the cache when it is there. The lock is
// held while files load, so threads asking for the same table don't load it twice.
StringTable Bundle::stringTable(const QString& table) const {
    const QString tableName = table.isEmpty() ? DefaultTable : table;
    // The name becomes a single file name inside each language folder, so a slash is refused too.
    if (!isContainedRelativePath(tableName) || tableName.contains(QLatin1Char('/')))
        return {};
    // Asked before m_tablesMutex is taken, so this thread never waits for the process-wide mutex
    // while holding the bundle's own.
    const QStringList languages = preferredLanguages();
    QMutexLocker locker(&m_tablesMutex);
    // Cached tables are merged for one list of languages; once the list differs, even in order,
    // all of them are dropped.
    if (languages != m_tablesLanguages) {
        m_tables.clear();
        m_tablesLanguages = languages;
    }
    auto cached = m_tables.constFind(tableName);
    if (cached != m_tables.constEnd())
        return *cached;

    const QString folder = resourcePath() + QStringLiteral("/Strings");
    const QString file = tableName + QStringLiteral(".json");
    auto load = [](const QString& path) {
        // A language without this table is normal and gives an empty one silently; only a file
        // that exists but fails to load is worth a warning.
        if (!QFileInfo::exists(path))
            return StringTable();
        Error error;
        StringTable loaded = StringTable::fromFile(path, &error);
        if (error)
            qWarning().noquote() << "String table not used:" << path << error.localizedFailureReason();
        return loaded;
    };
    // The common table goes in first, so an entry from any language folder replaces its text.
    StringTable merged = load(folder + QLatin1Char('/') + file);
    // Candidates best first: "pt-BR" gives "pt_BR" then "pt"; the best goes in last so that it wins.
    QStringList candidates;
    for (const QString& language : languages) {
        QString normalized = language;
        normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (!candidates.contains(normalized))
            candidates.append(normalized);
        const QString base = normalized.section(QLatin1Char('_'), 0, 0);
        if (!candidates.contains(base))
            candidates.append(base);
    }
    // For "de-AT" and "en" the candidates are de_AT, de, en. They are merged as en, de, de_AT, so
    // a key missing from de_AT is taken from de, then from en, then from the common table.
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
        // Languages can be pinned to any text, so each must prove to be a plain folder name before
        // it goes into a path.
        if (isContainedRelativePath(*it) && !it->contains(QLatin1Char('/')))
            merged.merge(load(folder + QLatin1Char('/') + *it + QLatin1Char('/') + file));
    }
    // Empty results are cached too, so a missing table isn't searched for on each lookup. Files
    // changed on disk are not noticed until the languages change.
    m_tables.insert(tableName, merged);
    return merged;
}

// An entry with an empty text still counts as found. Without an entry the given value is used, or
// the key itself when that is empty, so some text can always be shown.
QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const {
    const StringTable strings = stringTable(table);
    if (strings.contains(key))
        return strings.value(key);
    return value.isEmpty() ? key : value;
}

// Answers the folder names as they stand on disk, which stringTable() expects with an underscore,
// as in "pt_BR".
QStringList Bundle::localizations() const {
    return QDir(resourcePath() + QStringLiteral("/Strings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString localized(const QString& key, const QString& table) {
    return Bundle::mainBundle()->localizedString(key, {}, table);
}

// The format is translated first and the arguments go into the translation, so the key must be the
// text with its placeholders, not the finished sentence.
QString localizedFormat(const QString& key, const QVariantList& arguments, const QString& table) {
    return formatString(localized(key, table), arguments);
}

} // namespace kit
