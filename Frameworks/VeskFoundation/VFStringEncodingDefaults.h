#pragma once

#include <QString>

#include <cstdint>

// The form in which a string encoding is kept in the user defaults: the encoding's numeric identifier
// (kit::EncodingId) written in decimal. What cannot be read, or names an encoding this machine cannot convert,
// gives kit::EncodingId::Invalid.
uint32_t cfStringEncodingForDefaultValue(const QString& defaultValue);
QString defaultValueForCFStringEncoding(uint32_t encoding);
