// AttributedString <-> QTextDocument.
#include "Platform/Text/AttributedString.h"
#include "Platform/Text/TextDocumentProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace kit {

namespace {

// These ids are the contract between the two directions: charFormat, insertRuns and
// writeToTextDocument set them, and attributesFromCharFormat, appendBlock and appendFrame look for
// them. Both sides must keep using the same id for the same value.
constexpr int AttachmentProperty = TextDocumentProperty::Attachment;
constexpr int UnderlineStyleProperty = TextDocumentProperty::UnderlineStyle;
constexpr int StrikethroughStyleProperty = TextDocumentProperty::StrikethroughStyle;
constexpr int ExtraAttributesProperty = TextDocumentProperty::ExtraAttributes;
constexpr int BaselineOffsetProperty = TextDocumentProperty::BaselineOffset;
constexpr int EmptyParagraphProperty = TextDocumentProperty::EmptyParagraph;

// Pictures become document resources under names such as "kit-attachment:1", where the number
// comes from the counter passed to insertRuns.
const QString AttachmentScheme = QStringLiteral("kit-attachment");

// Looks only at the pattern bits, so whatever else the style holds is lost here; charFormat keeps
// the full value in its own property for that reason. A style without a known pattern gives
// SingleUnderline, and so would None, which is why the caller must handle None first.
QTextCharFormat::UnderlineStyle qtUnderline(int style) {
    switch (style & UnderlineStyle::PatternMask) {
    case UnderlineStyle::PatternDot:
        return QTextCharFormat::DotLine;
    case UnderlineStyle::PatternDash:
        return QTextCharFormat::DashUnderline;
    case UnderlineStyle::PatternDashDot:
        return QTextCharFormat::DashDotLine;
    case UnderlineStyle::PatternDashDotDot:
        return QTextCharFormat::DashDotDotLine;
    default:
        return QTextCharFormat::SingleUnderline;
    }
}

// Serves formats that carry no UnderlineStyleProperty, where Qt's own style is the only source.
// Each pattern is joined with Single, so DotLine becomes Single | PatternDot, which qtUnderline
// turns into DotLine again. Qt styles without a counterpart here, such as WaveUnderline, become
// Single.
int underlineFromQt(QTextCharFormat::UnderlineStyle style) {
    switch (style) {
    case QTextCharFormat::NoUnderline:
        return UnderlineStyle::None;
    case QTextCharFormat::DotLine:
        return UnderlineStyle::Single | UnderlineStyle::PatternDot;
    case QTextCharFormat::DashUnderline:
        return UnderlineStyle::Single | UnderlineStyle::PatternDash;
    case QTextCharFormat::DashDotLine:
        return UnderlineStyle::Single | UnderlineStyle::PatternDashDot;
    case QTextCharFormat::DashDotDotLine:
        return UnderlineStyle::Single | UnderlineStyle::PatternDashDotDot;
    default:
        return UnderlineStyle::Single;
    }
}

// Sets a property only for an attribute that is present, because attributesFromCharFormat mostly
// uses hasProperty to decide what to report. Keys that match no branch are gathered and stored
// together, so that they survive the round trip.
QTextCharFormat charFormat(const TextAttributes& attributes) {
    QTextCharFormat format;
    TextAttributes extra;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        if (key == TextAttribute::FontFamily) {
            format.setFontFamilies({value.toString()});
        } else if (key == TextAttribute::FontSize) {
            // A size of zero or less leaves the property unset, so the document's default font
            // size applies.
            if (value.toDouble() > 0)
                format.setFontPointSize(value.toDouble());
        } else if (key == TextAttribute::FontWeight) {
            format.setFontWeight(value.toInt());
        } else if (key == TextAttribute::Italic) {
            format.setFontItalic(value.toBool());
        } else if (key == TextAttribute::Underline) {
            const int style = value.toInt();
            // Qt gets the closest style it can draw, while the property on the next line keeps the
            // exact number. Since None is stored too, an explicit "no underline" comes back as an
            // attribute and not as a missing one.
            format.setUnderlineStyle(style == UnderlineStyle::None ? QTextCharFormat::NoUnderline : qtUnderline(style));
            format.setProperty(UnderlineStyleProperty, style);
        } else if (key == TextAttribute::UnderlineColor) {
            format.setUnderlineColor(value.value<QColor>());
        } else if (key == TextAttribute::Strikethrough) {
            // Qt knows strikethrough only as on or off, so the style number travels beside it in a
            // private property.
            format.setFontStrikeOut(value.toInt() != UnderlineStyle::None);
            format.setProperty(StrikethroughStyleProperty, value.toInt());
        } else if (key == TextAttribute::ForegroundColor) {
            format.setForeground(value.value<QColor>());
        } else if (key == TextAttribute::BackgroundColor) {
            format.setBackground(value.value<QColor>());
        } else if (key == TextAttribute::Superscript) {
            const int level = value.toInt();
            // Only the sign of the level reaches the format: level 2 is written as
            // AlignSuperScript and read back as 1, and level 0 comes back as no attribute.
            format.setVerticalAlignment(level > 0   ? QTextCharFormat::AlignSuperScript
                                        : level < 0 ? QTextCharFormat::AlignSubScript
                                                    : QTextCharFormat::AlignNormal);
        } else if (key == TextAttribute::BaselineOffset) {
            format.setProperty(BaselineOffsetProperty, value.toDouble());
        } else if (key == TextAttribute::Link) {
            format.setAnchor(true);
            // The encoded form can be parsed again by QUrl when the format is read. A space in the
            // path, for instance, is written as %20 and stays part of the same URL.
            format.setAnchorHref(value.toUrl().toString(QUrl::FullyEncoded));
        } else if (key == TextAttribute::Attachment || key == TextAttribute::ParagraphStyle) {
            // Written by the caller: attachments as objects, paragraph styles as block formats.
        } else {
            extra.insert(key, value);
        }
    }
    // Stored as one map, and only when it holds something, so that text without extra attributes
    // gets no additional property.
    if (!extra.isEmpty())
        format.setProperty(ExtraAttributesProperty, extra);
    return format;
}

