/*
 * A pull reader that walks a UTF-8 buffer and returns one token per readNext call. The constructor
 * converts other encodings first, so the rest of the code deals with UTF-8 alone. Names, attribute
 * values and text are kept as views into the buffer and checked while reading, but turned into
 * QString when asked for. A stack of open element names matches end tags and tells content from
 * the space around the root. The first error is kept and makes every later read return Invalid.
 */
#include "Frameworks/VeskFoundation/VFXMLPullReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Takes every byte from 0x80 up, which is wider than XML's own name rules; readName then checks
// that such bytes form proper UTF-8.
bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length of the UTF-8 sequence at p (a byte of 0x80 or above), 0 when it is not well formed: cut short,
// overlong, a surrogate or past U+10FFFF.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    int length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    // The lead byte gives the length and the first bits of the code. Bytes 0x80 to 0xC1 are
    // refused: they are continuation bytes or could only start an overlong form. For E2 82 AC the
    // code grows from 0x2 to 0x82 to 0x20AC.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        minimum = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        minimum = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 gives 0, below 0x800. U+FFFE and U+FFFF are
    // refused as well, because XML does not allow them.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return 0;
    return length;
}

bool isXMLChar(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The character a reference stands for (p after '&', up to ';'), or 0 when it names nothing.
char32_t referenceValue(QByteArrayView body) {
    if (body.startsWith('#')) {
        const bool hex = body.size() > 1 && body[1] == 'x';
        const QByteArrayView digits = body.sliced(hex ? 2 : 1);
        // Eight digits at most keep the value within 32 bits, so a long number cannot wrap round
        // to a valid character. "#x41" gives 4 * 16 + 1 = 65, the letter A.
        if (digits.isEmpty() || digits.size() > 8)
            return 0;
        char32_t value = 0;
        for (char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return 0;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        // Zero can mean "nothing" because U+0000 is not an XML character, so "&#0;" is refused
        // along with the surrogates.
        return isXMLChar(value) ? value : 0;
    }
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "amp")
        return '&';
    if (body == "apos")
        return '\'';
    if (body == "quot")
        return '"';
    return 0;
}

bool equalsName(QByteArrayView bytes, QStringView name) {
    // Compares UTF-8 bytes with UTF-16 units without building a string for ASCII names. The
    // lengths of equal names can differ only when there are non-ASCII characters: "é" is two bytes
    // but one unit.
    if (bytes.size() != name.size()) {
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }))
            return QString::fromUtf8(bytes) == name;
        return false;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c >= 0x80)
            return QString::fromUtf8(bytes) == name;
        if (name[i].unicode() != c)
            return false;
    }
    return true;
}

const char* find(const char* from, const char* to, const char* what) {
    const std::size_t length = std::strlen(what);
    // The result points at the first byte of the match, so callers add the length of what they
    // looked for. A match has to end before `to`.
    const char* found = std::search(from, to, what, what + length);
    return found == to ? nullptr : found;
}

} // namespace

VFXMLPullReader::VFXMLPullReader(const QByteArray& data)
    : m_data(data) {
    // These pointers look into m_data, so they must be set again whenever m_data is replaced.
    m_begin = m_data.constData();
    m_pos = m_begin;
    m_end = m_begin + m_data.size();
    prepareEncoding();
}

