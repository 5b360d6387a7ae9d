/*
 * Converts between bytes and QString for a fixed table of encodings, and finds those encodings by
 * number or by name. A table entry decides the path: Unicode forms go through Qt's converters with
 * byte order marks handled here, the others through an ICU converter opened for each call.
 * Conversion is strict both ways: input that does not fit gives an error and a null result, not
 * substitute characters. Successful empty results are non-null, and decodeWithFallback relies on
 * that difference when it tries one encoding after another.
 */
#include "Platform/Text/TextEncoding.h"

#include "Platform/Text/TextErrors.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucnv.h>

#include <memory>

namespace kit {

namespace {

// One row of the table. The strings are literals, so a pointer to a row and the text it refers to
// stay valid for the whole run.
struct EncodingInfo {
    uint32_t identifier;
    // The name that name() returns and the first one fromName compares with; it can differ from
    // the name ICU is given.
    const char* ianaName;
    const char* icuName; // nullptr: built in (Unicode)
    // Shown to users and put into the error messages of decode and encode.
    const char* localizedName;
};

// Identifier order. Where ICU has no converter for a Mac script encoding, its nearest relative stands in.
constexpr EncodingInfo Encodings[] = {
    {EncodingId::MacRoman, "macintosh", "macintosh", "Western (Mac OS Roman)"},
    {EncodingId::MacJapanese, "x-mac-japanese", "Shift_JIS", "Japanese (Mac OS)"},
    {EncodingId::MacChineseTrad, "x-mac-chinesetrad", "Big5", "Traditional Chinese (Mac OS)"},
    {EncodingId::MacKorean, "x-mac-korean", "EUC-KR", "Korean (Mac OS)"},
    {EncodingId::MacGreek, "x-mac-greek", "x-mac-greek", "Greek (Mac OS)"},
    {EncodingId::MacCyrillic, "x-mac-cyrillic", "x-mac-cyrillic", "Cyrillic (Mac OS)"},
    {EncodingId::MacChineseSimp, "x-mac-chinesesimp", "EUC-CN", "Simplified Chinese (Mac OS)"},
    {EncodingId::MacCentralEurRoman, "x-mac-centraleurroman", "x-mac-centraleurroman", "Central European (Mac OS)"},
    {EncodingId::MacTurkish, "x-mac-turkish", "x-mac-turkish", "Turkish (Mac OS)"},
    {EncodingId::UTF16, "UTF-16", nullptr, "Unicode (UTF-16)"},
    {EncodingId::ISOLatin1, "ISO-8859-1", "ISO-8859-1", "Western (ISO Latin 1)"},
    {EncodingId::ISOLatin2, "ISO-8859-2", "ISO-8859-2", "Central European (ISO Latin 2)"},
    {EncodingId::ISOLatin3, "ISO-8859-3", "ISO-8859-3", "Western (ISO Latin 3)"},
    {EncodingId::ISOLatin4, "ISO-8859-4", "ISO-8859-4", "Central European (ISO Latin 4)"},
    {EncodingId::ISOLatinCyrillic, "ISO-8859-5", "ISO-8859-5", "Cyrillic (ISO 8859-5)"},
    {EncodingId::ISOLatinArabic, "ISO-8859-6", "ISO-8859-6", "Arabic (ISO 8859-6)"},
    {EncodingId::ISOLatinGreek, "ISO-8859-7", "ISO-8859-7", "Greek (ISO 8859-7)"},
    {EncodingId::ISOLatinHebrew, "ISO-8859-8", "ISO-8859-8", "Hebrew (ISO 8859-8)"},
    {EncodingId::ISOLatin5, "ISO-8859-9", "ISO-8859-9", "Turkish (ISO Latin 5)"},
    {EncodingId::ISOLatin6, "ISO-8859-10", "ISO-8859-10", "Nordic (ISO Latin 6)"},
    {EncodingId::ISOLatinThai, "ISO-8859-11", "ISO-8859-11", "Thai (ISO 8859-11)"},
    {EncodingId::ISOLatin7, "ISO-8859-13", "ISO-8859-13", "Baltic (ISO Latin 7)"},
    {EncodingId::ISOLatin8, "ISO-8859-14", "ISO-8859-14", "Celtic (ISO Latin 8)"},
    {EncodingId::ISOLatin9, "ISO-8859-15", "ISO-8859-15", "Western (ISO Latin 9)"},
    {EncodingId::DOSLatinUS, "IBM437", "IBM437", "Latin-US (DOS)"},
    {EncodingId::DOSGreek, "IBM737", "IBM737", "Greek (DOS)"},
    {EncodingId::DOSBalticRim, "IBM775", "IBM775", "Baltic (DOS)"},
    {EncodingId::DOSLatin1, "IBM850", "IBM850", "Western (DOS Latin 1)"},
    {EncodingId::DOSLatin2, "IBM852", "IBM852", "Central European (DOS Latin 2)"},
    {EncodingId::DOSCyrillic, "IBM855", "IBM855", "Cyrillic (DOS)"},
    {EncodingId::DOSRussian, "IBM866", "IBM866", "Russian (DOS)"},
    {EncodingId::DOSJapanese, "IBM932", "IBM932", "Japanese (Windows, DOS)"},
    {EncodingId::DOSChineseSimplif, "GBK", "GBK", "Simplified Chinese (Windows, DOS)"},
    {EncodingId::DOSKorean, "IBM949", "IBM949", "Korean (Windows, DOS)"},
    {EncodingId::DOSChineseTrad, "IBM950", "IBM950", "Traditional Chinese (Windows, DOS)"},
    {EncodingId::WindowsLatin1, "windows-1252", "windows-1252", "Western (Windows Latin 1)"},
    {EncodingId::WindowsLatin2, "windows-1250", "windows-1250", "Central European (Windows Latin 2)"},
    {EncodingId::WindowsCyrillic, "windows-1251", "windows-1251", "Cyrillic (Windows)"},
    {EncodingId::WindowsGreek, "windows-1253", "windows-1253", "Greek (Windows)"},
    {EncodingId::WindowsLatin5, "windows-1254", "windows-1254", "Turkish (Windows Latin 5)"},
    {EncodingId::WindowsHebrew, "windows-1255", "windows-1255", "Hebrew (Windows)"},
    {EncodingId::WindowsArabic, "windows-1256", "windows-1256", "Arabic (Windows)"},
    {EncodingId::WindowsBalticRim, "windows-1257", "windows-1257", "Baltic (Windows)"},
    {EncodingId::WindowsVietnamese, "windows-1258", "windows-1258", "Vietnamese (Windows)"},
    {EncodingId::ASCII, "US-ASCII", "US-ASCII", "Western (ASCII)"},
    {EncodingId::GB_18030_2000, "GB18030", "GB18030", "Chinese (GB 18030)"},
    {EncodingId::ISO_2022_JP, "ISO-2022-JP", "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
    {EncodingId::ISO_2022_KR, "ISO-2022-KR", "ISO-2022-KR", "Korean (ISO 2022-KR)"},
    {EncodingId::EUC_JP, "EUC-JP", "EUC-JP", "Japanese (EUC)"},
    {EncodingId::EUC_CN, "GB2312", "EUC-CN", "Simplified Chinese (GB 2312)"},
    {EncodingId::EUC_KR, "EUC-KR", "EUC-KR", "Korean (EUC)"},
    {EncodingId::ShiftJIS, "Shift_JIS", "Shift_JIS", "Japanese (Shift JIS)"},
    {EncodingId::KOI8_R, "KOI8-R", "KOI8-R", "Cyrillic (KOI8-R)"},
    {EncodingId::Big5, "Big5", "Big5", "Traditional Chinese (Big 5)"},
    {EncodingId::HZ_GB_2312, "HZ-GB-2312", "HZ-GB-2312", "Simplified Chinese (HZ GB 2312)"},
    {EncodingId::KOI8_U, "KOI8-U", "KOI8-U", "Ukrainian (KOI8-U)"},
    {EncodingId::UTF8, "UTF-8", nullptr, "Unicode (UTF-8)"},
    {EncodingId::UTF32, "UTF-32", nullptr, "Unicode (UTF-32)"},
    {EncodingId::UTF16BE, "UTF-16BE", nullptr, "Unicode (UTF-16BE)"},
    {EncodingId::UTF16LE, "UTF-16LE", nullptr, "Unicode (UTF-16LE)"},
    {EncodingId::UTF32BE, "UTF-32BE", nullptr, "Unicode (UTF-32BE)"},
    {EncodingId::UTF32LE, "UTF-32LE", nullptr, "Unicode (UTF-32LE)"},
};

// Returns nullptr for an identifier that is not in the table; callers use that as the test for an
// unknown encoding.
const EncodingInfo* info(uint32_t identifier) {
    for (const EncodingInfo& entry : Encodings) {
        if (entry.identifier == identifier)
            return &entry;
    }
    return nullptr;
}

// ICU converters must be released with ucnv_close, so unique_ptr needs this deleter in place of
// delete.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Returns null when ICU cannot open the name. Warnings do not count as failure, since U_FAILURE is
// true only for errors.
Converter openConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// Opens the converter and closes it at once, because an ICU build can come without the data for
// some encodings. Unicode entries need no ICU converter and are available without a test.
bool converterAvailable(const EncodingInfo& entry) {
    return !entry.icuName || openConverter(entry.icuName) != nullptr;
}

// The argument is placed inside a sentence, so callers pass either an encoding's display name or a
// phrase such as "an unknown encoding".
Error decodeError(const QString& encodingName) {
    return Error::make(FoundationErrorDomain, TextErrorCode::FileReadInapplicableStringEncoding,
                       QStringLiteral("The text could not be read as %1.").arg(encodingName));
}

Error encodeError(const QString& encodingName, const QString& character) {
    Error error =
        Error::make(FoundationErrorDomain, TextErrorCode::FileWriteInapplicableStringEncoding,
                    QStringLiteral("The text cannot be saved as %1.").arg(encodingName),
                    QStringLiteral("The character \u201c%1\u201d cannot be represented in it.").arg(character));
    // Repeats the character as a separate value, so that callers need not take it out of the
    // message. It is empty when no single character is to blame, for example when the converter
    // cannot be opened.
    error.setUserInfoValue(QStringLiteral("UnrepresentableCharacter"), character);
    return error;
}

// Unicode forms through Qt's converters; returns false on malformed input.
bool decodeUnicode(uint32_t identifier, QByteArray data, QString* out) {
    // The data is passed by value, so removing a byte order mark leaves the caller's bytes as they
    // were. The output is written only on success, and then it is non-null even when empty.
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (identifier) {
    case EncodingId::UTF8:
        if (data.startsWith("\xEF\xBB\xBF"))
            data.remove(0, 3);
        break;
    case EncodingId::UTF16:
        // Big-endian unless the mark says otherwise: FF FE 41 00 is read as little-endian "A", and
        // 00 41 without a mark is also "A".
        encoding = QStringConverter::Utf16BE;
        if (data.startsWith("\xFF\xFE"))
            encoding = QStringConverter::Utf16LE;
        if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
            data.remove(0, 2);
        break;
    case EncodingId::UTF16BE:
    case EncodingId::UTF16LE:
        encoding = identifier == EncodingId::UTF16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        // With the byte order fixed by the encoding, only the mark of that same order is removed.
        if (data.startsWith(identifier == EncodingId::UTF16BE ? "\xFE\xFF" : "\xFF\xFE"))
            data.remove(0, 2);
        break;
    case EncodingId::UTF32:
        encoding = QStringConverter::Utf32BE;
        // The marks contain zero bytes, so their length is given explicitly. As a plain C string
        // this one would end after FF FE, and the big-endian one would be empty and match any
        // data.
        if (data.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
            encoding = QStringConverter::Utf32LE;
        if (data.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) || data.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
            data.remove(0, 4);
        break;
    case EncodingId::UTF32BE:
    case EncodingId::UTF32LE:
        encoding = identifier == EncodingId::UTF32BE ? QStringConverter::Utf32BE : QStringConverter::Utf32LE;
        if (data.startsWith(identifier == EncodingId::UTF32BE ? QByteArray("\x00\x00\xFE\xFF", 4)
                                                              : QByteArray("\xFF\xFE\x00\x00", 4)))
            data.remove(0, 4);
        break;
    default:
        return false;
    }
    const int unit = (encoding == QStringConverter::Utf8)                                               ? 1
                     : (encoding == QStringConverter::Utf16BE || encoding == QStringConverter::Utf16LE) ? 2
                                                                                                        : 4;
    // Checked after the mark is gone: 5 remaining bytes of UTF-16 leave half a unit over, so the
    // data is rejected.
    if (data.size() % unit != 0)
        return false;
    // Stateless makes the decoder treat an unfinished sequence at the end as an error, such as
    // UTF-8 data stopping after E2 82, instead of waiting for more input.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return false;
    // Unpaired surrogates are not text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A proper pair is stepped over as a whole. A high surrogate at the end or before another
        // kind of character fails the test and is caught below, as is a low one on its own.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (text[i].isSurrogate())
            return false;
    }
    *out = text.isNull() ? QString(QStringLiteral("")) : text;
    return true;
}

// Expects text without unpaired surrogates; encode checks that first, because Qt's encoders would
// put a substitute in their place.
QByteArray encodeUnicode(uint32_t identifier, const QString& text) {
    switch (identifier) {
    case EncodingId::UTF8:
        return text.toUtf8();
    case EncodingId::UTF16:
        // The form without a fixed byte order gets a mark, which decodeUnicode uses to find the
        // order. The BE and LE forms name their order and are written without one, and UTF-8 gets
        // none either.
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text);
    case EncodingId::UTF16BE:
        return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case EncodingId::UTF16LE:
        return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case EncodingId::UTF32:
        return QStringEncoder(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom).encode(text);
    case EncodingId::UTF32BE:
        return QStringEncoder(QStringConverter::Utf32BE).encode(text);
    case EncodingId::UTF32LE:
        return QStringEncoder(QStringConverter::Utf32LE).encode(text);
    default:
        return {};
    }
}

// Applies the same pairing rule as decodeUnicode, but returns the offending unit so that the error
// can name it. An empty result means the text is well formed.
QString firstUnpairedSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (text[i].isSurrogate())
            return QString(text[i]);
    }
    return {};
}

} // namespace

