/*
 * Models a token whose meaning is picked from a menu of alternatives, and moves lists of such
 * tokens and plain strings through pasteboards. The menu's items carry each alternative's format,
 * which selectToken stores as the selection before making the token field redraw. For a
 * pasteboard, tokens become property lists inside a JSON object. Reading back checks the size,
 * shape and lengths at each level and refuses the whole list at the first mismatch, after which
 * plain text is tried.
 */
#include "App/Inspectors/TLTokenProxy.h"

#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/TokenField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString SelectTokenAction = QStringLiteral("selectToken:");
const QString SelectedTokenKey = QStringLiteral("SelectedToken");
const QString MenuItemsKey = QStringLiteral("TokenMenuItems");
const QString MenuHeadingKey = QStringLiteral("MenuHeading");
const QString TitleKey = QStringLiteral("title");
const QString TokensKey = QStringLiteral("tokens");
// These limits apply when reading data back; writing does not check them. The length limit comes
// to 262144 bytes.
constexpr int MaximumTokens = 256;
constexpr qsizetype MaximumDataLength = 256 * 1024;
const QString FormatKey = QStringLiteral("format");

// Two absent values are equal; an absent value equals only another.
bool sameToken(const QString& a, const QString& b) {
    // Qt's == takes a null and an empty string as equal, so whether each is null is compared as
    // well.
    return a.isNull() == b.isNull() && a == b;
}

// The type has to be a string already, so a number that could be converted is refused. The size
// counts UTF-16 units.
bool isShortString(const QVariant& value) {
    return value.typeId() == QMetaType::QString && value.toString().size() <= TLTokenProxy::MaximumStringLength;
}
} // namespace

TLTokenProxy::TLTokenProxy(const QList<MenuItem>& menuItems) : m_menuItems(menuItems) {
    // The action is bound to this very object, so copy and fromPropertyList build new proxies
    // through this constructor. A sender that is no menu item arrives in selectToken as null.
    addAction(SelectTokenAction, [this](QObject* sender) { selectToken(qobject_cast<kit::MenuItem*>(sender)); });
}

TLTokenProxyPtr TLTokenProxy::tokenProxyWithMenuHeading(const QString& heading) {
    auto proxy = std::make_shared<TLTokenProxy>();
    proxy->setMenuHeading(heading);
    return proxy;
}

void TLTokenProxy::addToken(const QString& format, const QString& title) {
    m_menuItems.append({title, format});
    // The first format added becomes the selection: adding "A" and then "B" leaves "A" selected.
    // Alternatives given to the constructor select nothing by themselves.
    if (m_selectedToken.isNull())
        m_selectedToken = format;
}

kit::Menu* TLTokenProxy::menuIncludingHeading(bool includeHeading) {
    auto* menu = new kit::Menu;
    // The heading is an item without an action, followed by a separator, so a heading and three
    // alternatives make five items.
    if (includeHeading && hasMenuHeading()) {
        menu->addItem(new kit::MenuItem(m_menuHeading));
        menu->addSeparatorItem();
    }
    for (const MenuItem& alternative : m_menuItems) {
        auto* item = new kit::MenuItem(alternative.title, SelectTokenAction);
        // The format is the value that selectToken and validateMenuItem read back; the title is
        // for display.
        item->setRepresentedObject(alternative.format);
        item->setTarget(this);
        menu->addItem(item);
    }
    return menu;
}

void TLTokenProxy::selectToken(kit::MenuItem* item) {
    // An item that is in no menu leaves the selection alone, but the field is still redrawn below.
    if (item && item->menu())
        m_selectedToken = item->representedObject().toString();
    if (kit::TokenField* field = m_tokenField) {
        // Set it afresh so that every token is drawn again.
        const QVariantList objects = field->objectValue();
        field->setObjectValue({});
        field->setObjectValue(objects);
    }
}

bool TLTokenProxy::validateMenuItem(kit::MenuItem& item) {
    // Items with other actions are left to the base class.
    if (item.action() != SelectTokenAction)
        return kit::Responder::validateMenuItem(item);
    const QVariant format = item.representedObject();
    // An item without a format counts as a null string, so it is checked when the selection is
    // null too.
    const bool on = sameToken(format.isValid() ? format.toString() : QString(), m_selectedToken);
    item.setState(on ? kit::ControlState::On : kit::ControlState::Off);
    return true;
}

bool TLTokenProxy::isProxyForToken(const QString& token) const {
    return std::any_of(m_menuItems.begin(), m_menuItems.end(),
                       [&token](const MenuItem& item) { return sameToken(item.format, token); });
}

TLTokenProxyPtr TLTokenProxy::copy() const {
    auto proxy = std::make_shared<TLTokenProxy>(m_menuItems);
    // The heading and the selection are copied, but the token field is not: the copy has to be
    // given its own through setTokenField.
    proxy->m_menuHeading = m_menuHeading;
    proxy->m_selectedToken = m_selectedToken;
    return proxy;
}

