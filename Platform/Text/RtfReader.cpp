/*
 * Reads RTF bytes into an attributed string in one forward pass and adds the paragraph styles at
 * the end. parse() keeps a stack of group states, and a group's destination decides whether its
 * content becomes body text, a font, a colour, a style, a link, a picture or nothing. Body text
 * collects in one string with character runs beside it, while paragraphs and table cells are
 * recorded as ranges and indexes. build() joins the two once the outermost group has closed.
 * Problems are thrown as Failure and become an Error in RtfReader::read().
 */
#include "Platform/Text/RtfReader.h"

#include "Platform/Text/TextEncoding.h"
#include "Platform/Text/TextErrors.h"

#include <QColor>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>
#include <optional>

namespace kit {

namespace {

// Where the content of a group goes. A nested group starts with its parent's value, except that
// openGroup() turns the font table and the style sheet into their entry kinds; a word at the start
// of the group can then change it.
enum class Destination {
    Text,
    FontTable,
    FontEntry, // a group inside the font table
    ColorTable,
    StyleSheet,
    StyleEntry, // a group inside the style sheet
    Skip,
    FieldInstruction,
    Picture,
    AttachmentName, // the file name of an RTFD attachment
};

// The character formatting in force. Each nested group works on a copy that is dropped when the
// group closes, so changes do not leak out. Fonts and colours are kept as table numbers and looked
// up in attributesFor(), which compares whole states to reuse its last result; a new field
// therefore has to take part in the equality.
struct CharState {
    // A number in the font table. No font is stored under a negative number, so -1 gives no
    // family.
    int font = -1;
    int halfPoints = 0; // 0: unset
    bool bold = false;
    int weight = 0; // an exact weight other than bold or normal; 0: none
    bool italic = false;
    int underline = UnderlineStyle::None;
    // A colour number; 0 or less means none, as for the foreground and background below.
    int underlineColor = 0;
    int strike = UnderlineStyle::None;
    int foreground = 0;
    int background = 0;
    // 1 is raised, -1 lowered and 0 neither.
    int superscript = 0;
    int baselineHalfPoints = 0;
    // Set on the enclosing group when a field instruction closes, so that the result group opened
    // after it inherits the link.
    QUrl link;

    bool operator==(const CharState&) const = default;
};

// The paragraph formatting in force, with lengths in twips (20 to a point). It is read when a
// paragraph ends, so a word anywhere before the terminator counts for the whole paragraph.
struct ParaState {
    TextAlignment alignment = TextAlignment::Natural;
    int leftTwips = 0;
    int firstTwips = 0;
    int rightTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
    // Its meaning depends on lineMultiple and on its sign; paragraphStyle() tells the cases apart.
    int lineTwips = 0;
    bool lineMultiple = false;
    int leadingTwips = 0;    // extra space between lines
    int defaultTabTwips = 0; // 0: the layout's default
    int tailTwips = 0;       // a tail indent from the leading margin; 0: none
    QList<TextTab> tabs;
    // Holds for one tab stop: the next \tx or \tb uses it and sets it back to left.
    TextAlignment pendingTabAlignment = TextAlignment::Left;
    bool pendingTabDecimal = false;
    bool inTable = false;
};

// What one level of braces holds. openGroup() copies the parent's and closeGroup() drops the copy,
// which is how formatting ends with its group.
struct GroupState {
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    bool swallowNextCharacter = false; // the placeholder after an RTFD attachment group
};

struct StyleWord {
    QByteArray word;
    bool hasParameter = false;
    int value = 0;
};

struct StyleDefinition {
    // A base of -1, or a number the sheet does not define, ends the chain of bases.
    int base = -1;
    QList<StyleWord> words;
};

struct ResolvedStyle {
    CharState chars;
    ParaState para;
    // CharacterField bits gathered over the style and its bases. overlayCharacterStyle() copies
    // just these parts, so a style that sets italic alone leaves the size as it was.
    unsigned characterFields = 0; // what a character style sets
};

struct FontEntry {
    QString name;
    // Left as a default value when the entry has no \fcharset; currentEncoding() uses the
    // document's encoding whenever this one is not valid.
    TextEncoding encoding;
};

// The merge marks of one cell in a row layout. They come before the \cellx that ends the
// definition and belong to the cell it ends.
struct CellDefinition {
    bool mergeFirst = false;
    bool merged = false;
    bool verticalFirst = false;
    bool verticalMerged = false;
};

// A cell's place and spans. The spans still grow while covered cells to the right and below are
// read, so they are final only when the table has ended.
struct CellRecord {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// One paragraph as a range of the text. Each record starts where the one before ended, which lets
// build() go through them with a single forward index.
struct ParagraphRecord {
    int start = 0;
    int end = 0; // after the terminator
    ParagraphStyle style;
    // Stays -1 outside a table.
    int cell = -1; // index into the table's cells
    std::shared_ptr<TextTable> table;
};

// Thrown from within the parser and caught in RtfReader::read(), so that the parsing methods need
// no error results to pass up.
class Failure {
public:
    Failure(int code, QString message)
        : code(code)
        , message(std::move(message)) {}
    int code;
    QString message;
};

// Maps a Windows, DOS or Mac code page to an encoding. A number not listed gives Windows Latin 1,
// which is also how 1252 gets its result.
TextEncoding encodingForCodePage(int codePage) {
    switch (codePage) {
    case 437:
        return TextEncoding::fromIdentifier(EncodingId::DOSLatinUS);
    case 850:
        return TextEncoding::fromIdentifier(EncodingId::DOSLatin1);
    case 852:
        return TextEncoding::fromIdentifier(EncodingId::DOSLatin2);
    case 866:
        return TextEncoding::fromIdentifier(EncodingId::DOSRussian);
    case 874:
        return TextEncoding::fromIdentifier(EncodingId::ISOLatinThai);
    case 932:
        return TextEncoding::fromIdentifier(EncodingId::DOSJapanese);
    case 936:
        return TextEncoding::fromIdentifier(EncodingId::DOSChineseSimplif);
    case 949:
        return TextEncoding::fromIdentifier(EncodingId::DOSKorean);
    case 950:
        return TextEncoding::fromIdentifier(EncodingId::DOSChineseTrad);
    case 1250:
        return TextEncoding::fromIdentifier(EncodingId::WindowsLatin2);
    case 1251:
        return TextEncoding::fromIdentifier(EncodingId::WindowsCyrillic);
    case 1253:
        return TextEncoding::fromIdentifier(EncodingId::WindowsGreek);
    case 1254:
        return TextEncoding::fromIdentifier(EncodingId::WindowsLatin5);
    case 1255:
        return TextEncoding::fromIdentifier(EncodingId::WindowsHebrew);
    case 1256:
        return TextEncoding::fromIdentifier(EncodingId::WindowsArabic);
    case 1257:
        return TextEncoding::fromIdentifier(EncodingId::WindowsBalticRim);
    case 1258:
        return TextEncoding::fromIdentifier(EncodingId::WindowsVietnamese);
    case 10000:
        return TextEncoding::fromIdentifier(EncodingId::MacRoman);
    case 65001:
        return TextEncoding::fromIdentifier(EncodingId::UTF8);
    default:
        return TextEncoding::fromIdentifier(EncodingId::WindowsLatin1);
    }
}

// Maps a font's charset number to an encoding, mostly by way of a code page: 204 leads to 1251,
// which is Cyrillic. Charset 0 means 1252 whatever the document declares, while an unlisted number
// leaves the choice to the document's encoding.
TextEncoding encodingForCharset(int charset, const TextEncoding& documentEncoding) {
    switch (charset) {
    case 77:
        return TextEncoding::fromIdentifier(EncodingId::MacRoman);
    case 128:
        return encodingForCodePage(932);
    case 129:
        return encodingForCodePage(949);
    case 134:
        return encodingForCodePage(936);
    case 136:
        return encodingForCodePage(950);
    case 161:
        return encodingForCodePage(1253);
    case 162:
        return encodingForCodePage(1254);
    case 177:
        return encodingForCodePage(1255);
    case 178:
        return encodingForCodePage(1256);
    case 186:
        return encodingForCodePage(1257);
    case 204:
        return encodingForCodePage(1251);
    case 222:
        return encodingForCodePage(874);
    case 238:
        return encodingForCodePage(1250);
    case 0:
        return encodingForCodePage(1252);
    default:
        return documentEncoding;
    }
}

// Destinations whose content is not part of the body text.
bool isSkippedDestination(const QByteArray& word) {
    static const QList<QByteArray> skipped = {
        "info",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "listtable",
        "listoverridetable",
        "revtbl",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "pn",

        "pntxta",
        "pntxtb",
        "nonshppict",
        "fonttbl_alt",
        "filetbl",
        "pgdsctbl",
        "object",
        "objdata",
        "bkmkstart",
        "bkmkend",
        "private",
        "userprops",
        "docvar",
        "template",
        "mmathPr",
        "author",
        "operator",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "expandedcolortbl",
    };
    // Asked just for a word that opens a group. The same word later in a group does not skip
    // anything.
    return skipped.contains(word);
}

// Keeps references to the input, the limits and the resolver, so these must outlive it. An
// instance reads one text, because parse() does not reset the position or the collected state.
class Parser {
public:
    Parser(const QByteArray& input, const RtfReader::Limits& limits, const RtfReader::AttachmentResolver& resolver)
        : m_input(input)
        , m_limits(limits)
        , m_resolver(resolver) {
        // Holds until \ansicpg, \mac, \pc or \pca names another encoding.
        m_documentEncoding = encodingForCodePage(1252);
    }

