/*
 * Splits, joins and rewrites paths as plain strings, without checking that they exist or resolving
 * "." and "..". Only the two tilde functions ask the system anything, namely for home folders.
 * Most functions pass their input through trimmed first, so "/a/b/" and "/a/b" are treated alike.
 * Joining goes through appendingPathComponent, which puts a single slash at the joint.
 */
#include "Platform/Foundation/Paths.h"

#include <QDir>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace kit::Paths {

namespace {

// The path without trailing slashes, "/" kept.
QString trimmed(const QString& path) {
    QString result = path;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// An empty user means the current one. An unknown user or a failed lookup gives an empty string,
// on which expandingTilde returns its input unchanged.
QString homeOfUser(const QString& user) {
    if (user.isEmpty())
        return QDir::homePath();
    const QByteArray name = user.toLocal8Bit();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // getpwnam_r puts the entry's strings in this buffer, so pw_dir must be copied before it goes.
    // sysconf may give -1 for no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

QString expandingTilde(const QString& path) {
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~ann/docs" the slash is at 4, so three characters, "ann", are taken; without a slash,
    // -1 takes the rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = homeOfUser(user);
    if (home.isEmpty())
        return path;
    if (slash < 0)
        return trimmed(home);
    return trimmed(appendingPathComponent(home, path.mid(slash + 1)));
}

QString abbreviatingWithTilde(const QString& path) {
    const QString home = trimmed(QDir::homePath());
    const QString standardized = trimmed(path);
    // With "/" as home, every absolute path would count as inside it.
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (standardized == home)
        return QStringLiteral("~");
    // The added slash keeps "/home/anna" from matching the home "/home/ann".
    if (standardized.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + standardized.mid(home.size());
    return path;
}

QStringList pathComponents(const QString& path) {
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

QString pathWithComponents(const QStringList& components) {
    QString result;
    // {"/", "a", "b"} grows as "/", "/a", "/a/b".
    for (const QString& component : components)
        result = result.isEmpty() ? component : appendingPathComponent(result, component);
    return result;
}

QString lastPathComponent(const QString& path) {
    const QString t = trimmed(path);
    if (t == QLatin1String("/"))
        return t;
    const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? t : t.mid(slash + 1);
}

QString deletingLastPathComponent(const QString& path) {
    const QString t = trimmed(path);
    if (t == QLatin1String("/"))
        return t;
    qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    QString parent = t.left(slash);
    // Trimmed again for doubled slashes: "/a//b" is cut to "/a/", then "/a".
    return trimmed(parent);
}

QString appendingPathComponent(const QString& path, const QString& component) {
    // Leading slashes go, so "/a" and "/b" join as "/a/b" instead of the second replacing the
    // first.
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (path.isEmpty())
        return tail;
    if (tail.isEmpty())
        return trimmed(path);
    return trimmed(path) == QLatin1String("/") ? QLatin1Char('/') + tail : trimmed(path) + QLatin1Char('/') + tail;
}

QString pathExtension(const QString& path) {
    const QString last = lastPathComponent(path);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // Covers no dot (-1), a leading dot (0) and a final dot; "a.tar.gz" gives "gz".
    if (dot <= 0 || dot == last.size() - 1)
        return {};
    return last.mid(dot + 1);
}

QString deletingPathExtension(const QString& path) {
    const QString extension = pathExtension(path);
    const QString t = trimmed(path);
    if (extension.isEmpty())
        return t;
    // The extra one is the dot: "a/b.txt" has 7 characters, 7 - 3 - 1 leaves "a/b".
    return t.left(t.size() - extension.size() - 1);
}

QString appendingPathExtension(const QString& path, const QString& extension) {
    const QString t = trimmed(path);
    if (extension.isEmpty() || t.isEmpty() || t == QLatin1String("/") || t == QLatin1String("~") ||
        extension.contains(QLatin1Char('/')))
        return path;
    return t + QLatin1Char('.') + extension;
}

bool isSafeFilename(const QString& name) {
    // Only the exact names "." and ".." are refused; "..a" passes.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace kit::Paths