// Settles the encoding from a byte order mark, then from zero bytes around the first '<', then
// from the XML declaration; without any of these the data is taken as UTF-8. Data in another
// encoding is converted as a whole before the first token is read.
void VFXMLPullReader::prepareEncoding() {
    // 0x100 is outside the range of a byte, so the tests below cannot match past the end of short
    // data.
    const auto bytes = [this](int i) { return i < m_end - m_begin ? uchar(m_begin[i]) : 0x100; };
    if (bytes(0) == 0xEF && bytes(1) == 0xBB && bytes(2) == 0xBF) {
        m_pos += 3;
        return;
    }
    std::optional<QStringDecoder> decoder;
    // Without a byte order mark, the opening '<' shows the byte order: 00 3C is big-endian, 3C 00
    // little-endian.
    if (bytes(0) == 0xFE && bytes(1) == 0xFF)
        decoder.emplace(QStringDecoder::Utf16BE);
    else if (bytes(0) == 0xFF && bytes(1) == 0xFE)
        decoder.emplace(QStringDecoder::Utf16LE);
    else if (bytes(0) == 0 && bytes(1) == '<')
        decoder.emplace(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    else if (bytes(0) == '<' && bytes(1) == 0)
        decoder.emplace(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    // The declaration counts only when nothing above has settled the encoding. If its "?>" is not
    // within the first 1024 bytes, the view below is empty and the data is read as UTF-8.
    if (!decoder && QByteArrayView(m_begin, m_end - m_begin).startsWith("<?xml")) {
        const char* close = find(m_begin, std::min(m_end, m_begin + 1024), "?>");
        const QByteArrayView declaration(m_begin, close ? close - m_begin : 0);
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            // Steps over the 8 letters of "encoding", the '=' and any space. The byte found there
            // serves as the quote, and the name runs to its next occurrence: encoding="ISO-8859-1"
            // gives "iso-8859-1".
            qsizetype quote = at + 8;
            while (quote < declaration.size() && (isSpace(declaration[quote]) || declaration[quote] == '='))
                ++quote;
            const qsizetype closeQuote =
                quote < declaration.size() ? declaration.indexOf(declaration[quote], quote + 1) : -1;
            if (closeQuote > quote) {
                const QByteArray name = declaration.sliced(quote + 1, closeQuote - quote - 1).toByteArray().toLower();
                // UTF-8 needs no conversion, so the bytes are used as they are.
                if (name != "utf-8" && name != "utf8") {
                    decoder.emplace(name.constData());
                    if (!decoder->isValid()) {
                        fail(QStringLiteral("Encoding %1 is unsupported").arg(QString::fromLatin1(name)), m_begin);
                        return;
                    }
                }
            }
        }
    }
    if (!decoder)
        return;
    const QString decoded = (*decoder)(QByteArrayView(m_begin, m_end - m_begin));
    if (decoder->hasError()) {
        fail(QStringLiteral("Encountered incorrectly encoded content."), m_begin);
        return;
    }
    m_data = decoded.toUtf8();
    // A mark that survived the conversion would otherwise stand in front of the first tag and be
    // taken for content.
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_data.remove(0, 3);
    // Both failures above return before m_data is replaced, so the error position still points
    // into the current buffer.
    m_begin = m_data.constData();
    m_pos = m_begin;
    m_end = m_begin + m_data.size();
}

VFXMLPullReader::TokenType VFXMLPullReader::fail(const QString& message, const char* at) {
    // Later errors do not replace the first one, which is the cause. Returning Invalid lets
    // callers write "return fail(...)".
    if (m_error.isNull()) {
        m_error = message;
        m_errorAt = at;
    }
    m_token = Invalid;
    return Invalid;
}

void VFXMLPullReader::raiseError(const QString& message) {
    // A null message would leave m_error null, and a later failure could then overwrite this one,
    // so an empty message is given a text.
    fail(message.isEmpty() ? QStringLiteral("Unknown error") : message, m_pos);
}

VFXMLPullReader::TokenType VFXMLPullReader::readNext() {
    // Both are final: further calls return the same token, and loops over readNext must stop on
    // them.
    if (m_token == Invalid || m_token == EndDocument)
        return m_token;
    // The DTD token is handed out once, so a caller may stop there; reading on is an error.
    if (m_token == DTD)
        return fail(QStringLiteral("Document type declarations are not read."), m_pos);
    // "<a/>" gives a StartElement and then this EndElement without moving on in the data. The name
    // is still the one set by the start tag.
    if (m_emptyElement) {
        m_emptyElement = false;
        m_open.pop_back();
        m_token = EndElement;
        return m_token;
    }
    // The first call gives StartDocument whether or not there is a declaration. The space test
    // keeps "<?xml-stylesheet" from being taken for one.
    if (m_token == NoToken) {
        m_token = StartDocument;
        if (QByteArrayView(m_pos, m_end - m_pos).startsWith("<?xml") && m_end - m_pos > 5 && isSpace(m_pos[5])) {
            const char* close = find(m_pos, m_end, "?>");
            if (!close)
                return fail(QStringLiteral("Premature end of document."), m_end);
            m_pos = close + 2;
        }
        return m_token;
    }
    // Goes round again only after white space outside the root, to meet either the end of the data
    // or a '<'.
    for (;;) {
        if (m_pos >= m_end) {
            // The end is valid only once a root element has been seen and everything opened has
            // been closed.
            if (!m_open.empty() || !m_sawRoot)
                return fail(QStringLiteral("Premature end of document."), m_end);
            m_token = EndDocument;
            return m_token;
        }
        if (*m_pos == '<')
            return readMarkup();
        // Inside an element everything up to the next '<' is text, white space included.
        if (!m_open.empty())
            return readCharacters();
        // Between the top-level parts only white space may stand.
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos < m_end && *m_pos != '<')
            return fail(m_sawRoot ? QStringLiteral("Extra content at end of document.")
                                  : QStringLiteral("Start tag expected."),
                        m_pos);
    }
}

