#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"

#include <QString>

#include <memory>

class TLItem;

// One conduit setting domain of a row as a script object: the row and the domain's name. Its settings are read
// and written through the row; a proxy for a name the row has no domain of yet stands for that domain.
class TLConduitSettingsDomainScriptProxy {
public:
    TLConduitSettingsDomainScriptProxy(std::shared_ptr<TLItem> item, QString identifier) // initWithItem:identifier:
        : m_item(std::move(item))
        , m_identifier(std::move(identifier)) {}

    static void bind();

    TLItem* item() const { return m_item.get(); }
    const QString& identifier() const { return m_identifier; }
    // A unique ID in the row's "scriptConduitSettingDomains".
    kit::ScriptObjectSpecifier::Ptr objectSpecifier() const;
    bool operator==(const TLConduitSettingsDomainScriptProxy& other) const {
        return m_item == other.m_item && m_identifier == other.m_identifier;
    }

private:
    std::shared_ptr<TLItem> m_item;
    QString m_identifier;
};

// Reports a refused access to the domains as the program's own error (100), on the current command.
void _TLConduitSettingDomainAccessError(const QString& message);
