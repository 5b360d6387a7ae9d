/*
 * Connects clients that hold linked items with in-process servers that edit them. Two tables carry
 * the shared state: servers by application name, and open links by item key. editLinkBackData()
 * reveals an open link or creates one and tells the server. After that, sendEdit() carries edits
 * to the delegate, and either side can end the link, which notifies the other. The link table
 * holds weak references, so a link lives only as long as someone keeps the returned pointer.
 */
#include "Frameworks/LinkBack/LinkBack.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"

#include <QHash>
#include <QUuid>

namespace {

QHash<QString, LinkBackServer*>& servers() {
    static QHash<QString, LinkBackServer*> table;
    return table;
}

// Open links by item key, so asking again for an open item reveals its link.
QHash<QString, std::weak_ptr<LinkBack>>& openLinks() {
    static QHash<QString, std::weak_ptr<LinkBack>> table;
    return table;
}

} // namespace

std::shared_ptr<LinkBack> LinkBack::editLinkBackData(const QVariantMap& data, const QString& sourceName,
                                                     LinkBackDelegate* delegate, const QString& itemKey) {
    if (itemKey.isEmpty())
        return nullptr;
    // A missing key yields an empty weak pointer, whose lock() is null. On a reveal only the
    // delegate is replaced; the link keeps its first data and source name, and the new arguments
    // are dropped.
    if (std::shared_ptr<LinkBack> open = openLinks().value(itemKey).lock(); open && open->isOpen()) {
        open->setDelegate(delegate);
        open->m_server->linkBackDidOpen(*open, true);
        return open;
    }
    LinkBackServer* server = servers().value(linkBackSourceApplicationName(data));
    if (!server)
        return nullptr;
    auto link = std::make_shared<LinkBack>(data, sourceName, itemKey, server);
    link->setDelegate(delegate);
    // Entered before the server is told, so a request for the same key made from within
    // linkBackDidOpen finds this link and does not create a second one.
    openLinks().insert(itemKey, link);
    server->linkBackDidOpen(*link, false);
    return link;
}

void LinkBack::registerServer(const QString& applicationName, LinkBackServer* server) {
    // An empty name is refused because data without a source application also yields an empty
    // name, which must not match a server.
    if (!applicationName.isEmpty() && server)
        servers().insert(applicationName, server);
}

void LinkBack::unregisterServer(const QString& applicationName) {
    servers().remove(applicationName);
}

LinkBack::LinkBack(const QVariantMap& data, const QString& sourceName, const QString& itemKey, LinkBackServer* server)
    : m_data(data)
    , m_sourceName(sourceName)
    , m_itemKey(itemKey)
    , m_server(server)
    , m_pasteboard(kit::Pasteboard::pasteboardWithUniqueName()) {}

LinkBack::~LinkBack() {
    m_pasteboard->releaseGlobally();
    // The entry may already belong to a newer link with the same key. Only an expired entry is
    // erased, so the newer link stays findable.
    if (const auto it = openLinks().constFind(m_itemKey); it != openLinks().cend() && it->expired())
        openLinks().erase(it);
}

void LinkBack::closeLink() {
    // Cleared before the server is called, so isOpen() is already false in its callback and a
    // nested close does not notify it again.
    LinkBackServer* server = std::exchange(m_server, nullptr);
    openLinks().remove(m_itemKey);
    if (server)
        server->linkBackClientDidClose(*this);
}

void LinkBack::sendEdit() {
    if (isOpen() && m_delegate)
        m_delegate->linkBackServerDidSendEdit(*this);
}

void LinkBack::remoteCloseLink() {
    // A link that has already ended returns here, so the delegate hears of the end once.
    if (!std::exchange(m_server, nullptr))
        return;
    openLinks().remove(m_itemKey);
    // The delegate may drop the last reference during linkBackDidClose; this one keeps the link
    // alive until the call returns. It requires the link to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (m_delegate)
        m_delegate->linkBackDidClose(*this);
}

QString LinkBackUniqueItemKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString linkBackSourceApplicationName(const QVariantMap& data) {
    return data.value(LinkBackSourceApplicationNameKey).toString();
}

QString linkBackEditMenuTitle(const QVariantMap& data) {
    const QString own = data.value(LinkBackEditMenuTitleKey).toString();
    if (!own.isEmpty())
        return own;
    const QString source = linkBackSourceApplicationName(data);
    // With no title of its own and the source name Foo, the item becomes "Edit Foo Item" before
    // translation.
    return source.isEmpty() ? LinkBackEditNoneMenuTitle()
                            : kit::localizedFormat(QStringLiteral("Edit %@ Item"), {source});
}

QString LinkBackEditNoneMenuTitle() {
    return kit::localized(QStringLiteral("Edit LinkBack Item"));
}