// Called with m_pos on a '<' and decides by the byte after it. m_pos stays there until a branch
// has found the end of its markup, so errors can point at the start.
VFXMLPullReader::TokenType VFXMLPullReader::readMarkup() {
    const char* p = m_pos + 1;
    if (p >= m_end)
        return fail(QStringLiteral("Premature end of document."), m_end);
    if (*p == '/')
        return readEndTag();
    if (*p == '?') {
        const char* close = find(p, m_end, "?>");
        if (!close)
            return fail(QStringLiteral("Premature end of document."), m_end);
        const QByteArrayView target(p + 1, std::min<qsizetype>(3, close - p - 1));
        if (target.compare("xml", Qt::CaseInsensitive) == 0 && (close - p - 1 == 3 || isSpace(p[4])))
            return fail(QStringLiteral("XML declaration not at start of document."), m_pos);
        m_pos = close + 2;
        m_token = ProcessingInstruction;
        return m_token;
    }
    if (*p == '!') {
        const QByteArrayView rest(p, m_end - p);
        if (rest.startsWith("!--")) {
            // The search begins after the opening dashes, so "<!-->" does not close itself.
            const char* close = find(p + 3, m_end, "-->");
            if (!close)
                return fail(QStringLiteral("Premature end of document."), m_end);
            m_pos = close + 3;
            m_token = Comment;
            return m_token;
        }
        // A section becomes a Characters token of its own, so "a<![CDATA[b]]>c" is read as three
        // tokens. It ends at the first "]]>", and '&' and '<' inside it are plain characters.
        if (rest.startsWith("![CDATA[")) {
            if (m_open.empty())
                return fail(QStringLiteral("Start tag expected."), m_pos);
            const char* from = p + 8;
            const char* close = find(from, m_end, "]]>");
            if (!close)
                return fail(QStringLiteral("Premature end of document."), m_end);
            bool plain = true;
            if (!scanCharacters(from, close, Scan::CData, &plain))
                return Invalid;
            m_text = QByteArrayView(from, close - from);
            m_textPlain = plain;
            m_textIsCData = true;
            m_pos = close + 3;
            m_token = Characters;
            return m_token;
        }
        if (rest.startsWith("!DOCTYPE")) {
            if (m_sawRoot)
                return fail(QStringLiteral("Unexpected document type declaration."), m_pos);
            m_token = DTD; // nothing after it is read
            return m_token;
        }
        return fail(QStringLiteral("Unexpected '<!'."), m_pos);
    }
    return readStartTag();
}

