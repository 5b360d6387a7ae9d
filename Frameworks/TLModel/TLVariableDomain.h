#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The values that variables in text (page headers and footers) show, by identifier: numbers for the page number
// and count, dates for the two times, rich text (a TLTextStoragePtr) for the section title. Main thread only.
inline const QString TLPageNumberVariableIdentifier = QStringLiteral("TLPageNumberVariable");
inline const QString TLPageCountVariableIdentifier = QStringLiteral("TLPageCountVariable");
inline const QString TLPrintJobTimestampVariableIdentifier = QStringLiteral("TLPrintJobTimestampVariable");
inline const QString TLDocumentTimestampVariableIdentifier = QStringLiteral("TLDocumentTimestampVariable");
inline const QString TLSectionTitleVariableIdentifier = QStringLiteral("TLSectionTitleVariable");

class TLVariableDomain {
public:
    // An invalid value removes the variable's value.
    void takeValue(const QVariant& value, const QString& identifier);
    QVariant valueForIdentifier(const QString& identifier) const { return m_values.value(identifier); }
    bool hasValueForIdentifier(const QString& identifier) const { return m_values.contains(identifier); }
    // Forgets the values of the document variables (all five).
    void resetDocumentVariables() { m_values.clear(); }

    // The five identifiers, in the order a menu offers them.
    static QStringList documentVariableIdentifiers();

private:
    QHash<QString, QVariant> m_values;
};