// The reverse of charFormat, also used on formats this code did not create. Where a private
// property and a Qt property describe the same thing, the private one wins because it holds the
// exact value.
TextAttributes attributesFromCharFormat(const QTextCharFormat& format) {
    TextAttributes attributes;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        // Only the first family is kept, as an attribute holds a single name; charFormat writes a
        // list of one.
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty())
            attributes.insert(TextAttribute::FontFamily, families.first());
    }
    if (format.hasProperty(QTextFormat::FontPointSize))
        attributes.insert(TextAttribute::FontSize, format.fontPointSize());
    if (format.hasProperty(QTextFormat::FontWeight))
        attributes.insert(TextAttribute::FontWeight, format.fontWeight());
    // Italic is reported only when true, so an explicit false reads the same as an absent
    // attribute.
    if (format.hasProperty(QTextFormat::FontItalic) && format.fontItalic())
        attributes.insert(TextAttribute::Italic, true);
    if (format.hasProperty(UnderlineStyleProperty)) {
        attributes.insert(TextAttribute::Underline, format.intProperty(UnderlineStyleProperty));
    } else if (format.underlineStyle() != QTextCharFormat::NoUnderline) {
        attributes.insert(TextAttribute::Underline, underlineFromQt(format.underlineStyle()));
    }
    if (format.hasProperty(QTextFormat::TextUnderlineColor))
        attributes.insert(TextAttribute::UnderlineColor, format.underlineColor());
    if (format.hasProperty(StrikethroughStyleProperty))
        attributes.insert(TextAttribute::Strikethrough, format.intProperty(StrikethroughStyleProperty));
    else if (format.fontStrikeOut())
        attributes.insert(TextAttribute::Strikethrough, UnderlineStyle::Single);
    // A brush can be set and still be NoBrush, which paints nothing; reporting its colour would
    // give the text a colour it does not show.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        attributes.insert(TextAttribute::ForegroundColor, format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        attributes.insert(TextAttribute::BackgroundColor, format.background().color());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        attributes.insert(TextAttribute::Superscript, 1);
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        attributes.insert(TextAttribute::Superscript, -1);
    if (format.hasProperty(BaselineOffsetProperty))
        attributes.insert(TextAttribute::BaselineOffset, format.doubleProperty(BaselineOffsetProperty));
    // An anchor can also be a mere link target without an address, so both tests are needed before
    // it counts as a link.
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        attributes.insert(TextAttribute::Link, QUrl(format.anchorHref()));
    if (format.hasProperty(ExtraAttributesProperty)) {
        // These keys matched no branch in charFormat, so for formats written there they cannot
        // overwrite an attribute inserted above.
        const QVariantMap extra = format.property(ExtraAttributesProperty).toMap();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            attributes.insert(it.key(), it.value());
    }
    return attributes;
}

