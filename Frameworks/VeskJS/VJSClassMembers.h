#pragma once

#include "Frameworks/VeskJS/VJSProxy.h"
#include "Platform/Foundation/Error.h"

#include <QJSValue>
#include <QList>
#include <QString>

#include <functional>

class QJSEngine;

namespace VeskJS {

// Members a module adds to the script objects of one native type. Every member is a read-only property whose getter
// the runtime calls with the script object, the runtime and the engine of the call; a getter that fails fills the
// error, which the script sees thrown.
class ClassMembers {
public:
    // Documentation of a class or member: a key into a string table.
    class Documentation {
    public:
        // Where the texts are: the strings file of the bundle, in the program's resources.
        class Container {
        public:
            Container(QString bundleIdentifier, QString stringsFilename)
                : m_bundleIdentifier(std::move(bundleIdentifier))
                , m_stringsFilename(std::move(stringsFilename)) {}
            Documentation operator[](const QString& key) const { return Documentation(*this, key); }
            QString bundleIdentifier() const { return m_bundleIdentifier; }
            QString stringsFilename() const { return m_stringsFilename; }

        private:
            QString m_bundleIdentifier;
            QString m_stringsFilename;
        };

        Documentation() = default;
        Documentation(const Container& container, QString key)
            : m_bundleIdentifier(container.bundleIdentifier())
            , m_stringsFilename(container.stringsFilename())
            , m_key(std::move(key)) {}
        QString key() const { return m_key; }
        QString bundleIdentifier() const { return m_bundleIdentifier; }
        QString stringsFilename() const { return m_stringsFilename; }
        // The text for the key, in the user's language; empty when the strings file has none.
        QString text() const;

    private:
        QString m_bundleIdentifier;
        QString m_stringsFilename;
        QString m_key;
    };

    using Getter = std::function<QJSValue(ProxyObjectBase& object, Runtime& runtime, QJSEngine& jsContext,
                                          kit::Error* error)>;
    struct Member {
        QString name;
        bool deprecated = false;
        Getter getter;
        const TypeInfo* type = nullptr;
        Documentation documentation;
    };
    static Member property(const QString& name, bool deprecated, Getter getter, const TypeInfo& type,
                           const Documentation& documentation) {
        return {name, deprecated, std::move(getter), &type, documentation};
    }

    ClassMembers(const TypeInfo& objectType, Documentation documentation, QList<Member> members)
        : m_objectType(&objectType)
        , m_documentation(std::move(documentation))
        , m_members(std::move(members)) {}

    const TypeInfo& objectType() const { return *m_objectType; }
    const Documentation& documentation() const { return m_documentation; }
    const QList<Member>& members() const { return m_members; }

private:
    const TypeInfo* m_objectType;
    Documentation m_documentation;
    QList<Member> m_members;
};

// A named set of class members with the place of their documentation.
class Module {
public:
    Module(QString name, QString bundleIdentifier, QString stringsFilename, QList<ClassMembers> classMembers)
        : m_name(std::move(name))
        , m_bundleIdentifier(std::move(bundleIdentifier))
        , m_stringsFilename(std::move(stringsFilename))
        , m_classMembers(std::move(classMembers)) {}

    QString name() const { return m_name; }
    QString bundleIdentifier() const { return m_bundleIdentifier; }
    QString stringsFilename() const { return m_stringsFilename; }
    const QList<ClassMembers>& classMembers() const { return m_classMembers; }

private:
    QString m_name;
    QString m_bundleIdentifier;
    QString m_stringsFilename;
    QList<ClassMembers> m_classMembers;
};

} // namespace VeskJS
