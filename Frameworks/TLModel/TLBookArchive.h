#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace kit {
class FileWrapper;
}

// The flat form of a package: the same entries in one zip archive (libzip). Images are stored, the rest deflated.
namespace TLBookArchive {

bool isZipData(const QByteArray& data);
// The zip archive of a folder wrapper's files (sub-folders become "name/..." entries; links are left out).
QByteArray zipData(const kit::FileWrapper& package, kit::Error* error = nullptr);
// The folder wrapper of zip data holding only the named top-level entries that are present (entry names checked,
// sizes capped by VeskUnzip): nothing else in the archive is unpacked. name names the archive in errors.
std::shared_ptr<kit::FileWrapper> packageFromZipData(const QByteArray& data, const QStringList& entries,
                                                     const QString& name, kit::Error* error = nullptr);

} // namespace TLBookArchive
