#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QUrl>

#include <optional>

// Type look-ups that prefer the application's own type declarations (its Info table's exported, then
// imported types) over the base ones when an extension is claimed by several. They use the shared registry.

// The preferred filename extension of a type; empty when the type has none.
QString VFPreferredFilenameExtensionForTypePreferringNative(const QString& type);

// The type for an extension; isDirectory, when known, restricts the answer to folder types (packages) or
// to data types. An unknown extension gives "public.folder" for folders and "public.data" otherwise.
QString VFUTIForFileExtensionPreferringNative(const QString& extension, std::optional<bool> isDirectory = {});

// The type of the item at a file URL (see kit::TypeIdentifierRegistry::typeForFileURL); empty with an error
// when there is no such item or the URL is no file URL.
QString VFUTIForFileURLPreferringNative(const QUrl& url, kit::Error* error = nullptr);
