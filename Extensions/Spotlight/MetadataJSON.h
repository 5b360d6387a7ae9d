#pragma once

#include <QByteArray>
#include <QVariantMap>

// The attributes as one compact JSON object with sorted keys: dates as ISO 8601 text in UTC, data as base64.
QByteArray metadataAttributesToJSON(const QVariantMap& attributes);