// Moves m_pos past the name and returns a view into the buffer. On failure m_pos stays at the
// offending byte, which is the position reported.
bool VFXMLPullReader::readName(QByteArrayView* name) {
    const char* start = m_pos;
    if (m_pos >= m_end || !isNameStart(uchar(*m_pos))) {
        fail(m_pos >= m_end ? QStringLiteral("Premature end of document.") : QStringLiteral("Expected a name."),
             m_pos);
        return false;
    }
    while (m_pos < m_end && isNameChar(uchar(*m_pos))) {
        if (uchar(*m_pos) >= 0x80) {
            const int length = utf8Length(reinterpret_cast<const uchar*>(m_pos), reinterpret_cast<const uchar*>(m_end));
            if (!length) {
                fail(QStringLiteral("Encountered incorrectly encoded content."), m_pos);
                return false;
            }
            m_pos += length;
        } else {
            ++m_pos;
        }
    }
    *name = QByteArrayView(start, m_pos - start);
    return true;
}

void VFXMLPullReader::setName(QByteArrayView qualifiedName) {
    // The reported name drops the prefix, "a:b" becoming "b", while m_open keeps the qualified
    // name for matching the end tag.
    const qsizetype colon = qualifiedName.lastIndexOf(':');
    const QByteArrayView local = colon >= 0 ? qualifiedName.sliced(colon + 1) : qualifiedName;
    if (std::any_of(local.begin(), local.end(), [](char c) { return uchar(c) >= 0x80; })) {
        m_name = QString::fromUtf8(local);
        return;
    }
    // Reuses the name's buffer: most elements are named in ASCII.
    m_name.resize(local.size());
    QChar* out = m_name.data();
    for (char c : local)
        *out++ = QLatin1Char(c);
}

VFXMLPullReader::TokenType VFXMLPullReader::readStartTag() {
    // With nothing open and a root already seen, this would be a second root element.
    if (m_open.empty() && m_sawRoot)
        return fail(QStringLiteral("Extra content at end of document."), m_pos);
    ++m_pos;
    QByteArrayView qualifiedName;
    if (!readName(&qualifiedName) || !readAttributes())
        return Invalid;
    m_sawRoot = true;
    // Pushed for an empty element too, since readNext pops it when it hands out the matching
    // EndElement.
    m_open.push_back(qualifiedName);
    setName(qualifiedName);
    m_token = StartElement;
    return m_token;
}

