/*
 * Keeps the known type declarations and answers questions about them: what a type conforms to,
 * which types carry an extension or MIME type, and what type a file has. Declarations live in one
 * map under a normalized identifier, and two tag indexes are derived from that map. Registering
 * changes the map under the write lock and then rebuilds the indexes, while queries share the read
 * lock. The methods named Locked, together with find and typesForTag, take no lock themselves and
 * rely on their caller for it.
 */
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace kit {

namespace {

// Normal form for identifiers and tags alike, used both when storing and when looking up: "
// Public.PNG " and "public.png" meet in the same entry. A look-up that skipped it would miss
// entries.
QString key(const QString& text) {
    return text.trimmed().toLower();
}

// The built-in types, left at the default origin System so that bundle declarations can replace
// them. Parents are named by identifier and resolved at query time, so a parent need not come
// before its children. The order still matters where two of these types share a tag, because the
// earlier one is then answered first. Within a type, the first extension and the first MIME type
// are the preferred ones, as "jpeg" is before "jpg".
QList<TypeDeclaration> baseDeclarations() {
    namespace T = TypeIdentifiers;
    using S = QStringList;
    auto make = [](const QString& id, S parents, S extensions, S mimeTypes, const QString& description) {
        TypeDeclaration declaration;
        declaration.identifier = id;
        declaration.conformsTo = std::move(parents);
        declaration.filenameExtensions = std::move(extensions);
        declaration.mimeTypes = std::move(mimeTypes);
        declaration.description = description;
        return declaration;
    };
    return {
        make(T::Item, {}, {}, {}, QStringLiteral("item")),
        make(T::Content, {}, {}, {}, QStringLiteral("content")),
        make(T::CompositeContent, {T::Content}, {}, {}, QStringLiteral("content")),
        make(T::Data, {T::Item}, {}, {QStringLiteral("application/octet-stream")}, QStringLiteral("data")),
        make(T::Text, {T::Data, T::Content}, {}, {QStringLiteral("text/*")}, QStringLiteral("text")),
        make(T::PlainText, {T::Text}, {QStringLiteral("txt"), QStringLiteral("text")}, {QStringLiteral("text/plain")},
             QStringLiteral("plain text document")),
        make(T::UTF8PlainText, {T::PlainText}, {}, {QStringLiteral("text/plain;charset=utf-8")},
             QStringLiteral("Unicode text (UTF-8)")),
        make(T::UTF16PlainText, {T::PlainText}, {}, {QStringLiteral("text/plain;charset=utf-16")},
             QStringLiteral("Unicode text (UTF-16)")),
        make(T::DelimitedText, {T::Text}, {}, {}, QStringLiteral("delimited text")),
        make(T::CommaSeparatedText, {T::DelimitedText}, {QStringLiteral("csv")}, {QStringLiteral("text/csv")},
             QStringLiteral("comma-separated values")),
        make(T::TabSeparatedText, {T::DelimitedText}, {QStringLiteral("tsv")},
             {QStringLiteral("text/tab-separated-values")}, QStringLiteral("tab-separated values")),
        make(T::RTF, {T::Text}, {QStringLiteral("rtf")},
             {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}, QStringLiteral("rich text document")),
        make(T::RTFD, {T::Package, T::CompositeContent}, {QStringLiteral("rtfd")}, {},
             QStringLiteral("rich text document with attachments")),
        make(T::FlatRTFD, {T::Data, T::CompositeContent}, {}, {},
             QStringLiteral("rich text document with attachments (flat)")),
        make(T::HTML, {T::Text}, {QStringLiteral("html"), QStringLiteral("htm")}, {QStringLiteral("text/html")},
             QStringLiteral("HTML document")),
        make(T::XML, {T::Text}, {QStringLiteral("xml")},
             {QStringLiteral("application/xml"), QStringLiteral("text/xml")}, QStringLiteral("XML document")),
        make(T::JSON, {T::Text}, {QStringLiteral("json")}, {QStringLiteral("application/json")},
             QStringLiteral("JSON document")),
        make(T::Directory, {T::Item}, {}, {QStringLiteral("inode/directory")}, QStringLiteral("folder")),
        make(T::Folder, {T::Directory}, {}, {}, QStringLiteral("folder")),
        make(T::Package, {T::Directory}, {}, {}, QStringLiteral("package")),
        make(T::SymbolicLink, {T::Item}, {}, {QStringLiteral("inode/symlink")}, QStringLiteral("symbolic link")),
        make(T::URL, {T::Data}, {}, {}, QStringLiteral("URL")),
        make(T::FileURL, {T::URL}, {}, {}, QStringLiteral("file URL")),
        make(T::Image, {T::Data, T::Content}, {}, {QStringLiteral("image/*")}, QStringLiteral("image")),
        make(T::PNG, {T::Image}, {QStringLiteral("png")}, {QStringLiteral("image/png")}, QStringLiteral("PNG image")),
        make(T::JPEG, {T::Image}, {QStringLiteral("jpeg"), QStringLiteral("jpg")}, {QStringLiteral("image/jpeg")},
             QStringLiteral("JPEG image")),
        make(T::TIFF, {T::Image}, {QStringLiteral("tiff"), QStringLiteral("tif")}, {QStringLiteral("image/tiff")},
             QStringLiteral("TIFF image")),
        make(T::GIF, {T::Image}, {QStringLiteral("gif")}, {QStringLiteral("image/gif")}, QStringLiteral("GIF image")),
        make(T::SVG, {T::Image}, {QStringLiteral("svg")}, {QStringLiteral("image/svg+xml")},
             QStringLiteral("SVG image")),
        make(T::PDF, {T::Data, T::CompositeContent}, {QStringLiteral("pdf")}, {QStringLiteral("application/pdf")},
             QStringLiteral("PDF document")),
        make(T::AudiovisualContent, {T::Data, T::Content}, {}, {}, QStringLiteral("audiovisual content")),
        make(T::Audio, {T::AudiovisualContent}, {}, {QStringLiteral("audio/*")}, QStringLiteral("audio")),
        make(T::MPEG4Audio, {T::Audio}, {QStringLiteral("m4a")}, {QStringLiteral("audio/mp4")},
             QStringLiteral("MPEG-4 audio")),
        make(T::Movie, {T::AudiovisualContent}, {}, {QStringLiteral("video/*")}, QStringLiteral("movie")),
        make(T::Archive, {T::Data}, {}, {}, QStringLiteral("archive")),
        make(T::ZipArchive, {T::Archive}, {QStringLiteral("zip")}, {QStringLiteral("application/zip")},
             QStringLiteral("zip archive")),
    };
}

} // namespace

// A function-local static is built on first use, and the language makes that initialization
// thread-safe.
TypeIdentifierRegistry& TypeIdentifierRegistry::shared() {
    static TypeIdentifierRegistry registry(true);
    return registry;
}

// No lock is taken, since no other thread can reach the object while it is being constructed.
// Without the base identifiers the registry starts empty.
TypeIdentifierRegistry::TypeIdentifierRegistry(bool withBaseIdentifiers) {
    if (!withBaseIdentifiers)
        return;
    for (const TypeDeclaration& declaration : baseDeclarations())
        registerLocked(declaration);
    rebuildIndexesLocked();
}

void TypeIdentifierRegistry::registerType(const TypeDeclaration& declaration) {
    QWriteLocker locker(&m_lock);
    registerLocked(declaration);
    rebuildIndexesLocked();
}

// The whole batch goes in under one write lock with a single rebuild at the end, so readers see
// either none or all of it and the indexes are not rebuilt per entry. Entries without an
// identifier are skipped in registerLocked.
void TypeIdentifierRegistry::registerInfoDeclarations(const QVariantList& entries, TypeDeclaration::Origin origin) {
    QWriteLocker locker(&m_lock);
    for (const QVariant& entry : entries)
        registerLocked(TypeDeclaration::fromInfoDeclaration(entry.toMap(), origin));
    rebuildIndexesLocked();
}

// Declarations go in first, so that the document types only fill the gaps they leave. The write
// lock is taken after the two calls because registerInfoDeclarations locks for itself.
void TypeIdentifierRegistry::registerTypesFromBundle(const Bundle& bundle) {
    registerInfoDeclarations(bundle.importedTypeDeclarations(), TypeDeclaration::Origin::Imported);
    registerInfoDeclarations(bundle.exportedTypeDeclarations(), TypeDeclaration::Origin::Exported);

    // Document types may name content types with no declaration of their own; make them findable by extension.
    QWriteLocker locker(&m_lock);
    for (const DocumentTypeInfo& documentType : bundle.documentTypes()) {
        for (const QString& contentType : documentType.contentTypes) {
            // This also finds types added by earlier rounds of the loop. When two document types
            // name the same undeclared content type, the first one supplies its extensions and
            // description.
            if (find(contentType))
                continue;
            TypeDeclaration declaration;
            declaration.identifier = contentType;
            // The parent decides how typeForFileURL can use the type: folders look for types
            // conforming to Package, plain files for types conforming to Data.
            declaration.conformsTo = {documentType.isPackage ? TypeIdentifiers::Package : TypeIdentifiers::Data};
            declaration.filenameExtensions = documentType.extensions;
            declaration.description = documentType.name;
            declaration.origin = TypeDeclaration::Origin::Exported;
            registerLocked(declaration);
        }
    }
    rebuildIndexesLocked();
}

// Adds or replaces one declaration by rank of origin: System 0, Imported 1, Exported 2. A lower
// rank never displaces a higher one, while an equal or higher rank replaces the declaration as a
// whole, without merging tags or parents. An exported "public.png" thus replaces the base one, and
// a later imported one is ignored. The caller must call rebuildIndexesLocked afterwards, or tag
// look-ups go on answering from the old declarations.
void TypeIdentifierRegistry::registerLocked(const TypeDeclaration& declaration) {
    if (declaration.identifier.isEmpty())
        return;
    const QString k = key(declaration.identifier);
    auto existing = m_entries.find(k);
    if (existing != m_entries.end()) {
        if (int(existing->declaration.origin) > int(declaration.origin))
            return;
        // Only the declaration changes; the entry keeps its order number and so its place among
        // types of the same origin.
        existing->declaration = declaration;
        return;
    }
    m_entries.insert(k, Entry{declaration, m_nextOrder++});
}

// Builds both tag indexes anew from the entries, because a replaced declaration may have lost tags
// that would otherwise linger. The sorted order carries over into each index list, and that is
// what makes the first candidate the preferred one.
void TypeIdentifierRegistry::rebuildIndexesLocked() {
    m_byExtension.clear();
    m_byMIMEType.clear();
    // Pointers into m_entries, good only because the map is not changed while this method runs.
    QList<const Entry*> ordered;
    ordered.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        ordered.append(&entry);
    // Application's own first, then imported, then base; within one origin, first registered first.
    std::sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        if (a->declaration.origin != b->declaration.origin)
            return int(a->declaration.origin) > int(b->declaration.origin);
        return a->order < b->order;
    });
    for (const Entry* entry : ordered) {
        // An exported type that claims "txt" is listed ahead of the base plain-text type, so
        // typeForFilenameExtension("txt") answers the exported one.
        for (const QString& extension : entry->declaration.filenameExtensions)
            m_byExtension[key(extension)].append(entry->declaration.identifier);
        for (const QString& mimeType : entry->declaration.mimeTypes)
            m_byMIMEType[key(mimeType)].append(entry->declaration.identifier);
    }
}

