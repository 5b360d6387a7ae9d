#pragma once

#include <QString>
#include <QStringList>

namespace kit {

// Path string helpers with the platform's rules: "/" separators, a trailing slash ignored except for "/",
// the extension is what follows the last dot of the last component (none for ".hidden" or "name.").
namespace Paths {

// "~" and "~/..." become the home folder; "~user/..." that user's home when known. Other paths unchanged.
QString expandingTilde(const QString& path);
// A path inside the home folder written as "~/..."; other paths unchanged.
QString abbreviatingWithTilde(const QString& path);

// "/a/b/" -> {"/", "a", "b"}; "a//b" -> {"a", "b"}.
QStringList pathComponents(const QString& path);
QString pathWithComponents(const QStringList& components);

QString lastPathComponent(const QString& path);
QString deletingLastPathComponent(const QString& path);
QString appendingPathComponent(const QString& path, const QString& component);

QString pathExtension(const QString& path);
QString deletingPathExtension(const QString& path);
// Empty extensions, and paths ending in "/" or "~" only, give the path unchanged.
QString appendingPathExtension(const QString& path, const QString& extension);

// True when a name is one plain component: not empty, not "." or "..", no "/" and no NUL.
bool isSafeFilename(const QString& name);

} // namespace Paths
} // namespace kit