bool VFXMLPullReader::readAttributes() {
    m_attributes.clear();
    for (;;) {
        // Remembers whether any space was passed. The tests for '>' and "/>" come first because
        // they need none, whereas in b="1"c="2" the missing space before c is an error.
        const char* beforeSpace = m_pos;
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end) {
            fail(QStringLiteral("Premature end of document."), m_end);
            return false;
        }
        if (*m_pos == '>') {
            ++m_pos;
            break;
        }
        if (*m_pos == '/') {
            if (m_pos + 1 >= m_end || m_pos[1] != '>') {
                fail(QStringLiteral("Expected '>'."), m_pos);
                return false;
            }
            m_pos += 2;
            // Makes the next readNext return the EndElement.
            m_emptyElement = true;
            break;
        }
        if (m_pos == beforeSpace) {
            fail(QStringLiteral("Expected white space before an attribute."), m_pos);
            return false;
        }
        QByteArrayView name;
        if (!readName(&name))
            return false;
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end || *m_pos != '=') {
            fail(QStringLiteral("Expected '=' after the attribute %1.").arg(QString::fromUtf8(name)), m_pos);
            return false;
        }
        ++m_pos;
        while (m_pos < m_end && isSpace(*m_pos))
            ++m_pos;
        if (m_pos >= m_end || (*m_pos != '"' && *m_pos != '\'')) {
            fail(QStringLiteral("Expected a quoted value for the attribute %1.").arg(QString::fromUtf8(name)), m_pos);
            return false;
        }
        const char quote = *m_pos++;
        // The value ends at the next quote of the same kind, so "it's" may hold the other one.
        const char* close = static_cast<const char*>(std::memchr(m_pos, quote, std::size_t(m_end - m_pos)));
        if (!close) {
            fail(QStringLiteral("Premature end of document."), m_end);
            return false;
        }
        bool plain = true;
        if (!scanCharacters(m_pos, close, Scan::Attribute, &plain))
            return false;
        const QByteArrayView value(m_pos, close - m_pos);
        m_pos = close + 1;
        // Namespace declarations are checked like other attributes but get no entry in
        // m_attributes.
        if (name == "xmlns" || name.startsWith("xmlns:"))
            continue;
        m_attributes.push_back({name, value, plain});
    }
    // A repeated attribute is an error; long lists are sorted rather than compared pairwise.
    const auto repeated = [this](QByteArrayView name) {
        fail(QStringLiteral("Attribute '%1' redefined.").arg(QString::fromUtf8(name)), m_pos);
        return false;
    };
    // Up to 16 attributes take at most 120 comparisons and no allocation. Names are compared with
    // their prefix, so a:x and b:x are two different attributes.
    if (m_attributes.size() <= 16) {
        for (std::size_t i = 1; i < m_attributes.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (m_attributes[i].name == m_attributes[j].name)
                    return repeated(m_attributes[i].name);
    } else {
        std::vector<QByteArrayView> names;
        names.reserve(m_attributes.size());
        for (const RawAttribute& attribute : m_attributes)
            names.push_back(attribute.name);
        // Sorting puts equal names side by side. It works on a copy because the index of an
        // attribute follows document order.
        std::sort(names.begin(), names.end());
        const auto same = std::adjacent_find(names.begin(), names.end());
        if (same != names.end())
            return repeated(*same);
    }
    return true;
}

VFXMLPullReader::TokenType VFXMLPullReader::readEndTag() {
    // Kept so that a mismatch is reported at the start of the end tag; by then m_pos is past it.
    const char* start = m_pos;
    m_pos += 2;
    QByteArrayView qualifiedName;
    if (!readName(&qualifiedName))
        return Invalid;
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
    if (m_pos >= m_end)
        return fail(QStringLiteral("Premature end of document."), m_end);
    if (*m_pos != '>')
        return fail(QStringLiteral("Expected '>'."), m_pos);
    ++m_pos;
    // Compares qualified names byte by byte, so the end tag must repeat the prefix used in the
    // start tag.
    if (m_open.empty() || m_open.back() != qualifiedName)
        return fail(QStringLiteral("Opening and ending tag mismatch."), start);
    m_open.pop_back();
    setName(qualifiedName);
    m_token = EndElement;
    return m_token;
}

VFXMLPullReader::TokenType VFXMLPullReader::readCharacters() {
    const char* lt = static_cast<const char*>(std::memchr(m_pos, '<', std::size_t(m_end - m_pos)));
    if (!lt)
        lt = m_end; // the missing end tag is found on the next read
    bool plain = true;
    // The whole run is checked before the token is returned, which lets text() decode it later
    // without handling errors.
    if (!scanCharacters(m_pos, lt, Scan::Content, &plain))
        return Invalid;
    m_text = QByteArrayView(m_pos, lt - m_pos);
    m_textPlain = plain;
    m_textIsCData = false;
    m_pos = lt;
    m_token = Characters;
    return m_token;
}

