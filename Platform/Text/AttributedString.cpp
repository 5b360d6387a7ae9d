/*
 * Keeps a text together with a list of attribute runs that partition it, and edits both in step.
 * Reads find the run at an index by binary search and walk on from there. Attribute edits split
 * runs at the borders of the range, change the runs between and merge equal neighbours again; text
 * edits all end in replaceCharacters(), which either appends runs or rebuilds the list. Ranges
 * from callers are clamped to the text, so one that reaches outside shrinks instead of failing.
 * Equality, substrings and effective ranges rely on the merged form, so each edit has to restore
 * it.
 */
#include "Platform/Text/AttributedString.h"

#include <QDebug>
#include <QUrl>

namespace kit {

namespace {
// A stretch of text with one set of attributes. The start repeats what the lengths of the earlier
// runs add up to, so it must be kept in step with them; runIndex() searches by it.
struct Run {
    int start = 0;
    int length = 0;
    TextAttributes attributes;
};
} // namespace

// The shared payload behind AttributedString. Its helpers work on runs alone, so whoever changes
// the text must bring the runs back to covering it.
class AttributedStringData : public QSharedData {
public:
    QString text;
    QList<Run> runs; // cover text exactly; neighbours differ; none empty

    // Index of the run holding character index (0 <= index < text.size()).
    qsizetype runIndex(int index) const {
        // Finds the last run whose start is not past index. With runs starting at 0, 5 and 9,
        // index 6 tries run 1 (5 fits), then run 2 (9 is too far) and returns 1.
        qsizetype low = 0, high = runs.size() - 1;
        while (low < high) {
            // Rounds up because low = mid must make progress: with low 0 and high 1, rounding down
            // would try 0 forever.
            const qsizetype mid = (low + high + 1) / 2;
            if (runs[mid].start <= index)
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    }

    // Ensures a run starts at index (0 < index < size); returns that run's position in runs.
    qsizetype splitAt(int index) {
        // The end of the text has no run to split; the position past the last run lets modify()
        // use the result as an exclusive bound. Index 0 also works, since the first run starts
        // there.
        if (index >= text.size())
            return runs.size();
        const qsizetype i = runIndex(index);
        Run& run = runs[i];
        if (run.start == index)
            return i;
        // The tail is built and the head shortened before the insertion, which may move the list's
        // storage and leave the run reference dangling. Splitting a run of 10 characters at 4
        // leaves lengths 4 and 6.
        Run tail{index, run.start + run.length - index, run.attributes};
        run.length = index - run.start;
        runs.insert(i + 1, tail);
        return i + 1;
    }

    // Rebuilds the list in one pass: drops empty runs, joins equal neighbours and recomputes each
    // start from the lengths. Only order and lengths of the input matter, so callers may pass runs
    // with provisional starts.
    void normalize() {
        QList<Run> merged;
        merged.reserve(runs.size());
        int position = 0;
        for (Run& run : runs) {
            if (run.length <= 0)
                continue;
            const int length = run.length;
            if (!merged.isEmpty() && merged.last().attributes == run.attributes) {
                merged.last().length += length;
            } else {
                run.start = position;
                merged.append(std::move(run));
            }
            position += length;
        }
        runs = std::move(merged);
    }

    // Merges equal neighbours among runs[from, to); lengths and starts stay valid, so only that window is touched.
    void mergeWindow(qsizetype from, qsizetype to) {
        // modify() and the append path ask for one run beyond each side, which gives -1 or a
        // position past the end at the borders of the text.
        from = std::max<qsizetype>(from, 0);
        to = std::min(to, runs.size());
        qsizetype write = from;
        // Compacts in place: write is the last run kept, read the next one to judge. Lengths 2, 3
        // and 4 with attributes A, A and B become 5 (A) and 4 (B), and the third slot is left
        // over.
        for (qsizetype read = from + 1; read < to; ++read) {
            if (runs[write].attributes == runs[read].attributes) {
                runs[write].length += runs[read].length;
            } else if (++write != read) {
                runs[write] = std::move(runs[read]);
            }
        }
        // Removes the slots between the last kept run and the end of the window; runs after the
        // window move down unchanged.
        if (to > from && write + 1 < to)
            runs.remove(write + 1, to - write - 1);
    }

    // Applies fn to the attributes of exactly the characters in range, which must already be
    // clamped to the text. On a single run of 10 characters, the range from 3 to 6 gives runs of
    // 3, 3 and 4, and fn sees the middle one.
    template <typename Fn>
    void modify(TextRange range, Fn fn) {
        if (range.isEmpty())
            return;
        // The start is split first: the second split inserts behind it and leaves first valid,
        // while the opposite order could shift last by one.
        const qsizetype first = splitAt(range.location);
        const qsizetype last = splitAt(range.end()); // one past
        for (qsizetype i = first; i < last; ++i)
            fn(runs[i].attributes);
        // The change may have made the range equal to the run on either side, so the window takes
        // in both neighbours.
        mergeWindow(first - 1, last + 1);
    }
};

namespace {
// Cuts a range to the text. With length 10, location 8 and length 5 become 8 and 2; a range wholly
// past the end becomes an empty one at 10.
TextRange clamp(TextRange range, int length) {
    const int start = std::clamp(range.location, 0, length);
    const int stop = std::clamp(range.end(), start, length);
    return TextRange(start, stop - start);
}

// The line separator U+2028 is not among these, so it stays inside its paragraph.
bool isParagraphEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}
} // namespace

AttributedString::AttributedString()
    : d(new AttributedStringData) {}

// Empty text gets no run, since runs may not be empty; the attributes passed with it are dropped.
AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
    : d(new AttributedStringData) {
    d->text = text;
    if (!text.isEmpty())
        d->runs.append(Run{0, int(text.size()), attributes});
}

// Defaulted here because AttributedStringData is complete only in this file, and copying or
// destroying the payload needs the full type.
AttributedString::AttributedString(const AttributedString&) = default;
AttributedString::AttributedString(AttributedString&&) noexcept = default;
AttributedString& AttributedString::operator=(const AttributedString&) = default;
AttributedString& AttributedString::operator=(AttributedString&&) noexcept = default;
AttributedString::~AttributedString() = default;

AttributedString AttributedString::fromAttachment(const TextAttachment& attachment, const TextAttributes& attributes) {
    TextAttributes all = attributes;
    // Replaces an attachment that the passed attributes may already hold.
    all.insert(TextAttribute::Attachment, QVariant::fromValue(attachment));
    return AttributedString(QString(QChar(AttachmentCharacter)), all);
}

// Lays the runs end to end over the text, using only where each one ends. With 10 characters and
// runs covering 2 to 4 and 6 to 8, the first takes 0 to 4, the second 4 to 8, and the last two
// characters get no attributes. Where runs overlap, the earlier one wins.
AttributedString AttributedString::fromRuns(const QString& text, const QList<AttributeRun>& runs) {
    AttributedString result;
    result.d->text = text;
    const int length = int(text.size());
    int position = 0;
    for (const AttributeRun& run : runs) {
        const int stop = std::min(run.range.end(), length);
        // Skips runs that are empty, lie past the text or end inside what is already covered.
        if (stop <= position)
            continue;
        result.d->runs.append(Run{position, stop - position, run.attributes});
        position = stop;
    }
    if (position < length)
        result.d->runs.append(Run{position, length - position, {}});
    result.d->normalize();
    return result;
}

const QString& AttributedString::string() const {
    return d->text;
}

int AttributedString::length() const {
    return int(d->text.size());
}

TextAttributes AttributedString::attributes(int index, TextRange* effectiveRange) const {
    return attributes(index, effectiveRange, fullRange());
}

// A single run is already the longest range with identical attributes, because neighbours differ;
// it only has to be cut to inRange. An index outside the text, including one equal to the length,
// gives no attributes and an empty range.
TextAttributes AttributedString::attributes(int index, TextRange* longestEffectiveRange, TextRange inRange) const {
    if (index < 0 || index >= length()) {
        if (longestEffectiveRange)
            *longestEffectiveRange = TextRange(std::clamp(index, 0, length()), 0);
        return {};
    }
    const Run& run = d->runs[d->runIndex(index)];
    if (longestEffectiveRange)
        *longestEffectiveRange = TextRange(run.start, run.length).intersected(clamp(inRange, length()));
    return run.attributes;
}

QVariant AttributedString::attribute(const QString& key, int index, TextRange* longestEffectiveRange) const {
    return attribute(key, index, longestEffectiveRange, fullRange());
}

// Runs differ when any attribute differs, so one key's value may span several of them; the
// effective range is widened over neighbours with the same value. A missing key reads as an
// invalid QVariant, so stretches without the key join up in the same way.
QVariant AttributedString::attribute(const QString& key, int index, TextRange* longestEffectiveRange,
                                     TextRange inRange) const {
    if (index < 0 || index >= length()) {
        if (longestEffectiveRange)
            *longestEffectiveRange = TextRange(std::clamp(index, 0, length()), 0);
        return {};
    }
    const qsizetype i = d->runIndex(index);
    const QVariant value = d->runs[i].attributes.value(key);
    if (longestEffectiveRange) {
        const TextRange limit = clamp(inRange, length());
        qsizetype first = i, last = i;
        // Stops once the run reaches the limit, so a narrow inRange does not cost a walk through
        // the whole text. The surplus of the outermost runs is cut off by the intersection below.
        while (first > 0 && d->runs[first].start > limit.location && d->runs[first - 1].attributes.value(key) == value)
            --first;
        while (last + 1 < d->runs.size() && d->runs[last].start + d->runs[last].length < limit.end() &&
               d->runs[last + 1].attributes.value(key) == value)
            ++last;
        const int start = d->runs[first].start;
        const int stop = d->runs[last].start + d->runs[last].length;
        *longestEffectiveRange = TextRange(start, stop - start).intersected(limit);
    }
    return value;
}

// Pieces are clipped to range but keep positions in the whole text, not relative to its start.
QList<AttributeRun> AttributedString::runs(TextRange range) const {
    QList<AttributeRun> result;
    enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange runRange, bool*) {
        result.append(AttributeRun{runRange, attributes});
    });
    return result;
}

