#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"
#include "Platform/Scripting/ScriptValue.h"

#include <QString>

#include <memory>

class TLItem;

// One conduit setting domain of a row as a script object: the row and the domain's name. Its settings are read
// and written through the row; a proxy for a name the row has no domain of yet stands for that domain. Made fresh
// for every request; proxies of the same row and name are equal.
class TLConduitSettingsDomainScriptProxy {
public:
    TLConduitSettingsDomainScriptProxy(std::shared_ptr<TLItem> item, QString identifier) // initWithItem:identifier:
        : m_item(std::move(item))
        , m_identifier(std::move(identifier)) {}

    static void bind();

    TLItem* item() const { return m_item.get(); }
    const QString& identifier() const { return m_identifier; }
    // A unique ID in the row's "scriptConduitSettingDomains"; null when the row has no specifier.
    static kit::ScriptObjectSpecifier::Ptr newScriptIdentifier(const TLItem* item, const QString& identifier);
    kit::ScriptObjectSpecifier::Ptr objectSpecifier() const { return newScriptIdentifier(m_item.get(), m_identifier); }

    // A record of strings, or missing value when the domain holds none.
    kit::ScriptValue settingDictionary() const;
    // Only a record of strings (entries with missing value are dropped); anything else is error 100 and changes
    // nothing.
    void setSettingDictionary(const kit::ScriptValue& value);
    // A string, or missing value when none.
    kit::ScriptValue externalIdentifier() const;
    // Missing value clears; anything but a string is error 100 and changes nothing.
    void setExternalIdentifier(const kit::ScriptValue& value);

    bool operator==(const TLConduitSettingsDomainScriptProxy& other) const {
        return m_item == other.m_item && m_identifier == other.m_identifier;
    }
    size_t hash() const;

private:
    std::shared_ptr<TLItem> m_item;
    QString m_identifier;
};

// Reports a refused access to the domains as the program's own error (100), on the current command.
void _TLConduitSettingDomainAccessError(const QString& message);