// Gives a default TextEncoding both for an unknown number and for an encoding whose converter ICU
// cannot open. fromName returns through here too, so names pass the same test.
TextEncoding TextEncoding::fromIdentifier(uint32_t identifier) {
    const EncodingInfo* entry = info(identifier);
    if (!entry || !converterAvailable(*entry))
        return {};
    return TextEncoding(identifier);
}

// Tries the table's names first, then the aliases, then ICU's own. " UTF8 " is trimmed, does not
// equal "UTF-8", and is found as the alias "utf8". Comparisons ignore case.
TextEncoding TextEncoding::fromName(const QString& name) {
    const QByteArray wanted = name.trimmed().toLatin1();
    for (const EncodingInfo& entry : Encodings) {
        if (qstricmp(entry.ianaName, wanted.constData()) == 0)
            return fromIdentifier(entry.identifier);
    }
    static const QList<QPair<const char*, uint32_t>> aliases = {
        {"utf8", EncodingId::UTF8},
        {"latin1", EncodingId::ISOLatin1},
        {"iso-latin-1", EncodingId::ISOLatin1},
        {"mac", EncodingId::MacRoman},
        {"macroman", EncodingId::MacRoman},
        {"x-mac-roman", EncodingId::MacRoman},
        {"cp1252", EncodingId::WindowsLatin1},
        {"ascii", EncodingId::ASCII},
        {"unicode", EncodingId::UTF16},
    };
    for (const auto& [alias, identifier] : aliases) {
        if (qstricmp(alias, wanted.constData()) == 0)
            return fromIdentifier(identifier);
    }
    // Any other name ICU knows, when it resolves to one of ours.
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getCanonicalName(wanted.constData(), "", &status);
    if (U_FAILURE(status) || !canonical) {
        // ICU functions return at once when given a failed status, so it must be cleared before
        // the second attempt.
        status = U_ZERO_ERROR;
        canonical = ucnv_getAlias(wanted.constData(), 0, &status);
    }
    if (U_SUCCESS(status) && canonical) {
        for (const EncodingInfo& entry : Encodings) {
            // Unicode entries have no ICU name to compare, so they can be found only by the two
            // searches above.
            if (!entry.icuName)
                continue;
            UErrorCode s = U_ZERO_ERROR;
            // Alias 0 is ICU's own name for a converter, so different spellings meet there:
            // "cp850" and "IBM850" lead to the same one.
            const char* ours = ucnv_getAlias(entry.icuName, 0, &s);
            if (U_SUCCESS(s) && ours && qstricmp(ours, canonical) == 0)
                return fromIdentifier(entry.identifier);
        }
    }
    return {};
}

