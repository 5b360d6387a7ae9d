/*
 * Resolves the template choices and lists templates, reading the user defaults and the disk anew
 * on each call. Paths are stored as absolute strings and pass through existingFile on the way out,
 * so a stored path whose file is missing reads as no choice. The built-in folder is the one set on
 * the provider, else it is worked out from the program's location; it serves both the fallback
 * template and the first picker section.
 */
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"

#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef TANDREL_TEMPLATES_DIR_FROM_BINDIR
#define TANDREL_TEMPLATES_DIR_FROM_BINDIR "../share/tandrel/Templates"
#endif

namespace {

// Deep enough for every program and test of the build tree.
constexpr int maximumBuildTreeDepth = 6;

// Gives an empty URL for an empty, relative or missing path; a relative one would otherwise depend
// on the process's current folder.
QUrl existingFile(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}

// Anything but a file URL, an empty one included, removes the key, which is how a choice is
// cleared.
void storePath(const QString& key, const QUrl& url) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    if (url.isLocalFile())
        defaults.setValue(key, QFileInfo(url.toLocalFile()).absoluteFilePath());
    else
        defaults.removeValue(key);
}

} // namespace

OutlinerResourcePickerSourceProvider& OutlinerResourcePickerSourceProvider::shared() {
    static OutlinerResourcePickerSourceProvider provider;
    return provider;
}

// --- The choices ---

bool OutlinerResourcePickerSourceProvider::usesDefaultTemplate() const {
    return kit::UserDefaults::standard().boolValue(UseDefaultTemplateKey);
}

void OutlinerResourcePickerSourceProvider::setUsesDefaultTemplate(bool uses) {
    kit::UserDefaults::standard().setValue(UseDefaultTemplateKey, uses);
}

QUrl OutlinerResourcePickerSourceProvider::defaultTemplateURL() const {
    // The stored path is left alone when its file is missing, so the choice applies again once the
    // file is back.
    if (QUrl chosen = existingFile(kit::UserDefaults::standard().stringValue(DefaultTemplateKey)); !chosen.isEmpty())
        return chosen;
    const QString folder = builtInTemplatesFolder();
    if (folder.isEmpty())
        return {};
    return existingFile(QDir(folder).filePath(
        kit::Paths::appendingPathExtension(BlankTemplateName, TLUTI::preferredFilenameExtension(TLUTI::tltemplate()))));
}

void OutlinerResourcePickerSourceProvider::setDefaultTemplateURL(const QUrl& url) {
    storePath(DefaultTemplateKey, url);
}

QUrl OutlinerResourcePickerSourceProvider::defaultOPMLThemeURL() const {
    return existingFile(kit::UserDefaults::standard().stringValue(OPMLThemeTemplateKey));
}

void OutlinerResourcePickerSourceProvider::setDefaultOPMLThemeURL(const QUrl& url) {
    storePath(OPMLThemeTemplateKey, url);
}

// --- The templates ---

QString OutlinerResourcePickerSourceProvider::builtInTemplatesFolderForProgram(const QString& programFolder) {
    if (programFolder.isEmpty())
        return {};
    // cleanPath resolves the "..": with the default setting, /opt/app/bin gives
    // /opt/app/share/tandrel/Templates.
    const QString installed = QDir::cleanPath(programFolder + u'/' + QStringLiteral(TANDREL_TEMPLATES_DIR_FROM_BINDIR));
    if (QFileInfo(installed).isDir())
        return installed;
    QDir folder(programFolder);
    // Checks the program's own folder and up to five above it. With CMakeCache.txt in /b, a
    // program in /b/x/y matches at level 2 and gets /b/Templates, which is returned even if it
    // does not exist.
    for (int level = 0; level < maximumBuildTreeDepth; ++level) {
        if (QFileInfo(folder.filePath(QStringLiteral("CMakeCache.txt"))).isFile())
            return QDir::cleanPath(folder.filePath(QStringLiteral("Templates")));
        if (!folder.cdUp())
            break;
    }
    return {};
}

QString OutlinerResourcePickerSourceProvider::builtInTemplatesFolder() const {
    if (!m_builtInFolder.isEmpty())
        return m_builtInFolder;
    // applicationDirPath needs the application object, so without one there is no built-in folder.
    if (!QCoreApplication::instance())
        return {};
    return builtInTemplatesFolderForProgram(QCoreApplication::applicationDirPath());
}

QList<PickerItem> OutlinerResourcePickerSourceProvider::templatesInFolder(const QString& folder) {
    QList<PickerItem> items;
    if (folder.isEmpty())
        return items;
    const QDir dir(folder);
    // Package templates are folders on this desktop: both kinds are listed, never what a link points to.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString type = TLUTI::typeForFilenameExtension(entry.suffix(), entry.isDir());
        if (type.isEmpty() || !TLBook::isTemplateType(type))
            continue;
        // completeBaseName drops only the last suffix, so dots inside a template's name survive.
        items.append({QUrl::fromLocalFile(entry.absoluteFilePath()), entry.completeBaseName()});
    }
    return items;
}

QList<VUIPickerSection> OutlinerResourcePickerSourceProvider::pickerSections() const {
    QList<VUIPickerSection> sections;
    sections.append({kit::localized(QStringLiteral("Built-in Templates")), QString(),
                     templatesInFolder(builtInTemplatesFolder())});
    if (!m_registry)
        return sections;
    for (const VUIConnectedFolder& folder : m_registry->folders()) {
        // A connected folder that is absent at the moment gets no section, while an existing one
        // without templates gets an empty section.
        if (!folder.uses.contains(VUIConnectedFolderUse::Templates) || !QFileInfo(folder.path).isDir())
            continue;
        sections.append({folder.name.isEmpty() ? kit::Paths::lastPathComponent(folder.path) : folder.name,
                         folder.path, templatesInFolder(folder.path)});
    }
    return sections;
}
