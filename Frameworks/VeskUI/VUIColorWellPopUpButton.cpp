/*
 * Keeps a list of selected colours and shows it as a swatch with a title on a pull-down button.
 * Picks from the menu, from takeColor and from the colour panel meet in chooseColor, which changes
 * the selection and then calls the handler; the setters change the selection without calling it.
 * The menu is built from the flat colour and name list, so a new list rebuilds it, while a new
 * selection only refreshes the title.
 */
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"

#include "Frameworks/VeskAppKit/VAColorWell.h"
#include "Frameworks/VeskUI/VUIColorWell.h"
#include "Platform/Foundation/Bundle.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
const QString OtherColorKey = QStringLiteral("Other...");
} // namespace

VUIColorWellPopUpButton::VUIColorWellPopUpButton(QWidget* parent)
    : VUIPopUpButton(true, parent) {
    connect(menu(), &QMenu::triggered, this, [this](QAction* action) {
        auto* item = qobject_cast<kit::MenuItem*>(action);
        // Index 0 is the title item of the pull-down, not a choice, and a negative index means the
        // item is not in this menu.
        if (!item || menu()->indexOfItem(item) <= 0)
            return;
        const QVariant represented = item->representedObject();
        // Offered colours carry their QColor as the represented object. "Other..." carries none
        // and is told by its localized title, so both places must use the same key.
        if (represented.canConvert<QColor>() && represented.value<QColor>().isValid())
            chooseColor(represented.value<QColor>());
        else if (item->title() == kit::localized(OtherColorKey))
            chooseOtherColor();
    });
    rebuildMenu();
}

VUIColorWellPopUpButton::~VUIColorWellPopUpButton() = default;

void VUIColorWellPopUpButton::setSelectedColors(const QList<QColor>& colors) {
    m_selectedColors = colors;
    refreshTitle();
}

void VUIColorWellPopUpButton::setSelectedColor(const QColor& color) {
    // An invalid colour clears the selection instead of being stored, so the swatch shows the
    // empty box.
    setSelectedColors(color.isValid() ? QList<QColor>{color} : QList<QColor>{});
}

void VUIColorWellPopUpButton::setAvailableColorsAndNames(const QVariantList& colorsAndNames) {
    m_available = colorsAndNames;
    rebuildMenu();
}

QString VUIColorWellPopUpButton::displayedTitle() const {
    if (m_selectedColors.size() > 1)
        return kit::localized(QStringLiteral("Multiple"));
    if (m_selectedColors.isEmpty())
        return {};
    const QColor selected = m_selectedColors.first();
    // Steps over pairs; i + 1 < size leaves out a last colour that has no name after it.
    for (int i = 0; i + 1 < m_available.size(); i += 2)
        if (m_available.at(i).value<QColor>() == selected)
            return m_available.at(i + 1).toString();
    return {};
}

QImage VUIColorWellPopUpButton::swatchWithColor(const QColor& color, QSize controlSize) {
    QImage image(controlSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VUIColorWell::paintSwatch(painter, image.rect(), color.isValid() ? QList<QColor>{color} : QList<QColor>{});
    return image;
}

QRect VUIColorWellPopUpButton::wellRect() const {
    // Leaves 6 above and below: a button 32 high gets a well 20 high at y = 6. Below a height of
    // 20 the well stays 8 high.
    const int height = std::max(8, this->height() - 12);
    return {8, (this->height() - height) / 2, 26, height};
}

QRectF VUIColorWellPopUpButton::colorWellRectForBounds(const QRectF& bounds) const {
    return {bounds.x(), bounds.y() + 3, 26, std::max(0.0, bounds.height() - 6)};
}

void VUIColorWellPopUpButton::takeColor(const QVariant& color) {
    // Tests the exact type, because QVariant would also convert a string to a colour.
    if (color.typeId() == QMetaType::QColor)
        chooseColor(color.value<QColor>());
}

void VUIColorWellPopUpButton::chooseColor(const QColor& color) {
    if (!color.isValid())
        return;
    // The selection is set first, so a handler that asks the button sees the new colour.
    setSelectedColor(color);
    if (m_chosen)
        m_chosen(m_selectedColors);
}

QColorDialog* VUIColorWellPopUpButton::sharedColorDialog() {
    return VAColorPanel::shared().dialog();
}

void VUIColorWellPopUpButton::chooseOtherColor() {
    // The panel edits a well of ours until it closes or another well takes it.
    if (!m_otherColorWell) {
        // Made on first use and kept as a child of the button, so the signal is connected once
        // however often the panel is opened.
        m_otherColorWell = new VAColorWell(this);
        connect(m_otherColorWell, &VAColorWell::colorChanged, this,
                [this](const QColor& color) { chooseColor(color); });
    }
    // selectedColor() is invalid for none or several selected colours; the panel then starts from
    // white.
    m_otherColorWell->setColor(selectedColor().isValid() ? selectedColor() : QColor(Qt::white));
    m_otherColorWell->activate(true);
}

void VUIColorWellPopUpButton::rebuildMenu() {
    kit::Menu* items = menu();
    items->removeAllItems();
    items->addItem(QString(), QString()); // the pull-down's title item
    const QSize swatch(22, 12);
    for (int i = 0; i + 1 < m_available.size(); i += 2) {
        const QColor color = m_available.at(i).value<QColor>();
        if (!color.isValid())
            continue;
        kit::MenuItem* item = items->addItem(m_available.at(i + 1).toString(), QString());
        item->setImage(swatchWithColor(color, swatch));
        item->setRepresentedObject(color);
    }
    if (m_available.size() >= 2)
        items->addSeparatorItem();
    items->addItem(kit::localized(OtherColorKey), QString());
    // The title item was just made again with an empty text, so the title has to be set anew.
    refreshTitle();
}

void VUIColorWellPopUpButton::refreshTitle() {
    setTitle(displayedTitle());
    update();
}

void VUIColorWellPopUpButton::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintButton(painter);
    (void)event;
}

void VUIColorWellPopUpButton::paintButton(QPainter& painter) {
    // The button with its text moved right of the well, then the well.
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without text the style draws just the button; the title is drawn below, where it leaves room
    // for the well.
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QRect well = wellRect();
    VUIColorWell::paintSwatch(painter, well, m_selectedColors);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // With the default well (x 8, width 26) right() is 33, so the text starts at 41; 20 stay free
    // at the right end.
    const QRect textRect = rect().adjusted(well.right() + 8, 0, -20, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(displayedTitle(), Qt::ElideRight, textRect.width()));
}
