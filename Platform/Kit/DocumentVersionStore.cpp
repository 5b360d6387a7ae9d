/*
 * Keeps dated copies of a document and thins them out as they age. keepVersion copies the item
 * into a folder named by a hash of its path and then calls prune, which reads the folder back
 * through versions and deletes what the age, count and size rules reject. No index exists: a
 * copy's date is read from its file name alone. One mutex guards the folders, and since it is not
 * recursive, a method lets go of it before calling another that locks.
 */
#include "Platform/Kit/DocumentVersionStore.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>

namespace kit {

namespace {

// Shared by all store objects, so two stores over the same root also exclude each other.
QMutex storeMutex;

// Fixed-width fields from year down to millisecond, so sorting the names as text sorts them by
// time. The quotes only mark the T as literal.
const QString timeFormat = QStringLiteral("yyyyMMdd'T'HHmmsszzz");

bool copyItem(const QString& source, const QString& destination, Error* error) {
    const QFileInfo info(source);
    // The link test comes first because isDir follows links: a link to a folder must not be
    // walked, or a link back to a parent would recurse without end.
    if (info.isSymLink() || !info.isDir()) {
        if (!QFile::copy(source, destination)) {
            Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, destination));
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(destination)) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, destination));
        return false;
    }
    const QDir folder(source);
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The first failure stops the copy and leaves what was already written; keepVersion clears
        // that away.
        if (!copyItem(entry.filePath(), Paths::appendingPathComponent(destination, entry.fileName()), error))
            return false;
    }
    return true;
}

qint64 itemSize(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return info.size();
    qint64 size = 0;
    for (QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        size += QFileInfo(it.next()).size();
    return size;
}

} // namespace

DocumentVersionStore& DocumentVersionStore::shared() {
    static DocumentVersionStore store;
    return store;
}

DocumentVersionStore::DocumentVersionStore(QString rootPath)
    : m_root(std::move(rootPath)) {}

QString DocumentVersionStore::rootPath() const {
    if (!m_root.isEmpty())
        return m_root;
    // Resolved on use: tests point the XDG folders elsewhere before the first save.
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty())
        application = QStringLiteral("Tandrel");
    return Paths::appendingPathComponent(
        Paths::appendingPathComponent(FileSystem::applicationSupportDirectory(), application),
        QStringLiteral("Versions"));
}

QString DocumentVersionStore::folderForFile(const QUrl& fileURL) const {
    const QString path = QFileInfo(fileURL.toLocalFile()).absoluteFilePath();
    // The path is made absolute first, so relative and absolute spellings share a folder. Links
    // are not resolved, and a moved document starts a new folder. 32 hex digits are the first 128
    // bits of the hash.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return Paths::appendingPathComponent(rootPath(), QString::fromLatin1(hash));
}

bool DocumentVersionStore::keepVersion(const QUrl& fileURL, Error* error) {
    const QString source = fileURL.toLocalFile();
    if (source.isEmpty() || !QFileInfo::exists(source))
        return true;
    QMutexLocker lock(&storeMutex);
    const QString folder = folderForFile(fileURL);
    if (!FileSystem::createDirectory(folder, error))
        return false;
    // The original path, so that the versions can be shown with their document.
    FileSystem::writeAtomically(Paths::appendingPathComponent(folder, QStringLiteral("origin")),
                                QFileInfo(source).absoluteFilePath().toUtf8(), nullptr);
    // Local time, matching how versions parses the name back.
    const QString stamp = QDateTime::currentDateTime().toString(timeFormat);
    const QString extension = Paths::pathExtension(source);
    QString name;
    // Two saves in one millisecond get "stamp.ext" and "stamp-1.ext". The free name is needed
    // because QFile::copy refuses to overwrite.
    for (int n = 0;; ++n) {
        name = n == 0 ? stamp : QStringLiteral("%1-%2").arg(stamp).arg(n);
        name = Paths::appendingPathExtension(name, extension);
        if (!QFileInfo::exists(Paths::appendingPathComponent(folder, name)))
            break;
    }
    const QString destination = Paths::appendingPathComponent(folder, name);
    if (!copyItem(source, destination, error)) {
        // A partial copy has a valid version name, so versions would list it if it stayed.
        FileSystem::removeItem(destination, nullptr);
        return false;
    }
    // prune and versions lock storeMutex themselves; calling them with it held would deadlock.
    lock.unlock();
    prune(fileURL, QDateTime::currentDateTime());
    return true;
}

