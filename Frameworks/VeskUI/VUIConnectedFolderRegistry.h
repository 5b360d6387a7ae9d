#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

// What a connected folder is for. The values are stored in the user defaults: keep them.
enum class VUIConnectedFolderUse { Documents = 0, Templates = 2, Attachments = 6 };

// A folder the user connected: a stable identifier (links name the folder by it), a name to show, its path and uses.
struct VUIConnectedFolder {
    QString identifier;
    QString name;
    QString path;
    QList<VUIConnectedFolderUse> uses;
    bool operator==(const VUIConnectedFolder&) const = default;
};

// The folders the user connected for templates and linked documents, kept in the user defaults, and the links into
// them. A link names its folder by identifier (the host) and its file by the path inside the folder:
// "<scheme>://<folder identifier>/<path inside the folder>?folder=<folder name>&row=...&focus=..." (docs/links.md).
//
// Main thread only. Posts DidChangeNotification (object: the registry) after every change.
class VUIConnectedFolderRegistry {
public:
    static inline const QString DidChangeNotification = QStringLiteral("VUIConnectedFolderRegistryDidChange");
    static inline const QString DefaultsKey = QStringLiteral("VUIConnectedFolders");

    VUIConnectedFolderRegistry(const QString& appScheme, const QList<VUIConnectedFolderUse>& uses);

    QString appScheme() const { return m_scheme; }
    QList<VUIConnectedFolderUse> uses() const { return m_uses; }
    // Reads the folders kept in the user defaults (those of uses this registry does not know lose them).
    void setupDefaultRegistry();

    QList<VUIConnectedFolder> folders() const { return m_folders; }
    std::optional<VUIConnectedFolder> folderWithIdentifier(const QString& identifier) const;
    // Connects a folder (an existing one gains the uses). identifier empty: a new one is made. Fails for a path that
    // is not a folder.
    std::optional<VUIConnectedFolder> addFolder(const QString& path, const QList<VUIConnectedFolderUse>& uses,
                                                const QString& identifier = {}, kit::Error* error = nullptr);
    void removeFolder(const QString& identifier);

    // --- Links ---
    // Whether the URL has the link form (of any folder, connected or not).
    bool isVeskLink(const QUrl& url) const;
    static QString folderIdentifierOfLink(const QUrl& link);
    // The path inside the folder; empty when the link names none or climbs out of its folder.
    static QString relativePathOfLink(const QUrl& link);
    static QString folderNameOfLink(const QUrl& link);
    // The existing file the link names in a connected folder (of the use, when given); empty when there is none.
    QUrl fileURL(const QUrl& veskLink, std::optional<VUIConnectedFolderUse> use = std::nullopt) const;
    // The link to a file inside a connected folder, carrying the query's items; empty when no folder holds it.
    QUrl veskLinkForFileURL(const QUrl& fileURL, const QUrlQuery& query = {}) const;

private:
    void save() const;
    void changed() const;

    QString m_scheme;
    QList<VUIConnectedFolderUse> m_uses;
    QList<VUIConnectedFolder> m_folders;
};
