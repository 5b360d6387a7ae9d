#pragma once

#include "Platform/Foundation/PasteboardBackend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace kit {

// Names of the pasteboards every program shares.
namespace PasteboardName {
extern const QString General;
extern const QString Find;
extern const QString Drag;
} // namespace PasteboardName

// A named pasteboard: an ordered list of items, each with types in order. The reading operations of the
// pasteboard look at every item, first item first; the writing operations of one type go to the first item.
//
// Ownership: named pasteboards are held by a process-wide registry until releaseGlobally(); callers hold them
// through shared pointers, so a released pasteboard stays usable by whoever still holds it but is no longer found by
// name. Main thread only, like the clipboard it stands for.
class Pasteboard {
public:
    explicit Pasteboard(QString name, std::shared_ptr<PasteboardBackend> backend = {});

    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The pasteboard of that name, made on first use.
    static std::shared_ptr<Pasteboard> pasteboardWithName(const QString& name);
    // A new pasteboard under a name no other pasteboard has.
    static std::shared_ptr<Pasteboard> pasteboardWithUniqueName();

    const QString& name() const { return m_name; }
    // Empties the pasteboard and forgets its name, so that the name gives a new pasteboard from now on.
    void releaseGlobally();

    // The general pasteboard's backend is replaced by the widget layer (system clipboard).
    void setBackend(std::shared_ptr<PasteboardBackend> backend);
    PasteboardBackend& backend() const { return *m_backend; }

    int changeCount() const { return m_backend->changeCount(); }

    // Removes every item; answers the new change count.
    int clearContents();
    // Clears, then declares `types` in this order on one new item; `owner` is remembered (ownerOf), never called.
    int declareTypes(const QStringList& types, const void* owner);
    // Appends the types not yet declared to the first item (making one when there is none).
    int addTypes(const QStringList& types, const void* owner);
    const void* owner() const { return m_owner; }

    // One item per object, after those already there, in order: a PasteboardItem as it is, a URL or a string as it
    // writes itself (PasteboardItem::fromObject). False and nothing written when an object is none of these.
    bool writeObjects(const QVariantList& objects);
    bool writeObjects(const QList<PasteboardItem>& items);

    // Set the data of a declared type on the first item that declares it; false when no item declares the type.
    bool setData(const QByteArray& data, const QString& type);
    bool setString(const QString& string, const QString& type);
    bool setPropertyList(const QVariant& propertyList, const QString& type);
    // The URL writing itself after its types were declared: fills the declared URL type, the file-URL type (local
    // files only) and the string type with the URL's text. False when none of them is declared.
    bool writeURL(const QUrl& url);

    QList<PasteboardItem> pasteboardItems() const { return m_backend->items(); }
    // The types of all items, each once, first item first.
    QStringList types() const;

    // From the first item with the type; null or invalid when none has it.
    QByteArray dataForType(const QString& type) const;
    QString stringForType(const QString& type) const;
    QVariant propertyListForType(const QString& type) const;
    // The URL of each item that has one (file URL type first, then URL type), in item order; only local files
    // when onlyFileURLs.
    QList<QUrl> readURLs(bool onlyFileURLs = false) const;

    // The first of the caller's `types` that the pasteboard has, or an empty string.
    QString availableTypeFromArray(const QStringList& types) const;
    // The first of the pasteboard's own types that is in `types`, or an empty string.
    QString firstAvailableTypeFromSet(const QStringList& types) const;
    // Whether type is parent or conforms to it in the shared type-identifier registry.
    static bool typeConformsTo(const QString& type, const QString& parent);

private:
    QString m_name;
    std::shared_ptr<PasteboardBackend> m_backend;
    const void* m_owner = nullptr;
};

} // namespace kit
