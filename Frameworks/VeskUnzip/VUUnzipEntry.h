#pragma once

#include <QString>
#include <QtGlobal>

// One entry of a VUUnzipArchive, as its central directory declares it. A plain value; it stays meaningful only
// together with the archive it came from.
class VUUnzipEntry {
public:
    VUUnzipEntry() = default;
    VUUnzipEntry(qint64 index, QString name, qint64 uncompressedSize, qint64 compressedSize)
        : m_index(index)
        , m_name(std::move(name))
        , m_uncompressedSize(uncompressedSize)
        , m_compressedSize(compressedSize) {}

    qint64 index() const { return m_index; }
    // The entry's path inside the archive, with "/" between components; directories end with "/".
    const QString& name() const { return m_name; }
    bool isDirectory() const { return m_name.endsWith(QLatin1Char('/')); }
    qint64 uncompressedSize() const { return m_uncompressedSize; }
    qint64 compressedSize() const { return m_compressedSize; }

private:
    qint64 m_index = -1;
    QString m_name;
    qint64 m_uncompressedSize = 0;
    qint64 m_compressedSize = 0;
};
