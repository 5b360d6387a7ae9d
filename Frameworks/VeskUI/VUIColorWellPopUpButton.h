#pragma once

#include "Frameworks/VeskUI/VUIPopUpButton.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QVariantList>

#include <functional>

class QColorDialog;
class QPainter;
class VAColorWell;

// What the colour pop-up shows and offers: the selected colours (several show "Multiple"), one selected colour, and
// the colours to offer with their names (colour, name, colour, name, ...).
inline const QString VUIColorWellPopUpButtonSelectedColorsBinding = QStringLiteral("selectedColors");
inline const QString VUIColorWellPopUpButtonSelectedColorBinding = QStringLiteral("selectedColor");
inline const QString VUIColorWellPopUpButtonAvailableColorsAndNamesBinding = QStringLiteral("availableColorsAndNames");

// A pull-down of colours: the button shows a well with the selected colour and its name, the menu the available
// colours with swatches and "Other...", which opens the one shared colour dialog (not modal). Choosing a colour
// makes it the selection and tells the chosen-colours handler.
class VUIColorWellPopUpButton : public VUIPopUpButton {
    Q_OBJECT
public:
    explicit VUIColorWellPopUpButton(QWidget* parent = nullptr);
    ~VUIColorWellPopUpButton() override;

    const QList<QColor>& selectedColors() const { return m_selectedColors; }
    void setSelectedColors(const QList<QColor>& colors);
    QColor selectedColor() const { return m_selectedColors.size() == 1 ? m_selectedColors.first() : QColor(); }
    void setSelectedColor(const QColor& color);
    const QVariantList& availableColorsAndNames() const { return m_available; }
    void setAvailableColorsAndNames(const QVariantList& colorsAndNames);

    using ColorsChosenHandler = std::function<void(const QList<QColor>& colors)>;
    void setColorsChosenHandler(ColorsChosenHandler handler) { m_chosen = std::move(handler); }

    // What the button shows: the colour's name (from the available list, else empty), "Multiple", or nothing.
    QString displayedTitle() const;
    static QImage swatchWithColor(const QColor& color, QSize controlSize);
    // Where the well is drawn; subclasses may move it.
    virtual QRect wellRect() const;
    // The well's rectangle for a bounds rectangle: at the left, inset 3 from top and bottom.
    virtual QRectF colorWellRectForBounds(const QRectF& bounds) const;
    // Makes a colour the choice, as picking it would; anything else is ignored.
    virtual void takeColor(const QVariant& color);

    // Chooses as the user would: an offered colour, or a colour from the dialog.
    virtual void chooseColor(const QColor& color);
    void chooseOtherColor();
    static QColorDialog* sharedColorDialog();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The bevel, the well and the colour's name.
    virtual void paintButton(QPainter& painter);

private:
    void rebuildMenu();
    void refreshTitle();

    QList<QColor> m_selectedColors;
    QVariantList m_available;
    ColorsChosenHandler m_chosen;
    VAColorWell* m_otherColorWell = nullptr;
};
