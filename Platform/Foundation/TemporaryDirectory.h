#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kit {

// A folder made with a fresh unique name in one step (mkdtemp, never check-then-create), mode 0700,
// removed with its contents when the object goes away unless setAutoRemove(false).
class TemporaryDirectory {
public:
    // In parentPath (default: the system's temporary folder); nameTemplate is a prefix or a name with "XXXXXX".
    // nullptr with a write error when the folder cannot be made.
    static std::unique_ptr<TemporaryDirectory> make(const QString& parentPath = {}, const QString& nameTemplate = {},
                                                    Error* error = nullptr);

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    bool autoRemove() const { return m_dir.autoRemove(); }
    void setAutoRemove(bool autoRemove) { m_dir.setAutoRemove(autoRemove); }
    bool remove() { return m_dir.remove(); }

private:
    explicit TemporaryDirectory(const QString& templatePath)
        : m_dir(templatePath) {}
    QTemporaryDir m_dir;
};

} // namespace kit
