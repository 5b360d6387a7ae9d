#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace kit {
class Error;
}

inline const QString TLFormatterErrorDomain = QStringLiteral("TLDataTypes.FormatterErrorDomain");
namespace TLFormatterError {
inline constexpr int InvalidFormat = 1;   // a pattern, locale, calendar, time zone or currency that can't be used
inline constexpr int UnparsableValue = 2; // text that doesn't read as a value of the formatter's kind
inline constexpr int OutOfRange = 3;      // a value outside the formatter's minimum and maximum
} // namespace TLFormatterError

// Turns column values into text and back. Formatters are shared (std::shared_ptr, also inside a QVariant as
// TLFormatterPtr) and treated as immutable once given to a column: a change is a new formatter (copy()).
// A formatter is used from one thread at a time.
class TLFormatter {
public:
    virtual ~TLFormatter() = default;

    // Empty for a value the formatter can't show (a null value, a wrong kind).
    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // The value read from the text; null, with *error filled, when it doesn't read.
    virtual QVariant objectValueForString(const QString& string, kit::Error* error = nullptr) const = 0;
    bool getObjectValue(QVariant* value, const QString& string, kit::Error* error = nullptr) const;

    virtual std::shared_ptr<TLFormatter> copy() const = 0;
    virtual bool isEqualToFormatter(const TLFormatter& other) const = 0;

    // The settings as a property list (for files) and back; fromPropertyList gives null and an error for
    // a list it doesn't understand. The "kind" entry names the formatter class.
    virtual QVariantMap propertyList() const = 0;
    static std::shared_ptr<TLFormatter> fromPropertyList(const QVariantMap& list, kit::Error* error = nullptr);

protected:
    static kit::Error makeError(int code, const QString& description);
};

using TLFormatterPtr = std::shared_ptr<TLFormatter>;
Q_DECLARE_METATYPE(TLFormatterPtr)
