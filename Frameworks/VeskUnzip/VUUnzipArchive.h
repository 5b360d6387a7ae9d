#pragma once

#include "Frameworks/VeskUnzip/VUUnzipEntry.h"
#include "Frameworks/VeskUnzip/VUUnzipErrors.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Caps on what reading an archive may unpack, so that a small hostile archive (a zip bomb) gives an error instead
// of filling memory. Both the sizes the archive declares and the bytes actually unpacked are held to them. The
// fixed caps lie beyond any document the program writes (a million rows make a 543 MB entry); what stops a bomb is
// the compression ratio, which real documents (XML, pictures, sound) keep far below maxCompressionRatio.
struct VUUnzipLimits {
    qint64 maxEntrySize = qint64(4) << 30; // one entry's uncompressed bytes
    qint64 maxTotalSize = qint64(8) << 30; // all entries' uncompressed bytes together
    qint64 ratioCheckedAbove = qint64(64) << 20; // smaller entries are not held to the ratio
    qint64 maxCompressionRatio = 200;
    // Whether an entry of these sizes may be unpacked.
    bool admitsEntry(qint64 uncompressedSize, qint64 compressedSize) const {
        if (uncompressedSize > maxEntrySize)
            return false;
        return uncompressedSize <= ratioCheckedAbove || uncompressedSize / maxCompressionRatio < compressedSize;
    }
};

struct zip;
struct zip_source;

// A zip archive opened for reading, from a file or from data in memory. Every entry name is checked when the
// archive is opened: an archive holding a name that would escape it (absolute, a ".." component, a backslash, a
// drive letter) is refused as a whole. Not for use from two threads at once.
class VUUnzipArchive {
public:
    // Opens the zip file at path.
    static std::unique_ptr<VUUnzipArchive> initWithPath(const QString& path, kit::Error* error,
                                                        const VUUnzipLimits& limits = {});
    // Opens data as a zip archive; path and description only name the archive in errors and logs.
    static std::unique_ptr<VUUnzipArchive> initWithPath(const QString& path, const QByteArray& data,
                                                        const QString& description, kit::Error* error,
                                                        const VUUnzipLimits& limits = {});
    ~VUUnzipArchive();
    VUUnzipArchive(const VUUnzipArchive&) = delete;
    VUUnzipArchive& operator=(const VUUnzipArchive&) = delete;

    const QString& path() const { return m_path; }
    const QString& description() const { return m_description; }
    const VUUnzipLimits& limits() const { return m_limits; }

    // Every entry, in the archive's order.
    const QList<VUUnzipEntry>& entries() const { return m_entries; }
    // The entries whose names begin with prefix, in the archive's order (directories included).
    QList<VUUnzipEntry> entriesWithNamePrefix(const QString& prefix) const;
    // The first entry with exactly this name.
    std::optional<VUUnzipEntry> entryNamed(const QString& name) const;

    // The entry's uncompressed bytes. Fails (empty result, error filled) when the entry is damaged or encrypted, or
    // when it, or everything read from this archive so far with it, passes the limits.
    QByteArray dataForEntry(const VUUnzipEntry& entry, kit::Error* error) const;
    QByteArray dataForEntryNamed(const QString& name, kit::Error* error) const;

    // The sum of the uncompressed sizes the archive declares.
    qint64 declaredUncompressedSize() const { return m_declaredTotal; }

    // Whether name is a safe relative path inside an archive.
    static bool isSafeEntryName(const QString& name);

private:
    VUUnzipArchive() = default;
    bool openSource(zip_source* source, const QByteArray& header, kit::Error* error);
    kit::Error makeError(int code, const QString& reason) const;

    zip* m_zip = nullptr;
    QByteArray m_data; // the bytes libzip reads when opened from memory; kept unchanged while open
    QString m_path;
    QString m_description;
    VUUnzipLimits m_limits;
    QList<VUUnzipEntry> m_entries;
    qint64 m_declaredTotal = 0;
    qint64 m_archiveSize = 0; // no entry's compressed bytes can be more
    mutable qint64 m_bytesRead = 0;
};
