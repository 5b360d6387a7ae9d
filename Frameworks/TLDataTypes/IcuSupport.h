#pragma once

// Conversions between Qt and ICU used by the formatters (private to TLDataTypes).

#include <QLocale>
#include <QString>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tlicu {

inline icu::UnicodeString toUnicode(const QString& string) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(string.utf16()), int32_t(string.size()));
}

inline QString fromUnicode(const icu::UnicodeString& string) {
    return QString(reinterpret_cast<const QChar*>(string.getBuffer()), string.length());
}

// An empty identifier is the user's locale.
inline QString localeName(const QString& identifier) {
    return identifier.isEmpty() ? QLocale().name() : identifier;
}

inline icu::Locale locale(const QString& identifier, const QString& calendar = {}) {
    QByteArray name = localeName(identifier).toUtf8();
    if (!calendar.isEmpty())
        name += "@calendar=" + calendar.toUtf8();
    return icu::Locale::createFromName(name.constData());
}

// True when ICU has data for the locale's language (it falls back silently otherwise).
bool isKnownLocale(const QString& identifier);

} // namespace tlicu
