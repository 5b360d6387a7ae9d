/*
 * Paints up to four sample lines in a rounded box, one per style, each in that style's font,
 * colours and alignment. The inspector chooses the styles and turns each into a font; the view
 * stores none of them and asks again at each paint and size query. Both queries share one sample
 * limit and one line height, so the box fits what is painted. After a change of styles,
 * redisplay() has to run to renew both the layout and the picture.
 */
#include "Frameworks/VeskStyle/Inspectors/VSStylePreviewInspector.h"

#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Platform/Foundation/Bundle.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int MaximumSamples = 4;
constexpr int Margin = 8;

int lineHeight(const QFont& font) {
    return QFontMetrics(font).height() + 4;
}
} // namespace

VSStylePreviewView::VSStylePreviewView(VSStylePreviewInspector* inspector, QWidget* parent)
    : QWidget(parent)
    , m_inspector(inspector) {
    setObjectName(QStringLiteral("StylePreview"));
    // The fixed vertical policy takes the height straight from sizeHint(), with no stretching or
    // shrinking.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize VSStylePreviewView::sizeHint() const {
    int height = 2 * Margin;
    const VSStyleList styles = m_inspector ? m_inspector->targetStyles() : VSStyleList();
    for (int i = 0; i < styles.size() && i < MaximumSamples; ++i)
        height += lineHeight(VSStylePreviewInspector::fontForStyle(*styles[i]));
    // Two styles with line heights 20 and 30 give 16 + 50 = 66. With no styles, room for one line
    // in the widget's own font remains, so the box does not collapse.
    return QSize(200, std::max(height, 2 * Margin + lineHeight(font())));
}

void VSStylePreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it stays sharp with
    // antialiasing and inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(m_inspector ? m_inspector->baseBackgroundColor() : palette().color(QPalette::Base));
    painter.drawRoundedRect(bounds, 4, 4);
    if (!m_inspector)
        return;
    const VSStyleList styles = m_inspector->targetStyles();
    int y = Margin;
    for (int i = 0; i < styles.size() && i < MaximumSamples; ++i) {
        const VSStyle& style = *styles[i];
        const QFont font = VSStylePreviewInspector::fontForStyle(style);
        const int height = lineHeight(font);
        const QRect line(Margin, y, width() - 2 * Margin, height);
        // A style without a background colour yields an invalid one, and the box's base colour
        // then shows through.
        const QColor background = style.valueForAttribute(VSStyleAttribute::backgroundColor()).value<QColor>();
        if (background.isValid() && background.alpha() > 0)
            painter.fillRect(line, background);
        painter.setFont(font);
        painter.setPen(style.valueForAttribute(VSStyleAttribute::fontFillColor()).value<QColor>());
        const QString text = QFontMetrics(font).elidedText(VSStylePreviewInspector::sampleText(), Qt::ElideRight,
                                                           line.width());
        // An empty result counts as natural alignment. Whatever is neither right nor centre is
        // drawn from the left.
        const int alignment = style.enumValuesForAttribute(VSStyleAttribute::paragraphAlignment(), {styles[i]})
                                  .value(0, VSStyleAttribute::AlignNatural);
        const Qt::Alignment horizontal = alignment == VSStyleAttribute::AlignRight    ? Qt::AlignRight
                                         : alignment == VSStyleAttribute::AlignCenter ? Qt::AlignHCenter
                                                                                      : Qt::AlignLeft;
        painter.drawText(line, int(horizontal | Qt::AlignVCenter), text);
        y += height;
    }
}

VSStylePreviewInspector::VSStylePreviewInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VSSimpleStyleInspector(dictionary, registry) {}

VSStylePreviewInspector::~VSStylePreviewInspector() = default;

QString VSStylePreviewInspector::sampleText() {
    // Localized on the first call and kept for the rest of the run.
    static const QString text = kit::localized(QStringLiteral("The quick brown fox jumps over the lazy dog"));
    return text;
}

VSStyleList VSStylePreviewInspector::targetStyles() const {
    return hasTextSelectionStyles() ? textSelectionStyles() : inspectedStyles();
}

QColor VSStylePreviewInspector::baseBackgroundColor() const {
    return QApplication::palette().color(QPalette::Base);
}

QFont VSStylePreviewInspector::fontForStyle(const VSStyle& style) {
    QFont font(style.valueForAttribute(VSStyleAttribute::fontFamilyName()).toString());
    // Keeps samples readable and the box small: a 72-point style is shown at 36. A missing size
    // converts to 0 and becomes 6, as a font's point size must be above zero.
    font.setPointSizeF(std::clamp(style.valueForAttribute(VSStyleAttribute::fontSize()).toDouble(), 6.0, 36.0));
    font.setWeight(QFont::Weight(VSTextWeightForStyleWeight(style.valueForAttribute(VSStyleAttribute::fontWeight()).toInt())));
    font.setItalic(style.valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    return font;
}

QWidget* VSStylePreviewInspector::makeView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 2, 10, 6);
    m_preview = new VSStylePreviewView(this, view);
    layout->addWidget(m_preview);
    return view;
}

void VSStylePreviewInspector::redisplay() {
    // Does nothing until makeView() has made the preview.
    if (!m_preview)
        return;
    // The number of styles and their fonts set the height, so a repaint alone would leave the old
    // size.
    m_preview->updateGeometry();
    m_preview->update();
}