void DocumentVersionStore::prune(const QUrl& fileURL, const QDateTime& now) {
    QList<Version> all = versions(fileURL);
    QMutexLocker lock(&storeMutex);
    // With the newest first, the first version met in a period is the one to keep, and the size
    // limit below cuts from the old end.
    std::reverse(all.begin(), all.end()); // newest first
    QSet<QString> periods;
    QList<Version> kept;
    QList<Version> dropped;
    for (const Version& version : std::as_const(all)) {
        const qint64 age = version.date.secsTo(now);
        // A version dated after now has a negative age and is kept here too. These versions claim
        // no period, so an older one from the same calendar day can still be kept.
        if (age < 86400) {
            kept << version;
            continue;
        }
        int year = 0;
        // The year comes from weekNumber because an ISO week around New Year can belong to the
        // neighbouring calendar year.
        const int week = version.date.date().weekNumber(&year);
        // A 10-day-old version is keyed by its day, a 45-day-old one by its week; the "week"
        // prefix keeps the two kinds of key apart.
        const QString period = age < 30 * 86400 ? version.date.date().toString(Qt::ISODate)
                                                : QStringLiteral("week %1-%2").arg(year).arg(week);
        if (periods.contains(period)) {
            dropped << version;
            continue;
        }
        periods.insert(period);
        kept << version;
    }
    qint64 total = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        total += itemSize(kept[i].url.toLocalFile());
        // Sizes of 200, 50 and 10 MiB add up to 200, 250 and 260, so the third copy and everything
        // older go. The test on i spares the newest even when it alone is over the limit.
        if (i > 0 && (i >= MaximumVersions || total > MaximumTotalSize)) {
            dropped += kept.mid(i);
            break;
        }
    }
    // A failed removal is ignored; the copy is listed again at the next prune.
    for (const Version& version : std::as_const(dropped))
        FileSystem::removeItem(version.url.toLocalFile(), nullptr);
}

QList<DocumentVersionStore::Version> DocumentVersionStore::versions(const QUrl& fileURL) const {
    QMutexLocker lock(&storeMutex);
    QList<Version> versions;
    const QDir folder(folderForFile(fileURL));
    if (!folder.exists())
        return versions;
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QStringLiteral("origin"))
            continue;
        // The format is 20 characters and the stamp 18, so a "-1" suffix and the extension fall
        // away before parsing.
        QString stamp = entry.fileName().left(timeFormat.size() - 2); // the format's quotes are not in the name
        const QDateTime date = QDateTime::fromString(stamp, timeFormat);
        // Files whose names hold no date are not versions, so prune leaves them alone.
        if (!date.isValid())
            continue;
        versions.append({QUrl::fromLocalFile(entry.absoluteFilePath()), date});
    }
    return versions;
}

QDateTime DocumentVersionStore::lastVersionDate(const QUrl& fileURL) const {
    const auto all = versions(fileURL);
    return all.isEmpty() ? QDateTime() : all.last().date;
}

bool DocumentVersionStore::removeVersions(const QUrl& fileURL, Error* error) {
    QMutexLocker lock(&storeMutex);
    const QString folder = folderForFile(fileURL);
    if (!QFileInfo::exists(folder))
        return true;
    return FileSystem::removeItem(folder, error);
}

} // namespace kit
