/*
 * Keeps the list of connected folders in memory and in the user defaults, and translates between
 * links and files through it. addFolder and removeFolder change the list, then save writes it
 * whole and changed tells observers; setupDefaultRegistry reads it back and only notifies. fileURL
 * goes from a link's host to a folder and joins the link's path to it, and veskLinkForFileURL goes
 * the other way. Identifiers are UUIDs, compared in lower case or without regard to case, because
 * QUrl lowers the case of hosts.
 */
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString folderQueryKey = QStringLiteral("folder");

QString identifierKey() {
    return QStringLiteral("identifier");
}

// Text that does not parse gives a null UUID, so the all-zero UUID is refused as well.
bool isIdentifier(const QString& text) {
    return !QUuid::fromString(text).isNull();
}

// A clean folder path without a trailing separator.
QString folderPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

VUIConnectedFolderRegistry::VUIConnectedFolderRegistry(const QString& appScheme,
                                                       const QList<VUIConnectedFolderUse>& uses)
    : m_scheme(appScheme)
    , m_uses(uses) {}

void VUIConnectedFolderRegistry::setupDefaultRegistry() {
    m_folders.clear();
    for (const QVariant& entry : kit::UserDefaults::standard().value(DefaultsKey).toList()) {
        const QVariantMap map = entry.toMap();
        VUIConnectedFolder folder;
        folder.identifier = map.value(identifierKey()).toString();
        folder.name = map.value(QStringLiteral("name")).toString();
        folder.path = map.value(QStringLiteral("path")).toString();
        for (const QVariant& use : map.value(QStringLiteral("uses")).toList()) {
            // The stored number is cast unchecked; the test against m_uses then drops values this
            // registry was not made for, and repeated ones.
            const auto value = VUIConnectedFolderUse(use.toInt());
            if (m_uses.contains(value) && !folder.uses.contains(value))
                folder.uses.append(value);
        }
        // Skips entries that no link could name or that lead nowhere. Of two entries with the same
        // identifier the first one stays.
        if (!isIdentifier(folder.identifier) || folder.path.isEmpty() || folderWithIdentifier(folder.identifier))
            continue;
        if (folder.name.isEmpty())
            folder.name = QFileInfo(folder.path).fileName();
        m_folders.append(folder);
    }
    // Notifies without saving, so the stored list is not rewritten by being read.
    changed();
}

// Returns a copy: changing it does not change the registry.
std::optional<VUIConnectedFolder> VUIConnectedFolderRegistry::folderWithIdentifier(const QString& identifier) const {
    for (const VUIConnectedFolder& folder : m_folders)
        if (folder.identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return folder;
    return std::nullopt;
}

std::optional<VUIConnectedFolder> VUIConnectedFolderRegistry::addFolder(const QString& path,
                                                                        const QList<VUIConnectedFolderUse>& uses,
                                                                        const QString& identifier, kit::Error* error) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        kit::Error::assign(error, kit::FileSystem::makeError(kit::ErrorCode::FileNoSuchFile, path));
        return std::nullopt;
    }
    const QString clean = folderPath(path);
    // Lower case, as folderIdentifierOfLink gives it, since the comparison below is exact.
    const QString wanted = identifier.toLower();
    // The first entry with the same path or the same identifier is updated in place, so connecting
    // a folder twice adds no second entry. An entry found by its path keeps its own identifier,
    // even if another was asked for.
    for (VUIConnectedFolder& folder : m_folders) {
        const bool samePath = folderPath(folder.path) == clean;
        const bool sameIdentifier = !wanted.isEmpty() && folder.identifier == wanted;
        if (!samePath && !sameIdentifier)
            continue;
        // A folder that moved keeps its identifier, so its links still resolve.
        folder.path = clean;
        folder.name = QFileInfo(clean).fileName();
        // Uses are added, not replaced: an entry for Documents connected again for Templates has
        // both, provided the registry knows both.
        for (VUIConnectedFolderUse use : uses)
            if (m_uses.contains(use) && !folder.uses.contains(use))
                folder.uses.append(use);
        save();
        return folder;
    }
    VUIConnectedFolder folder;
    // A given UUID is kept so that existing links find the folder; empty or other text gets a
    // fresh one, without braces so it can stand as a URL host.
    folder.identifier = isIdentifier(wanted) ? wanted : QUuid::createUuid().toString(QUuid::WithoutBraces);
    folder.name = QFileInfo(clean).fileName();
    folder.path = clean;
    for (VUIConnectedFolderUse use : uses)
        if (m_uses.contains(use) && !folder.uses.contains(use))
            folder.uses.append(use);
    m_folders.append(folder);
    save();
    return folder;
}