// Visits the runs touching range in text order, each clipped to it. fn gets a reference into the
// stored runs, so it must not edit this string during the walk.
void AttributedString::enumerateAttributes(
    TextRange range, const std::function<void(const TextAttributes&, TextRange, bool* stop)>& fn) const {
    range = clamp(range, length());
    if (range.isEmpty())
        return;
    bool stop = false;
    for (qsizetype i = d->runIndex(range.location); i < d->runs.size() && !stop; ++i) {
        const Run& run = d->runs[i];
        if (run.start >= range.end())
            break;
        fn(run.attributes, TextRange(run.start, run.length).intersected(range), &stop);
    }
}

// Calls fn once for each stretch with one value of key, including those where it is absent and the
// value is invalid.
void AttributedString::enumerateAttribute(const QString& key, TextRange range,
                                          const std::function<void(const QVariant&, TextRange, bool* stop)>& fn) const {
    range = clamp(range, length());
    int index = range.location;
    bool stop = false;
    while (index < range.end() && !stop) {
        TextRange effective;
        const QVariant value = attribute(key, index, &effective, range);
        fn(value, effective, &stop);
        // The effective range contains index, so its end lies beyond it and the loop moves
        // forward.
        index = effective.end();
    }
}

// Without the attribute, QVariant hands back a default-constructed ParagraphStyle; attachment()
// and foregroundColor() rely on the same conversion.
ParagraphStyle AttributedString::paragraphStyle(int index) const {
    return attribute(TextAttribute::ParagraphStyle, index).value<ParagraphStyle>();
}

