/*
 * Keeps named pasteboards in a process-wide registry and reads or writes their items through a
 * replaceable backend. Lookups by name create a pasteboard on first use, and the registry holds it
 * until releaseGlobally. Writers fetch the item list, alter the copy and store it whole; setData
 * and the setters built on it fill only types that an item already has. Readers walk the items in
 * order. The mutex covers the registry, not the contents of a pasteboard.
 */
#include "Platform/Foundation/Pasteboard.h"

#include "Platform/Foundation/PasteboardMemoryBackend.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

namespace kit {

namespace PasteboardName {
const QString General = QStringLiteral("general");
const QString Find = QStringLiteral("find");
const QString Drag = QStringLiteral("drag");
} // namespace PasteboardName

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<Pasteboard>> byName;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

// A null backend is replaced by one in memory, so the other methods use m_backend without a check.
Pasteboard::Pasteboard(QString name, std::shared_ptr<PasteboardBackend> backend)
    : m_name(std::move(name))
    , m_backend(backend ? std::move(backend) : std::make_shared<PasteboardMemoryBackend>()) {}

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    return pasteboardWithName(PasteboardName::General);
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithName(const QString& name) {
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // The lookup inserts a null slot for a new name, which is filled under the same lock, so
    // concurrent callers get one object.
    std::shared_ptr<Pasteboard>& slot = r.byName[name];
    if (!slot)
        slot = std::make_shared<Pasteboard>(name);
    return slot;
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithUniqueName() {
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    QString name;
    do {
        name = QStringLiteral("unique-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    } while (r.byName.contains(name));
    auto pasteboard = std::make_shared<Pasteboard>(name);
    r.byName.insert(name, pasteboard);
    return pasteboard;
}

void Pasteboard::releaseGlobally() {
    clearContents();
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    auto it = r.byName.find(m_name);
    // After an earlier release the name may belong to a newer pasteboard, which must stay. The
    // erase can drop the last reference to this object, so no member is used after it.
    if (it != r.byName.end() && it.value().get() == this)
        r.byName.erase(it);
}

void Pasteboard::setBackend(std::shared_ptr<PasteboardBackend> backend) {
    // Items in the old backend are not carried over, and the owner is left as it was.
    m_backend = backend ? std::move(backend) : std::make_shared<PasteboardMemoryBackend>();
}

int Pasteboard::clearContents() {
    m_owner = nullptr;
    m_backend->setItems({});
    return changeCount();
}

int Pasteboard::declareTypes(const QStringList& types, const void* owner) {
    PasteboardItem item;
    item.declareTypes(types);
    m_backend->setItems(item.isEmpty() ? QList<PasteboardItem>() : QList<PasteboardItem>{item});
    m_owner = owner;
    return changeCount();
}

int Pasteboard::addTypes(const QStringList& types, const void* owner) {
    QList<PasteboardItem> items = m_backend->items();
    if (items.isEmpty())
        items.append(PasteboardItem());
    items.first().declareTypes(types);
    m_backend->setItems(items);
    m_owner = owner;
    return changeCount();
}

bool Pasteboard::writeObjects(const QVariantList& objects) {
    QList<PasteboardItem> items;
    items.reserve(objects.size());
    for (const QVariant& object : objects) {
        PasteboardItem item = PasteboardItem::fromObject(object);
        // Converting everything before the write means that one bad object leaves the pasteboard
        // untouched.
        if (item.isEmpty())
            return false;
        items.append(item);
    }
    return writeObjects(items);
}

bool Pasteboard::writeObjects(const QList<PasteboardItem>& items) {
    for (const PasteboardItem& item : items) {
        if (item.isEmpty())
            return false;
    }
    if (items.isEmpty())
        return true;
    // Appends to what is there; a caller that wants to replace the contents calls clearContents
    // first.
    m_backend->setItems(m_backend->items() + items);
    return true;
}

bool Pasteboard::setData(const QByteArray& data, const QString& type) {
    QList<PasteboardItem> items = m_backend->items();
    for (PasteboardItem& item : items) {
        // The first item with the type gets the data: if item one has String and item two has
        // String and URL, a URL goes to the second and a string to the first.
        if (item.hasType(type)) {
            item.setData(data, type);
            m_backend->setItems(items);
            return true;
        }
    }
    return false;
}

bool Pasteboard::setString(const QString& string, const QString& type) {
    return setData(string.toUtf8(), type);
}

bool Pasteboard::setPropertyList(const QVariant& propertyList, const QString& type) {
    PasteboardItem scratch;
    if (!scratch.setPropertyList(propertyList, type))
        return false;
    return setData(scratch.dataForType(type), type);
}

bool Pasteboard::writeURL(const QUrl& url) {
    const QStringList declared = types();
    bool wrote = false;
    // The setter call stands before "|| wrote" because the reverse order would skip it once an
    // earlier type had been written. With all three types declared, a web URL fills URL and
    // String, while a local file fills all three.
    if (declared.contains(PasteboardType::URL))
        wrote = setData(url.toEncoded(), PasteboardType::URL) || wrote;
    if (url.isLocalFile() && declared.contains(PasteboardType::FileURL))
        wrote = setData(url.toEncoded(), PasteboardType::FileURL) || wrote;
    if (declared.contains(PasteboardType::String))
        wrote = setString(url.toString(QUrl::FullyEncoded), PasteboardType::String) || wrote;
    return wrote;
}

QStringList Pasteboard::types() const {
    QStringList result;
    for (const PasteboardItem& item : m_backend->items()) {
        for (const QString& type : item.types()) {
            if (!result.contains(type))
                result.append(type);
        }
    }
    return result;
}

QByteArray Pasteboard::dataForType(const QString& type) const {
    for (const PasteboardItem& item : m_backend->items()) {
        // The first item with the type answers, even if its data is empty; later ones are not
        // consulted.
        if (item.hasType(type))
            return item.dataForType(type);
    }
    return {};
}

QString Pasteboard::stringForType(const QString& type) const {
    const QByteArray data = dataForType(type);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QVariant Pasteboard::propertyListForType(const QString& type) const {
    for (const PasteboardItem& item : m_backend->items()) {
        if (item.hasType(type))
            return item.propertyListForType(type);
    }
    return {};
}

QList<QUrl> Pasteboard::readURLs(bool onlyFileURLs) const {
    QList<QUrl> urls;
    for (const PasteboardItem& item : m_backend->items()) {
        QByteArray data = item.dataForType(PasteboardType::FileURL);
        // Each item yields at most one URL, so the result can be shorter than the item list. Only
        // absent or empty file data falls back to URL; malformed file data drops the item.
        if (data.isEmpty())
            data = item.dataForType(PasteboardType::URL);
        if (data.isEmpty())
            continue;
        const QUrl url = QUrl::fromEncoded(data.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || (onlyFileURLs && !url.isLocalFile()))
            continue;
        urls.append(url);
    }
    return urls;
}

QString Pasteboard::availableTypeFromArray(const QStringList& types) const {
    const QStringList present = this->types();
    // The caller's order decides: with String and URL present in that order, asking for URL,
    // String gives URL, where firstAvailableTypeFromSet gives String.
    for (const QString& type : types) {
        if (present.contains(type))
            return type;
    }
    return {};
}

QString Pasteboard::firstAvailableTypeFromSet(const QStringList& types) const {
    for (const QString& type : this->types()) {
        if (types.contains(type))
            return type;
    }
    return {};
}

bool Pasteboard::typeConformsTo(const QString& type, const QString& parent) {
    return TypeIdentifierRegistry::shared().conformsTo(type, parent);
}

} // namespace kit