QVariantMap TLTokenProxy::propertyList() const {
    QVariantList items;
    for (const MenuItem& item : m_menuItems)
        items << QVariantMap{{TitleKey, item.title}, {FormatKey, item.format}};
    // fromPropertyList expects exactly these three keys, so a key added here has to be added there
    // too.
    return {{SelectedTokenKey, m_selectedToken}, {MenuItemsKey, items}, {MenuHeadingKey, m_menuHeading}};
}

TLTokenProxyPtr TLTokenProxy::fromPropertyList(const QVariant& list) {
    if (list.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap map = list.toMap();
    const QVariant items = map.value(MenuItemsKey);
    // The map must have these three keys and no others, with the right types and within the
    // limits. The selected token is not compared with the alternatives, so one that matches none
    // of them is accepted.
    if (map.size() != 3 || !isShortString(map.value(SelectedTokenKey)) || !isShortString(map.value(MenuHeadingKey)) ||
        items.typeId() != QMetaType::QVariantList || items.toList().size() > MaximumMenuItems)
        return nullptr;
    QList<MenuItem> alternatives;
    for (const QVariant& entry : items.toList()) {
        // Converting an entry of another type gives an empty map, which the size check below
        // refuses; one bad entry rejects the whole list.
        const QVariantMap item = entry.toMap();
        if (entry.typeId() != QMetaType::QVariantMap || item.size() != 2 || !isShortString(item.value(TitleKey)) ||
            !isShortString(item.value(FormatKey)))
            return nullptr;
        alternatives.append({item.value(TitleKey).toString(), item.value(FormatKey).toString()});
    }
    auto proxy = std::make_shared<TLTokenProxy>(alternatives);
    // The selection is set directly, because addToken would have picked the first alternative.
    proxy->m_selectedToken = map.value(SelectedTokenKey).toString();
    proxy->m_menuHeading = map.value(MenuHeadingKey).toString();
    return proxy;
}

// --- Token objects on pasteboards

QByteArray TLTokenObjectsData(const QVariantList& objects) {
    QJsonArray tokens;
    for (const QVariant& object : objects) {
        // A proxy is written as an object and anything else as its string, so a text followed by a
        // token gives an array of one string and one object. The reader tells the two apart by
        // that JSON type.
        if (TLTokenProxyPtr token = tokenProxyOf(object))
            tokens.append(QJsonObject::fromVariantMap(token->propertyList()));
        else
            tokens.append(object.toString());
    }
    return QJsonDocument(QJsonObject{{TokensKey, tokens}}).toJson(QJsonDocument::Compact);
}

std::optional<QVariantList> TLTokenObjectsFromData(const QByteArray& data) {
    // The size is checked before parsing, so no work is spent on oversized data.
    if (data.isEmpty() || data.size() > MaximumDataLength)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // The root must hold the token array and nothing else.
    if (root.size() != 1 || !root.value(TokensKey).isArray())
        return std::nullopt;
    const QJsonArray tokens = root.value(TokensKey).toArray();
    // An array of 256 entries passes and one of 257 is refused.
    if (tokens.size() > MaximumTokens)
        return std::nullopt;
    // An empty array gives an empty list, which differs from nullopt: the data was valid but held
    // no tokens.
    QVariantList objects;
    for (const QJsonValue& value : tokens) {
        if (value.isString()) {
            // Plain strings obey the same length limit as the strings inside a proxy.
            if (value.toString().size() > TLTokenProxy::MaximumStringLength)
                return std::nullopt;
            objects << value.toString();
            continue;
        }
        // An entry that is neither a string nor an object gives null here, and that refuses the
        // list just as a malformed proxy does.
        TLTokenProxyPtr token = value.isObject() ? TLTokenProxy::fromPropertyList(value.toObject().toVariantMap()) : nullptr;
        if (!token)
            return std::nullopt;
        objects << QVariant::fromValue(token);
    }
    return objects;
}

bool TLWriteTokenObjects(const QVariantList& objects, kit::Pasteboard& pasteboard, const QString& type,
                         const void* owner) {
    // The type is declared with its owner before data is stored under it.
    pasteboard.addTypes({type}, owner);
    return pasteboard.setData(TLTokenObjectsData(objects), type);
}

std::optional<QVariantList> TLReadTokenObjects(kit::TokenField& field, const kit::Pasteboard& pasteboard,
                                               const QString& type) {
    // The richer type is tried first. If its data is refused, control falls through to the plain
    // text below instead of failing.
    if (pasteboard.types().contains(type))
        if (std::optional<QVariantList> objects = TLTokenObjectsFromData(pasteboard.dataForType(type))) {
            // A proxy read from data knows no field yet, and selectToken needs one to redraw after
            // a choice.
            for (const QVariant& object : *objects)
                if (TLTokenProxyPtr token = tokenProxyOf(object))
                    token->setTokenField(&field);
            return objects;
        }
    // The whole text becomes one string object, without being split or searched for tokens.
    if (pasteboard.types().contains(kit::PasteboardType::String))
        return QVariantList{pasteboard.stringForType(kit::PasteboardType::String)};
    return std::nullopt;
}
