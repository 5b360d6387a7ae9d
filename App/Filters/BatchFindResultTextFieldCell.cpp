/*
 * Draws one line of text and slides it sideways to keep the highlight in sight. Each setter stores
 * its value and has updateTextLayout rebuild the layout and its formats. Painting only reads that
 * layout: highlightBounds measures the highlight, glyphOriginShift turns the bounds into an
 * offset, and the line is drawn there.
 */
#include "App/Filters/BatchFindResultTextFieldCell.h"

#include "App/Application/TandrelAppearance.h"
#include "Platform/Kit/Application.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>

#include <cstdlib>

namespace {

// Made once for every result line.
const QTextCharFormat& highlightFormat() {
    // The colours are looked up at the first highlight, for the appearance in effect then, and
    // kept for the rest of the run.
    static const QTextCharFormat format = [] {
        const kit::Appearance effective =
            kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
        const TandrelAppearance& appearance = TandrelAppearance::appearance();
        // The table's colours, else the light look's.
        auto color = [&](const char* key, const char* fallback) {
            const QColor found = appearance.colorForKeyPath(QString::fromLatin1(key), effective);
            return found.isValid() ? found : QColor(QString::fromLatin1(fallback));
        };
        QTextCharFormat made;
        made.setFontUnderline(true);
        made.setUnderlineColor(color("BatchFindResultHighlightColor", "#B25000"));
        made.setBackground(color("BatchFindResultHighlightBackgroundColor", "#FFE9A8"));
        return made;
    }();
    return format;
}

} // namespace

BatchFindResultTextFieldCell::BatchFindResultTextFieldCell(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BatchFindResultTextFieldCell"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BatchFindResultTextFieldCell::setStringValue(const QString& string) {
    m_string = string;
    updateTextLayout();
}

void BatchFindResultTextFieldCell::setHighlightRange(qint64 location, int length) {
    m_highlightLocation = location;
    m_highlightLength = length;
    updateTextLayout();
}

void BatchFindResultTextFieldCell::setTextColor(const QColor& color) {
    // An unchanged colour costs no new layout.
    if (color == m_textColor)
        return;
    m_textColor = color;
    updateTextLayout();
}

void BatchFindResultTextFieldCell::updateTextLayout() {
    // A layout is not created for an empty string; an existing one is emptied so that no old text
    // stays in it.
    if (m_string.isEmpty()) {
        if (m_layout)
            m_layout->setText(QString());
        update();
        return;
    }
    if (!m_layout)
        m_layout = std::make_unique<QTextLayout>();
    m_layout->setText(m_string);
    m_layout->setFont(font());
    QList<QTextLayout::FormatRange> formats;
    // The base format covers the whole string. The highlight is appended after it, so its
    // properties win where the two overlap.
    QTextLayout::FormatRange base{0, int(m_string.size()), {}};
    base.format.setForeground(m_textColor.isValid() ? m_textColor : palette().color(QPalette::Text));
    formats.append(base);
    if (m_highlightLocation != NotFound && m_highlightLength > 0 && m_highlightLocation < m_string.size()) {
        // Only characters of the string take attributes: a match ending in a line break reaches past the line.
        const int start = int(std::max<qint64>(0, m_highlightLocation));
        // For "cd" with the highlight at 1, length 2, one character is left and the length becomes
        // 1.
        const int length = std::min<int>(m_highlightLength, int(m_string.size()) - start);
        QTextLayout::FormatRange highlight{start, length, highlightFormat()};
        // On a selected row the text is light: over the light highlight it would vanish.
        const QColor text = base.format.foreground().color();
        const QColor background = highlight.format.background().color();
        // The fallback background #FFE9A8 has a lightness of about 211. White text (255) is only
        // 44 away and turns black; black text (0) is 211 away and stays.
        const bool readable = std::abs(text.lightness() - background.lightness()) >= 100;
        const QColor contrasting = background.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
        highlight.format.setForeground(readable ? text : contrasting);
        formats.append(highlight);
    }
    m_layout->setFormats(formats);
    // QTextLayout takes new lines only between beginLayout and endLayout, and a single one is made
    // here.
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid())
        line.setLineWidth(1e9); // no wrapping
    m_layout->endLayout();
    update();
}

