#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/TypeIdentifier.h"

#include <QHash>
#include <QReadWriteLock>
#include <QUrl>

#include <optional>

namespace kit {

class Bundle;

// The registry of type identifiers: conformance (reflexive and transitive), filename extensions, MIME types,
// packages, descriptions. It starts with the base identifiers of TypeIdentifiers; the application and plug-ins
// register their own declarations from their Info tables. Thread-safe.
class TypeIdentifierRegistry {
public:
    // The registry the whole program shares; it holds the base identifiers from the start.
    static TypeIdentifierRegistry& shared();

    explicit TypeIdentifierRegistry(bool withBaseIdentifiers = true);

    // A later declaration of an identifier replaces an earlier one unless the earlier came from a stronger
    // origin (exported over imported over system).
    void registerType(const TypeDeclaration& declaration);
    // Entries of an Info table's exported or imported declarations; entries without an identifier are skipped.
    void registerInfoDeclarations(const QVariantList& entries, TypeDeclaration::Origin origin);
    // The bundle's exported and imported declarations, and the extensions of its document types whose
    // content types are not declared otherwise.
    void registerTypesFromBundle(const Bundle& bundle);

    bool isDeclared(const QString& identifier) const;
    std::optional<TypeDeclaration> declaration(const QString& identifier) const;

    // True when type is parent or conforms to it through any chain of declarations.
    bool conformsTo(const QString& type, const QString& parent) const;
    // Every identifier type conforms to, itself excluded, nearest first.
    QStringList allSupertypes(const QString& type) const;
    // Conforms to the package base identifier: a folder shown to the user as one file.
    bool isPackage(const QString& type) const;

    QString preferredFilenameExtension(const QString& type) const;
    QString preferredMIMEType(const QString& type) const;
    QString localizedDescription(const QString& type) const;

    // Every type with that extension (case-insensitive, no dot), the application's own first, then imported,
    // then the base ones; restricted to types that conform to conformingTo when given.
    QStringList typesForFilenameExtension(const QString& extension, const QString& conformingTo = {}) const;
    // The first of typesForFilenameExtension, or an empty string.
    QString typeForFilenameExtension(const QString& extension, const QString& conformingTo = {}) const;
    QStringList typesForMIMEType(const QString& mimeType, const QString& conformingTo = {}) const;
    QString typeForMIMEType(const QString& mimeType, const QString& conformingTo = {}) const;

    // The type of the item at a file URL, symbolic links not followed: a folder is a package when its extension
    // names a package type, else "public.folder"; a symbolic link is "public.symlink"; a file takes the type of
    // its extension that conforms to "public.data", else "public.data". Empty with an error (no such file, or
    // not a file URL) when there is nothing to look at.
    QString typeForFileURL(const QUrl& url, Error* error = nullptr) const;

private:
    struct Entry {
        TypeDeclaration declaration;
        int order = 0; // registration order, to keep look-ups stable
    };
    const Entry* find(const QString& identifier) const; // caller holds the lock
    QStringList typesForTag(const QHash<QString, QStringList>& index, const QString& tag,
                            const QString& conformingTo) const;
    bool conformsToLocked(const QString& type, const QString& parent) const;
    void registerLocked(const TypeDeclaration& declaration);
    void rebuildIndexesLocked();

    mutable QReadWriteLock m_lock;
    QHash<QString, Entry> m_entries;           // by lower-case identifier
    QHash<QString, QStringList> m_byExtension; // lower-case extension -> identifiers
    QHash<QString, QStringList> m_byMIMEType;  // lower-case MIME type -> identifiers
    int m_nextOrder = 0;
};

} // namespace kit
