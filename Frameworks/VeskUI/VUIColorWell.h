#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// A colour swatch: one colour, a diagonal split for several, a crossed-out box for none.
class VUIColorWell : public QWidget {
    Q_OBJECT
public:
    explicit VUIColorWell(QWidget* parent = nullptr);

    const QList<QColor>& colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    QSize sizeHint() const override { return {22, 14}; }

    // Paints the swatch of the colours into a rectangle.
    static void paintSwatch(QPainter& painter, const QRect& rect, const QList<QColor>& colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_colors;
};