// Opens each ICU converter once to test it, so a call costs more than reading a list. The sort
// keeps the result in identifier order whatever the order of the table.
QList<TextEncoding> TextEncoding::availableEncodings() {
    QList<TextEncoding> result;
    for (const EncodingInfo& entry : Encodings) {
        if (converterAvailable(entry))
            result.append(TextEncoding(entry.identifier));
    }
    std::sort(result.begin(), result.end(),
              [](const TextEncoding& a, const TextEncoding& b) { return a.identifier() < b.identifier(); });
    return result;
}

QString TextEncoding::name() const {
    const EncodingInfo* entry = info(m_identifier);
    return entry ? QString::fromLatin1(entry->ianaName) : QString();
}

QString TextEncoding::localizedName() const {
    const EncodingInfo* entry = info(m_identifier);
    return entry ? QString::fromLatin1(entry->localizedName) : QString();
}

// A missing ICU name is what marks an entry as Unicode, so a new non-Unicode entry must have one.
// An unknown identifier gives false.
bool TextEncoding::isUnicode() const {
    const EncodingInfo* entry = info(m_identifier);
    return entry && !entry->icuName;
}

// Returns a null string on failure and a non-null one on success, even for empty data. The error
// is assigned only on failure.
QString TextEncoding::decode(const QByteArray& data, Error* error) const {
    const EncodingInfo* entry = info(m_identifier);
    if (!entry) {
        Error::assign(error, decodeError(QStringLiteral("an unknown encoding")));
        return {};
    }
    const QString encodingName = QString::fromLatin1(entry->localizedName);
    if (!entry->icuName) {
        QString text;
        if (!decodeUnicode(m_identifier, data, &text)) {
            Error::assign(error, decodeError(encodingName));
            return {};
        }
        return text;
    }
    // Empty data is valid in these encodings, and the result must not be null, or it would pass
    // for a failure.
    if (data.isEmpty())
        return QString(QStringLiteral(""));
    Converter converter = openConverter(entry->icuName);
    if (!converter) {
        Error::assign(error, decodeError(encodingName));
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    // By default ICU replaces bytes it cannot convert; stopping turns them into a failure that is
    // reported.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Every byte gives at most two UTF-16 units in these encodings.
    if (data.size() > (std::numeric_limits<int>::max() - 1) / 2) {
        // The buffer size below must fit in int32_t. The largest size let through is 1073741823
        // bytes, which needs 2147483647 units, exactly the maximum.
        Error::assign(error, decodeError(encodingName));
        return {};
    }
    // Two units per byte and one for the terminating zero: 3 bytes get a buffer of 7 units.
    QString text(data.size() * 2 + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         data.constData(), int32_t(data.size()), &status);
    // The warning means that the output filled the buffer without room for the terminating zero.
    // The sizing above leaves that room, so it is treated as a failure too.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
        Error::assign(error, decodeError(encodingName));
        return {};
    }
    // Drops the unused rest of the buffer, whose contents were never initialised.
    text.truncate(length);
    return text;
}