TextAttachment AttributedString::attachment(int index) const {
    return attribute(TextAttribute::Attachment, index).value<TextAttachment>();
}

// Overlays the attributes present at index on base, so whatever the text does not set comes from
// base. An index outside the text returns base unchanged.
QFont AttributedString::font(int index, const QFont& base) const {
    QFont font = base;
    const TextAttributes attributes = this->attributes(index);
    if (auto it = attributes.find(TextAttribute::FontFamily); it != attributes.end())
        font.setFamily(it->toString());
    // QFont takes only positive point sizes, so anything else keeps the size of base.
    if (auto it = attributes.find(TextAttribute::FontSize); it != attributes.end() && it->toDouble() > 0)
        font.setPointSizeF(it->toDouble());
    // QFont weights run from 1 to 1000; a stored value outside is pulled to the nearest bound.
    if (auto it = attributes.find(TextAttribute::FontWeight); it != attributes.end())
        font.setWeight(QFont::Weight(std::clamp(it->toInt(), 1, 1000)));
    if (auto it = attributes.find(TextAttribute::Italic); it != attributes.end())
        font.setItalic(it->toBool());
    // QFont has only an on/off underline, so every style but None turns it on; strikethrough works
    // alike.
    if (auto it = attributes.find(TextAttribute::Underline); it != attributes.end())
        font.setUnderline(it->toInt() != UnderlineStyle::None);
    if (auto it = attributes.find(TextAttribute::Strikethrough); it != attributes.end())
        font.setStrikeOut(it->toInt() != UnderlineStyle::None);
    return font;
}

