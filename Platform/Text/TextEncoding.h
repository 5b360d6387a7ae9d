#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace kit {

// The platform's numeric encoding identifiers the callers pass (and documents store); keep the numbers.
namespace EncodingId {
inline constexpr uint32_t Invalid = 0xFFFFFFFFu;
inline constexpr uint32_t MacRoman = 0;
inline constexpr uint32_t MacJapanese = 1;
inline constexpr uint32_t MacChineseTrad = 2;
inline constexpr uint32_t MacKorean = 3;
inline constexpr uint32_t MacArabic = 4;
inline constexpr uint32_t MacHebrew = 5;
inline constexpr uint32_t MacGreek = 6;
inline constexpr uint32_t MacCyrillic = 7;
inline constexpr uint32_t MacThai = 21;
inline constexpr uint32_t MacChineseSimp = 25;
inline constexpr uint32_t MacCentralEurRoman = 29;
inline constexpr uint32_t MacTurkish = 35;
inline constexpr uint32_t MacCroatian = 36;
inline constexpr uint32_t MacIcelandic = 37;
inline constexpr uint32_t MacRomanian = 38;
inline constexpr uint32_t MacUkrainian = 0x98;
inline constexpr uint32_t UTF16 = 0x0100; // byte order from the BOM, big-endian without one
inline constexpr uint32_t ISOLatin1 = 0x0201;
inline constexpr uint32_t ISOLatin2 = 0x0202;
inline constexpr uint32_t ISOLatin3 = 0x0203;
inline constexpr uint32_t ISOLatin4 = 0x0204;
inline constexpr uint32_t ISOLatinCyrillic = 0x0205;
inline constexpr uint32_t ISOLatinArabic = 0x0206;
inline constexpr uint32_t ISOLatinGreek = 0x0207;
inline constexpr uint32_t ISOLatinHebrew = 0x0208;
inline constexpr uint32_t ISOLatin5 = 0x0209;
inline constexpr uint32_t ISOLatin6 = 0x020A;
inline constexpr uint32_t ISOLatinThai = 0x020B;
inline constexpr uint32_t ISOLatin7 = 0x020D;
inline constexpr uint32_t ISOLatin8 = 0x020E;
inline constexpr uint32_t ISOLatin9 = 0x020F;
inline constexpr uint32_t ISOLatin10 = 0x0210;
inline constexpr uint32_t DOSLatinUS = 0x0400;
inline constexpr uint32_t DOSGreek = 0x0405;
inline constexpr uint32_t DOSBalticRim = 0x0406;
inline constexpr uint32_t DOSLatin1 = 0x0410;
inline constexpr uint32_t DOSLatin2 = 0x0412;
inline constexpr uint32_t DOSCyrillic = 0x0413;
inline constexpr uint32_t DOSRussian = 0x041A;
inline constexpr uint32_t DOSJapanese = 0x0420;
inline constexpr uint32_t DOSChineseSimplif = 0x0421;
inline constexpr uint32_t DOSKorean = 0x0422;
inline constexpr uint32_t DOSChineseTrad = 0x0423;
inline constexpr uint32_t WindowsLatin1 = 0x0500;
inline constexpr uint32_t WindowsLatin2 = 0x0501;
inline constexpr uint32_t WindowsCyrillic = 0x0502;
inline constexpr uint32_t WindowsGreek = 0x0503;
inline constexpr uint32_t WindowsLatin5 = 0x0504;
inline constexpr uint32_t WindowsHebrew = 0x0505;
inline constexpr uint32_t WindowsArabic = 0x0506;
inline constexpr uint32_t WindowsBalticRim = 0x0507;
inline constexpr uint32_t WindowsVietnamese = 0x0508;
inline constexpr uint32_t ASCII = 0x0600;
inline constexpr uint32_t GB_18030_2000 = 0x0632;
inline constexpr uint32_t ISO_2022_JP = 0x0820;
inline constexpr uint32_t ISO_2022_KR = 0x0840;
inline constexpr uint32_t EUC_JP = 0x0920;
inline constexpr uint32_t EUC_CN = 0x0930;
inline constexpr uint32_t EUC_KR = 0x0940;
inline constexpr uint32_t ShiftJIS = 0x0A01;
inline constexpr uint32_t KOI8_R = 0x0A02;
inline constexpr uint32_t Big5 = 0x0A03;
inline constexpr uint32_t MacRomanLatin1 = 0x0A04;
inline constexpr uint32_t HZ_GB_2312 = 0x0A05;
inline constexpr uint32_t KOI8_U = 0x0A08;
inline constexpr uint32_t NextStepLatin = 0x0B01;
inline constexpr uint32_t UTF8 = 0x08000100;
inline constexpr uint32_t UTF16BE = 0x10000100;
inline constexpr uint32_t UTF16LE = 0x14000100;
inline constexpr uint32_t UTF32 = 0x0c000100; // byte order from the BOM, big-endian without one
inline constexpr uint32_t UTF32BE = 0x18000100;
inline constexpr uint32_t UTF32LE = 0x1c000100;
} // namespace EncodingId

// A text encoding: decoding bytes to text and encoding text to bytes. A small value type; a null encoding
// (isValid() false) decodes and encodes nothing. Unicode encodings are built in, the rest go through ICU
// converters (created per call, so values may be used from any thread).
class TextEncoding {
public:
    TextEncoding() = default;

    static TextEncoding fromIdentifier(uint32_t identifier);
    // By IANA or ICU name ("UTF-8", "macintosh", "windows-1252", "ISO-8859-1"); case-insensitive.
    static TextEncoding fromName(const QString& name);
    static TextEncoding utf8() { return fromIdentifier(EncodingId::UTF8); }

    // Every encoding known by identifier that this machine can convert, in identifier order.
    static QList<TextEncoding> availableEncodings();

    bool isValid() const { return m_identifier != EncodingId::Invalid; }
    uint32_t identifier() const { return m_identifier; }
    // The IANA name ("UTF-8", "macintosh", "windows-1252").
    QString name() const;
    // A name for menus ("Western (Mac OS Roman)").
    QString localizedName() const;
    bool isUnicode() const;

    // Strict decoding: invalid or unmapped bytes give an error (FileReadInapplicableStringEncoding) and a null
    // string. A BOM of the encoding's own form is honoured and removed (UTF-8, UTF-16, UTF-32).
    QString decode(const QByteArray& data, Error* error = nullptr) const;
    // Strict encoding: text the encoding cannot represent gives an error (FileWriteInapplicableStringEncoding)
    // naming the first such character, and empty data. No BOM is written except for UTF16 and UTF32 (their
    // identifiers mean "with a BOM").
    QByteArray encode(const QString& text, Error* error = nullptr) const;
    bool canEncode(const QString& text) const;

    bool operator==(const TextEncoding&) const = default;

private:
    explicit TextEncoding(uint32_t identifier)
        : m_identifier(identifier) {}
    uint32_t m_identifier = EncodingId::Invalid;
};

// Decoding with a fallback cascade: each encoding in order (invalid ones skipped), strictly; the first that
// decodes wins. When usedEncoding is given it receives the winner. Returns a null string and an error when
// none decodes.
QString decodeWithFallback(const QByteArray& data, const QList<TextEncoding>& cascade,
                           TextEncoding* usedEncoding = nullptr, Error* error = nullptr);

// Whether the bytes begin with a UTF-16 byte-order mark (FF FE or FE FF).
bool hasUtf16ByteOrderMark(const QByteArray& data);

} // namespace kit
