/*
 * Holds what the formatter classes share: reading text with a yes or no answer, making errors in
 * the common domain, and choosing the class that rebuilds a formatter from its property list.
 */
#include "Frameworks/TLDataTypes/TLFormatter.h"

#include "Frameworks/TLDataTypes/TLDateFormatter.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Platform/Foundation/Error.h"

// Success is judged by the error and not by the value, since a null result can be a proper answer,
// as for blank text in TLEnumerationNameFormatter. On failure *value is left as it was.
bool TLFormatter::getObjectValue(QVariant* value, const QString& string, kit::Error* error) const {
    kit::Error failure;
    QVariant result = objectValueForString(string, &failure);
    if (failure) {
        kit::Error::assign(error, failure);
        return false;
    }
    if (value)
        *value = result;
    return true;
}

kit::Error TLFormatter::makeError(int code, const QString& description) {
    return kit::Error::make(TLFormatterErrorDomain, code, description);
}

std::shared_ptr<TLFormatter> TLFormatter::fromPropertyList(const QVariantMap& list, kit::Error* error) {
    const QString kind = list.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("date"))
        return TLDateFormatter::fromPropertyList(list, error);
    if (kind == QLatin1String("number"))
        return TLNumberFormatter::fromPropertyList(list, error);
    if (kind == QLatin1String("duration"))
        return TLTimeSpanFormatter::fromPropertyList(list, error);
    kit::Error::assign(error, makeError(TLFormatterError::InvalidFormat,
                                        QStringLiteral("Unknown kind of formatter \u201c%1\u201d.").arg(kind)));
    return nullptr;
}
