/*
 * Turns an attributed string, or a range of it, into the bytes of one RTF document. The text is
 * split into paragraphs; neighbouring paragraphs of one table go out as rows, the others as
 * paragraph settings followed by character runs. A remembered character state lets a run write
 * just what differs from the run before it. The font and colour tables fill up while the body is
 * written, so the header is built last and put in front. For RTFD, attachments are named in the
 * text and collected for the caller; plain RTF embeds their pictures as hex.
 */
#include "Platform/Text/RtfWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace kit {

namespace {

// The character formatting in force at one point of the output, in RTF's own units. The defaults
// describe the start of the document and the state after \\plain; font -1 and halfPoints 0 mean
// that no font or size has been set.
struct CharState {
    int font = -1;
    int halfPoints = 0;
    bool bold = false;
    int weight = 0; // a weight other than bold or normal, after \\b (our own word; other readers see bold or not)
    bool italic = false;
    int underline = UnderlineStyle::None;
    // Colours are numbers in the colour table, where 0 is the empty first entry, meaning no colour
    // of our own.
    int underlineColor = 0;
    int strike = UnderlineStyle::None;
    int foreground = 0;
    int background = 0;
    int superscript = 0;
    int baselineHalfPoints = 0;

    bool operator==(const CharState&) const = default;
};

// Twips are twentieths of a point: 12.5 points give 250. The result is rounded to the nearest
// twip, not cut off.
int twips(double points) {
    return int(std::lround(points * 20));
}

// Makes text literal for RTF and keeps the output pure ASCII. Control characters below 0x20 and
// 0x7f are dropped here, so callers must write tabs and line ends as control words themselves.
QByteArray escapeText(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + "?";
        }
    }
    return out;
}

// Picks the one control word that comes nearest to a style. The order of the tests decides which
// flag wins: by-word comes before the line style, and both by-word and double underlines are
// written without their pattern.
const char* underlineWord(int style) {
    if (style == UnderlineStyle::None)
        return "\\ulnone";
    const int line = style & UnderlineStyle::StyleMask;
    const int pattern = style & UnderlineStyle::PatternMask;
    if (style & UnderlineStyle::ByWord)
        return "\\ulw";
    if (line == UnderlineStyle::Double)
        return "\\uldb";
    if (line == UnderlineStyle::Thick) {
        switch (pattern) {
        case UnderlineStyle::PatternDot:
            return "\\ulthd";
        case UnderlineStyle::PatternDash:
            return "\\ulthdash";
        case UnderlineStyle::PatternDashDot:
            return "\\ulthdashd";
        case UnderlineStyle::PatternDashDotDot:
            return "\\ulthdashdd";
        default:
            return "\\ulth";
        }
    }
    switch (pattern) {
    case UnderlineStyle::PatternDot:
        return "\\uld";
    case UnderlineStyle::PatternDash:
        return "\\uldash";
    case UnderlineStyle::PatternDashDot:
        return "\\uldashd";
    case UnderlineStyle::PatternDashDotDot:
        return "\\uldashdd";
    default:
        return "\\ul";
    }
}

// One paragraph as ranges into the text, with the style found at its first character. The
// terminator may be one character, or two for CR LF.
struct Paragraph {
    TextRange content; // without terminator
    TextRange all;     // with terminator
    ParagraphStyle style;
};

// Holds the state of a single write() call. Fonts, colours, used names and character state build
// up and are not reset, so each document needs a new Writer. It keeps references to the text and
// the attachment list, and both must outlive it.
class Writer {
public:
    Writer(const AttributedString& text, RtfWriter::Target target, QList<QPair<QString, TextAttachment>>& attachments)
        : m_text(text)
        , m_target(target)
        , m_attachments(attachments) {}

