#pragma once

#include "Frameworks/VeskFoundation/VFMultiValueDictionary.h"

#include <QString>

// The parameters of a URL query ("a=1&b=two%20words&a=3"): names and values decoded ("+" is a space), every value
// of a repeated name kept in order. A name without "=" has an empty value.
VFMultiValueDictionary<QString, QString> parametersFromQueryString(const QString& query);
