#pragma once

#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"

class VUIColorWell;

// The program's colour pop-up: a colour well on the left (a click opens the colour panel on the colour) and a
// pop-up arrow strip on the right (a click opens the menu of suggested colours).
class TLColorPopupButton : public VUIColorWellPopUpButton {
    Q_OBJECT
public:
    explicit TLColorPopupButton(QWidget* parent = nullptr);
    ~TLColorPopupButton() override;

    bool isBackgroundColor() const { return m_isBackgroundColor; }
    void setIsBackgroundColor(bool isBackgroundColor) { m_isBackgroundColor = isBackgroundColor; }

    // The width of the arrow strip's area, for every colour pop-up: 22 until one is loaded from an interface, then 30.
    static double popUpWidth();
    // Called once the button is made by an interface.
    void awakeFromNib();

    QRectF colorWellRectForBounds(const QRectF& bounds) const override;
    QRect wellRect() const override;
    // The scale of the screen the button is on (1 without one).
    double backingScaleFactor() const;
    // Whether a press at the point (button coordinates) goes to the pop-up menu.
    bool isInPopUpStrip(const QPointF& point) const;
    VUIColorWell* colorWell() const { return m_well; }

    // A pop-up stands for its selected item; a colour well gives its colour, a menu item its represented object,
    // a colour is itself.
    void takeColorFrom(const QVariant& sender);
    // A background pick leaves the selection's highlight off for a moment, so the rows show the colour picked.
    void chooseColor(const QColor& color) override;

    // For tests: the scale used instead of the screen's.
    void setBackingScaleFactorForTesting(double scale) { m_testScale = scale; }
    static void setPopUpWidthForTesting(double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeWell();

    VUIColorWell* m_well = nullptr;
    bool m_isBackgroundColor = false;
    double m_testScale = 0;
};
