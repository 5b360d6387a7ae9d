#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The sidebar's rounded-button look: a thin outline, or a filled shape while pushed in. Only four bezel styles are
// drawn; any other style asked for is mapped onto one of them when the cell is made.
class SidebarRoundedButtonCell {
public:
    // Bezel style numbers as stored in interface files.
    enum BezelStyle : unsigned long {
        Disclosure = 5,
        ShadowlessSquare = 6,
        Circular = 7,
        TexturedSquare = 8,
        HelpButton = 9,
        SmallSquare = 10,
        TexturedRounded = 11,
        RoundRect = 12,
        Recessed = 13,
        RoundedDisclosure = 14,
        Inline = 15,
    };
    enum BackgroundStyle { Normal = 0, Emphasized = 1 };
    enum ImagePosition { NoImage = 0, ImageOnly = 1, ImageOverlaps = 6 };
    // The bit of showsStateBy and highlightsBy that means "contents".
    static constexpr int ContentsCellMask = 1;
    static constexpr int PushInCellMask = 2;

    // A bezel shape with the rectangle, radii and line width it was made from.
    struct BezelPath {
        QPainterPath path;
        QRectF rect;
        double radius = 0; // both radii; for an oval, half the height
        double lineWidth = 0;
        bool oval = false;
    };

    explicit SidebarRoundedButtonCell(unsigned long bezelStyle = SmallSquare);

    static unsigned long bezelStyleForRequestedStyle(unsigned long requested);
    static BezelPath capsuleBezelPath(double strokeWidth, const QRectF& frame);
    // A radius of -1.0 means half the inset height.
    static BezelPath roundRectBezelPath(double strokeWidth, double cornerRadius, const QRectF& frame);
    static double roundRectCornerRadius() { return 3.0; }
    static BezelPath circularBezelPath(double strokeWidth, const QRectF& frame);
    static QColor bezelColorForBackgroundStyle(int backgroundStyle);
    static QColor foregroundColorForBackgroundStyle(int backgroundStyle);
    static QColor selectedForegroundColorForBackgroundStyle(int backgroundStyle);

    unsigned long bezelStyle() const { return m_bezelStyle; }
    // Takes any style; the stored one is the mapped style.
    void setBezelStyle(unsigned long style) { m_bezelStyle = bezelStyleForRequestedStyle(style); }
    int highlightsBy() const { return m_highlightsBy; }
    void setHighlightsBy(int mask) { m_highlightsBy = mask; }
    int showsStateBy() const { return m_showsStateBy; }
    void setShowsStateBy(int mask) { m_showsStateBy = mask; }
    int backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(int style) { m_backgroundStyle = style; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position) { m_imagePosition = position; }

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString& title) { m_alternateTitle = title; }
    QImage image() const { return m_image; }
    // A template image is a mask whose colour comes from where it is drawn.
    void setImage(const QImage& image, bool isTemplate = false) {
        m_image = image;
        m_imageIsTemplate = isTemplate;
    }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

    bool isSmallRoundStyle() const { return m_bezelStyle == Circular || m_bezelStyle == RoundedDisclosure; }
    QSize cellSize() const;
    // The bezel's shape for the frame; stroked shapes are inset by half the line. Throws std::invalid_argument for
    // a style the cell does not draw.
    BezelPath bezelShape(const QRectF& frame, bool stroke) const;
    void drawBezel(QPainter& painter, const QRectF& frame) const;
    void drawFocusRingMask(QPainter& painter, const QRectF& frame) const;
    void drawInterior(QPainter& painter, const QRectF& frame) const;
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame) const;
    void draw(QPainter& painter, const QRectF& frame) const;

    // What the interior shows now: the on or normal title and image.
    bool looksOn() const;
    QString displayedTitle() const;
    QImage displayedImage() const;
    QColor titleColor() const;

private:
    unsigned long m_bezelStyle;
    int m_highlightsBy = PushInCellMask;
    int m_showsStateBy = 0;
    int m_backgroundStyle = Normal;
    int m_imagePosition = NoImage;
    bool m_highlighted = false;
    bool m_on = false;
    bool m_imageIsTemplate = false;
    QString m_title;
    QString m_alternateTitle;
    QImage m_image;
    QImage m_alternateImage;
    QFont m_font;
};
