#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QVariant>

namespace kit {

// Property lists in their XML and binary forms, as QVariant values:
//   dictionary  QVariantMap (keys are strings)     array    QVariantList (a QStringList is accepted when writing)
//   string      QString                            data     QByteArray
//   date        QDateTime (UTC when read)          boolean  bool
//   integer     qint64 when read; any integral     real     double when read; float is accepted when writing
//               type is accepted when writing
// Other values (an invalid QVariant included) cannot be written: the write fails with an error and returns nothing.
class PropertyList {
public:
    enum class Format { XML, Binary };

    // Reads either form, told apart by content. A damaged, truncated or empty property list gives an invalid
    // QVariant and FoundationErrorDomain/PropertyListReadCorrupt (3840). `format`, when given, receives the form read.
    static QVariant read(const QByteArray& data, Error* error = nullptr, Format* format = nullptr);

    // The property list in the form asked for; an empty array and FoundationErrorDomain/PropertyListWriteInvalid
    // (3851) when the value holds something a property list cannot.
    static QByteArray write(const QVariant& value, Format format, Error* error = nullptr);

    // Whether `value` is made only of the kinds above, so that write() succeeds.
    static bool isValid(const QVariant& value);
};

namespace ErrorCode {
inline constexpr int PropertyListWriteInvalid = 3851;
} // namespace ErrorCode

} // namespace kit