void VUIConnectedFolderRegistry::removeFolder(const QString& identifier) {
    const auto count = m_folders.size();
    m_folders.removeIf([&](const VUIConnectedFolder& folder) { return folder.identifier == identifier; });
    // An unknown identifier changes nothing, so nothing is written or posted.
    if (m_folders.size() != count)
        save();
}

void VUIConnectedFolderRegistry::save() const {
    QVariantList list;
    for (const VUIConnectedFolder& folder : m_folders) {
        QVariantList uses;
        for (VUIConnectedFolderUse use : folder.uses)
            uses.append(int(use));
        // setupDefaultRegistry reads these same keys; a key renamed in one place loses the stored
        // value.
        list.append(QVariantMap{{identifierKey(), folder.identifier},
                                {QStringLiteral("name"), folder.name},
                                {QStringLiteral("path"), folder.path},
                                {QStringLiteral("uses"), uses}});
    }
    // Stored before observers are told, so one that reads the defaults finds the new list.
    kit::UserDefaults::standard().setValue(DefaultsKey, list);
    changed();
}

void VUIConnectedFolderRegistry::changed() const {
    kit::NotificationCenter::defaultCenter().post(DidChangeNotification, const_cast<VUIConnectedFolderRegistry*>(this));
}

// --- Links ---

bool VUIConnectedFolderRegistry::isVeskLink(const QUrl& url) const {
    return url.scheme().compare(m_scheme, Qt::CaseInsensitive) == 0 && isIdentifier(url.host());
}

QString VUIConnectedFolderRegistry::folderIdentifierOfLink(const QUrl& link) {
    return isIdentifier(link.host()) ? link.host().toLower() : QString();
}

QString VUIConnectedFolderRegistry::relativePathOfLink(const QUrl& link) {
    // Decoded before the path is cleaned, so that "%2e%2e" is treated as ".." and not as a plain
    // name.
    const QString path = link.path(QUrl::FullyDecoded);
    if (path.contains(QChar(0)))
        return {};
    // Links come from outside: a path that leaves its folder names nothing.
    const QString clean = QDir::cleanPath(QStringLiteral("/") + path);
    if (clean == QStringLiteral("/") || clean.startsWith(QStringLiteral("/..")))
        return {};
    // Drops the leading slash: "/notes/a.txt" becomes "notes/a.txt". QDir::filePath returns an
    // absolute path as it is, so with the slash the folder would be ignored.
    return clean.mid(1);
}

QString VUIConnectedFolderRegistry::folderNameOfLink(const QUrl& link) {
    return QUrlQuery(link).queryItemValue(folderQueryKey, QUrl::FullyDecoded);
}

QUrl VUIConnectedFolderRegistry::fileURL(const QUrl& veskLink, std::optional<VUIConnectedFolderUse> use) const {
    if (!isVeskLink(veskLink))
        return {};
    const auto folder = folderWithIdentifier(folderIdentifierOfLink(veskLink));
    const QString relative = relativePathOfLink(veskLink);
    // A folder without the requested use counts as not found; with no use given any connected
    // folder will do.
    if (!folder || relative.isEmpty() || (use && !folder->uses.contains(*use)))
        return {};
    const QString path = QDir(folder->path).filePath(relative);
    if (!QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}

QUrl VUIConnectedFolderRegistry::veskLinkForFileURL(const QUrl& fileURL, const QUrlQuery& query) const {
    if (!fileURL.isLocalFile())
        return {};
    // Both sides go through folderPath, so the prefix test compares paths of the same form.
    const QString path = folderPath(fileURL.toLocalFile());
    const VUIConnectedFolder* best = nullptr;
    for (const VUIConnectedFolder& folder : m_folders) {
        // The slash added to the root makes the match end at a whole name: "/me/Docs" does not
        // hold "/me/Docs2/a.txt". The folder's own path does not match either, so it gets no link.
        const QString root = folderPath(folder.path);
        // The innermost connected folder names the file.
        if (path.startsWith(root + QLatin1Char('/')) && (!best || root.size() > folderPath(best->path).size()))
            best = &folder;
    }
    if (!best)
        return {};
    QUrl link;
    link.setScheme(m_scheme);
    link.setHost(best->identifier);
    // For the root "/me/Docs" and the file "/me/Docs/a/b.txt" this leaves "/a/b.txt", with the
    // slash a URL path needs after a host. DecodedMode takes a percent sign in a file name
    // literally.
    link.setPath(path.mid(folderPath(best->path).size()), QUrl::DecodedMode);
    QUrlQuery items;
    // QUrlQuery expects encoded text; a folder name with "&" or "=" in it would otherwise break up
    // the query.
    items.addQueryItem(folderQueryKey, QString(QUrl::toPercentEncoding(best->name)));
    // The caller's items stay encoded as they are. A "folder" item among them is dropped, so the
    // link carries just the name from the registry.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
        if (key != folderQueryKey)
            items.addQueryItem(key, value);
    link.setQuery(items);
    return link;
}
