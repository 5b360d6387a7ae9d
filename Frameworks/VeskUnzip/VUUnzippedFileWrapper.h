#pragma once

#include "Frameworks/VeskUnzip/VUUnzipArchive.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileWrapper.h"

#include <memory>

// The package a zipped single-file document holds: a folder wrapper whose children are the archive's top-level
// entries, with sub-folders for the paths inside. nullptr with an error when the wrapper is no regular file, its
// contents are no zip archive (VUUnzipErrorNotAZipArchive), or the archive is damaged, unsafe or too large.
std::shared_ptr<kit::FileWrapper> unzippedFileWrapper(const kit::FileWrapper& wrapper, kit::Error* error = nullptr,
                                                      const VUUnzipLimits& limits = {});
// The same package holding only the entries named (exact entry names, such as "contents.xml"): the others are never
// unpacked and count against no limit. Names the archive lacks are left out.
std::shared_ptr<kit::FileWrapper> unzippedFileWrapper(const kit::FileWrapper& wrapper, const QStringList& entryNames,
                                                      kit::Error* error = nullptr, const VUUnzipLimits& limits = {});
