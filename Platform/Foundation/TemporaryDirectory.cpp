/*
 * Builds the template for a uniquely named temporary folder, lets QTemporaryDir create it, and
 * hands over the owning object only if creation succeeded.
 */
#include "Platform/Foundation/TemporaryDirectory.h"

#include "Platform/Foundation/FileSystem.h"

#include <QDir>

namespace kit {

std::unique_ptr<TemporaryDirectory> TemporaryDirectory::make(const QString& parentPath, const QString& nameTemplate,
                                                             Error* error) {
    const QString parent = parentPath.isEmpty() ? QDir::tempPath() : parentPath;
    QString name = nameTemplate.isEmpty() ? QStringLiteral("tandrel") : nameTemplate;
    // A slash would place the folder outside the chosen parent or in a subfolder of it.
    if (name.contains(QLatin1Char('/'))) {
        Error::assign(error, FileSystem::makeError(ErrorCode::FileWriteUnknown, parent,
                                                   QStringLiteral("The folder name is not valid.")));
        return nullptr;
    }
    // The X run is the part replaced by random characters; a plain prefix such as "save" becomes
    // "save-XXXXXX".
    if (!name.contains(QLatin1String("XXXXXX")))
        name += QStringLiteral("-XXXXXX");
    std::unique_ptr<TemporaryDirectory> directory(new TemporaryDirectory(QDir(parent).filePath(name)));
    // QTemporaryDir creates the folder in its constructor and reports failure only through
    // isValid().
    if (!directory->m_dir.isValid()) {
        Error::assign(error,
                      FileSystem::makeError(ErrorCode::FileWriteUnknown, parent, directory->m_dir.errorString()));
        return nullptr;
    }
    return directory;
}

} // namespace kit
