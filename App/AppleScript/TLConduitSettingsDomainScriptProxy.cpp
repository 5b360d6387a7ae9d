/*
 * Gives scripts the settings and the external identifier that a row keeps for one named conduit
 * domain. A proxy holds just the row and the domain's name, so reads and writes go straight to the
 * row and no setting is cached here. bind() ties the script keys to these methods. The two setters
 * check the type of the script value first; on a bad one they report an error on the running
 * command and return before the row is touched.
 */
#include "App/AppleScript/TLConduitSettingsDomainScriptProxy.h"

#include "App/AppleScript/TLItemScriptability.h"
#include "App/AppleScript/TLScriptCommand.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

#include <QHash>

namespace {

// Reports but does not throw, so a caller has to return by itself after calling it, or the refused
// value would still be stored.
void refuse(const QString& message) {
    _TLConduitSettingDomainAccessError(message);
}

} // namespace

kit::ScriptObjectSpecifier::Ptr TLConduitSettingsDomainScriptProxy::newScriptIdentifier(const TLItem* item,
                                                                                        const QString& identifier) {
    // A domain can be addressed only inside its row, so a null row or a row without a specifier
    // gives a null specifier.
    kit::ScriptObjectSpecifier::Ptr row = item ? TLItemScriptability::objectSpecifier(*item) : nullptr;
    if (!row)
        return nullptr;
    // The cast serves only to look up the row's class description; nothing is written through it
    // here.
    return kit::ScriptObjectSpecifier::uniqueID(TLItemScriptability::scriptObject(const_cast<TLItem*>(item)).classDescription(),
                                                row, QStringLiteral("scriptConduitSettingDomains"),
                                                kit::ScriptValue(identifier));
}

kit::ScriptValue TLConduitSettingsDomainScriptProxy::settingDictionary() const {
    const QMap<QString, QString> values = m_item->valuesForConduit(m_identifier);
    if (values.isEmpty())
        return kit::ScriptValue::missing();
    kit::ScriptValue::Record record;
    for (auto it = values.begin(); it != values.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

void TLConduitSettingsDomainScriptProxy::setSettingDictionary(const kit::ScriptValue& value) {
    if (value.type() != kit::ScriptValue::Type::Record) {
        refuse(kit::localized(QStringLiteral("Conduit settings must be a record.")));
        return;
    }
    // Record keys are always text here, so only the values need checking.
    const kit::ScriptValue::Record record = value.toRecord();
    // Collected apart from the row, so a bad value found late changes nothing: for {a:"1", b:5}
    // the number is refused and a is not stored either.
    QMap<QString, QString> values;
    for (auto it = record.begin(); it != record.end(); ++it) {
        // Left out of the map, not refused: {a:"1", b:missing value} hands the row a map with a
        // alone.
        if (it.value().isMissing())
            continue;
        if (it.value().type() != kit::ScriptValue::Type::Text) {
            refuse(kit::localizedFormat(QStringLiteral("Keys and values in the conduit settings record must be strings "
                                                       "or '%@'.  Consider quoting your keys in \"|\" to ensure they are "
                                                       "strings."),
                                        {QStringLiteral("missing value")}));
            return;
        }
        values.insert(it.key(), it.value().toText());
    }
    m_item->setValues(values, m_identifier);
}

kit::ScriptValue TLConduitSettingsDomainScriptProxy::externalIdentifier() const {
    // An empty identifier counts as none, so a script sees missing value instead of an empty
    // string.
    const QString identifier = m_item->externalIdentifierForConduitSettingDomainForIdentifier(m_identifier);
    return identifier.isEmpty() ? kit::ScriptValue::missing() : kit::ScriptValue(identifier);
}

void TLConduitSettingsDomainScriptProxy::setExternalIdentifier(const kit::ScriptValue& value) {
    if (!value.isMissing() && value.type() != kit::ScriptValue::Type::Text) {
        refuse(kit::localized(QStringLiteral("Conduit setting domain external identifiers must be strings.")));
        return;
    }
    m_item->setExternalIdentifier(value.isMissing() ? QString() : value.toText(), m_identifier);
}

// Agrees with operator==: equal proxies share the row pointer and the name, so they hash alike.
// Different rows with the same identifier text would merely collide.
size_t TLConduitSettingsDomainScriptProxy::hash() const {
    return qHash(m_item ? m_item->identifier() : QString()) ^ qHash(m_identifier);
}

void TLConduitSettingsDomainScriptProxy::bind() {
    using Proxy = TLConduitSettingsDomainScriptProxy;
    // The identifier is bound with a getter alone, so a script can read a domain's name but not
    // rename it.
    kit::ScriptClassBinding<Proxy>(QStringLiteral("TLConduitSettingsDomainScriptProxy"))
        .property(QStringLiteral("identifier"), [](Proxy& proxy) { return proxy.identifier(); })
        .property(QStringLiteral("settingDictionary"), [](Proxy& proxy) { return proxy.settingDictionary(); },
                  [](Proxy& proxy, const kit::ScriptValue& value) { proxy.setSettingDictionary(value); })
        .property(QStringLiteral("externalIdentifier"), [](Proxy& proxy) { return proxy.externalIdentifier(); },
                  [](Proxy& proxy, const kit::ScriptValue& value) { proxy.setExternalIdentifier(value); })
        .objectSpecifier([](Proxy& proxy) { return proxy.objectSpecifier(); })
        // make: domains come into being by being named, never made.
        .newPlaceholder([](const kit::ScriptClassDescription*) {
            // The empty object returned after the refusal means that no domain is made.
            refuse(QStringLiteral("Conduit setting domains should only be accessed by 'id' (which will create them "
                                  "automatically when needed)."));
            return kit::ScriptObject();
        });
}

void _TLConduitSettingDomainAccessError(const QString& message) {
    // Without a running script command, as when a setter is called directly from C++, the message
    // is dropped.
    if (kit::ScriptCommand* command = kit::ScriptCommand::currentCommand())
        command->setScriptError(TLScriptCommand::ErrorNumber, message);
}
