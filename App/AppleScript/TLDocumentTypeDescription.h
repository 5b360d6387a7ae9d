#pragma once

#include "Platform/Scripting/ScriptObjectSpecifier.h"

#include <QString>

// A document type a script may name: one type identifier. Whichever list it comes from, it is specified by name
// within the application's "scriptDocumentTypes".
class TLDocumentTypeDescription {
public:
    explicit TLDocumentTypeDescription(QString rawType) // initWithRawType:
        : m_rawType(std::move(rawType)) {}

    const QString& rawType() const { return m_rawType; }
    QString identifier() const { return m_rawType; }
    // The type's description from the type registry, else its identifier.
    QString localizedDescription() const;

    kit::ScriptObjectSpecifier::Ptr objectSpecifier() const;

    bool operator==(const TLDocumentTypeDescription& other) const;

private:
    QString m_rawType;
};