// Checks a stretch of bytes without producing any text. *plain must be true on entry and is
// cleared when the decoded text will differ from the raw bytes: for a reference, a carriage
// return, or a tab or newline in an attribute. decode has to handle exactly these cases, so the
// two must be changed together.
bool VFXMLPullReader::scanCharacters(const char* from, const char* to, Scan mode, bool* plain) {
    const bool cdata = mode == Scan::CData;
    const bool inAttribute = mode == Scan::Attribute;
    const char* p = from;
    while (p < to) {
        const uchar c = uchar(*p);
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int length = utf8Length(reinterpret_cast<const uchar*>(p), reinterpret_cast<const uchar*>(to));
            if (!length) {
                fail(QStringLiteral("Encountered incorrectly encoded content."), p);
                return false;
            }
            p += length;
            continue;
        }
        if (c == '&' && !cdata) {
            *plain = false;
            // Moves p past the ';' when the reference is valid.
            if (!checkReference(p, to))
                return false;
            continue;
        }
        if (c == '<') {
            if (inAttribute) {
                fail(QStringLiteral("'<' in an attribute value."), p);
                return false;
            }
            ++p; // only in a CDATA section
            continue;
        }
        if (c == '\r' || (inAttribute && (c == '\n' || c == '\t'))) {
            *plain = false;
        } else if (c != '\n' && c != '\t' && c != '&') { // '&' only in a CDATA section
            fail(QStringLiteral("Invalid XML character."), p);
            return false;
        }
        ++p;
    }
    return true;
}

bool VFXMLPullReader::checkReference(const char*& p, const char* to) {
    // Twelve bytes hold the longest reference accepted: '&', "#x", eight digits and ';'. The limit
    // also spares a search through the rest of the text after a stray '&', and `to` keeps the
    // reference inside its own value or text.
    const char* semicolon = static_cast<const char*>(std::memchr(p, ';', std::size_t(std::min<qsizetype>(to - p, 12))));
    if (!semicolon) {
        fail(QStringLiteral("Expected a reference after '&'."), p);
        return false;
    }
    const QByteArrayView body(p + 1, semicolon - p - 1);
    if (!referenceValue(body)) {
        if (body.startsWith('#'))
            fail(QStringLiteral("Invalid character reference."), p);
        else
            fail(QStringLiteral("Entity '%1' not declared.").arg(QString::fromUtf8(body)), p);
        return false;
    }
    p = semicolon + 1;
    return true;
}

// Turns bytes already checked by scanCharacters into text. Unchanged runs are converted in one go,
// and `segment` marks where the current run starts. For "a&lt;b" it appends "a", then '<', moves
// `segment` to 5 and appends "b" at the end.
QString VFXMLPullReader::decode(QByteArrayView raw, bool plain, bool inAttribute, bool isCData) {
    if (plain)
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    qsizetype segment = 0;
    // Runs are cut only next to ASCII bytes, so no UTF-8 sequence is split between two
    // conversions.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > segment)
            out.append(QString::fromUtf8(raw.sliced(segment, upTo - segment)));
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&' && !isCData) {
            flush(i);
            // The ';' is known to be there because checkReference has accepted this reference. The
            // character is appended as it is, so "&#10;" in an attribute stays a newline while a
            // literal newline becomes a space.
            const qsizetype semicolon = raw.indexOf(';', i);
            const char32_t value = referenceValue(raw.sliced(i + 1, semicolon - i - 1));
            const char32_t pair[1] = {value};
            out.append(QString::fromUcs4(pair, 1));
            i = semicolon;
            segment = i + 1;
        } else if (c == '\r') {
            flush(i);
            out.append(inAttribute ? QLatin1Char(' ') : QLatin1Char('\n'));
            // "\r\n" counts as one line end: the '\n' is stepped over, and a single newline, or a
            // single space in an attribute, is written.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            segment = i + 1;
        } else if (inAttribute && (c == '\n' || c == '\t')) {
            flush(i);
            out.append(QLatin1Char(' '));
            segment = i + 1;
        }
    }
    flush(raw.size());
    return out;
}

QString VFXMLPullReader::text() const {
    if (m_token != Characters)
        return {};
    // Decoded anew on each call, so a caller that needs the text twice should keep it.
    return decode(m_text, m_textPlain, false, m_textIsCData);
}