QColor AttributedString::foregroundColor(int index) const {
    return attribute(TextAttribute::ForegroundColor, index).value<QColor>();
}

// Plain text takes on the attributes of the first character it replaces, or for a pure insertion
// those of the character before it. At position 0 with nothing replaced it gets none.
void AttributedString::replaceCharacters(TextRange range, const QString& text) {
    range = clamp(range, length());
    TextAttributes attributes;
    if (!range.isEmpty())
        attributes = this->attributes(range.location);
    else if (range.location > 0)
        attributes = this->attributes(range.location - 1);
    replaceCharacters(range, AttributedString(text, attributes));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& text) {
    range = clamp(range, length());
    if (range.isEmpty() && text.isEmpty())
        return;
    // The copy has to come before the payload is opened for editing: inserting a string into
    // itself then still reads the old text and runs.
    const AttributedString insert = text; // text may be *this
    AttributedStringData& data = *d;
    if (range.isEmpty() && range.location == data.text.size()) {
        // Appending, the common case of builders: no need to rebuild the runs.
        const int offset = int(data.text.size());
        data.text += insert.d->text;
        const qsizetype before = data.runs.size();
        for (const Run& run : std::as_const(insert.d->runs))
            data.runs.append(Run{offset + run.start, run.length, run.attributes});
        // Both lists were already merged, so only the seam between the last old run and the first
        // new one can hold equal neighbours.
        data.mergeWindow(before - 1, before + 1);
        return;
    }
    QList<Run> runs;
    runs.reserve(data.runs.size() + insert.d->runs.size());
    // Collects what lies before the range, then the inserted runs, then what lies after. A run
    // that spans the range gives a piece to both sides: replacing 2 to 4 in a run of 6 with one
    // character gives lengths 2, 1 and 2. The starts are provisional until normalize() derives
    // them from the lengths.
    for (const Run& run : std::as_const(data.runs)) {
        const int stop = std::min(run.start + run.length, range.location);
        if (run.start < stop)
            runs.append(Run{0, stop - run.start, run.attributes});
    }
    for (const Run& run : std::as_const(insert.d->runs))
        runs.append(run);
    for (const Run& run : std::as_const(data.runs)) {
        const int start = std::max(run.start, range.end());
        const int stop = run.start + run.length;
        if (start < stop)
            runs.append(Run{0, stop - start, run.attributes});
    }
    // The runs were built from positions in the old text, so text and runs are swapped in only
    // now.
    data.text.replace(range.location, range.length, insert.d->text);
    data.runs = std::move(runs);
    data.normalize();
}

void AttributedString::insert(int index, const AttributedString& text) {
    replaceCharacters(TextRange(index, 0), text);
}

void AttributedString::append(const AttributedString& text) {
    replaceCharacters(TextRange(length(), 0), text);
}

void AttributedString::appendString(const QString& text) {
    replaceCharacters(TextRange(length(), 0), text);
}

void AttributedString::deleteCharacters(TextRange range) {
    replaceCharacters(range, AttributedString());
}

// Replaces the whole set, so keys missing from attributes are lost in range; addAttributes() keeps
// them.
void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    d->modify(clamp(range, length()), [&](TextAttributes& current) { current = attributes; });
}

void AttributedString::addAttribute(const QString& key, const QVariant& value, TextRange range) {
    // An invalid value means the key is to go, not to be stored without a value.
    if (!value.isValid()) {
        removeAttribute(key, range);
        return;
    }
    d->modify(clamp(range, length()), [&](TextAttributes& current) { current.insert(key, value); });
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    d->modify(clamp(range, length()), [&](TextAttributes& current) {
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            current.insert(it.key(), it.value());
    });
}

void AttributedString::removeAttribute(const QString& key, TextRange range) {
    // Avoids splitting and merging runs when no character in range has the key.
    if (!containsAttribute(key, range))
        return;
    d->modify(clamp(range, length()), [&](TextAttributes& current) { current.remove(key); });
}

