#pragma once

#include "Platform/Foundation/Bundle.h"

#include <QString>
#include <QVariantList>

// The model's user-visible texts, through the string tables.
inline QString tlLocalized(const char* text) {
    return kit::localized(QString::fromUtf8(text));
}
inline QString tlLocalizedFormat(const char* format, const QVariantList& arguments) {
    return kit::localizedFormat(QString::fromUtf8(format), arguments);
}
