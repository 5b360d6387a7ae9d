#pragma once

#include <QColor>
#include <QWidget>

// A one-point line in a colour, with an alpha of its own (0 hides it).
class VABoxSeparator : public QWidget {
    Q_OBJECT
public:
    explicit VABoxSeparator(QWidget* parent = nullptr);

    QColor lineColor() const { return m_color; }
    void setLineColor(const QColor& color);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::gray;
    double m_alpha = 1.0;
};