// Translates indents measured from the edge into Qt's margin plus a first-line offset, and leaves
// defaults unset. With headIndent 20 and firstLineHeadIndent 0, the left margin is 20 and the text
// indent -20, a hanging indent. The table membership in textBlocks is not written here;
// writeToTextDocument builds tables from it.
QTextBlockFormat blockFormat(const ParagraphStyle& style) {
    QTextBlockFormat format;
    switch (style.alignment) {
    case TextAlignment::Natural:
        // Without an alignment property Qt follows the text direction, and the reader finds
        // nothing to change in the default style.
        break;
    case TextAlignment::Left:
        // Without AlignAbsolute, Qt swaps left and right in right-to-left paragraphs. The flag is
        // also how the reader tells Left from Natural.
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TextAlignment::Right:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TextAlignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlignment::Justified:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    if (style.headIndent != 0)
        format.setLeftMargin(style.headIndent);
    if (style.firstLineHeadIndent != style.headIndent)
        format.setTextIndent(style.firstLineHeadIndent - style.headIndent);
    // A negative tailIndent counts from the right edge, so -10 becomes a right margin of 10. Zero
    // and positive values have no margin form and are not written.
    if (style.tailIndent < 0)
        format.setRightMargin(-style.tailIndent);
    if (style.paragraphSpacingBefore != 0)
        format.setTopMargin(style.paragraphSpacingBefore);
    if (style.paragraphSpacing != 0)
        format.setBottomMargin(style.paragraphSpacing);
    if (!style.tabStops.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const TextTab& tab : style.tabStops) {
            QTextOption::TabType type = QTextOption::LeftTab;
            // The decimal flag takes precedence over the alignment. A decimal tab comes back from
            // the document with the alignment Right, whatever it had before.
            if (tab.decimal)
                type = QTextOption::DelimiterTab;
            else if (tab.alignment == TextAlignment::Right)
                type = QTextOption::RightTab;
            else if (tab.alignment == TextAlignment::Center)
                type = QTextOption::CenterTab;
            // Only a delimiter tab needs a character to align on; it is the first character of the
            // default locale's decimal point at the time of writing.
            tabs.append(QTextOption::Tab(tab.location, type, tab.decimal ? QLocale().decimalPoint().front() : QChar()));
        }
        format.setTabPositions(tabs);
    }
    // A block has room for one line height rule, so the first that applies wins: multiple, then
    // spacing, then minimum height. A multiple of 1.5 is stored as 150 percent.
    if (style.lineHeightMultiple > 0)
        format.setLineHeight(style.lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
    else if (style.lineSpacing != 0)
        format.setLineHeight(style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    else if (style.minimumLineHeight > 0)
        format.setLineHeight(style.minimumLineHeight, QTextBlockFormat::MinimumHeight);
    return format;
}

// The reverse of blockFormat. The indents are rebuilt by addition: a left margin of 20 with a text
// indent of -20 gives headIndent 20 and firstLineHeadIndent 0. Table membership is added by
// appendFrame.
ParagraphStyle paragraphStyleFromBlockFormat(const QTextBlockFormat& format) {
    ParagraphStyle style;
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        const Qt::Alignment alignment = format.alignment();
        if (alignment & Qt::AlignJustify)
            style.alignment = TextAlignment::Justified;
        else if (alignment & Qt::AlignHCenter)
            style.alignment = TextAlignment::Center;
        else if (alignment & Qt::AlignRight)
            style.alignment = TextAlignment::Right;
        else if (alignment & Qt::AlignLeft)
            style.alignment = (alignment & Qt::AlignAbsolute) ? TextAlignment::Left : TextAlignment::Natural;
    }
    style.headIndent = format.leftMargin();
    style.firstLineHeadIndent = style.headIndent + format.textIndent();
    style.tailIndent = -format.rightMargin();
    // Negating a margin of 0.0 gives -0.0, which compares equal to 0 and is replaced here by a
    // plain zero.
    if (style.tailIndent == 0)
        style.tailIndent = 0; // no negative zero
    style.paragraphSpacingBefore = format.topMargin();
    style.paragraphSpacing = format.bottomMargin();
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        TextTab stop;
        stop.location = tab.position;
        // The delimiter character itself is not examined: whatever it is, a delimiter tab is read
        // as a decimal one.
        stop.decimal = tab.type == QTextOption::DelimiterTab;
        stop.alignment = tab.type == QTextOption::RightTab || stop.decimal ? TextAlignment::Right
                         : tab.type == QTextOption::CenterTab             ? TextAlignment::Center
                                                                          : TextAlignment::Left;
        style.tabStops.append(stop);
    }
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // 100 percent is the normal height, so it leaves the multiple at its default; 150 gives
        // 1.5.
        if (format.lineHeight() != 100)
            style.lineHeightMultiple = format.lineHeight() / 100.0;
        break;
    case QTextBlockFormat::LineDistanceHeight:
        style.lineSpacing = format.lineHeight();
        break;
    case QTextBlockFormat::MinimumHeight:
        style.minimumLineHeight = format.lineHeight();
        break;
    default:
        break;
    }
    return style;
}

