/*
 * Tells whether ICU has a locale's language, using a set of language codes built on the first
 * call.
 */
#include "Frameworks/TLDataTypes/IcuSupport.h"

#include <QSet>

namespace tlicu {

bool isKnownLocale(const QString& identifier) {
    static const QSet<QByteArray> languages = [] {
        QSet<QByteArray> set;
        int32_t count = 0;
        const icu::Locale* all = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i)
            set.insert(QByteArray(all[i].getLanguage()));
        return set;
    }();
    const icu::Locale l = locale(identifier);
    // Only the language counts, so en_XX passes as en.
    return !l.isBogus() && languages.contains(QByteArray(l.getLanguage()));
}

} // namespace tlicu