    AttributedString parse() {
        // Checked before anything is read, so oversized input costs no work.
        if (m_input.size() > m_limits.maxInputSize)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("The RTF text is too large to read."));
        if (!RtfReader::looksLikeRtf(m_input))
            throw Failure(TextErrorCode::FileReadCorruptFile, QStringLiteral("The text is not RTF."));
        // looksLikeRtf() accepts white space in front, so it is passed over here and the loop
        // starts on the opening brace.
        skipWhitespace();
        bool finished = false;
        while (m_pos < m_input.size() && !finished) {
            const char c = m_input[m_pos];
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
                // The document ends with its outermost group; bytes after that brace are not read.
                if (m_stack.empty())
                    finished = true;
            } else if (c == '\\') {
                ++m_pos;
                readControl();
            } else if (c == '\r' || c == '\n') {
                // A bare line break only lays out the source. Paragraphs come from words such as
                // \par.
                ++m_pos;
            } else {
                if (m_stack.empty())
                    throw damaged();
                // Once a group has text, a later word can no longer name its destination.
                m_groupStart = false;
                readText();
            }
        }
        // Input that stops inside a group is an error even when text was already collected, so a
        // truncated document gives no partial result.
        if (!finished)
            throw Failure(TextErrorCode::FileReadCorruptFile,
                          QStringLiteral("The RTF text ends before its last group closes."));
        endParagraph(false);
        return build();
    }

private:
    static Failure damaged() {
        return Failure(TextErrorCode::FileReadCorruptFile, QStringLiteral("The RTF text is damaged."));
    }

    // The innermost group. One must be open, and the reference is no longer valid once a group is
    // pushed or popped.
    GroupState& state() { return m_stack.back(); }

    void skipWhitespace() {
        while (m_pos < m_input.size() &&
               (m_input[m_pos] == ' ' || m_input[m_pos] == '\t' || m_input[m_pos] == '\r' || m_input[m_pos] == '\n'))
            ++m_pos;
    }

    void openGroup() {
        // Bytes still waiting belong to the outer group, so they are written before its state is
        // copied.
        flushBytes();
        // Each level holds a full copy of the state, so the depth is limited.
        if (int(m_stack.size()) >= m_limits.maxGroupDepth)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("The RTF text nests groups too deeply."));
        GroupState next = m_stack.empty() ? GroupState() : m_stack.back();
        // The placeholder after an attachment is expected in the group that held the attachment,
        // not in one nested there.
        next.swallowNextCharacter = false;
        if (next.destination == Destination::FontTable)
            next.destination = Destination::FontEntry;
        if (next.destination == Destination::StyleSheet) {
            // A style starts from the defaults, not from what the document set before the style sheet.
            next.destination = Destination::StyleEntry;
            next.chars = CharState();
            next.chars.font = m_defaultFont;
            next.para = ParaState();
            m_styleIndex = 0; // an entry that names no number is the normal style
            m_styleIsCharacter = false;
            m_styleDefinition = StyleDefinition();
        }
        m_stack.push_back(next);
        // The next control word may now name this group's destination.
        m_groupStart = true;
    }

    // Ends a group in a fixed order: write the waiting text with the group's own formatting, pop
    // the state, then store what the group collected. The finishing steps run after the pop
    // because links, pictures and attachments go into the enclosing group.
    void closeGroup() {
        flushBytes();
        if (m_stack.empty())
            throw damaged();
        if (m_stack.size() == 1)
            endParagraph(false); // the last paragraph keeps the document's paragraph state
        const GroupState closing = m_stack.back();
        m_stack.pop_back();
        m_groupStart = false;
        m_skip = 0;
        switch (closing.destination) {
        case Destination::FontEntry:
            finishFontEntry();
            break;
        case Destination::StyleEntry:
            // Only the entry's own group ends it; a group inside the entry does not.
            if (!m_stack.empty() && m_stack.back().destination == Destination::StyleSheet) {
                auto& definitions = m_styleIsCharacter ? m_characterDefinitions : m_paragraphDefinitions;
                // Section and table styles carry -1 and are dropped here. Each of the two maps
                // takes no more entries once it holds 4096.
                if (m_styleIndex >= 0 && definitions.size() < 4096)
                    definitions.insert(m_styleIndex, m_styleDefinition);
                m_styleIndex = -1;
                m_styleDefinition = StyleDefinition();
            }
            break;
        case Destination::StyleSheet:
            if (!m_stack.empty() && m_stack.back().destination != Destination::StyleSheet) {
                // The styles become usable at this brace, so \s and \cs have an effect only after
                // the style sheet has closed.
                m_styles = resolveStyles(m_paragraphDefinitions);
                m_characterStyles = resolveStyles(m_characterDefinitions);
            }
            break;
        case Destination::FieldInstruction:
            // Groups nested in an instruction inherit its destination and add to the same text, so
            // the link is made when the outermost of them closes. Pictures and attachment names
            // below follow the same rule.
            if (!m_stack.empty() && m_stack.back().destination != Destination::FieldInstruction) {
                m_stack.back().chars.link = linkFromInstruction(m_fieldInstruction);
                m_fieldInstruction.clear();
            }
            break;
        case Destination::Picture:
            if (!m_stack.empty() && m_stack.back().destination != Destination::Picture)
                finishPicture();
            break;
        case Destination::AttachmentName:
            if (!m_stack.empty() && m_stack.back().destination != Destination::AttachmentName)
                finishAttachment();
            break;
        default:
            break;
        }
    }

    // --- Control words