// One paragraph of the source text. The next one starts at the end of range plus terminator, so
// the terminator's length must match the characters it took.
struct Paragraph {
    TextRange range;    // without the terminator
    int terminator = 0; // length of the terminator (0 for the last paragraph without one)
    ParagraphStyle style;
};

// Splits the text at \n, \r, \r\n and U+2029. Line separators (U+2028) do not split, as they stay
// inside their paragraph. The styles are filled in by a second pass once the ranges are final.
QList<Paragraph> paragraphs(const AttributedString& text) {
    QList<Paragraph> result;
    const QString& s = text.string();
    int start = 0;
    // Runs one step past the last character, so that the piece after the last terminator is closed
    // in the same loop.
    for (int i = 0; i <= s.size(); ++i) {
        if (i == s.size()) {
            // "a\nb" gives (0,1) and (2,1). "a\n" gives (0,1) and an empty piece at 2, which is
            // taken off again after the loop, leaving one paragraph. An empty text gives a single
            // empty paragraph, which stays because it is the only one.
            if (start < s.size() || result.isEmpty() || result.last().terminator > 0)
                result.append(Paragraph{TextRange(start, i - start), 0, {}});
            break;
        }
        const QChar c = s[i];
        if (c == u'\n' || c == u'\r' || c == QChar(0x2029)) {
            int terminator = 1;
            // \r\n counts as one terminator of length 2; taken separately, it would produce an
            // extra empty paragraph.
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                terminator = 2;
            result.append(Paragraph{TextRange(start, i - start), terminator, {}});
            i += terminator - 1;
            start = i + 1;
        }
    }
    // The last piece after a final terminator is an empty paragraph only when the text does not end there.
    if (!result.isEmpty() && result.size() > 1 && result.last().range.isEmpty() && result.last().terminator == 0 &&
        result.last().range.location == s.size())
        result.removeLast();
    for (Paragraph& paragraph : result) {
        // In an empty text, location 0 is already past the end, so there is no character to ask
        // and the default style stays.
        if (paragraph.range.location < text.length())
            paragraph.style = text.paragraphStyle(paragraph.range.location);
    }
    return result;
}