QRectF BatchFindResultTextFieldCell::highlightBounds(bool* rightToLeft) const {
    *rightToLeft = false;
    // The empty rectangle has no width, which glyphOriginShift answers with a shift of 0.
    if (!m_layout || m_layout->lineCount() == 0 || m_highlightLocation == NotFound || m_highlightLength <= 0 ||
        m_highlightLocation >= m_string.size())
        return {};
    const QTextLine line = m_layout->lineAt(0);
    const int start = int(m_highlightLocation);
    const int end = std::min<int>(start + m_highlightLength, int(m_string.size()));
    // The direction of the first character as laid out: a left-to-right word inside right-to-left text is not
    // reversed.
    const QList<QGlyphRun> first = line.glyphRuns(start, 1);
    *rightToLeft = first.isEmpty() ? m_string.isRightToLeft() : first.first().isRightToLeft();
    // Every edge inside the highlight: in mixed text its ends need not be its outermost edges.
    qreal left = line.cursorToX(start);
    qreal right = left;
    for (int at = start + 1; at <= end; ++at) {
        const qreal x = line.cursorToX(at);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return QRectF(left, 0, right - left, line.height());
}

// The result is added to the drawing position, so a negative shift moves the text left. With 0 to
// 100 visible and a highlight from 150 to 180 the shift is -80, which puts the highlight at 70 to
// 100.
qreal BatchFindResultTextFieldCell::glyphOriginShift(const QRectF& visible, const QRectF& highlight,
                                                     bool rightToLeft) {
    if (highlight.width() <= 0)
        return 0;
    const qreal right = visible.x() + visible.width();
    // Aligns the left edges; a highlight too wide for the view is moved on until its right edge
    // meets the view's. With 0 to 100 visible, a highlight from 50 to 200 gets -50 and then -50
    // more, and ends at 100.
    auto bringStartIn = [&] {
        qreal shift = visible.x() - highlight.x();
        if (visible.x() + highlight.width() > right)
            shift -= visible.x() + highlight.width() - right;
        return shift;
    };
    // Aligns the right edges, unless that would push the highlight's left edge out of view; then
    // the left edges are aligned. The same highlight from 50 to 200 gets -50 here and starts at 0.
    auto bringEndIn = [&] {
        const qreal d = highlight.x() + highlight.width() - right;
        return visible.x() <= highlight.x() - d ? -d : visible.x() - highlight.x();
    };
    // A highlight that cannot fit shows the end where reading begins: the right one for
    // right-to-left text, the left one otherwise.
    if (highlight.width() > visible.width())
        return rightToLeft ? bringStartIn() : bringEndIn();
    if (highlight.x() + highlight.width() > right)
        return bringEndIn();
    // Both edges are in view, so the text stays where it is.
    if (visible.x() <= highlight.x())
        return 0;
    return bringStartIn();
}

QSize BatchFindResultTextFieldCell::sizeHint() const {
    return QSize(100, fontMetrics().height() + 2);
}

void BatchFindResultTextFieldCell::paintEvent(QPaintEvent*) {
    if (!m_layout || m_string.isEmpty())
        return;
    const QRectF visible = contentsRect();
    bool rightToLeft = false;
    const QRectF highlight = highlightBounds(&rightToLeft);
    const qreal shift = glyphOriginShift(QRectF(visible.x(), visible.y(), visible.width(), visible.height()),
                                         highlight, rightToLeft);
    QPainter painter(this);
    // The unwrapped line can run past either side once shifted.
    painter.setClipRect(visible);
    m_layout->draw(&painter, QPointF(visible.x() + shift, visible.y()));
}