// Converts the whole text or nothing: a single character the encoding lacks gives an error naming
// it and a null result.
QByteArray TextEncoding::encode(const QString& text, Error* error) const {
    const EncodingInfo* entry = info(m_identifier);
    if (!entry) {
        Error::assign(error, encodeError(QStringLiteral("an unknown encoding"), QString()));
        return {};
    }
    const QString encodingName = QString::fromLatin1(entry->localizedName);
    if (!entry->icuName) {
        // Checked beforehand because the Unicode encoders have no error path here; an unpaired
        // surrogate would otherwise be replaced silently.
        const QString bad = firstUnpairedSurrogate(text);
        if (!bad.isEmpty()) {
            Error::assign(error, encodeError(encodingName, bad));
            return {};
        }
        return encodeUnicode(m_identifier, text);
    }
    if (text.isEmpty())
        return QByteArray("");
    Converter converter = openConverter(entry->icuName);
    if (!converter) {
        Error::assign(error, encodeError(encodingName, QString()));
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // ICU's macro adds 10 to the length before multiplying, which leaves room for shift sequences:
    // 5 units at up to 2 bytes each get 30 bytes.
    const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(int32_t(text.size()), ucnv_getMaxCharSize(converter.get()));
    QByteArray out(capacity, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter.get(), out.data(), capacity, reinterpret_cast<const UChar*>(text.constData()),
                        int32_t(text.size()), &status);
    if (U_FAILURE(status)) {
        // Name the first character that does not convert.
        QString bad;
        // The failed call does not say which character stopped it, so the text is converted again
        // piece by piece, on the error path only. If each piece converts on its own, the character
        // in the error stays empty.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate takes the following unit with it, so that an emoji of two units is
            // tried and reported as one character.
            const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            const QString piece = text.mid(i, width);
            // A new converter for each piece keeps shift state and leftovers of the previous piece
            // from affecting the result.
            Converter single = openConverter(entry->icuName);
            UErrorCode s = U_ZERO_ERROR;
            ucnv_setFromUCallBack(single.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &s);
            char buffer[32];
            s = U_ZERO_ERROR;
            ucnv_fromUChars(single.get(), buffer, sizeof buffer, reinterpret_cast<const UChar*>(piece.constData()),
                            int32_t(piece.size()), &s);
            if (U_FAILURE(s)) {
                bad = piece;
                break;
            }
            // The loop adds one itself, so only the second unit of a pair is skipped here.
            i += width - 1;
        }
        Error::assign(error, encodeError(encodingName, bad));
        return {};
    }
    out.truncate(length);
    return out;
}

