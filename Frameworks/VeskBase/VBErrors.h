#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QVariantMap>

// Makes a new error and, when the caller passed an out-parameter, stores it there with the error the
// out-parameter already held (if any) as its underlying error. Returns the new error either way, so that
// callers without an out-parameter (completion handlers) can pass it on.
kit::Error VBWrapUnderlyingError(kit::Error* outError, const QString& domain, int code, const QString& description,
                                 const QString& recoverySuggestion = {}, const QVariantMap& userInfo = {});