// Writes the characters of a range at the cursor, one attribute run at a time; blocks and their
// formats are the caller's work. The counter is a reference so that numbering continues over
// several calls on the same document.
void insertRuns(QTextCursor& cursor, QTextDocument* document, const AttributedString& text, TextRange range,
                int& attachmentCounter) {
    text.enumerateAttributes(range, [&](const TextAttributes& attributes, TextRange run, bool*) {
        const QTextCharFormat format = charFormat(attributes);
        const QString piece = text.string().mid(run.location, run.length);
        if (!attributes.contains(TextAttribute::Attachment)) {
            QString converted = piece;
            converted.replace(QChar(0x2028), QChar::LineSeparator);
            cursor.insertText(converted, format);
            return;
        }
        const TextAttachment attachment = attributes.value(TextAttribute::Attachment).value<TextAttachment>();
        // A run can hold several attachment characters, or ordinary text beside them. Each
        // attachment character becomes an object of its own with the same attachment; other
        // characters are inserted as text.
        for (const QChar c : piece) {
            if (c != QChar(AttachmentCharacter)) {
                cursor.insertText(QString(c), format);
                continue;
            }
            const QImage image = attachment.image();
            if (!image.isNull()) {
                QTextImageFormat imageFormat;
                // Carries the run's other attributes, such as a link, over to the picture.
                imageFormat.merge(format);
                // The name must be unique within the document, because addResource replaces an
                // existing resource of the same name and earlier pictures would then change.
                const QUrl name(QStringLiteral("%1:%2").arg(AttachmentScheme).arg(++attachmentCounter));
                document->addResource(QTextDocument::ImageResource, name, image);
                imageFormat.setName(name.toString());
                // The attachment itself travels in the format, so reading the document back does
                // not depend on the picture resource.
                imageFormat.setProperty(AttachmentProperty, QVariant::fromValue(attachment));
                cursor.insertImage(imageFormat);
            } else {
                QTextCharFormat objectFormat = format;
                // Without a picture, the object gets a custom type, which Qt's layout sizes and
                // draws through the handler registered for that type.
                objectFormat.setObjectType(TextDocumentProperty::AttachmentObjectType);
                objectFormat.setProperty(AttachmentProperty, QVariant::fromValue(attachment));
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), objectFormat);
            }
        }
    });
}

} // namespace

// Inserts into an existing document without clearing it. Line feeds in the text become new blocks
// through insertText, but paragraph styles are not applied, as charFormat skips them. The first
// picture inserted this way is numbered 16777217.
void AttributedString::insertAtTextCursor(QTextCursor& cursor) const {
    // Picture names above those writeToTextDocument gives, so that an inserted one never replaces another.
    static int insertedAttachments = 1 << 24;
    insertRuns(cursor, cursor.document(), *this, fullRange(), insertedAttachments);
}

// Gives a default-constructed attachment when the format has no such property.
TextAttachment textAttachmentOfFormat(const QTextFormat& format) {
    return format.property(AttachmentProperty).value<TextAttachment>();
}

