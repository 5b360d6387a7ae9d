#pragma once

#include "Platform/Text/AttributedString.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& data, std::ostream* os) {
    *os << '"' << data.toStdString() << '"';
}

namespace kit::test {

inline QString textTestDir() {
    return QStringLiteral(TEXT_TEST_DIR);
}

// The family of the font shipped with the tests, loaded once; results then do not depend on the machine.
inline QString testFontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(textTestDir() + QStringLiteral("/data/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kit::test

namespace kit {
// Readable failures in EXPECT_EQ.
inline void PrintTo(const AttributedString& text, std::ostream* os) {
    *os << "\n" << debugDescription(text).toStdString();
}
} // namespace kit