    QByteArray write() {
        collectTables();
        // Must be set before the first run is written, because writeRuns takes its short path by
        // it.
        m_hasLinks = m_text.containsAttribute(TextAttribute::Link);
        QByteArray body;
        m_out = &body;
        // Paragraphs that follow one another in the same table object are taken as one table. Two
        // different tables side by side stay apart, and a table interrupted by ordinary text is
        // written as two. A cell block without a table is treated as an ordinary paragraph.
        const QList<Paragraph> paragraphs = splitParagraphs();
        for (qsizetype i = 0; i < paragraphs.size();) {
            const TextTableBlock* cell = paragraphs[i].style.tableCell();
            if (cell && cell->table) {
                qsizetype end = i;
                while (end < paragraphs.size() && paragraphs[end].style.tableCell() &&
                       paragraphs[end].style.tableCell()->table == cell->table)
                    ++end;
                writeTable(paragraphs.mid(i, end - i));
                i = end;
                continue;
            }
            writeParagraphStart(paragraphs[i].style, false);
            writeRuns(paragraphs[i].all, false);
            ++i;
        }

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\n";
        if (!m_fonts.isEmpty()) {
            out += "{\\fonttbl";
            for (qsizetype i = 0; i < m_fonts.size(); ++i) {
                QString name = m_fonts[i];
                // A semicolon ends an entry of the font table, so one inside a family name would
                // cut the name short.
                name.remove(u';');
                out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escapeText(name) + ";}";
            }
            out += "}\n";
        }
        if (!m_colors.isEmpty()) {
            // The lone semicolon is entry 0, the reader's default colour. It moves our first
            // colour to number 1, matching the + 1 in colorIndex.
            out += "{\\colortbl;";
            for (const QColor& color : std::as_const(m_colors)) {
                out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                       "\\blue" + QByteArray::number(color.blue());
                // Our own word, which other readers skip: they draw the colour opaque.
                if (color.alpha() != 255)
                    out += "\\tlalpha" + QByteArray::number(color.alpha());
                out += ";";
            }
            out += "}\n";
        }
        out += body;
        out += "}";
        return out;
    }

private:
    // Fonts and colours are numbered in order of first use so that output is deterministic; body text is
    // written first and the tables are filled meanwhile.
    int fontIndex(const QString& family) {
        // Entries are appended and not removed or reordered, so numbers already written into the
        // body stay right.
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    int colorIndex(const QVariant& value) {
        const QColor color = value.value<QColor>();
        if (!color.isValid())
            return 0;
        // Rebuilding the colour from its 8-bit parts makes equal colours compare equal even when
        // they were given in another colour model, such as HSV. Alpha counts too, so the same red
        // at two opacities takes two entries.
        const QColor rgb(color.red(), color.green(), color.blue(), color.alpha());
        qsizetype i = m_colors.indexOf(rgb);
        if (i < 0) {
            m_colors.append(rgb);
            i = m_colors.size() - 1;
        }
        return int(i) + 1;
    }

    // Translates attributes into RTF units. It also enters fonts and colours into the tables, so
    // the order of the calls in here settles their numbers.
    CharState stateFor(const TextAttributes& attributes) {
        CharState state;
        if (auto it = attributes.find(TextAttribute::FontFamily); it != attributes.end() && !it->toString().isEmpty())
            state.font = fontIndex(it->toString());
        // Half points keep sizes such as 10.5, which becomes 21. A missing, zero or negative size
        // leaves 0, meaning unset.
        if (auto it = attributes.find(TextAttribute::FontSize); it != attributes.end() && it->toDouble() > 0)
            state.halfPoints = int(std::lround(it->toDouble() * 2));
        const int weight = attributes.value(TextAttribute::FontWeight, int(QFont::Normal)).toInt();
        // Semi-bold sets both bold and weight: other readers show it bold, and ours can restore
        // the exact weight. Plain normal and bold leave weight at 0, since \\b and \\b0 say
        // enough.
        state.bold = weight >= QFont::DemiBold;
        if (weight != QFont::Normal && weight != QFont::Bold && weight > 0)
            state.weight = weight;
        state.italic = attributes.value(TextAttribute::Italic).toBool();
        state.underline = attributes.value(TextAttribute::Underline).toInt();
        // The underline colour counts only with an underline; otherwise it would add a table entry
        // that no text uses.
        if (state.underline != UnderlineStyle::None)
            state.underlineColor = colorIndex(attributes.value(TextAttribute::UnderlineColor));
        state.strike = attributes.value(TextAttribute::Strikethrough).toInt();
        state.foreground = colorIndex(attributes.value(TextAttribute::ForegroundColor));
        state.background = colorIndex(attributes.value(TextAttribute::BackgroundColor));
        const int superscript = attributes.value(TextAttribute::Superscript).toInt();
        // Only the direction is kept, because \\super and \\sub have no levels: 2 becomes 1 and -3
        // becomes -1.
        state.superscript = superscript > 0 ? 1 : superscript < 0 ? -1 : 0;
        state.baselineHalfPoints = int(std::lround(attributes.value(TextAttribute::BaselineOffset).toDouble() * 2));
        return state;
    }

    // Whether two runs give the same character state: paragraph styles, links and attachments are written apart.
    static bool sameCharacterAttributes(const TextAttributes& a, const TextAttributes& b) {
        // Steps over the keys that do not affect CharState, so that a link or another paragraph
        // style does not count as a difference.
        auto skip = [](TextAttributes::const_iterator it, TextAttributes::const_iterator end) {
            while (it != end && (it.key() == TextAttribute::ParagraphStyle || it.key() == TextAttribute::Link ||
                                 it.key() == TextAttribute::Attachment))
                ++it;
            return it;
        };
        auto i = skip(a.begin(), a.end());
        auto j = skip(b.begin(), b.end());
        // Walks both maps in step, which relies on their iterating in the same key order. The
        // first differing key or value settles it.
        while (i != a.end() && j != b.end()) {
            if (i.key() != j.key() || i.value() != j.value())
                return false;
            i = skip(++i, a.end());
            j = skip(++j, b.end());
        }
        // Both must be used up: a map with one extra attribute left over is not the same.
        return i == a.end() && j == b.end();
    }

    // Long texts repeat a few sets of attributes run after run (a row's gutter, its text): the same ones give the
    // same state, so the last few are kept.
    const CharState& cachedStateFor(const TextAttributes& attributes) {
        // The cheap test for shared data comes first, then the comparison by value. A hit moves to
        // the front, so the entry dropped from a full list is the one unused for longest.
        for (qsizetype i = 0; i < m_recentStates.size(); ++i) {
            const auto& [known, state] = m_recentStates[i];
            if (attributes.isSharedWith(known) || sameCharacterAttributes(attributes, known)) {
                if (i > 0)
                    m_recentStates.move(i, 0);
                // Read again from the front, since the move has shifted the entries. The reference
                // holds only until the next call, which may reorder the list.
                return m_recentStates.first().second;
            }
        }
        if (m_recentStates.size() == 4)
            m_recentStates.removeLast();
        m_recentStates.prepend({attributes, stateFor(attributes)});
        return m_recentStates.first().second;
    }

    // Appends a control word. The next word's backslash ends it without a space, so the space is
    // left to literal(), which knows whether text follows.
    void word(const QByteArray& text) {
        *m_out += text;
        m_needsDelimiter = true;
    }

    // Appends text that is already escaped. After a control word a space must come first: without
    // it "\\b" and "2" would read as \\b2, and a text's own leading space would be swallowed as
    // the delimiter.
    void literal(const QByteArray& text) {
        if (text.isEmpty())
            return;
        if (m_needsDelimiter)
            *m_out += ' ';
        m_needsDelimiter = false;
        *m_out += text;
    }

    // Writes the control words that lead from the current state to target, and nothing when they
    // are equal. m_state must match what a reader has in force here, so code that opens or closes
    // groups has to keep it in step.
    void applyState(const CharState& target) {
        CharState& current = m_state;
        // There is no word for "no font" or "no size", so going back to unset takes \\plain. That
        // clears the rest as well, and comparing with a fresh state writes it again: bold text
        // that loses its font gets \\plain\\b.
        if ((target.font < 0 && current.font >= 0) || (target.halfPoints == 0 && current.halfPoints != 0)) {
            word("\\plain");
            current = CharState();
        }
        if (target.font != current.font)
            word("\\f" + QByteArray::number(target.font));
        if (target.halfPoints != current.halfPoints)
            word("\\fs" + QByteArray::number(target.halfPoints));
        // Has to come before the weight. Going from semi-bold to a light weight writes \\b0 and
        // then \\tlweight with the new value.
        if (target.bold != current.bold) {
            word(target.bold ? "\\b" : "\\b0");
            current.weight = 0; // \\b sets the weight again
        }
        if (target.weight != current.weight)
            word("\\tlweight" + QByteArray::number(target.weight));
        if (target.italic != current.italic)
            word(target.italic ? "\\i" : "\\i0");
        if (target.underline != current.underline)
            word(underlineWord(target.underline));
        if (target.underlineColor != current.underlineColor)
            word("\\ulc" + QByteArray::number(target.underlineColor));
        if (target.strike != current.strike) {
            if (target.strike == UnderlineStyle::None)
                word("\\strike0");
            else if ((target.strike & UnderlineStyle::StyleMask) == UnderlineStyle::Double)
                word("\\striked1");
            else
                word("\\strike");
        }
        if (target.foreground != current.foreground)
            word("\\cf" + QByteArray::number(target.foreground));
        if (target.background != current.background)
            word("\\cb" + QByteArray::number(target.background));
        if (target.superscript != current.superscript)
            word(target.superscript > 0 ? "\\super" : target.superscript < 0 ? "\\sub" : "\\nosupersub");
        if (target.baselineHalfPoints != current.baselineHalfPoints) {
            if (target.baselineHalfPoints >= 0)
                word("\\up" + QByteArray::number(target.baselineHalfPoints));
            else
                word("\\dn" + QByteArray::number(-target.baselineHalfPoints));
        }
        current = target;
    }

    // Cuts the text at LF, CR, CR LF and U+2029. The paragraphs cover the text without gaps and
    // none is empty in "all", so reading attributes at its start is valid. Empty text gives no
    // paragraphs.
    QList<Paragraph> splitParagraphs() const {
        QList<Paragraph> result;
        const QString& s = m_text.string();
        int start = 0;
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c != u'\n' && c != u'\r' && c != QChar(0x2029))
                continue;
            int end = i + 1;
            // CR LF counts as one terminator; otherwise it would produce an additional empty
            // paragraph.
            if (c == u'\r' && end < s.size() && s[end] == u'\n')
                ++end;
            result.append(Paragraph{TextRange(start, i - start), TextRange(start, end - start), {}});
            start = end;
            i = end - 1;
        }
        // Text after the last terminator is a paragraph whose content and all are equal. "a\\n"
        // gives one paragraph, not a second empty one.
        if (start < s.size())
            result.append(
                Paragraph{TextRange(start, int(s.size()) - start), TextRange(start, int(s.size()) - start), {}});
        // Paragraphs that begin on one shared attribute map (lines written alike) have one style: read it once.
        TextAttributes previous;
        ParagraphStyle previousStyle;
        bool hasPrevious = false;
        for (Paragraph& paragraph : result) {
            const TextAttributes attributes = m_text.attributes(paragraph.all.location);
            if (!hasPrevious || !attributes.isSharedWith(previous)) {
                previousStyle = attributes.value(TextAttribute::ParagraphStyle).value<ParagraphStyle>();
                previous = attributes;
                hasPrevious = true;
            }
            paragraph.style = previousStyle;
        }
        return result;
    }

    // \\pard clears the settings of the paragraph before, so only values that differ from the
    // defaults are written. It leaves character formatting alone, which is why m_state carries
    // over from paragraph to paragraph.
    void writeParagraphStart(const ParagraphStyle& style, bool inTable) {
        word("\\pard");
        if (inTable)
            word("\\intbl");
        switch (style.alignment) {
        case TextAlignment::Left:
            word("\\ql");
            break;
        case TextAlignment::Right:
            word("\\qr");
            break;
        case TextAlignment::Center:
            word("\\qc");
            break;
        case TextAlignment::Justified:
            word("\\qj");
            break;
        case TextAlignment::Natural:
            break;
        }
        // The kind of a tab applies to the \\tx that follows, so it must be written first. A
        // decimal tab wins over its alignment, and a left tab needs no word.
        for (const TextTab& tab : style.tabStops) {
            if (tab.decimal)
                word("\\tqdec");
            else if (tab.alignment == TextAlignment::Right)
                word("\\tqr");
            else if (tab.alignment == TextAlignment::Center)
                word("\\tqc");
            word("\\tx" + QByteArray::number(twips(tab.location)));
        }
        // \\fi is relative to \\li, while the style measures both from the margin. A head indent
        // of 36 points with a first line at 18 gives \\li720 and \\fi-360, a hanging indent.
        const int left = twips(style.headIndent);
        const int first = twips(style.firstLineHeadIndent) - left;
        if (left != 0)
            word("\\li" + QByteArray::number(left));
        if (first != 0)
            word("\\fi" + QByteArray::number(first));
        if (style.tailIndent < 0)
            word("\\ri" + QByteArray::number(twips(-style.tailIndent)));
        // A tail indent from the leading margin needs the page width to become \\ri: our own word keeps it.
        else if (style.tailIndent > 0)
            word("\\tltail" + QByteArray::number(twips(style.tailIndent)));
        if (style.defaultTabInterval > 0)
            word("\\pardeftab" + QByteArray::number(twips(style.defaultTabInterval)));
        if (style.paragraphSpacingBefore != 0)
            word("\\sb" + QByteArray::number(twips(style.paragraphSpacingBefore)));
        if (style.paragraphSpacing != 0)
            word("\\sa" + QByteArray::number(twips(style.paragraphSpacing)));
        // One \\sl has to stand for several settings, and a multiple wins over fixed heights. 240
        // is single spacing under \\slmult1, so 1.5 gives \\sl360. Equal minimum and maximum mean
        // an exact height, which RTF marks by a negative value; a positive one means "at least".
        if (style.lineHeightMultiple > 0)
            word("\\sl" + QByteArray::number(int(std::lround(style.lineHeightMultiple * 240))) + "\\slmult1");
        else if (style.minimumLineHeight > 0 && style.maximumLineHeight == style.minimumLineHeight)
            word("\\sl-" + QByteArray::number(twips(style.minimumLineHeight)) + "\\slmult0");
        else if (style.minimumLineHeight > 0)
            word("\\sl" + QByteArray::number(twips(style.minimumLineHeight)) + "\\slmult0");
        if (style.lineSpacing != 0)
            word("\\slleading" + QByteArray::number(twips(style.lineSpacing)));
    }

    // Writes the characters of range; with endsCell the last paragraph terminator becomes the cell's end.
    void writeRuns(TextRange range, bool endsCell) {
        // Shared with writePlainRuns, which sets it when a terminator has become \\cell. A last
        // paragraph without terminator leaves it false, and \\cell is then added at the end, so
        // that a cell is closed exactly once.
        bool cellEnded = false;
        if (!m_hasLinks) {
            writePlainRuns(range, endsCell, cellEnded);
            if (endsCell && !cellEnded)
                word("\\cell");
            return;
        }
        m_text.enumerateAttribute(TextAttribute::Link, range, [&](const QVariant& link, TextRange linkRange, bool*) {
            const QUrl url = link.toUrl();
            if (!url.isValid() || url.isEmpty()) {
                // writePlainRuns judges "last" by the range it is given, so endsCell may be passed
                // on only when this piece reaches the end of the whole range.
                writePlainRuns(linkRange, endsCell && linkRange.end() == range.end(), cellEnded);
                return;
            }
            // A field per line of the link: fields hold no paragraph ends.
            int start = linkRange.location;
            const QString& s = m_text.string();
            // Runs one step past the last character, so that the final line of the link is written
            // by the same code. The text itself is not read at that position.
            for (int i = linkRange.location; i <= linkRange.end(); ++i) {
                const bool atBreak = i < linkRange.end() && (s[i] == u'\n' || s[i] == u'\r' || s[i] == QChar(0x2029));
                if (i < linkRange.end() && !atBreak)
                    continue;
                // Empty lines of a link get no field. Over "a\\n\\nb" this writes a field for a,
                // two paragraph ends and a field for b.
                if (i > start)
                    writeLink(url, TextRange(start, i - start));
                if (atBreak) {
                    int stop = i + 1;
                    if (s[i] == u'\r' && stop < linkRange.end() && s[stop] == u'\n')
                        ++stop;
                    writePlainRuns(TextRange(i, stop - i), endsCell && stop == range.end(), cellEnded);
                    start = stop;
                    i = stop - 1;
                }
            }
        });
        if (endsCell && !cellEnded)
            word("\\cell");
    }

    // Writes one HYPERLINK field with the range as its visible text. The range must hold no
    // paragraph ends; writeRuns sees to that.
    void writeLink(const QUrl& url, TextRange range) {
        const QString target = url.toString(QUrl::FullyEncoded);
        *m_out += "{\\field{\\*\\fldinst{HYPERLINK \"" + escapeText(target) + "\"}}{\\fldrslt ";
        // The space after \\fldrslt is already the delimiter; a second one would show up as text.
        m_needsDelimiter = false;
        // Closing the group makes a reader drop whatever formatting was set inside. The state is
        // put back to match, or the text after the link would miss words it needs.
        const CharState saved = m_state;
        bool unused = false;
        writePlainRuns(range, false, unused);
        *m_out += "}}";
        m_needsDelimiter = false;
        m_state = saved;
    }

    // Writes characters with their formatting, without regard to links. Ordinary text is gathered
    // and written in one piece; characters that need a control word cut it.
    void writePlainRuns(TextRange range, bool endsCell, bool& cellEnded) {
        const QString& s = m_text.string();
        m_text.enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange run, bool*) {
            applyState(cachedStateFor(attributes));
            const TextAttachment attachment = attributes.value(TextAttribute::Attachment).value<TextAttachment>();
            int textStart = run.location;
            auto flush = [&](int upTo) {
                if (upTo > textStart)
                    literal(escapeText(s.mid(textStart, upTo - textStart)));
            };
            for (int i = run.location; i < run.end(); ++i) {
                const QChar c = s[i];
                const char16_t u = c.unicode();
                if (u >= 0x20 && u != 0x2028 && u != 0x2029 && u != 0x00A0 && u != AttachmentCharacter && u != 0x7f)
                    continue;
                // The text before the special character must go out first, and the next piece
                // starts behind it. Control characters not handled below are left out this way.
                flush(i);
                textStart = i + 1;
                if (u == '\n' || u == '\r' || u == 0x2029) {
                    // The LF of a CR LF pair is skipped, so that the pair gives one \\par or
                    // \\cell.
                    if (u == '\r' && i + 1 < run.end() && s[i + 1] == u'\n') {
                        ++i;
                        textStart = i + 1;
                    }
                    const bool last = i + 1 == range.end();
                    if (endsCell && last) {
                        word("\\cell");
                        cellEnded = true;
                    } else {
                        word("\\par");
                        *m_out += '\n';
                        // The line feed has ended \\par, so a space now would be taken as text.
                        m_needsDelimiter = false;
                    }
                } else if (u == '\t') {
                    word("\\tab");
                } else if (u == 0x2028) {
                    word("\\line");
                } else if (u == 0x00A0) {
                    *m_out += "\\~";
                    // \\~ is a control symbol, not a word: it takes no delimiter, and a space
                    // after it would be text.
                    m_needsDelimiter = false;
                } else if (u == AttachmentCharacter) {
                    // The placeholder character itself is not written, so without an attachment it
                    // leaves no trace.
                    if (!attachment.isNull())
                        writeAttachment(attachment);
                }
                // Other control characters have no place in RTF text.
            }
            flush(run.end());
        });
    }

    // Gives a file name not yet used in this document. Any directory part is dropped, and TXT.rtf
    // is replaced because an RTFD package keeps its text under that name.
    QString uniqueFileName(const TextAttachment& attachment) {
        // The name ends at the next control word when read, so it cannot keep surrounding spaces.
        QString name = QFileInfo(attachment.fileName()).fileName().trimmed();
        if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
            name.compare(QStringLiteral("TXT.rtf"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("Attachment");
        // Names are compared in lower case, so Photo.png and photo.png count as the same name, as
        // they do on file systems that ignore case.
        if (!m_usedNames.contains(name.toLower())) {
            m_usedNames.insert(name.toLower());
            return name;
        }
        const QFileInfo info(name);
        const QString base = info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        // Counts up from 2 until a name is free. A second photo.png becomes "photo 2.png", and
        // a.tar.gz becomes "a.tar 2.gz", as only the last suffix is split off.
        for (int n = 2;; ++n) {
            const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(n).arg(suffix);
            if (!m_usedNames.contains(candidate.toLower())) {
                m_usedNames.insert(candidate.toLower());
                return candidate;
            }
        }
    }

    void writeAttachment(const TextAttachment& attachment) {
        const QImage image = attachment.image();
        if (m_target == RtfWriter::Target::Rtfd) {
            const QString name = uniqueFileName(attachment);
            m_attachments.append({name, attachment});
            // 15 twips a pixel: an image 100 pixels wide gives 1500. A file without an image is
            // still listed and named in the text, with size 0.
            const QByteArray width = QByteArray::number(image.isNull() ? 0 : image.width() * 15);
            const QByteArray height = QByteArray::number(image.isNull() ? 0 : image.height() * 15);
            *m_out += "{{\\NeXTGraphic " + escapeText(name) + " \\width" + width + " \\height" + height + "}\\'ac}";
            m_needsDelimiter = false;
            return;
        }
        if (image.isNull())
            return; // plain RTF carries pictures only
        // JPEG and PNG files are recognised by their first bytes and embedded unchanged. For other
        // formats the decoded image is saved anew as PNG, since kind must match the data.
        QByteArray data = attachment.contents();
        QByteArray kind = "\\pngblip";
        if (data.startsWith("\xFF\xD8\xFF")) {
            kind = "\\jpegblip";
        } else if (!data.startsWith("\x89PNG\r\n\x1a\n")) {
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        *m_out += "{\\pict" + kind + "\\picw" + QByteArray::number(image.width()) + "\\pich" +
                  QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(image.width() * 15) +
                  "\\pichgoal" + QByteArray::number(image.height() * 15) + "\n";
        const QByteArray hex = data.toHex();
        // Breaks the hex into lines of 128 digits, or 64 bytes. Line ends inside picture data are
        // ignored by readers.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            *m_out += hex.mid(i, 128);
            *m_out += '\n';
        }
        *m_out += "}";
        m_needsDelimiter = false;
    }

    void collectTables() {}

    // Lays the cells out on a grid and writes it row by row. Expects at least one paragraph, and a
    // table cell on each of them.
    void writeTable(const QList<Paragraph>& paragraphs) {
        const auto table = paragraphs.first().style.tableCell()->table;
        int rows = 1;
        int columns = std::max(1, table->numberOfColumns);
        QMap<QPair<int, int>, QList<qsizetype>> cells; // (row, column) -> paragraphs
        QMap<QPair<int, int>, TextTableBlock> starts;
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            const TextTableBlock& block = *paragraphs[i].style.tableCell();
            // Negative positions count as 0 and spans below 1 as 1. The grid grows to hold every
            // block: one at row 1, column 2 spanning two columns needs at least 2 rows and 4
            // columns, whatever the table claims.
            const int row = std::max(0, block.startingRow);
            const int column = std::max(0, block.startingColumn);
            rows = std::max(rows, row + std::max(1, block.rowSpan));
            columns = std::max(columns, column + std::max(1, block.columnSpan));
            // Paragraphs at one position form one cell, in text order. Its spans come from the
            // first of them.
            cells[{row, column}].append(i);
            if (!starts.contains({row, column}))
                starts.insert({row, column}, block);
        }
        // Which cell covers each grid position.
        QMap<QPair<int, int>, QPair<int, int>> coveredBy;
        // Notes the origin for each position a span reaches, except the origin itself. For a 2 by
        // 2 cell at (0, 0) these are (0, 1), (1, 0) and (1, 1).
        for (auto it = starts.begin(); it != starts.end(); ++it) {
            const int rowSpan = std::max(1, it->rowSpan);
            const int columnSpan = std::max(1, it->columnSpan);
            for (int r = it.key().first; r < it.key().first + rowSpan && r < rows; ++r)
                for (int c = it.key().second; c < it.key().second + columnSpan && c < columns; ++c)
                    if (r != it.key().first || c != it.key().second)
                        coveredBy.insert({r, c}, it.key());
        }
        for (int row = 0; row < rows; ++row) {
            word("\\trowd");
            word("\\trgaph0");
            for (int column = 0; column < columns; ++column) {
                const QPair<int, int> position(row, column);
                // A cell that starts here wins over a span that reaches here. The merge words
                // belong to the next \\cellx, so they must come before it.
                if (starts.contains(position)) {
                    if (starts[position].columnSpan > 1)
                        word("\\clmgf");
                    if (starts[position].rowSpan > 1)
                        word("\\clvmgf");
                } else if (coveredBy.contains(position)) {
                    // With the 2 by 2 cell above, (0, 1) gets \\clmrg, (1, 0) gets \\clvmrg and
                    // (1, 1) gets both.
                    const QPair<int, int> origin = coveredBy[position];
                    if (origin.first < row)
                        word("\\clvmrg");
                    if (origin.second < column)
                        word("\\clmrg");
                }
                // \\cellx gives the right edge of a column, not its width. Columns share 8640
                // twips evenly: three end at 2880, 5760 and 8640. Multiplying before dividing
                // keeps the last edge exact.
                word("\\cellx" + QByteArray::number(8640 * (column + 1) / columns));
            }
            *m_out += '\n';
            m_needsDelimiter = false;
            for (int column = 0; column < columns; ++column) {
                const QPair<int, int> position(row, column);
                const QList<qsizetype> list = cells.value(position);
                if (list.isEmpty() || !starts.contains(position)) {
                    // Empty and merged positions still need a \\cell: a row must have as many
                    // \\cell as \\cellx, or later contents would slip into the wrong column.
                    writeParagraphStart(ParagraphStyle(), true);
                    word("\\cell");
                    continue;
                }
                for (qsizetype k = 0; k < list.size(); ++k) {
                    const Paragraph& paragraph = paragraphs[list[k]];
                    ParagraphStyle plain = paragraph.style;
                    plain.textBlocks.removeLast();
                    writeParagraphStart(plain, true);
                    // Earlier paragraphs of the cell end in \\par; only the last one closes it.
                    writeRuns(paragraph.all, k == list.size() - 1);
                }
            }
            word("\\row");
            *m_out += '\n';
            m_needsDelimiter = false;
        }
    }

    const AttributedString& m_text;
    RtfWriter::Target m_target;
    QList<QPair<QString, TextAttachment>>& m_attachments;
    // Where the body goes; set by write() before anything is written.
    QByteArray* m_out = nullptr;
    // True while the output ends in a control word that text would run into. Code that appends to
    // m_out directly must set it to fit what it wrote last.
    bool m_needsDelimiter = false;
    bool m_hasLinks = true; // none anywhere: runs are written without looking for links
    CharState m_state;
    // At most four entries, the latest used first.
    QList<std::pair<TextAttributes, CharState>> m_recentStates;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // Kept in lower case, for comparing only.
    QSet<QString> m_usedNames;
};

} // namespace

// Attachments of an earlier call are dropped first, so the list matches the document just written.
QByteArray RtfWriter::write(const AttributedString& text, TextRange range) {
    m_attachments.clear();
    // A copy of the range, so that positions inside Writer start at 0. It has to be a named
    // variable, because Writer keeps a reference to it.
    const AttributedString part = text.attributedSubstring(range);
    Writer writer(part, m_target, m_attachments);
    return writer.write();
}

// The temporary writer's attachment list can be let go: with the Rtf target pictures are in the
// text and nothing is added to the list.
QByteArray rtfFromAttributedString(const AttributedString& text, TextRange range) {
    return RtfWriter(RtfWriter::Target::Rtf).write(text, range);
}

} // namespace kit
