/*
 * Answers type questions from the shared registry, reached through a helper that makes the main
 * bundle first so that the application's declarations take part.
 */
#include "Frameworks/VeskFoundation/VFTypeIdentifiers.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

namespace {

// The main bundle registers its declarations when it is first made; make sure that has happened.
kit::TypeIdentifierRegistry& registry() {
    kit::Bundle::mainBundle();
    return kit::TypeIdentifierRegistry::shared();
}

} // namespace

QString VFPreferredFilenameExtensionForTypePreferringNative(const QString& type) {
    return registry().preferredFilenameExtension(type);
}

QString VFUTIForFileExtensionPreferringNative(const QString& extension, std::optional<bool> isDirectory) {
    kit::TypeIdentifierRegistry& types = registry();
    // Stays empty when it isn't known whether the item is a directory, so the look-up is then not
    // restricted.
    QString conformingTo;
    if (isDirectory)
        conformingTo = *isDirectory ? kit::TypeIdentifiers::Package : kit::TypeIdentifiers::Data;
    const QString type = extension.isEmpty() ? QString() : types.typeForFilenameExtension(extension, conformingTo);
    if (!type.isEmpty())
        return type;
    // Reached for an empty extension or one with no matching type; an unknown directory state
    // counts as no directory.
    return isDirectory.value_or(false) ? kit::TypeIdentifiers::Folder : kit::TypeIdentifiers::Data;
}

QString VFUTIForFileURLPreferringNative(const QUrl& url, kit::Error* error) {
    return registry().typeForFileURL(url, error);
}