// Replaces the document's content. Ordinary paragraphs each become a block, while a run of
// paragraphs in the same table is gathered into one QTextTable. The cursor must stand in the block
// to continue from whenever the loop starts again.
void AttributedString::writeToTextDocument(QTextDocument* document) const {
    document->clear();
    QTextCursor cursor(document);
    // Groups the changes into one edit, so they are undone and laid out together.
    cursor.beginEditBlock();
    const QList<Paragraph> paras = paragraphs(*this);
    bool firstBlock = true;
    int attachmentCounter = 0;
    for (qsizetype i = 0; i < paras.size();) {
        const TextTableBlock* cell = paras[i].style.tableCell();
        if (!cell || !cell->table) {
            // A cleared document still has one empty block, which the first paragraph uses;
            // inserting one for it would leave a blank line at the top.
            if (!firstBlock)
                cursor.insertBlock();
            firstBlock = false;
            QTextBlockFormat format = blockFormat(paras[i].style);
            // An empty paragraph before a table looks just like the block Qt puts before a leading
            // table. The mark lets appendFrame keep it.
            if (paras[i].range.isEmpty() && i + 1 < paras.size() && paras[i + 1].style.tableCell())
                format.setProperty(EmptyParagraphProperty, true);
            cursor.setBlockFormat(format);
            // An empty paragraph has no run to carry a font, so the block's own format takes the
            // attributes found at its start, which may be those of its terminator. At the very end
            // of the text there are none to read.
            cursor.setBlockCharFormat(charFormat(
                paras[i].range.location < length() ? attributes(paras[i].range.location) : TextAttributes()));
            insertRuns(cursor, document, *this, paras[i].range, attachmentCounter);
            ++i;
            continue;
        }
        // A table: the run of paragraphs whose innermost cell belongs to the same table object.
        const auto table = cell->table;
        qsizetype end = i;
        int rows = 1;
        // Tables are compared by object and not by content, so two adjacent tables of the same
        // shape stay separate.
        while (end < paras.size() && paras[end].style.tableCell() && paras[end].style.tableCell()->table == table) {
            const TextTableBlock* c = paras[end].style.tableCell();
            // The row count comes from the cells: one starting at row 2 with a span of 2 needs 4
            // rows. A span below 1 counts as 1.
            rows = std::max(rows, c->startingRow + std::max(1, c->rowSpan));
            ++end;
        }
        const int columns = std::max(1, table->numberOfColumns);
        firstBlock = false; // a table starts after the current block
        QTextTableFormat tableFormat;
        tableFormat.setCellPadding(0);
        tableFormat.setBorder(0);
        QTextTable* qtable = cursor.insertTable(rows, columns, tableFormat);
        QList<QPair<int, int>> filled;
        for (qsizetype p = i; p < end; ++p) {
            const TextTableBlock* c = paras[p].style.tableCell();
            // Clamping keeps a cell with a position outside the table inside it, so that cellAt
            // finds a valid cell.
            const int row = std::clamp(c->startingRow, 0, rows - 1);
            const int column = std::clamp(c->startingColumn, 0, columns - 1);
            QTextTableCell qcell = qtable->cellAt(row, column);
            QTextCursor cellCursor = qcell.lastCursorPosition();
            const QPair<int, int> key(row, column);
            // A new cell already has an empty block for its first paragraph; only further
            // paragraphs of the same cell need another.
            if (filled.contains(key))
                cellCursor.insertBlock();
            else
                filled.append(key);
            ParagraphStyle plain = paras[p].style;
            plain.textBlocks.removeLast();
            cellCursor.setBlockFormat(blockFormat(plain));
            insertRuns(cellCursor, document, *this, paras[p].range, attachmentCounter);
            // Limits the span to what is left of the table: a cell in column 2 of 3 with a span of
            // 4 gets a span of 1.
            const int rowSpan = std::clamp(c->rowSpan, 1, rows - row);
            const int columnSpan = std::clamp(c->columnSpan, 1, columns - column);
            if (rowSpan > 1 || columnSpan > 1)
                qtable->mergeCells(row, column, rowSpan, columnSpan);
        }
        cursor = qtable->lastCursorPosition();
        // Steps from the table's last position over its end into the block that follows, where the
        // text after the table belongs.
        cursor.movePosition(QTextCursor::NextCharacter);
        i = end;
        // The block after a table holds the next paragraph; it needs no block of its own.
        if (i < paras.size() && !(paras[i].style.tableCell() && paras[i].style.tableCell()->table)) {
            // Written here because firstBlock is already false, so the main branch would insert a
            // further block and leave this one blank.
            cursor.setBlockFormat(blockFormat(paras[i].style));
            insertRuns(cursor, document, *this, paras[i].range, attachmentCounter);
            ++i;
        }
    }
    cursor.endEditBlock();
}

// The caller owns the document. The margin is cleared because Qt's default would set the text in
// from the edges.
std::unique_ptr<QTextDocument> AttributedString::toTextDocument() const {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    writeToTextDocument(document.get());
    return document;
}

