/*
 * Converts between list values and their names by calling two functions supplied by the owner of
 * the list; it holds no list itself.
 */
#include "Frameworks/TLDataTypes/TLEnumerationNameFormatter.h"

#include "Platform/Foundation/Error.h"

#include <QCoreApplication>

TLEnumerationNameFormatter::TLEnumerationNameFormatter(NameForValue nameForValue, ValueForName valueForName)
    : m_nameForValue(std::move(nameForValue))
    , m_valueForName(std::move(valueForName)) {}

QString TLEnumerationNameFormatter::stringForObjectValue(const QVariant& value) const {
    return value.isValid() && m_nameForValue ? m_nameForValue(value) : QString();
}

// The text is trimmed first, so the lookup and the error message both use the name without outer
// spaces. A missing lookup function counts as an unknown name.
QVariant TLEnumerationNameFormatter::objectValueForString(const QString& string, kit::Error* error) const {
    const QString name = string.trimmed();
    if (name.isEmpty())
        return {};
    QVariant value = m_valueForName ? m_valueForName(name) : QVariant();
    if (!value.isValid())
        kit::Error::assign(error, makeError(TLFormatterError::UnparsableValue,
                                            QCoreApplication::translate("TLEnumerationNameFormatter",
                                                                        "\u201c%1\u201d is not in the list.")
                                                .arg(name)));
    return value;
}

std::shared_ptr<TLFormatter> TLEnumerationNameFormatter::copy() const {
    return std::make_shared<TLEnumerationNameFormatter>(*this);
}

// Only the kind is written, as the two functions can't be stored; TLFormatter::fromPropertyList()
// doesn't rebuild this kind.
QVariantMap TLEnumerationNameFormatter::propertyList() const {
    return {{QStringLiteral("kind"), QStringLiteral("enumeration")}};
}
