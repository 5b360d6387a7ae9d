#pragma once

#include "Platform/Kit/Responder.h"
#include "Platform/Kit/TokenField.h"

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class TLTokenProxy;
using TLTokenProxyPtr = std::shared_ptr<TLTokenProxy>;
Q_DECLARE_METATYPE(TLTokenProxyPtr)

namespace kit {
class Error;
class Pasteboard;
class Menu;
class MenuItem;
} // namespace kit

// A format token of the custom format editors: the fragment it stands for, chosen from a menu of alternatives
// (each a title and a fragment) under a heading naming the component. Token fields hold proxies as
// TLTokenProxyPtr.
class TLTokenProxy : public kit::Responder {
public:
    struct MenuItem {
        QString title;
        QString format;
        bool operator==(const MenuItem&) const = default;
    };

    explicit TLTokenProxy(const QList<MenuItem>& menuItems = {}); // initWithMenuItems:
    static TLTokenProxyPtr tokenProxyWithMenuHeading(const QString& heading);

    // Appends an alternative; the first becomes the selected token when there is none yet.
    void addToken(const QString& format, const QString& title);
    const QList<MenuItem>& menuItems() const { return m_menuItems; }
    bool hasMenuHeading() const { return !m_menuHeading.isEmpty(); }
    bool hasMultipleTokens() const { return m_menuItems.size() >= 2; }

    // A new menu (the caller owns it): the heading and a separator when asked for and present, then one item per
    // alternative choosing it.
    kit::Menu* menuIncludingHeading(bool includeHeading);
    // The item's fragment becomes the selected token; the token field shows it.
    void selectToken(kit::MenuItem* item);
    bool validateMenuItem(kit::MenuItem& item) override;
    bool isProxyForToken(const QString& token) const;

    // Alternatives, heading and selected token; not the token field.
    TLTokenProxyPtr copy() const;

    // The archived form: "SelectedToken", "TokenMenuItems" (title and format of each) and "MenuHeading".
    QVariantMap propertyList() const;
    // Null for anything but that form with strings throughout, at most MaximumMenuItems alternatives and strings of
    // at most MaximumStringLength characters.
    static TLTokenProxyPtr fromPropertyList(const QVariant& list);
    static constexpr int MaximumMenuItems = 64;
    static constexpr int MaximumStringLength = 256;

    QString menuHeading() const { return m_menuHeading; }
    void setMenuHeading(const QString& heading) { m_menuHeading = heading; }
    QString selectedToken() const { return m_selectedToken; }
    void setSelectedToken(const QString& token) { m_selectedToken = token; }
    kit::TokenField* tokenField() const { return m_tokenField; }
    void setTokenField(kit::TokenField* field) { m_tokenField = field; }

private:
    QList<MenuItem> m_menuItems;
    QString m_menuHeading;
    QString m_selectedToken;
    QPointer<kit::TokenField> m_tokenField;
};

// The proxy a token field object holds, if it is one.
inline TLTokenProxyPtr tokenProxyOf(const QVariant& object) {
    return object.canConvert<TLTokenProxyPtr>() ? object.value<TLTokenProxyPtr>() : nullptr;
}

// Token proxies and literal strings as JSON data ({"tokens": [...]}), and back with strict checks: none for
// anything damaged, too long or of another form.
QByteArray TLTokenObjectsData(const QVariantList& objects);
std::optional<QVariantList> TLTokenObjectsFromData(const QByteArray& data);
// Copying and pasting tokens under a pasteboard type of the editor's; reading falls back to plain text as one
// literal, and gives the proxies read the receiving field.
bool TLWriteTokenObjects(const QVariantList& objects, kit::Pasteboard& pasteboard, const QString& type,
                         const void* owner);
std::optional<QVariantList> TLReadTokenObjects(kit::TokenField& field, const kit::Pasteboard& pasteboard,
                                               const QString& type);
