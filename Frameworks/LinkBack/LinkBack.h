#pragma once

#include <QString>
#include <QVariantMap>

#include <any>
#include <memory>

namespace kit {
class Pasteboard;
}
class LinkBack;

// The pasteboard type of an item's LinkBack data (a property-list dictionary).
inline const QString LinkBackPboardType = QStringLiteral("com.veskgroup.linkback.data");
// Keys of the LinkBack data: the program that made the item and can edit it, and what it calls the item.
inline const QString LinkBackSourceApplicationNameKey = QStringLiteral("sourceApplicationName");
inline const QString LinkBackEditMenuTitleKey = QStringLiteral("editMenuTitle");

// What the client of a link hears: the edited item came back on the link's pasteboard, or the link ended.
class LinkBackDelegate {
public:
    virtual ~LinkBackDelegate() = default;
    virtual void linkBackDidClose(LinkBack& link) = 0;
    virtual void linkBackServerDidSendEdit(LinkBack& link) = 0;
};

// The program that edits items for clients. No other program on this desktop speaks LinkBack, so servers are
// in-process and registered by the name the item's data gives as its source application.
class LinkBackServer {
public:
    virtual ~LinkBackServer() = default;
    // A link began, or a client asked to see the item of an open link again (reveal).
    virtual void linkBackDidOpen(LinkBack& link, bool reveal) = 0;
    // The client closed the link.
    virtual void linkBackClientDidClose(LinkBack& link) = 0;
};

// One item open for editing in its source program. The client keeps the link while it wants edits; the server
// puts each edit on the link's pasteboard and calls sendEdit. Main thread only.
class LinkBack : public std::enable_shared_from_this<LinkBack> {
public:
    // Opens (or, for an item key already open, reveals) the item of the data in its source program. Null when no
    // server for the data's source application is registered: the item then cannot be edited elsewhere.
    static std::shared_ptr<LinkBack> editLinkBackData(const QVariantMap& data, const QString& sourceName,
                                                      LinkBackDelegate* delegate, const QString& itemKey);
    // Servers are not owned; a server unregisters before it goes.
    static void registerServer(const QString& applicationName, LinkBackServer* server);
    static void unregisterServer(const QString& applicationName);

    LinkBack(const QVariantMap& data, const QString& sourceName, const QString& itemKey, LinkBackServer* server);
    ~LinkBack();

    const QVariantMap& linkBackData() const { return m_data; }
    // The client's name for where the item lives (a document's).
    const QString& sourceName() const { return m_sourceName; }
    const QString& itemKey() const { return m_itemKey; }
    bool isOpen() const { return m_server != nullptr; }

    // What the client made of the link (an attachment, say).
    const std::any& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::any object) { m_representedObject = std::move(object); }
    LinkBackDelegate* delegate() const { return m_delegate; }
    void setDelegate(LinkBackDelegate* delegate) { m_delegate = delegate; }

    // The last edit: the item's data in the server's types, and its LinkBack data under LinkBackPboardType.
    kit::Pasteboard& pasteboard() { return *m_pasteboard; }

    // The client ends the link: the server is told; the delegate is not (the client knows).
    void closeLink();

    // --- Server side
    void sendEdit();
    // The server ends the link: the delegate is told.
    void remoteCloseLink();

private:
    QVariantMap m_data;
    QString m_sourceName;
    QString m_itemKey;
    LinkBackServer* m_server;
    LinkBackDelegate* m_delegate = nullptr;
    std::any m_representedObject;
    std::shared_ptr<kit::Pasteboard> m_pasteboard;
};

// A key that names one item for the life of its link.
QString LinkBackUniqueItemKey();
// The source program's name in LinkBack data; empty when it has none.
QString linkBackSourceApplicationName(const QVariantMap& data);
// The title of the Edit item for an item with this data: the source's own, else one naming the source program.
QString linkBackEditMenuTitle(const QVariantMap& data);
// The Edit LinkBack item's title while no LinkBack item is selected.
QString LinkBackEditNoneMenuTitle();