namespace {

// Appends one block as one paragraph: its fragments, then a "\n" if asked for, then the paragraph
// style over both. An empty block without a terminator adds no character, so its style has nothing
// to attach to.
void appendBlock(AttributedString& out, const QTextBlock& block, const ParagraphStyle& style, bool terminate) {
    const int start = out.length();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        TextAttributes attributes = attributesFromCharFormat(format);
        QString text = fragment.text();
        // Tested before isImageFormat, since pictures written by insertRuns are image formats too
        // and would otherwise be dropped.
        if (format.hasProperty(AttachmentProperty)) {
            attributes.insert(TextAttribute::Attachment, format.property(AttachmentProperty));
            // Keeps the length: a fragment of two merged objects gives two attachment characters.
            text = QString(text.size(), QChar(AttachmentCharacter));
        } else if (format.isImageFormat()) {
            continue; // an image that is no attachment of ours came by URL: never loaded, dropped
        } else {
            // Object characters without an attachment stand for something this text cannot hold,
            // so they are taken out.
            text.replace(QChar::ObjectReplacementCharacter, QString());
            text.replace(QChar::LineSeparator, QChar(0x2028));
        }
        out.append(AttributedString(text, attributes));
    }
    // The terminator takes the attributes of the character before it, so it does not start a run
    // of its own. In an empty block there is no such character, and it gets none.
    if (terminate)
        out.append(AttributedString(QStringLiteral("\n"),
                                    out.length() > start ? out.attributes(out.length() - 1) : TextAttributes()));
    if (!style.isDefault() && out.length() > start)
        out.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style),
                         TextRange(start, out.length() - start));
}

// Walks a frame in document order and calls itself for nested frames that are not tables. topLevel
// is true only for the root frame, the one place where a filler block is skipped or a final
// terminator left out.
void appendFrame(AttributedString& out, QTextFrame* frame, bool topLevel) {
    QTextFrame::iterator it = frame->begin();
    bool first = true;
    while (!it.atEnd()) {
        QTextFrame* child = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        // Advanced before the item is handled, so that the tests below can see whether anything
        // follows it and whether that is a frame.
        ++it;
        if (child) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                // The cells share this one object, which is what writeToTextDocument compares to
                // find the cells of the same table.
                auto shared = std::make_shared<TextTable>(TextTable{table->columns()});
                for (int row = 0; row < table->rows(); ++row) {
                    for (int column = 0; column < table->columns(); ++column) {
                        const QTextTableCell cell = table->cellAt(row, column);
                        // cellAt returns the spanning cell for each position it covers. For a cell
                        // over columns 0 and 1, the lookup at column 1 reports column 0 and is
                        // skipped, so its text is read once.
                        if (cell.row() != row || cell.column() != column)
                            continue; // covered by a span
                        TextTableBlock cellBlock{shared, row, cell.rowSpan(), column, cell.columnSpan()};
                        for (auto b = cell.begin(); !b.atEnd(); ++b) {
                            const QTextBlock cellTextBlock = b.currentBlock();
                            if (!cellTextBlock.isValid())
                                continue;
                            ParagraphStyle style = paragraphStyleFromBlockFormat(cellTextBlock.blockFormat());
                            style.textBlocks.append(cellBlock);
                            // Cell paragraphs always end with a terminator, or the text of the
                            // next cell would join the same paragraph.
                            appendBlock(out, cellTextBlock, style, true);
                        }
                    }
                }
            } else {
                appendFrame(out, child, false);
            }
            first = false;
            continue;
        }
        if (!block.isValid())
            continue;
        // The block before a leading table exists only because a document begins with a block.
        if (topLevel && first && block.length() <= 1 && !it.atEnd() && it.currentFrame() &&
            !block.blockFormat().hasProperty(EmptyParagraphProperty)) {
            // A block's length includes its separator, so 1 means empty. A paragraph that
            // writeToTextDocument marked does not get here.
            first = false;
            continue;
        }
        first = false;
        // The final top-level block gets no terminator, so two blocks "a" and "b" give "a\nb". The
        // empty block after a closing table thus adds nothing.
        const bool last = it.atEnd();
        appendBlock(out, block, paragraphStyleFromBlockFormat(block.blockFormat()), !last || !topLevel);
    }
}

} // namespace

AttributedString AttributedString::fromTextDocument(const QTextDocument& document) {
    AttributedString out;
    appendFrame(out, document.rootFrame(), true);
    return out;
}

} // namespace kit
