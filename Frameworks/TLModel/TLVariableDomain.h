#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The values cells computed for text variables (a page number, the print date), kept by identifier while the
// document is open so that every cell showing the same variable shows the same value. Not saved.
class TLVariableDomain {
public:
    // An invalid value forgets the identifier.
    void takeValueForIdentifier(const QVariant& value, const QString& identifier) {
        if (value.isValid())
            m_values.insert(identifier, value);
        else
            m_values.remove(identifier);
    }
    QVariant valueForIdentifier(const QString& identifier) const { return m_values.value(identifier); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<QString, QVariant> m_values;
};
