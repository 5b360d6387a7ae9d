/*
 * Keeps the one shared application object, passes sent actions on to its didSendAction hook, and
 * finds and opens help pages. The first object constructed registers itself as the shared one and
 * installs the action handler; its destructor undoes both. A help request runs from showHelpURL
 * through helpURLForQuery, which picks a file, and browsableHelpURL, which makes it readable for a
 * browser, to the opener or the desktop's default program.
 */
#include "Frameworks/VeskAppKit/VAApplication.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Kit/Application.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

// Does not own the object: it points to one made by the program or to the one in ownedApplication.
VAApplication* sharedApplication = nullptr;
std::unique_ptr<VAApplication> ownedApplication;

} // namespace

VAApplication::VAApplication() {
    // Only the first object registers. A later one neither replaces it nor receives the action
    // hook.
    if (!sharedApplication) {
        sharedApplication = this;
        kit::Application::shared().setActionSentHandler([this](const QString& action) { didSendAction(action); });
    }
}

VAApplication::~VAApplication() {
    // The installed handler captures this object, so it has to be removed before the object goes.
    // An object that never registered leaves the shared one alone.
    if (sharedApplication == this) {
        sharedApplication = nullptr;
        if (kit::Application::exists())
            kit::Application::shared().setActionSentHandler({});
    }
}

VAApplication& VAApplication::shared() {
    // The constructor itself sets sharedApplication, which is why the pointer can be followed
    // right after the object is made.
    if (!sharedApplication)
        ownedApplication = std::make_unique<VAApplication>();
    return *sharedApplication;
}

bool VAApplication::exists() {
    return sharedApplication != nullptr;
}

bool VAApplication::sendAction(const QString& action, kit::Responder* to, QObject* from) {
    return kit::Application::shared().sendAction(action, to, from);
}

QVariantMap VAApplication::helpAnchors() const {
    const QByteArray data = kit::Bundle::mainBundle()->dataForResource(QStringLiteral("Help/") + helpAnchorsFileName());
    if (data.isEmpty())
        return {};
    return QJsonDocument::fromJson(data).object().toVariantMap();
}

QUrl VAApplication::helpURLForQuery(const QString& query) const {
    auto bundle = kit::Bundle::mainBundle();
    const QString index = bundle->pathForResource(helpIndexFileName(), {}, QStringLiteral("Help"));
    QString page = query;
    if (page.startsWith(QStringLiteral("anchor:")))
        page = helpAnchors().value(page.mid(7)).toString();
    QString fragment;
    // The fragment is split off first, so that the name check and the file lookup below see only
    // the file name.
    if (const int hash = page.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = page.mid(hash + 1);
        page = page.left(hash);
    }
    // Only plain names inside the help folder: the query comes from outside (URLs, links in documents).
    QString path;
    if (!page.isEmpty() && kit::Paths::isSafeFilename(page))
        path = bundle->pathForResource(page, {}, QStringLiteral("Help"));
    if (path.isEmpty())
        path = index;
    // Without an index either, the URL stays empty, and showHelpURL answers false.
    if (path.isEmpty())
        return {};
    QUrl url = QUrl::fromLocalFile(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

namespace {
// A browser cannot read pages built into the program: they are copied out to the cache folder once per run.
QUrl browsableHelpURL(const QUrl& url) {
    const QString path = url.toLocalFile();
    // Paths that begin with ":/" are Qt resources inside the program. Others, including the empty
    // path of an empty URL, are returned unchanged.
    if (!path.startsWith(QStringLiteral(":/")))
        return url;
    const QString folder = QFileInfo(path).absolutePath();
    const QString copy =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("Help"));
    static bool copied = false;
    if (!copied) {
        // QFile::copy does not overwrite, so pages left from an earlier run would otherwise stay
        // in place of the current ones.
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        QDirIterator pages(folder, QDir::Files, QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            const QString page = pages.next();
            // The path relative to the help folder is kept, so relative links between pages still
            // work in the copy.
            const QString target = QDir(copy).filePath(QDir(folder).relativeFilePath(page));
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(page, target);
        }
        copied = true;
    }
    QUrl result = QUrl::fromLocalFile(QDir(copy).filePath(QDir(folder).relativeFilePath(path)));
    // The new URL is built from the path alone, so the fragment has to be carried over.
    result.setFragment(url.fragment());
    return result;
}
} // namespace

bool VAApplication::showHelpURL(const QString& query) {
    const QUrl url = browsableHelpURL(helpURLForQuery(query));
    if (url.isEmpty())
        return false;
    if (m_helpOpener)
        m_helpOpener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

QString VAApplication::buildVersionNumber() const {
    return kit::Bundle::mainBundle()->version();
}

QString VAApplication::cleanVersionString(const QString& version) {
    // Digits must follow each dot: "7.2b3" gives "7.2" and "7." gives "7". Text that does not
    // begin with a number, such as "beta 4", is returned merely trimmed.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)*)"));
    const auto match = leading.match(version);
    return match.hasMatch() ? match.captured(1) : version.trimmed();
}