// The pointer leads into m_entries, so it may be used only while the caller holds the lock and
// registers nothing in between. It is null for an unknown type.
const TypeIdentifierRegistry::Entry* TypeIdentifierRegistry::find(const QString& identifier) const {
    auto it = m_entries.constFind(key(identifier));
    return it == m_entries.constEnd() ? nullptr : &*it;
}

bool TypeIdentifierRegistry::isDeclared(const QString& identifier) const {
    QReadLocker locker(&m_lock);
    return find(identifier) != nullptr;
}

std::optional<TypeDeclaration> TypeIdentifierRegistry::declaration(const QString& identifier) const {
    QReadLocker locker(&m_lock);
    if (const Entry* entry = find(identifier))
        return entry->declaration;
    return std::nullopt;
}

// Walks up the parents from type until it meets parent. From "public.png" to "public.item" it
// passes image, then data and content, then item. A type conforms to itself, and blank names
// conform to nothing.
bool TypeIdentifierRegistry::conformsToLocked(const QString& type, const QString& parent) const {
    const QString target = key(parent);
    if (target.isEmpty() || type.trimmed().isEmpty())
        return false;
    // Breadth-first over the declarations; the visited set guards against cycles in outside declarations.
    QSet<QString> visited;
    QStringList queue{key(type)};
    while (!queue.isEmpty()) {
        const QString current = queue.takeFirst();
        // Compared before the entry is looked up, so a parent that is named by a declaration but
        // not declared itself still matches.
        if (current == target)
            return true;
        if (visited.contains(current))
            continue;
        visited.insert(current);
        if (const Entry* entry = find(current)) {
            for (const QString& next : entry->declaration.conformsTo)
                queue.append(key(next));
        }
    }
    return false;
}

