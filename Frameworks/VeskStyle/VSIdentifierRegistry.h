#pragma once

#include <QHash>
#include <QString>

// An object found by its unique identifier within a style context: named styles, rows.
class VSIdentifiedObject {
public:
    virtual ~VSIdentifiedObject() = default;
    virtual QString identifier() const = 0;
};

// Identifiers in use within one style context, with the object that holds each. Objects are not owned:
// an object unregisters itself before it goes away.
class VSIdentifierRegistry {
public:
    // False when the identifier is empty or already held by another object.
    bool registerObject(VSIdentifiedObject* object);
    void unregisterObject(VSIdentifiedObject* object);

    VSIdentifiedObject* objectForIdentifier(const QString& identifier) const;
    bool isIdentifierInUse(const QString& identifier) const { return m_objects.contains(identifier); }
    int count() const { return int(m_objects.size()); }
    // Room for count identifiers, so that a reader registering rows one by one does not grow the table each time.
    void reserve(qsizetype count) { m_objects.reserve(count); }

    // A fresh identifier (letters and digits) that is not in use here.
    QString makeUniqueIdentifier() const;

private:
    QHash<QString, VSIdentifiedObject*> m_objects;
};