    void readControl() {
        if (m_pos >= m_input.size())
            throw damaged();
        // A letter starts a word, followed by an optional signed number and one space that belongs
        // to the word. "\fs24 A" gives the word fs with 24 and leaves "A" as text. Any other
        // character is a symbol of its own.
        const char c = m_input[m_pos];
        if (!isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            if (c != '*')
                m_groupStart = false;
            readControlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_input.size() && isalpha(static_cast<unsigned char>(m_input[m_pos]))) {
            // A word may have 32 letters; a 33rd counts as damage.
            if (m_pos - start >= 32)
                throw damaged();
            ++m_pos;
        }
        const QByteArray word = m_input.mid(start, m_pos - start);
        bool hasParameter = false;
        bool negative = false;
        long long parameter = 0;
        if (m_pos < m_input.size() && m_input[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_input.size() && isdigit(static_cast<unsigned char>(m_input[m_pos]))) {
            // Ten digits fit easily in a long long, so the sum below cannot overflow; an eleventh
            // digit is damage.
            if (++digits > 10)
                throw damaged();
            parameter = parameter * 10 + (m_input[m_pos] - '0');
            hasParameter = true;
            ++m_pos;
        }
        if (negative && !hasParameter)
            throw damaged();
        // The one space that ends the word is not text, but a second one is.
        if (m_pos < m_input.size() && m_input[m_pos] == ' ')
            ++m_pos;
        if (negative)
            parameter = -parameter;
        // Keeps the value in the range of int. The lower end is -2147483647, so that the code that
        // negates a value later, as \dn and exact line heights do, cannot overflow.
        parameter = std::clamp(parameter, -2147483647LL, 2147483647LL);
        // Remembered before it is cleared, because only the first word of a group, or the one
        // after \*, may choose the destination.
        const bool wasGroupStart = m_groupStart;
        m_groupStart = false;
        if (word != "u" && word != "bin")
            flushBytes(); // pending text takes the formatting before this word
        handleWord(word, hasParameter, int(parameter), wasGroupStart);
    }

    void readControlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are text and do not touch the group stack.
            appendText(QString(QChar::fromLatin1(c)));
            break;
        case '~':
            // This and the next two cases give a no-break space, a soft hyphen and a non-breaking
            // hyphen.
            appendText(QString(QChar(0x00A0)));
            break;
        case '-':
            appendText(QString(QChar(0x00AD)));
            break;
        case '_':
            appendText(QString(QChar(0x2011)));
            break;
        case '\'': {
            // Two hex digits must follow: \'e9 gives the byte 0xE9.
            if (m_pos + 2 > m_input.size())
                throw damaged();
            bool ok = false;
            const int byte = m_input.mid(m_pos, 2).toInt(&ok, 16);
            if (!ok)
                throw damaged();
            m_pos += 2;
            // Added as a byte and not as a character, since a double-byte character can be written
            // as two such escapes and has to be decoded whole.
            appendByte(char(byte));
            break;
        }
        case '*':
            // Tells handleWord() to skip the whole group if it does not know the word that
            // follows.
            m_ignorableNext = true;
            m_groupStart = true; // the destination word still opens the group
            return;
        case '\r':
        case '\n':
            // A backslash before a line break acts like \par. With CR LF it ends one paragraph,
            // since parse() then drops the LF as a bare line break.
            if (m_stack.empty())
                throw damaged();
            if (state().destination == Destination::Text)
                endParagraph(true);
            break;
        case '|':
        case ':':
            break;
        default:
            break;
        }
        // Each symbol other than \* cancels a \* before it.
        m_ignorableNext = false;
    }

    void setDestination(Destination destination) { state().destination = destination; }

    // Tries the meanings of a word in order: binary data, destinations, Unicode, then the font,
    // colour and style tables, and last the body. The early returns matter, because they keep the
    // words of a table entry from changing the document's own formatting.
    void handleWord(const QByteArray& word, bool hasParameter, int value, bool groupStart) {
        if (m_stack.empty())
            throw damaged();
        // Taken and cleared at once, so that \* counts for one word.
        const bool ignorable = m_ignorableNext;
        m_ignorableNext = false;
        GroupState& s = state();

        // Picture data may hold \bin; everything else in a skipped group is ignored.
        if (word == "bin") {
            // Done even in a skipped group: the raw bytes may hold braces, which would otherwise
            // be read as groups.
            readBinary(hasParameter ? value : 0);
            return;
        }
        if (s.destination == Destination::Skip)
            return;

        // Destinations.
        if (groupStart) {
            if (word == "fonttbl") {
                setDestination(Destination::FontTable);
                return;
            }
            if (word == "colortbl") {
                setDestination(Destination::ColorTable);
                // -1 marks a part that has not been given, which finishColor() tells apart from 0.
                m_colorRed = m_colorGreen = m_colorBlue = m_colorAlpha = -1;
                return;
            }
            if (word == "stylesheet") {
                setDestination(Destination::StyleSheet);
                return;
            }
            // An entry such as {\*\cs10 ...} is caught here, because the test for ignorable words
            // further down would skip it.
            if (word == "cs" && s.destination == Destination::StyleEntry) {
                m_styleIndex = value;
                m_styleIsCharacter = true;
                return;
            }
            if (word == "fldinst") {
                setDestination(Destination::FieldInstruction);
                m_fieldInstruction.clear();
                return;
            }
            // These groups hold body content and keep the destination they inherited. The test
            // comes before the one for ignorable words so that a picture inside {\*\shppict ...}
            // is kept.
            if (word == "fldrslt" || word == "field" || word == "shppict" || word == "result") {
                return; // transparent
            }
            if (word == "pict") {
                setDestination(Destination::Picture);
                m_picture = PictureState();
                return;
            }
            if (word == "NeXTGraphic") {
                setDestination(Destination::AttachmentName);
                m_attachmentName.clear();
                return;
            }
            // A listed word skips its group, and so does an unknown word after \*. An unknown word
            // without \* is ignored by itself, and the group's text is still read.
            if (ignorable || isSkippedDestination(word)) {
                setDestination(Destination::Skip);
                return;
            }
        } else if (ignorable) {
            setDestination(Destination::Skip);
            return;
        }

        // Unicode characters count in every destination that holds text (font and file names too).
        if (word == "uc") {
            s.unicodeSkip = std::clamp(value, 0, 16);
            return;
        }
        if (word == "u") {
            const int unit = value < 0 ? value + 65536 : value;
            appendText(QString(QChar(char16_t(std::clamp(unit, 0, 0xFFFF)))));
            m_skip = s.unicodeSkip;
            return;
        }
        if (s.destination == Destination::Picture) {
            pictureWord(word, value);
            return;
        }
        if (s.destination == Destination::AttachmentName) {
            m_attachmentNameDone = true; // \width, \height and the like follow the name
            return;
        }
        if (s.destination == Destination::FontEntry || s.destination == Destination::FontTable) {
            if (word == "f") {
                m_fontIndex = value;
                // Each \f starts a new entry, so the charset of an earlier font must not carry
                // over.
                m_fontCharset = -1;
            } else if (word == "fcharset") {
                m_fontCharset = value;
            } else if (word == "bin") {
            }
            return;
        }
        if (s.destination == Destination::ColorTable) {
            if (word == "red")
                m_colorRed = std::clamp(value, 0, 255);
            else if (word == "green")
                m_colorGreen = std::clamp(value, 0, 255);
            else if (word == "blue")
                m_colorBlue = std::clamp(value, 0, 255);
            else if (word == "tlalpha")
                m_colorAlpha = std::clamp(value, 0, 255);
            return;
        }
        if (s.destination == Destination::StyleSheet)
            return;
        if (s.destination == Destination::StyleEntry) {
            styleEntryWord(word, hasParameter, value);
            return;
        }

        // Document.
        if (word == "ansicpg") {
            m_documentEncoding = encodingForCodePage(value);
        } else if (word == "mac") {
            m_documentEncoding = TextEncoding::fromIdentifier(EncodingId::MacRoman);
        } else if (word == "pc") {
            m_documentEncoding = encodingForCodePage(437);
        } else if (word == "pca") {
            m_documentEncoding = encodingForCodePage(850);
        } else if (word == "deff") {
            m_defaultFont = value;
            // In the outermost group the font in force changes too, so text that names no font
            // uses the default one.
            if (m_stack.size() == 1)
                s.chars.font = value;
        }
        // Characters.
        else if (word == "par" || word == "sect" || word == "page") {
            // Field instructions also get this far, and a break inside one must not end a body
            // paragraph. Section and page breaks become plain paragraph ends.
            if (s.destination == Destination::Text)
                endParagraph(true);
        } else if (word == "line") {
            // U+2028 breaks the line but leaves the paragraph open.
            appendText(QString(QChar(0x2028)));
        } else if (word == "tab") {
            appendText(QStringLiteral("\t"));
        } else if (word == "emdash") {
            appendText(QString(QChar(0x2014)));
        } else if (word == "endash") {
            appendText(QString(QChar(0x2013)));
        } else if (word == "emspace") {
            appendText(QString(QChar(0x2003)));
        } else if (word == "enspace") {
            appendText(QString(QChar(0x2002)));
        } else if (word == "bullet") {
            appendText(QString(QChar(0x2022)));
        } else if (word == "lquote") {
            appendText(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            appendText(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            appendText(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            appendText(QString(QChar(0x201D)));
        } else if (word == "zwj") {
            appendText(QString(QChar(0x200D)));
        } else if (word == "zwnj") {
            appendText(QString(QChar(0x200C)));
        }
        // Styles of the style sheet.
        else if (word == "s") {
            // A paragraph style: its formatting, then what the paragraph sets itself.
            if (const auto style = m_styles.constFind(value); style != m_styles.cend()) {
                // The style replaces all formatting except what belongs to the place: whether the
                // paragraph is in a table, and the link of an enclosing field. An unknown style
                // number changes nothing.
                const bool inTable = s.para.inTable;
                s.para = style->para;
                s.para.inTable = inTable;
                const QUrl link = s.chars.link;
                s.chars = style->chars;
                s.chars.link = link;
            }
        } else if (word == "cs") {
            // A character style adds what it sets to the formatting in force.
            if (const auto style = m_characterStyles.constFind(value); style != m_characterStyles.cend())
                overlayCharacterStyle(s.chars, *style);
        } else if (formatWord(s.chars, s.para, word, hasParameter, value)) {
            // Character or paragraph formatting.
        }
        // Tables.
        else if (word == "intbl") {
            s.para.inTable = true;
        } else if (word == "trowd") {
            // A row without its own \trowd keeps the layout of the row before, merge marks
            // included.
            m_cellDefinitions.clear();
            m_pendingCell = CellDefinition();
        } else if (word == "clmgf") {
            m_pendingCell.mergeFirst = true;
        } else if (word == "clmrg") {
            m_pendingCell.merged = true;
        } else if (word == "clvmgf") {
            m_pendingCell.verticalFirst = true;
        } else if (word == "clvmrg") {
            m_pendingCell.verticalMerged = true;
        } else if (word == "cellx") {
            if (m_cellDefinitions.size() >= m_limits.maxTableColumns)
                throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("The RTF table has too many columns."));
            // The marks read since the last \cellx go to this cell, and the next one starts
            // without marks. The cell's right edge, given by the number, is not kept.
            m_cellDefinitions.append(m_pendingCell);
            m_pendingCell = CellDefinition();
        } else if (word == "cell") {
            endCell();
        } else if (word == "row") {
            endRow();
        }
    }

    // Character and paragraph formatting, in the text and in the style sheet alike; false for any other word.
    bool formatWord(CharState& chars, ParaState& para, const QByteArray& word, bool hasParameter, int value) const {
        // A switch is on when it stands alone or has a number other than 0: \b is on, \b0 is off.
        const bool on = !hasParameter || value != 0;
        if (word == "plain") {
            chars = CharState();
            chars.font = m_defaultFont;
        } else if (word == "f") {
            chars.font = value;
        } else if (word == "fs") {
            chars.halfPoints = std::clamp(value, 0, 32000);
        } else if (word == "b") {
            chars.bold = on;
            // \b clears an exact weight, so \tlweight has an effect only when it comes after \b.
            chars.weight = 0;
        } else if (word == "tlweight") {
            chars.weight = std::clamp(value, 0, 1000);
        } else if (word == "i") {
            chars.italic = on;
        } else if (word == "ul") {
            chars.underline = on ? UnderlineStyle::Single : UnderlineStyle::None;
        } else if (word == "ulnone") {
            chars.underline = UnderlineStyle::None;
        } else if (word == "ulw") {
            chars.underline = UnderlineStyle::Single | UnderlineStyle::ByWord;
        } else if (word == "uldb") {
            chars.underline = UnderlineStyle::Double;
        } else if (word == "ulth") {
            chars.underline = UnderlineStyle::Thick;
        } else if (word == "uld") {
            chars.underline = UnderlineStyle::Single | UnderlineStyle::PatternDot;
        } else if (word == "uldash") {
            chars.underline = UnderlineStyle::Single | UnderlineStyle::PatternDash;
        } else if (word == "uldashd") {
            chars.underline = UnderlineStyle::Single | UnderlineStyle::PatternDashDot;
        } else if (word == "uldashdd") {
            chars.underline = UnderlineStyle::Single | UnderlineStyle::PatternDashDotDot;
        } else if (word == "ulthd") {
            chars.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDot;
        } else if (word == "ulthdash") {
            chars.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDash;
        } else if (word == "ulthdashd") {
            chars.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDashDot;
        } else if (word == "ulthdashdd") {
            chars.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDashDotDot;
        } else if (word == "ulc") {
            chars.underlineColor = value;
        } else if (word == "strike") {
            chars.strike = on ? UnderlineStyle::Single : UnderlineStyle::None;
        } else if (word == "striked") {
            chars.strike = on ? UnderlineStyle::Double : UnderlineStyle::None;
        } else if (word == "cf") {
            chars.foreground = value;
        } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
            chars.background = value;
        } else if (word == "super") {
            chars.superscript = on ? 1 : 0;
        } else if (word == "sub") {
            chars.superscript = on ? -1 : 0;
        } else if (word == "nosupersub") {
            chars.superscript = 0;
        } else if (word == "up") {
            // The offset is in half points, so the 6 used when no number is given means 3 points.
            chars.baselineHalfPoints = hasParameter ? value : 6;
        } else if (word == "dn") {
            chars.baselineHalfPoints = -(hasParameter ? value : 6);
        }
        else if (word == "pard") {
            // This clears inTable as well, so a cell paragraph needs its \intbl after \pard.
            para = ParaState();
        } else if (word == "slleading") {
            para.leadingTwips = value;
        } else if (word == "pardeftab") {
            para.defaultTabTwips = std::max(value, 0);
        } else if (word == "tltail") {
            para.tailTwips = std::max(value, 0);
        } else if (word == "ql") {
            para.alignment = TextAlignment::Left;
        } else if (word == "qr") {
            para.alignment = TextAlignment::Right;
        } else if (word == "qc") {
            para.alignment = TextAlignment::Center;
        } else if (word == "qj") {
            para.alignment = TextAlignment::Justified;
        } else if (word == "qn" || word == "qnatural") {
            para.alignment = TextAlignment::Natural;
        } else if (word == "li") {
            para.leftTwips = value;
        } else if (word == "fi") {
            para.firstTwips = value;
        } else if (word == "ri") {
            para.rightTwips = value;
        } else if (word == "sb") {
            para.beforeTwips = value;
        } else if (word == "sa") {
            para.afterTwips = value;
        } else if (word == "sl") {
            para.lineTwips = value;
        } else if (word == "slmult") {
            para.lineMultiple = on;
        } else if (word == "tqr") {
            para.pendingTabAlignment = TextAlignment::Right;
        } else if (word == "tqc") {
            para.pendingTabAlignment = TextAlignment::Center;
        } else if (word == "tqdec") {
            para.pendingTabAlignment = TextAlignment::Right;
            para.pendingTabDecimal = true;
        } else if (word == "tx" || word == "tb") {
            // Twips become points here: \tx720 sets a stop at 36. After 256 stops further ones are
            // dropped, but the pending kind is still reset below so that it does not reach a later
            // stop.
            if (para.tabs.size() < 256)
                para.tabs.append(TextTab{para.pendingTabAlignment, value / 20.0, para.pendingTabDecimal});
            para.pendingTabAlignment = TextAlignment::Left;
            para.pendingTabDecimal = false;
        } else {
            // handleWord() then goes on to the table words, and styleEntryWord() leaves the word
            // out of the style.
            return false;
        }
        return true;
    }

    // --- The style sheet

    // A style's own words are kept and replayed over its base's formatting once the sheet is read, since a base
    // may come after the styles built on it.
    void styleEntryWord(const QByteArray& word, bool hasParameter, int value) {
        // Words in a group inside the entry belong to that group.
        if (m_stack.size() < 2 || m_stack[m_stack.size() - 2].destination != Destination::StyleSheet)
            return;
        if (word == "s" || word == "cs") {
            m_styleIndex = value;
            m_styleIsCharacter = word == "cs";
        } else if (word == "ds" || word == "ts") {
            m_styleIndex = -1; // section and table styles are not kept
        } else if (word == "sbasedon") {
            m_styleDefinition.base = value;
        } else if (m_styleDefinition.words.size() < 256) {
            // The word is tried on throwaway states just to learn whether it is formatting; what
            // counts is the word itself, kept for the replay.
            CharState chars;
            ParaState para;
            if (formatWord(chars, para, word, hasParameter, value))
                m_styleDefinition.words.append({word, hasParameter, value});
        }
    }

    // Each style's formatting: its base's, then its own. Each style is resolved once, bases by walking the chain,
    // so a long chain costs no more than its length; a chain ends at a missing base or where it comes back on itself.
    QHash<int, ResolvedStyle> resolveStyles(const QMap<int, StyleDefinition>& definitions) const {
        QHash<int, ResolvedStyle> resolved;
        resolved.reserve(definitions.size());
        QList<int> chain;
        QSet<int> onChain;
        // For style 1 based on 3, the pass for 1 gathers the chain 1, 3 and resolves 3 before 1.
        // The pass for 3 then finds it resolved and has nothing left to do.
        for (auto it = definitions.cbegin(); it != definitions.cend(); ++it) {
            chain.clear();
            onChain.clear();
            int current = it.key();
            while (!resolved.contains(current) && !onChain.contains(current)) {
                const auto definition = definitions.constFind(current);
                if (definition == definitions.cend())
                    break;
                chain.append(current);
                onChain.insert(current);
                current = definition->base;
            }
            ResolvedStyle style;
            // When the walk stopped at a resolved style, the chain builds on that. When the base
            // is missing or the chain loops, it starts from plain formatting with the default
            // font.
            if (const auto base = resolved.constFind(current); base != resolved.cend()) {
                style = *base;
            } else {
                style.chars.font = m_defaultFont;
            }
            // The chain runs from the style up to its base, so it is replayed backwards to let
            // each style override the one below it. The running result is stored at each step.
            for (qsizetype i = chain.size() - 1; i >= 0; --i) {
                for (const StyleWord& word : definitions.value(chain[i]).words) {
                    formatWord(style.chars, style.para, word.word, word.hasParameter, word.value);
                    // The bits build on those copied from the base, so inherited settings count as
                    // set by this style too.
                    style.characterFields |= characterFieldsOf(word.word);
                }
                resolved.insert(chain[i], style);
            }
        }
        return resolved;
    }

    // One bit for each part of CharState that a style can set. The link has none, because it comes
    // from fields.
    enum CharacterField : unsigned {
        FontField = 1 << 0,
        SizeField = 1 << 1,
        WeightField = 1 << 2,
        ItalicField = 1 << 3,
        UnderlineField = 1 << 4,
        UnderlineColorField = 1 << 5,
        StrikeField = 1 << 6,
        ForegroundField = 1 << 7,
        BackgroundField = 1 << 8,
        SuperscriptField = 1 << 9,
        BaselineField = 1 << 10,
        // Sets bits 0 to 10, which is every field above. A new field needs the next bit and a
        // larger shift here.
        AllCharacterFields = (1 << 11) - 1,
    };

    // What part of the character formatting a word sets; 0 for paragraph words.
    static unsigned characterFieldsOf(const QByteArray& word) {
        // \plain puts each part back to its default, so a character style that holds it overrides
        // them all.
        if (word == "plain")
            return AllCharacterFields;
        if (word == "f")
            return FontField;
        if (word == "fs")
            return SizeField;
        if (word == "b" || word == "tlweight")
            return WeightField;
        if (word == "i")
            return ItalicField;
        if (word == "ulc")
            return UnderlineColorField;
        if (word.startsWith("ul"))
            return UnderlineField;
        if (word == "strike" || word == "striked")
            return StrikeField;
        if (word == "cf")
            return ForegroundField;
        if (word == "cb" || word == "highlight" || word == "chcbpat")
            return BackgroundField;
        if (word == "super" || word == "sub" || word == "nosupersub")
            return SuperscriptField;
        if (word == "up" || word == "dn")
            return BaselineField;
        return 0;
    }

    // Copies the parts the style sets and leaves the others as the text had them. Copying the
    // whole state would undo formatting the style does not mention.
    static void overlayCharacterStyle(CharState& chars, const ResolvedStyle& style) {
        const unsigned fields = style.characterFields;
        const CharState& from = style.chars;
        if (fields & FontField)
            chars.font = from.font;
        if (fields & SizeField)
            chars.halfPoints = from.halfPoints;
        if (fields & WeightField) {
            // Bold and the exact weight share one bit, since attributesFor() needs both to choose
            // the weight.
            chars.bold = from.bold;
            chars.weight = from.weight;
        }
        if (fields & ItalicField)
            chars.italic = from.italic;
        if (fields & UnderlineField)
            chars.underline = from.underline;
        if (fields & UnderlineColorField)
            chars.underlineColor = from.underlineColor;
        if (fields & StrikeField)
            chars.strike = from.strike;
        if (fields & ForegroundField)
            chars.foreground = from.foreground;
        if (fields & BackgroundField)
            chars.background = from.background;
        if (fields & SuperscriptField)
            chars.superscript = from.superscript;
        if (fields & BaselineField)
            chars.baselineHalfPoints = from.baselineHalfPoints;
    }

    // --- Text

    void readText() {
        // Takes everything up to the next brace, backslash or line break, then passes it on byte
        // by byte, since the skip count and the destination decide about each byte.
        const qsizetype start = m_pos;
        while (m_pos < m_input.size()) {
            const char c = m_input[m_pos];
            if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
                break;
            ++m_pos;
        }
        const QByteArray bytes = m_input.mid(start, m_pos - start);
        for (const char byte : bytes)
            appendByte(byte);
    }

    // Takes a byte from plain text or a \' escape. Picture digits and colour separators are
    // handled at once, while the rest waits in m_pendingBytes to be decoded in one batch.
    void appendByte(char byte) {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        const Destination destination = state().destination;
        if (destination == Destination::Picture) {
            pictureHex(byte);
            return;
        }
        if (destination == Destination::Skip)
            return;
        if (destination == Destination::ColorTable) {
            // The colour parts arrive as control words; in the text only the semicolon that ends a
            // colour matters.
            if (byte == ';')
                finishColor();
            return;
        }
        const TextEncoding encoding = currentEncoding();
        // A batch is decoded with a single encoding, so a change of encoding has to end it.
        if (!m_pendingBytes.isEmpty() && !(m_pendingEncoding == encoding))
            flushBytes();
        m_pendingEncoding = encoding;
        m_pendingBytes.append(byte);
    }

    // The encoding of the font in force when that font is known and has a valid one, otherwise the
    // document's.
    TextEncoding currentEncoding() const {
        if (m_stack.empty())
            return m_documentEncoding;
        const auto it = m_fonts.find(m_stack.back().chars.font);
        if (it != m_fonts.end() && it->encoding.isValid())
            return it->encoding;
        return m_documentEncoding;
    }

    // Decodes the waiting bytes and writes them with the formatting in force at the time of the
    // call. Code that changes the formatting or the group must therefore call this first, or
    // earlier text would take the new formatting. Waiting this long keeps multi-byte characters
    // whole.
    void flushBytes() {
        if (m_pendingBytes.isEmpty())
            return;
        const QByteArray bytes = m_pendingBytes;
        m_pendingBytes.clear();
        // ASCII reads the same in every code page the documents use.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        // Unicode encodings do not take the shortcut, because in them a byte below 0x80 can be
        // part of a wider unit.
        QString text =
            ascii && !m_pendingEncoding.isUnicode() ? QString::fromLatin1(bytes) : m_pendingEncoding.decode(bytes);
        if (text.isNull()) {
            // Bytes the code page does not map: decode one by one, replacing what fails.
            text.clear();
            for (const char byte : bytes) {
                const QString one = m_pendingEncoding.decode(QByteArray(1, byte));
                text += one.isEmpty() ? QString(QChar(0xFFFD)) : one;
            }
        }
        appendDecoded(text);
    }

    void appendText(const QString& text) {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        flushBytes();
        appendDecoded(text);
    }

    // Sends decoded text to the body, a font name, a field instruction or an attachment name,
    // depending on the innermost group.
    void appendDecoded(const QString& text) {
        if (text.isEmpty() || m_stack.empty())
            return;
        GroupState& s = state();
        switch (s.destination) {
        case Destination::Text:
            break;
        case Destination::FontEntry:
        case Destination::FontTable:
            m_fontName += text;
            // The semicolon ends an entry even without a group of its own, as in {\fonttbl\f0
            // A;\f1 B;}.
            if (m_fontName.contains(u';'))
                finishFontEntry();
            return;
        case Destination::FieldInstruction:
            // The size is tested before adding, so the last piece may go past 4096.
            if (m_fieldInstruction.size() < 4096)
                m_fieldInstruction += text;
            return;
        case Destination::AttachmentName:
            if (!m_attachmentNameDone && m_attachmentName.size() < 1024)
                m_attachmentName += text;
            return;
        default:
            // Style names and stray characters in a picture or the colour table end here and are
            // dropped.
            return;
        }
        QString piece = text;
        if (s.swallowNextCharacter) {
            s.swallowNextCharacter = false;
            // Only these two characters count as the placeholder. Other text is kept whole, but
            // the flag is used up either way.
            if (piece[0] == QChar(0x00AC) || piece[0] == QChar(AttachmentCharacter))
                piece.remove(0, 1);
            if (piece.isEmpty())
                return;
        }
        emitText(piece, attributesFor(s.chars));
    }

    // Adds text and the run that covers it. Equal attributes extend the last run, so m_runs covers
    // m_text in order and without gaps, which build() relies on.
    void emitText(const QString& text, const TextAttributes& attributes) {
        // Tested before the text is added, so m_text never grows past the limit.
        if (m_text.size() + text.size() > m_limits.maxTextLength)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("The RTF text is too long to read."));
        const int start = int(m_text.size());
        m_text += text;
        if (!m_runs.isEmpty() && m_runs.last().attributes == attributes)
            m_runs.last().range.length += int(text.size());
        else
            m_runs.append(AttributeRun{TextRange(start, int(text.size())), attributes});
    }

    // Turns a character state into attributes and remembers the last result, since pieces of text
    // in a row often share their formatting. The result also depends on the font and colour
    // tables, so finishFontEntry() and finishColor() drop it when they add an entry.
    TextAttributes attributesFor(const CharState& chars) {
        if (m_cachedAttributes && m_cachedState == chars)
            return *m_cachedAttributes;
        TextAttributes attributes;
        if (auto it = m_fonts.find(chars.font); it != m_fonts.end() && !it->name.isEmpty())
            attributes.insert(TextAttribute::FontFamily, it->name);
        if (chars.halfPoints > 0)
            attributes.insert(TextAttribute::FontSize, chars.halfPoints / 2.0);
        // An exact weight wins over \b. The normal weight adds no attribute, even when bold is
        // set, and \b without an exact weight gives Bold.
        if (chars.weight > 0 && chars.weight != int(QFont::Normal))
            attributes.insert(TextAttribute::FontWeight, chars.weight);
        else if (chars.bold && chars.weight == 0)
            attributes.insert(TextAttribute::FontWeight, int(QFont::Bold));
        if (chars.italic)
            attributes.insert(TextAttribute::Italic, true);
        if (chars.underline != UnderlineStyle::None)
            attributes.insert(TextAttribute::Underline, chars.underline);
        // A colour without an underline would have no effect, so it is left out.
        if (const QColor color = colorAt(chars.underlineColor); color.isValid() && chars.underline)
            attributes.insert(TextAttribute::UnderlineColor, color);
        if (chars.strike != UnderlineStyle::None)
            attributes.insert(TextAttribute::Strikethrough, chars.strike);
        if (const QColor color = colorAt(chars.foreground); color.isValid())
            attributes.insert(TextAttribute::ForegroundColor, color);
        if (const QColor color = colorAt(chars.background); color.isValid())
            attributes.insert(TextAttribute::BackgroundColor, color);
        if (chars.superscript != 0)
            attributes.insert(TextAttribute::Superscript, chars.superscript);
        if (chars.baselineHalfPoints != 0)
            attributes.insert(TextAttribute::BaselineOffset, chars.baselineHalfPoints / 2.0);
        if (chars.link.isValid() && !chars.link.isEmpty())
            attributes.insert(TextAttribute::Link, chars.link);
        m_cachedState = chars;
        m_cachedAttributes = attributes;
        return attributes;
    }

    // Number 0 and numbers outside the table give an invalid colour, for which attributesFor()
    // adds nothing.
    QColor colorAt(int index) const {
        if (index <= 0 || index >= m_colors.size())
            return {};
        return m_colors[index];
    }

    // --- Tables of the header

    void finishFontEntry() {
        QString name = m_fontName;
        m_fontName.clear();
        // After a semicolon has ended the entry, the closing brace calls this again. The number is
        // then -1, and only the leftover name is cleared.
        if (m_fontIndex < 0)
            return;
        const qsizetype semicolon = name.indexOf(u';');
        if (semicolon >= 0)
            name.truncate(semicolon);
        name = name.trimmed();
        // The first entry for a number wins, and at most 4096 fonts are kept.
        if (m_fonts.size() < 4096 && !m_fonts.contains(m_fontIndex)) {
            // An unlisted charset takes the document's encoding as it stands now, so a later
            // \ansicpg does not change this font.
            FontEntry entry{name, m_fontCharset >= 0 ? encodingForCharset(m_fontCharset, m_documentEncoding)
                                                     : TextEncoding()};
            m_fonts.insert(m_fontIndex, entry);
            m_cachedAttributes.reset();
        }
        m_fontIndex = -1;
        m_fontCharset = -1;
    }

    // Ends a colour at its semicolon. Its place in the list is its number, so an empty entry must
    // be added as well: in ";\red255\green0\blue0;" number 0 is automatic and number 1 is red.
    void finishColor() {
        if (m_colors.size() >= 4096)
            return;
        // If at least one part was given, a missing one counts as 0, and a missing alpha means
        // opaque.
        if (m_colorRed < 0 && m_colorGreen < 0 && m_colorBlue < 0)
            m_colors.append(QColor()); // "auto"
        else
            m_colors.append(QColor(std::max(m_colorRed, 0), std::max(m_colorGreen, 0), std::max(m_colorBlue, 0),
                                   m_colorAlpha < 0 ? 255 : m_colorAlpha));
        m_colorRed = m_colorGreen = m_colorBlue = m_colorAlpha = -1;
        m_cachedAttributes.reset();
    }

    // --- Fields

    static QUrl linkFromInstruction(const QString& instruction) {
        // The quoted form is tried first, with or without the \l switch. Without quotes, the text
        // up to the next white space is taken.
        static const QRegularExpression hyperlink(QStringLiteral("^\\s*HYPERLINK\\s+(?:\\\\l\\s+)?\"([^\"]*)\""),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression bare(QStringLiteral("^\\s*HYPERLINK\\s+(\\S+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch match = hyperlink.match(instruction);
        if (!match.hasMatch())
            match = bare.match(instruction);
        if (!match.hasMatch())
            return {};
        const QUrl url(match.captured(1), QUrl::TolerantMode);
        // Without a usable address the result is an empty URL, and attributesFor() then adds no
        // link.
        return url.isValid() ? url : QUrl();
    }

    // --- Pictures and attachments

    struct PictureState {
        QByteArray data;
        // Used when no word names the kind of picture.
        QString extension = QStringLiteral("pict");
        // The first hex digit of a byte, held until the second arrives; -1 when none is waiting.
        int nibble = -1;
    };

    // Only the kind of picture is used, as the extension of its file name. Other words, such as
    // the sizes, are ignored.
    void pictureWord(const QByteArray& word, int) {
        if (word == "pngblip")
            m_picture.extension = QStringLiteral("png");
        else if (word == "jpegblip")
            m_picture.extension = QStringLiteral("jpg");
        else if (word == "macpict")
            m_picture.extension = QStringLiteral("pict");
        else if (word == "emfblip")
            m_picture.extension = QStringLiteral("emf");
        else if (word == "wmetafile")
            m_picture.extension = QStringLiteral("wmf");
        else if (word == "dibitmap" || word == "wbitmap")
            m_picture.extension = QStringLiteral("bmp");
    }

    // Joins hex digits in pairs: 8 and then 9 give the byte 0x89. Blanks may stand between digits,
    // and parse() has already dropped the line breaks; any other character is damage.
    void pictureHex(char c) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c == ' ' || c == '\t')
            return;
        else
            throw damaged();
        if (m_picture.nibble < 0) {
            m_picture.nibble = value;
            return;
        }
        // Tested before the byte is added, so a picture of exactly the largest size is still
        // accepted.
        if (m_picture.data.size() >= m_limits.maxPictureSize)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("A picture in the RTF text is too large."));
        m_picture.data.append(char(m_picture.nibble << 4 | value));
        m_picture.nibble = -1;
    }

    // Moves past the raw bytes in one step so that they are never read as RTF. They are kept only
    // inside a picture and dropped elsewhere.
    void readBinary(int length) {
        // Comparing with the bytes that remain, rather than adding to m_pos, leaves no sum that
        // could overflow.
        if (length < 0 || length > m_input.size() - m_pos)
            throw damaged();
        if (length > m_limits.maxPictureSize)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("A picture in the RTF text is too large."));
        if (!m_stack.empty() && state().destination == Destination::Picture)
            m_picture.data.append(m_input.constData() + m_pos, length);
        m_pos += length;
    }

    // Runs after the picture's group has closed, so the attachment takes the formatting of the
    // enclosing group. A picture without data leaves no trace in the text.
    void finishPicture() {
        if (m_picture.data.isEmpty())
            return;
        ++m_pictureCount;
        // The number counts all pictures, whatever their kind: the first may be image.png and the
        // second image 2.jpg.
        const QString name = m_pictureCount == 1
                                 ? QStringLiteral("image.%1").arg(m_picture.extension)
                                 : QStringLiteral("image %1.%2").arg(m_pictureCount).arg(m_picture.extension);
        emitAttachment(TextAttachment(name, m_picture.data));
        m_picture = PictureState();
    }

    void finishAttachment() {
        const QString name = m_attachmentName.trimmed();
        m_attachmentName.clear();
        // Reset here so that the next attachment can collect its name.
        m_attachmentNameDone = false;
        TextAttachment attachment;
        // The resolver supplies the attachment for a name. Without a resolver or a name, the
        // attachment stays as it is by default, apart from the name.
        if (m_resolver && !name.isEmpty())
            attachment = m_resolver(name);
        // A result without a name, including the default one, takes the name from the text.
        if (attachment.fileName().isEmpty())
            attachment.setFileName(name);
        emitAttachment(attachment);
        // The text of the enclosing group holds a stand-in character for the attachment.
        if (!m_stack.empty())
            state().swallowNextCharacter = true;
    }

    void emitAttachment(const TextAttachment& attachment) {
        if (m_stack.empty())
            return;
        flushBytes();
        // Only body text carries attachments.
        for (const GroupState& group : m_stack) {
            // The check covers each open group and not just the innermost, so a picture anywhere
            // inside a font table, a style or a skipped group is dropped.
            if (group.destination != Destination::Text && group.destination != Destination::Picture &&
                group.destination != Destination::AttachmentName)
                return;
        }
        TextAttributes attributes = attributesFor(state().chars);
        attributes.insert(TextAttribute::Attachment, QVariant::fromValue(attachment));
        // One character stands in the text for the attachment, which gives the attribute a place
        // to sit on.
        emitText(QString(QChar(AttachmentCharacter)), attributes);
    }

    // --- Paragraphs and tables

    ParagraphStyle paragraphStyle(const ParaState& para) const {
        ParagraphStyle style;
        style.alignment = para.alignment;
        style.headIndent = para.leftTwips / 20.0;
        // \fi counts from \li, while the style counts both from the margin: \li720\fi-360 gives a
        // head indent of 36 and a first line at 18.
        style.firstLineHeadIndent = (para.leftTwips + para.firstTwips) / 20.0;
        // A tail from the leading margin wins over \ri. \ri is turned negative, since negative
        // means measured from the trailing margin: \ri720 gives -36.
        style.tailIndent = para.tailTwips > 0 ? para.tailTwips / 20.0
                           : para.rightTwips == 0 ? 0.0
                                                  : -para.rightTwips / 20.0;
        style.lineSpacing = para.leadingTwips / 20.0;
        style.defaultTabInterval = para.defaultTabTwips / 20.0;
        style.paragraphSpacingBefore = para.beforeTwips / 20.0;
        style.paragraphSpacing = para.afterTwips / 20.0;
        // \sl360 with \slmult1 means 1.5 lines, \sl360 alone at least 18 points, and \sl-360
        // exactly 18 points. A negative value is exact even with \slmult1.
        if (para.lineTwips != 0) {
            if (para.lineMultiple && para.lineTwips > 0) {
                style.lineHeightMultiple = para.lineTwips / 240.0;
            } else if (para.lineTwips > 0) {
                style.minimumLineHeight = para.lineTwips / 20.0;
            } else {
                style.minimumLineHeight = style.maximumLineHeight = -para.lineTwips / 20.0;
            }
        }
        style.tabStops = para.tabs;
        return style;
    }

    // Ends the paragraph at the current position; with a terminator, writes "\n" first.
    void endParagraph(bool terminate, bool isCell = false) {
        // The waiting text still belongs to this paragraph, so it must be in m_text before the end
        // is taken.
        flushBytes();
        if (m_stack.empty() && terminate)
            return;
        const ParaState para = m_stack.empty() ? ParaState() : state().para;
        if (terminate)
            emitText(QStringLiteral("\n"), m_stack.empty() ? TextAttributes() : attributesFor(state().chars));
        const int end = int(m_text.size());
        // Without a terminator, an empty rest is no paragraph. With one, even an empty line is
        // recorded, since its line break is text.
        if (end == m_paragraphStart && !terminate)
            return;
        ParagraphRecord record{m_paragraphStart, end, paragraphStyle(para), -1, nullptr};
        if (para.inTable || isCell) {
            ensureTable();
            record.table = m_table;
            record.cell = currentCellRecord();
        } else if (m_table) {
            // The first paragraph outside a table closes the open one, so rows that come later
            // start a table of their own.
            finishTable();
        }
        m_paragraphs.append(record);
        m_paragraphStart = end;
    }

    // Opens a table at its first paragraph or \cell, counting rows and cells from 0. It does
    // nothing when one is already open.
    void ensureTable() {
        if (m_table)
            return;
        m_table = std::make_shared<TextTable>();
        m_cells.clear();
        m_row = 0;
        m_cellIndex = 0;
        m_rowCellRecord.clear();
        m_currentCell = -1;
    }

    // The record of the cell being filled, made when its first paragraph ends.
    int currentCellRecord() {
        // Further paragraphs of the same cell share its record.
        if (m_currentCell >= 0)
            return m_currentCell;
        const int column = m_cellIndex;
        m_cells.append(CellRecord{m_row, column, 1, 1});
        m_currentCell = int(m_cells.size()) - 1;
        // Entered by place in the row, so that a merged cell to the right or below can find the
        // cell that covers it.
        m_rowCellRecord.insert(column, m_currentCell);
        return m_currentCell;
    }

    // Ends a cell at \cell. A covered cell adds to the span of the one covering it and writes no
    // text. Each other cell ends as a paragraph, so an empty one still gets a line break that
    // carries its table block.
    void endCell() {
        if (m_stack.empty())
            return;
        ensureTable();
        // Cells beyond the last \cellx count as not merged.
        const CellDefinition definition =
            m_cellIndex < m_cellDefinitions.size() ? m_cellDefinitions[m_cellIndex] : CellDefinition();
        // A cell marked as merged that holds text is kept as a cell of its own, because its text
        // would otherwise have no place.
        const bool empty = int(m_text.size()) == m_paragraphStart && m_currentCell < 0;
        if (definition.merged && empty) {
            // Covered by the cell to its left.
            if (const int left = m_rowCellRecord.value(m_cellIndex - 1, -1); left >= 0) {
                m_cells[left].columnSpan += 1;
                // The covered place points to the same record, so a third merged cell finds it
                // too, and the span goes from 1 to 2 to 3.
                m_rowCellRecord.insert(m_cellIndex, left);
            }
        } else if (definition.verticalMerged && empty) {
            // Covered by the cell above.
            if (const int above = m_previousRowCellRecord.value(m_cellIndex, -1); above >= 0) {
                m_cells[above].rowSpan += 1;
                // Entered for this row as well: endRow() hands the map on, so the row below can
                // extend the same cell.
                m_rowCellRecord.insert(m_cellIndex, above);
            }
        } else {
            // \cell makes a table cell even without \intbl, and text that follows in the same
            // group then counts as part of the table.
            state().para.inTable = true;
            endParagraph(true, true);
        }
        // The next paragraph to end starts a new record.
        m_currentCell = -1;
        ++m_cellIndex;
        // The widest row so far sets the number of columns.
        m_table->numberOfColumns = std::max(m_table->numberOfColumns, m_cellIndex);
        if (m_cellIndex > m_limits.maxTableColumns)
            throw Failure(TextErrorCode::FileReadTooLarge, QStringLiteral("The RTF table has too many columns."));
    }

    void endRow() {
        if (!m_table)
            return;
        // A row may define more cells than it fills, so the definitions count too.
        m_table->numberOfColumns = std::max({m_table->numberOfColumns, m_cellIndex, int(m_cellDefinitions.size())});
        ++m_row;
        m_cellIndex = 0;
        m_currentCell = -1;
        // This row becomes the row above for vertical merges, and the next row starts with an
        // empty map.
        m_previousRowCellRecord = m_rowCellRecord;
        m_rowCellRecord.clear();
    }

    // Stores the open table. Tables go into the list in text order, and build() depends on that to
    // find each one by counting.
    void finishTable() {
        // Cells were recorded into m_paragraphs as they ended; the records keep the shared table.
        m_tables.append({m_table, m_cells});
        // A null table makes the next cell open a new one through ensureTable().
        m_table.reset();
        m_cells.clear();
        m_rowCellRecord.clear();
        m_previousRowCellRecord.clear();
    }

    // Gives each piece of text its final attributes. It must run after the parsing is done, when
    // the cell spans no longer change.
    AttributedString build() {
        if (m_table)
            finishTable();
        // Paragraph styles go into the runs: split runs at paragraph boundaries in one pass.
        QList<AttributeRun> runs;
        runs.reserve(m_runs.size() + m_paragraphs.size());
        qsizetype p = 0;
        int tableIndex = -1;
        std::shared_ptr<TextTable> lastTable;
        for (const AttributeRun& run : std::as_const(m_runs)) {
            int position = run.range.location;
            // A run over 0 to 10 with paragraphs ending at 4 and 10 becomes two runs, 0 to 4 and 4
            // to 10, each with the style of its own paragraph.
            while (position < run.range.end()) {
                // Runs and paragraphs are both in text order, so p only moves forward and the loop
                // stays linear.
                while (p < m_paragraphs.size() && m_paragraphs[p].end <= position)
                    ++p;
                int stop = run.range.end();
                TextAttributes attributes = run.attributes;
                if (p < m_paragraphs.size() && m_paragraphs[p].start <= position) {
                    const ParagraphRecord& paragraph = m_paragraphs[p];
                    stop = std::min(stop, paragraph.end);
                    ParagraphStyle style = paragraph.style;
                    if (paragraph.table) {
                        // A pointer that differs from the last one means the text has reached the
                        // next entry of m_tables.
                        if (paragraph.table != lastTable) {
                            lastTable = paragraph.table;
                            ++tableIndex;
                        }
                        // The spans are read here and not when the paragraph ended, because merged
                        // cells after it may have widened them.
                        const CellRecord cell = cellFor(tableIndex, paragraph.cell);
                        style.textBlocks.append(
                            TextTableBlock{paragraph.table, cell.row, cell.rowSpan, cell.column, cell.columnSpan});
                    }
                    if (!style.isDefault())
                        attributes.insert(TextAttribute::ParagraphStyle, QVariant::fromValue(style));
                } else if (p < m_paragraphs.size()) {
                    stop = std::min(stop, m_paragraphs[p].start);
                }
                runs.append(AttributeRun{TextRange(position, stop - position), attributes});
                position = stop;
            }
        }
        // Lone surrogates from \u do not make text.
        QString text = m_text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (text[i].isSurrogate())
                text[i] = QChar(0xFFFD);
        }
        return AttributedString::fromRuns(text, runs);
    }

    // Numbers outside the lists give a single cell at row 0, column 0.
    CellRecord cellFor(int tableIndex, int cell) const {
        if (tableIndex < 0 || tableIndex >= m_tables.size())
            return {};
        const QList<CellRecord>& cells = m_tables[tableIndex].second;
        return cell >= 0 && cell < cells.size() ? cells[cell] : CellRecord();
    }

    const QByteArray& m_input;
    const RtfReader::Limits& m_limits;
    const RtfReader::AttachmentResolver& m_resolver;
    qsizetype m_pos = 0;
    // The innermost group is last, and the first is the document itself.
    std::vector<GroupState> m_stack;
    // Whether the next control word can still choose its group's destination.
    bool m_groupStart = false;
    bool m_ignorableNext = false;
    int m_skip = 0;

    TextEncoding m_documentEncoding;
    // Bytes waiting to be decoded, all in m_pendingEncoding.
    QByteArray m_pendingBytes;
    TextEncoding m_pendingEncoding;

    QHash<int, FontEntry> m_fonts;
    int m_defaultFont = -1;
    int m_fontIndex = -1;
    int m_fontCharset = -1;
    QString m_fontName;

    // Indexed by colour number. Entry 0 keeps the numbering right but is never looked up.
    QList<QColor> m_colors;
    int m_colorRed = -1, m_colorGreen = -1, m_colorBlue = -1, m_colorAlpha = -1;

    QMap<int, StyleDefinition> m_paragraphDefinitions; // the style sheet as written, by number
    QMap<int, StyleDefinition> m_characterDefinitions;
    QHash<int, ResolvedStyle> m_styles; // paragraph styles with their bases applied
    QHash<int, ResolvedStyle> m_characterStyles;
    int m_styleIndex = -1; // the entry being read
    bool m_styleIsCharacter = false;
    StyleDefinition m_styleDefinition;

    QString m_fieldInstruction;
    PictureState m_picture;
    int m_pictureCount = 0;
    QString m_attachmentName;
    bool m_attachmentNameDone = false;

    QString m_text;
    QList<AttributeRun> m_runs;
    // The state that m_cachedAttributes was built from, with no meaning while that is empty.
    CharState m_cachedState;
    std::optional<TextAttributes> m_cachedAttributes;

    // Where the current paragraph begins in m_text. It equals the text length when nothing was
    // added since the last paragraph ended.
    int m_paragraphStart = 0;
    QList<ParagraphRecord> m_paragraphs;

    // The row layout since the last \trowd, by cell index.
    QList<CellDefinition> m_cellDefinitions;
    CellDefinition m_pendingCell;
    // The open table, or null between tables. Paragraph records share the object, so its column
    // count may still change after they are made.
    std::shared_ptr<TextTable> m_table;
    QList<CellRecord> m_cells;
    QList<QPair<std::shared_ptr<TextTable>, QList<CellRecord>>> m_tables;
    QHash<int, int> m_rowCellRecord;         // cell index in the row -> record
    QHash<int, int> m_previousRowCellRecord; // the same for the row above
    int m_row = 0;
    int m_cellIndex = 0;
    // The record of the cell being filled; -1 until a paragraph in it has ended.
    int m_currentCell = -1;
};

} // namespace

// Passes over leading white space and compares five bytes, so {\rtf1 matches as well. Input that
// is empty or too short gives false, since mid() then returns fewer bytes.
bool RtfReader::looksLikeRtf(const QByteArray& data) {
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

// Each call uses a parser of its own. On a Failure the result is an empty string and the error
// says why; text read up to then is dropped.
AttributedString RtfReader::read(const QByteArray& rtf, Error* error) const {
    try {
        Parser parser(rtf, m_limits, m_resolver);
        return parser.parse();
    } catch (const Failure& failure) {
        Error::assign(error, Error::make(FoundationErrorDomain, failure.code, failure.message));
        return {};
    }
}

AttributedString attributedStringFromRtf(const QByteArray& rtf, Error* error) {
    return RtfReader().read(rtf, error);
}

} // namespace kit