bool TypeIdentifierRegistry::conformsTo(const QString& type, const QString& parent) const {
    QReadLocker locker(&m_lock);
    return conformsToLocked(type, parent);
}

// Collects the ancestors breadth-first, nearest first and each one once: "public.png" gives image,
// data, content, item. The type itself is left out, since it starts in the visited set, which also
// ends any cycle leading back to it.
QStringList TypeIdentifierRegistry::allSupertypes(const QString& type) const {
    QReadLocker locker(&m_lock);
    QStringList result;
    QSet<QString> visited{key(type)};
    QStringList queue{type};
    while (!queue.isEmpty()) {
        const Entry* entry = find(queue.takeFirst());
        if (!entry)
            continue;
        for (const QString& parent : entry->declaration.conformsTo) {
            if (visited.contains(key(parent)))
                continue;
            visited.insert(key(parent));
            const Entry* parentEntry = find(parent);
            // A declared parent is listed in the spelling of its own declaration, an undeclared
            // one as its child wrote it; the latter ends that branch of the walk.
            result.append(parentEntry ? parentEntry->declaration.identifier : parent);
            queue.append(parent);
        }
    }
    return result;
}

// Goes through the public conformsTo, which takes the read lock, so it must not be called with the
// lock already held for writing.
bool TypeIdentifierRegistry::isPackage(const QString& type) const {
    return conformsTo(type, TypeIdentifiers::Package);
}

