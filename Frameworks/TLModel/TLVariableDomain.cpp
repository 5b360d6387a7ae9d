/*
 * Stores or drops a variable's value by identifier, and lists the document variables in a fixed
 * order.
 */
#include "Frameworks/TLModel/TLVariableDomain.h"

#include <QStringList>

void TLVariableDomain::takeValue(const QVariant& value, const QString& identifier) {
    // An empty string is still a valid variant, so it is stored and hasValueForIdentifier stays
    // true.
    if (value.isValid())
        m_values.insert(identifier, value);
    else
        m_values.remove(identifier);
}

QStringList TLVariableDomain::documentVariableIdentifiers() {
    return {TLPageNumberVariableIdentifier, TLPageCountVariableIdentifier, TLPrintJobTimestampVariableIdentifier,
            TLDocumentTimestampVariableIdentifier, TLSectionTitleVariableIdentifier};
}
