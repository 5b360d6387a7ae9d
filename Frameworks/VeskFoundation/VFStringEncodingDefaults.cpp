/*
 * Converts between an encoding identifier and its decimal text, checking only on the way in.
 */
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"

#include "Platform/Text/TextEncoding.h"

uint32_t cfStringEncodingForDefaultValue(const QString& defaultValue) {
    bool ok = false;
    const qulonglong number = defaultValue.trimmed().toULongLong(&ok);
    // The range is checked before the cast to 32 bits, which would otherwise turn 4294967297 into
    // 1.
    if (!ok || number > 0xFFFFFFFFull)
        return kit::EncodingId::Invalid;
    const kit::TextEncoding encoding = kit::TextEncoding::fromIdentifier(uint32_t(number));
    return encoding.isValid() ? encoding.identifier() : kit::EncodingId::Invalid;
}

QString defaultValueForCFStringEncoding(uint32_t encoding) {
    return QString::number(encoding);
}
