#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Builds saved documents the way the book lays them out (docs/native-format.md) in a private folder: packages,
// zipped single files, encrypted files and damaged ones. Nothing binary is committed; images are drawn here.
class DocumentFixture {
public:
    struct Entry {
        QString name; // a path inside the document; a name ending in "/" is a folder
        QByteArray data;
    };

    DocumentFixture();

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A package folder; entries are written in order.
    QString writePackage(const QString& name, const QList<Entry>& entries) const;
    // A zipped single file holding the entries in order.
    QString writeFlat(const QString& name, const QList<Entry>& entries) const;
    // The flat form of entries, encrypted with password.
    QString writeEncrypted(const QString& name, const QList<Entry>& entries, const QString& password = "secret") const;
    QString writeFile(const QString& name, const QByteArray& data) const;

    static QByteArray zipData(const QList<Entry>& entries);
    static QByteArray gzipData(const QByteArray& data);
    // A PNG of size in one colour, with a darker band across its top so that scaling shows.
    static QByteArray pngData(const QSize& size, const QColor& color = QColor(40, 120, 200));

    // The outline of the format description's example.
    static QByteArray sampleContents();

private:
    QTemporaryDir m_dir;
};