// Looks at the type's own tags only and inherits nothing: "public.jpeg" gives "jpeg", while
// "public.image" gives an empty string, as an unknown type does.
QString TypeIdentifierRegistry::preferredFilenameExtension(const QString& type) const {
    QReadLocker locker(&m_lock);
    const Entry* entry = find(type);
    return entry && !entry->declaration.filenameExtensions.isEmpty() ? entry->declaration.filenameExtensions.first()
                                                                     : QString();
}

// Same rule as for extensions: the first MIME type of the type itself, so "public.rtf" gives
// "text/rtf".
QString TypeIdentifierRegistry::preferredMIMEType(const QString& type) const {
    QReadLocker locker(&m_lock);
    const Entry* entry = find(type);
    return entry && !entry->declaration.mimeTypes.isEmpty() ? entry->declaration.mimeTypes.first() : QString();
}

QString TypeIdentifierRegistry::localizedDescription(const QString& type) const {
    QReadLocker locker(&m_lock);
    const Entry* entry = find(type);
    return entry ? entry->declaration.description : QString();
}

// Looks the tag up in one of the two indexes and, if asked, keeps only candidates conforming to a
// given type. Filtering preserves the index order, so the preferred type stays first. The caller
// holds the read lock across the call, because both the index and the conformance walk read shared
// state.
QStringList TypeIdentifierRegistry::typesForTag(const QHash<QString, QStringList>& index, const QString& tag,
                                                const QString& conformingTo) const {
    const QStringList candidates = index.value(key(tag));
    if (conformingTo.isEmpty())
        return candidates;
    QStringList result;
    for (const QString& candidate : candidates) {
        if (conformsToLocked(candidate, conformingTo))
            result.append(candidate);
    }
    return result;
}