// Writes only family, size, weight and italic; underline, strikethrough and other attributes in
// range stay as they are.
void AttributedString::setFont(const QFont& font, TextRange range) {
    TextAttributes attributes;
    attributes.insert(TextAttribute::FontFamily, font.family());
    // pointSizeF() is -1 for a font sized in pixels, so such a font is stored as 12 points.
    attributes.insert(TextAttribute::FontSize, font.pointSizeF() > 0 ? font.pointSizeF() : 12.0);
    attributes.insert(TextAttribute::FontWeight, int(font.weight()));
    attributes.insert(TextAttribute::Italic, font.italic());
    addAttributes(attributes, range);
}

AttributedString AttributedString::attributedSubstring(TextRange range) const {
    range = clamp(range, length());
    if (range == fullRange())
        return *this;
    AttributedString result;
    result.d->text = d->text.mid(range.location, range.length);
    // Moves positions to the new origin: a run at 7 in a substring from 5 starts at 2. Clipping
    // leaves neighbours different and pieces non-empty, so no merging is needed.
    for (const AttributeRun& run : runs(range))
        result.d->runs.append(Run{run.range.location - range.location, run.range.length, run.attributes});
    return result;
}

// Splits at each separator and keeps empty pieces, with attributes carried over: "a,,b" split at
// "," gives "a", "" and "b".
QList<AttributedString> AttributedString::componentsSeparatedByString(const QString& separator) const {
    QList<AttributedString> pieces;
    // An empty separator would be found at every start without moving it on, and the loop would
    // not end.
    if (separator.isEmpty()) {
        pieces.append(*this);
        return pieces;
    }
    qsizetype start = 0;
    while (true) {
        const qsizetype found = d->text.indexOf(separator, start);
        if (found < 0)
            break;
        pieces.append(attributedSubstring(TextRange(int(start), int(found - start))));
        start = found + separator.size();
    }
    pieces.append(attributedSubstring(TextRange(int(start), int(d->text.size() - start))));
    return pieces;
}

// Widens a range to whole paragraphs, terminators included. In "ab\r\ncd" an empty range at 1
// gives 0 to 4. At the end of a text that ends in a terminator, an empty range stays empty, as the
// last paragraph has no characters yet.
TextRange AttributedString::paragraphRange(TextRange range) const {
    range = clamp(range, length());
    const QString& text = d->text;
    int start = range.location;
    while (start > 0 && !isParagraphEnd(text[start - 1]))
        --start;
    // "\r\n" ends one paragraph: a start between the two belongs to the paragraph the pair ends.
    if (start > 0 && start < text.size() && text[start - 1] == u'\r' && text[start] == u'\n') {
        // Steps back over the "\r" and searches again; without this, position 3 in "ab\r\ncd"
        // would give a paragraph holding only the "\n".
        --start;
        while (start > 0 && !isParagraphEnd(text[start - 1]))
            --start;
    }
    int stop = std::max(range.end(), range.location);
    // A range that already ends in a terminator is complete; scanning on would draw in the next
    // paragraph. Only a "\n" belonging to a final "\r" is added.
    if (range.length > 0 && isParagraphEnd(text[range.end() - 1])) {
        if (text[range.end() - 1] == u'\r' && range.end() < text.size() && text[range.end()] == u'\n')
            ++stop;
    } else {
        while (stop < text.size() && !isParagraphEnd(text[stop]))
            ++stop;
        // Takes in the terminator, two characters for "\r\n". The last paragraph may have none and
        // then ends with the text.
        if (stop < text.size()) {
            if (text[stop] == u'\r' && stop + 1 < text.size() && text[stop + 1] == u'\n')
                ++stop;
            ++stop;
        }
    }
    return TextRange(start, stop - start);
}

// True when at least one character in range has the key, whatever its value; the walk ends at the
// first hit. An empty range gives false.
bool AttributedString::containsAttribute(const QString& key, TextRange range) const {
    bool found = false;
    enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange, bool* stop) {
        if (attributes.contains(key)) {
            found = true;
            *stop = true;
        }
    });
    return found;
}

