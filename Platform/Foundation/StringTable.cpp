/*
 * Loads key-to-text tables from JSON and fills printf-like formats with variant arguments. Loading
 * goes from file to bytes to JSON object to hash, and a failure at one of these stages yields an
 * empty table plus an error. Formatting is a separate single pass over the text that shares no
 * state with the tables.
 */
#include "Platform/Foundation/StringTable.h"

#include "Platform/Foundation/FileSystem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kit {

StringTable StringTable::fromFile(const QString& path, Error* error) {
    // Errors are collected in locals first, so the outcome can be tested here even when the caller
    // passes no error pointer.
    Error readError;
    const QByteArray data = FileSystem::readContents(path, &readError);
    if (readError) {
        Error::assign(error, readError);
        return {};
    }
    Error parseError;
    StringTable table = fromJSON(data, &parseError);
    if (parseError) {
        // fromJSON sees only bytes, so the path is added to its error here.
        parseError.setUserInfoValue(FilePathErrorKey, path);
        Error::assign(error, parseError);
    }
    return table;
}

StringTable StringTable::fromJSON(const QByteArray& json, Error* error) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // Shared exit for the refusals below: the same message each time, with the specific cause
    // stored as the failure reason.
    auto fail = [&](const QString& reason) {
        Error failure =
            Error::make(FoundationErrorDomain, ErrorCode::FileReadCorruptFile,
                        QStringLiteral("The string table couldn’t be read because it isn’t in the correct format."));
        failure.setUserInfoValue(LocalizedFailureReasonKey, reason);
        Error::assign(error, failure);
        return StringTable();
    };
    if (parse.error != QJsonParseError::NoError)
        return fail(parse.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("The table is not a JSON object."));
    // Entries are gathered in a local hash, so a bad value found halfway discards those already
    // read.
    QHash<QString, QString> entries;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return fail(QStringLiteral("The value of “%1” is not a string.").arg(it.key()));
        entries.insert(it.key(), it.value().toString());
    }
    return StringTable(std::move(entries));
}

void StringTable::merge(const StringTable& other) {
    for (auto it = other.m_entries.begin(); it != other.m_entries.end(); ++it)
        m_entries.insert(it.key(), it.value());
}

// Copies plain text through and parses each placeholder in the order position, flags, width,
// precision, length modifier, conversion. Here i marks the start of the current placeholder and j
// runs ahead of it, so a placeholder that can't be filled can be copied unchanged from the format.
QString formatString(const QString& format, const QVariantList& arguments) {
    QString result;
    result.reserve(format.size() + 16);
    int nextArgument = 0;
    const qsizetype length = format.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = format.at(i);
        // A percent sign that is the last character starts no placeholder and is copied as text.
        if (c != QLatin1Char('%') || i + 1 >= length) {
            result.append(c);
            ++i;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        const qsizetype start = i;
        qsizetype j = i + 1;
        // Advances j over digits; with no digits it returns false and leaves the value alone, so
        // the defaults set by the callers below stay in force.
        auto readNumber = [&](int* value) {
            const qsizetype from = j;
            while (j < length && format.at(j).isDigit())
                ++j;
            if (j == from)
                return false;
            *value = format.mid(from, j - from).toInt();
            return true;
        };
        int position = -1;
        {
            int number = 0;
            // Leading digits are a position only if a dollar sign follows: "%2$d" gives index 1.
            // In "%5d" they are the width, so j goes back and they are read again below.
            const qsizetype save = j;
            if (readNumber(&number) && j < length && format.at(j) == QLatin1Char('$')) {
                position = number - 1;
                ++j;
            } else {
                j = save;
            }
        }
        bool leftAlign = false;
        bool zeroPad = false;
        while (j < length && (format.at(j) == QLatin1Char('-') || format.at(j) == QLatin1Char('0') ||
                              format.at(j) == QLatin1Char('+') || format.at(j) == QLatin1Char(' '))) {
            leftAlign |= format.at(j) == QLatin1Char('-');
            zeroPad |= format.at(j) == QLatin1Char('0');
            ++j;
        }
        int width = 0;
        readNumber(&width);
        int precision = -1;
        if (j < length && format.at(j) == QLatin1Char('.')) {
            ++j;
            // A dot without digits means precision 0, as in printf.
            precision = 0;
            readNumber(&precision);
        }
        // Length modifiers carry no information here, since a variant knows its own type and
        // integers are converted at 64 bits.
        while (j < length && QStringLiteral("hlqLzjt").contains(format.at(j)))
            ++j;
        // The format ended inside a placeholder; what was read of it is kept as text.
        if (j >= length) {
            result.append(format.mid(start));
            break;
        }
        const QChar conversion = format.at(j);
        ++j;
        i = j;
        // Positional placeholders leave the running index alone: "%2$@ %@" with the arguments a
        // and b gives "b a".
        const int index = position >= 0 ? position : nextArgument;
        // An unknown conversion or a missing argument leaves the placeholder as written and uses
        // up no argument: "%@ %@" with only a gives "a %@".
        if (!QStringLiteral("@sdiuxXfFgGeEc").contains(conversion) || index < 0 || index >= arguments.size()) {
            result.append(format.mid(start, j - start));
            continue;
        }
        if (position < 0)
            ++nextArgument;
        const QVariant& argument = arguments.at(index);
        QString text;
        switch (conversion.toLatin1()) {
        case '@':
        case 's':
            text = argument.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        case 'd':
        case 'i':
            text = QString::number(argument.toLongLong());
            break;
        case 'u':
            text = QString::number(argument.toULongLong());
            break;
        case 'x':
            text = QString::number(argument.toULongLong(), 16);
            break;
        case 'X':
            text = QString::number(argument.toULongLong(), 16).toUpper();
            break;
        case 'c':
            text = argument.typeId() == QMetaType::QString ? argument.toString().left(1)
                                                           : QString(QChar(char16_t(argument.toUInt())));
            break;
        // The floating-point conversions end here. Without a precision 6 is used, so 1.5 under
        // "%f" becomes "1.500000".
        default: {
            const char style = conversion.toLatin1() == 'F' ? 'f' : conversion.toLatin1();
            text = QString::number(argument.toDouble(), style, precision >= 0 ? precision : 6);
            break;
        }
        }
        // Width is a minimum and longer text is not cut. Zeros go between the minus sign and the
        // digits: -42 under "%05d" becomes "-0042". Left alignment overrides zero padding and
        // fills with spaces.
        if (text.size() < width) {
            const QString padding(width - text.size(), zeroPad && !leftAlign ? QLatin1Char('0') : QLatin1Char(' '));
            if (leftAlign)
                text += padding;
            else if (zeroPad && text.startsWith(QLatin1Char('-')))
                text = QLatin1Char('-') + padding + text.mid(1);
            else
                text = padding + text;
        }
        result.append(text);
    }
    return result;
}

} // namespace kit