// Runs the full conversion and discards the bytes, so it costs as much as encode. Callers that
// need the bytes anyway can call encode and look at the error.
bool TextEncoding::canEncode(const QString& text) const {
    Error error;
    encode(text, &error);
    return isValid() && error.isNull();
}

// The first encoding that accepts the data wins, so order matters: ISO-8859-1 gives every byte a
// meaning, and entries placed after it are not reached. Invalid entries are passed over.
QString decodeWithFallback(const QByteArray& data, const QList<TextEncoding>& cascade, TextEncoding* usedEncoding,
                           Error* error) {
    for (const TextEncoding& encoding : cascade) {
        if (!encoding.isValid())
            continue;
        const QString text = encoding.decode(data);
        // Tests for null and not for empty, because empty data decodes successfully to an empty
        // string.
        if (!text.isNull()) {
            if (usedEncoding)
                *usedEncoding = encoding;
            return text;
        }
    }
    if (usedEncoding)
        *usedEncoding = TextEncoding();
    // The errors of the single attempts are not kept; the caller gets one error for the whole
    // list, and usedEncoding is reset so that it does not hold an earlier value.
    Error::assign(error, decodeError(QStringLiteral("any of the tried encodings")));
    return {};
}

// Looks only at the first two bytes. The UTF-32LE mark FF FE 00 00 begins the same way and also
// gives true.
bool hasUtf16ByteOrderMark(const QByteArray& data) {
    return data.size() >= 2 && (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"));
}

} // namespace kit
