#pragma once

#include "Platform/Foundation/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

namespace kit {

// Earlier contents of documents, kept before a save replaces them: one folder per document file under the XDG
// data folder ("<data>/<application>/Versions/<hash of the path>/"), each version a copy named by its time.
// Thread-safe (saves keep versions on the saving thread).
class DocumentVersionStore {
public:
    struct Version {
        QUrl url;       // the kept copy
        QDateTime date; // when it was kept
    };

    // The store under the user's data folder.
    static DocumentVersionStore& shared();
    // A store rooted elsewhere (tests, tools).
    explicit DocumentVersionStore(QString rootPath = {});

    // Copies the item at fileURL (a file or a package folder) into its store, then prunes the store. A missing item
    // keeps nothing and succeeds.
    bool keepVersion(const QUrl& fileURL, Error* error = nullptr);
    // Keeps what desktop version stores keep: every version of the last 24 hours, the newest of each day for 30 days,
    // the newest of each week before that; of those at most MaximumVersions, MaximumTotalSize bytes in all (the
    // newest always stays).
    void prune(const QUrl& fileURL, const QDateTime& now);
    static constexpr qsizetype MaximumVersions = 64;
    static constexpr qint64 MaximumTotalSize = qint64(256) << 20;
    // Oldest first.
    QList<Version> versions(const QUrl& fileURL) const;
    // The newest version's date, or null.
    QDateTime lastVersionDate(const QUrl& fileURL) const;
    bool removeVersions(const QUrl& fileURL, Error* error = nullptr);

    QString rootPath() const;
    QString folderForFile(const QUrl& fileURL) const;

private:
    QString m_root;
};

} // namespace kit