QStringList TypeIdentifierRegistry::typesForFilenameExtension(const QString& extension,
                                                              const QString& conformingTo) const {
    QString bare = extension;
    // Takes an extension with or without its dot, as the index holds bare ones; a single leading
    // dot is removed.
    if (bare.startsWith(QLatin1Char('.')))
        bare.remove(0, 1);
    QReadLocker locker(&m_lock);
    return typesForTag(m_byExtension, bare, conformingTo);
}

// Takes no lock of its own, as the list it picks from is already a copy. The result is empty when
// nothing matches.
QString TypeIdentifierRegistry::typeForFilenameExtension(const QString& extension, const QString& conformingTo) const {
    const QStringList types = typesForFilenameExtension(extension, conformingTo);
    return types.isEmpty() ? QString() : types.first();
}

QStringList TypeIdentifierRegistry::typesForMIMEType(const QString& mimeType, const QString& conformingTo) const {
    QReadLocker locker(&m_lock);
    return typesForTag(m_byMIMEType, mimeType, conformingTo);
}

QString TypeIdentifierRegistry::typeForMIMEType(const QString& mimeType, const QString& conformingTo) const {
    const QStringList types = typesForMIMEType(mimeType, conformingTo);
    return types.isEmpty() ? QString() : types.first();
}

// Derives the type from what is on disk together with the extension; file contents are not read.
// An empty result goes with an error, whereas an existing file with an unknown extension still
// gets a general type.
QString TypeIdentifierRegistry::typeForFileURL(const QUrl& url, Error* error) const {
    if (!url.isLocalFile()) {
        Error::assign(error, Error::make(URLErrorDomain, ErrorCode::URLUnsupported,
                                         QStringLiteral("“%1” is not a file URL.").arg(url.toString())));
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // exists() follows symbolic links, so a link whose target is gone reports false; the second
    // test lets such a link through to be typed as a link.
    if (!info.exists() && !info.isSymLink()) {
        Error failure = Error::make(FoundationErrorDomain, ErrorCode::FileReadNoSuchFile,
                                    QStringLiteral("The file “%1” doesn’t exist.").arg(Paths::lastPathComponent(path)));
        failure.setUserInfoValue(FilePathErrorKey, path);
        Error::assign(error, failure);
        return {};
    }
    // Must come before the folder test, because isDir() also follows links and would report a link
    // to a folder as a folder.
    if (info.isSymLink())
        return TypeIdentifiers::SymbolicLink;
    const QString extension = Paths::pathExtension(path);
    if (info.isDir()) {
        // An extension counts for a folder only if it names a package type: a folder "Notes.rtfd"
        // is an RTFD package, while a folder "photos.png" stays a plain folder.
        const QString package =
            extension.isEmpty() ? QString() : typeForFilenameExtension(extension, TypeIdentifiers::Package);
        return package.isEmpty() ? TypeIdentifiers::Folder : package;
    }
    // The mirror case for plain files: with the base declarations, a file ending in "rtfd" is not
    // taken for the package type, which does not conform to Data, and is answered as plain data.
    const QString type = extension.isEmpty() ? QString() : typeForFilenameExtension(extension, TypeIdentifiers::Data);
    return type.isEmpty() ? TypeIdentifiers::Data : type;
}

} // namespace kit
