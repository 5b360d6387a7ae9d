/*
 * Decodes a URL query into a dictionary that can hold several values per name.
 */
#include "Frameworks/VeskFoundation/VFQueryString.h"

#include <QUrlQuery>

VFMultiValueDictionary<QString, QString> parametersFromQueryString(const QString& query) {
    // An encoded plus still survives: "1+2%2B3" becomes "1%202%2B3" here and decodes to "1 2+3".
    QString text = query;
    // Form encoding writes spaces as "+"; QUrlQuery keeps them literally.
    text.replace(QLatin1Char('+'), QStringLiteral("%20"));
    VFMultiValueDictionary<QString, QString> parameters;
    for (const auto& [name, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
        parameters.addObjectForKey(value, name);
    return parameters;
}