bool AttributedString::operator==(const AttributedString& other) const {
    // Strings sharing one payload are equal without looking at their contents.
    if (d == other.d)
        return true;
    if (d->text != other.d->text || d->runs.size() != other.d->runs.size())
        return false;
    // Merged runs are the only way to divide a text by its attributes, so equal strings have equal
    // lists. The starts need no check, as they follow from the lengths.
    for (qsizetype i = 0; i < d->runs.size(); ++i) {
        const Run& a = d->runs[i];
        const Run& b = other.d->runs[i];
        if (a.length != b.length || a.attributes != b.attributes)
            return false;
    }
    return true;
}

namespace {
// Turns an attribute value into short text, testing the exact stored type. Types not handled here
// fall back to QVariant's string conversion, which is empty where none exists.
QString describeValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        const QColor color = value.value<QColor>();
        return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid");
    }
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    if (value.metaType() == QMetaType::fromType<TextAttachment>()) {
        const TextAttachment attachment = value.value<TextAttachment>();
        return QStringLiteral("attachment(%1, %2 bytes)").arg(attachment.fileName()).arg(attachment.contents().size());
    }
    if (value.metaType() == QMetaType::fromType<ParagraphStyle>()) {
        const ParagraphStyle style = value.value<ParagraphStyle>();
        QStringList parts;
        parts << QStringLiteral("align=%1").arg(int(style.alignment));
        // Zero measures are left out to keep the line short; alignment is always printed.
        if (style.firstLineHeadIndent != 0)
            parts << QStringLiteral("first=%1").arg(style.firstLineHeadIndent);
        if (style.headIndent != 0)
            parts << QStringLiteral("head=%1").arg(style.headIndent);
        if (style.tailIndent != 0)
            parts << QStringLiteral("tail=%1").arg(style.tailIndent);
        QStringList tabs;
        // Writes alignment, a dot for a decimal tab and the location: alignment 0 with the decimal
        // flag at 72 prints as 0.@72.
        for (const TextTab& tab : style.tabStops)
            tabs << QStringLiteral("%1%2@%3").arg(int(tab.alignment)).arg(tab.decimal ? "." : "").arg(tab.location);
        if (!tabs.isEmpty())
            parts << QStringLiteral("tabs=[%1]").arg(tabs.join(u','));
        if (style.lineSpacing != 0)
            parts << QStringLiteral("line=%1").arg(style.lineSpacing);
        if (style.paragraphSpacing != 0)
            parts << QStringLiteral("after=%1").arg(style.paragraphSpacing);
        if (style.paragraphSpacingBefore != 0)
            parts << QStringLiteral("before=%1").arg(style.paragraphSpacingBefore);
        if (style.lineHeightMultiple != 0)
            parts << QStringLiteral("multiple=%1").arg(style.lineHeightMultiple);
        // A block may have no table, in which case the column count prints as 0.
        for (const TextTableBlock& block : style.textBlocks)
            parts << QStringLiteral("cell(r%1 c%2 span%3 of %4)")
                         .arg(block.startingRow)
                         .arg(block.startingColumn)
                         .arg(block.columnSpan)
                         .arg(block.table ? block.table->numberOfColumns : 0);
        return QStringLiteral("para(%1)").arg(parts.join(u' '));
    }
    return value.toString();
}
} // namespace

// Prints one line per run, the quoted text followed by its attributes in braces when it has some.
// An empty string gives empty output.
QString debugDescription(const AttributedString& text) {
    QString out;
    for (const AttributeRun& run : text.runs()) {
        QString piece = text.string().mid(run.range.location, run.range.length);
        // Escaping line feeds keeps each run on its own line, so they are not mistaken for the
        // breaks between runs.
        piece.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
        out += QStringLiteral("\"%1\"").arg(piece);
        QStringList parts;
        for (auto it = run.attributes.begin(); it != run.attributes.end(); ++it)
            parts << QStringLiteral("%1=%2").arg(it.key(), describeValue(it.value()));
        if (!parts.isEmpty())
            out += QStringLiteral(" {%1}").arg(parts.join(QStringLiteral("; ")));
        out += u'\n';
    }
    return out;
}

QDebug operator<<(QDebug debug, const AttributedString& text) {
    // Restores the stream's settings on return, so noquote() does not affect what the caller
    // writes next. Quoting is off because the text carries its own quotes and would be escaped a
    // second time.
    QDebugStateSaver saver(debug);
    debug.noquote() << debugDescription(text);
    return debug;
}

} // namespace kit