int VFXMLPullReader::findAttribute(QStringView qualifiedName) const {
    // m_attributes keeps the entries of the last start tag after the reader has moved on; this
    // test stops them from being found then.
    if (m_token != StartElement)
        return -1;
    for (std::size_t i = 0; i < m_attributes.size(); ++i)
        if (equalsName(m_attributes[i].name, qualifiedName))
            return int(i);
    return -1;
}

QString VFXMLPullReader::attribute(QStringView qualifiedName) const {
    const int index = findAttribute(qualifiedName);
    // Null when the current element has no such attribute.
    return index < 0 ? QString() : attributeValue(index);
}

QString VFXMLPullReader::attributeName(qsizetype index) const {
    // The index is not checked; it must be that of an attribute of the last start tag.
    return QString::fromUtf8(m_attributes[std::size_t(index)].name);
}

QString VFXMLPullReader::attributeValue(qsizetype index) const {
    const RawAttribute& attribute = m_attributes[std::size_t(index)];
    return decode(attribute.value, attribute.plain, true, false);
}

// Finds the next child and returns false at the end of the enclosing element. Each child has to be
// read to its end, with skipCurrentElement or readElementText, before the next call. In
// "<r><a/><b/></r>", calling again straight after a meets the end of a and returns false, and b is
// missed.
bool VFXMLPullReader::readNextStartElement() {
    while (readNext() != Invalid) {
        if (m_token == StartElement)
            return true;
        if (m_token == EndElement || m_token == EndDocument)
            return false;
    }
    return false;
}

void VFXMLPullReader::skipCurrentElement() {
    // Counts the element whose start tag was just read. For "<a><b/></a>" the depth goes 1, 2, 1,
    // 0 and the reader stops on the end tag of a.
    int depth = 1;
    while (depth > 0) {
        switch (readNext()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            --depth;
            break;
        // These tokens repeat for ever, so without this return the loop would not end.
        case Invalid:
        case EndDocument:
            return;
        default:
            break;
        }
    }
}

// Joins the text up to the element's own end tag and leaves the reader on it. Comments and
// processing instructions are passed over, so "a<!-- x -->b" gives "ab". After an error the text
// gathered so far is returned, so the caller has to check for the error separately.
QString VFXMLPullReader::readElementText(ReadElementTextBehaviour behaviour) {
    if (m_token != StartElement)
        return {};
    QString result;
    int depth = 0; // of child elements whose text is included
    for (;;) {
        switch (readNext()) {
        case Characters:
            if (result.isEmpty())
                result = text();
            else
                result += text();
            break;
        case EndElement:
            if (depth == 0)
                return result;
            // Reached only for children whose text is included, as a skipped child has its end tag
            // consumed by skipCurrentElement.
            --depth;
            break;
        case StartElement:
            if (behaviour == ErrorOnUnexpectedElement) {
                // Makes the reader Invalid for good, not just for this call.
                raiseError(QStringLiteral("Expected character data."));
                return result;
            }
            if (behaviour == IncludeChildElements)
                ++depth;
            else
                skipCurrentElement();
            break;
        case Invalid:
        case EndDocument:
            return result;
        default:
            break;
        }
    }
}

// Counts the newlines from the start of the data on every call, so it suits error messages better
// than use on each token. After an error it gives the place of the error, not where reading
// stopped.
qint64 VFXMLPullReader::lineNumber() const {
    const char* at = hasError() ? m_errorAt : m_pos;
    return 1 + std::count(m_begin, at, '\n');
}

qint64 VFXMLPullReader::columnNumber() const {
    const char* at = hasError() ? m_errorAt : m_pos;
    const char* lineStart = at;
    while (lineStart > m_begin && lineStart[-1] != '\n')
        --lineStart;
    return 1 + (at - lineStart);
}
