/*
 * Gives the button a text apart from its items, used for placeholders.
 */
#include "Frameworks/VeskUI/VUIPopUpButton.h"

#include "Platform/Foundation/Bundle.h"

VUIPopUpButton::VUIPopUpButton(bool pullsDown, QWidget* parent)
    : kit::PopUpButton(pullsDown, parent)
    , m_multiple(kit::localized(QStringLiteral("Multiple"))) {}

void VUIPopUpButton::setTitle(const QString& title) {
    if (pullsDown())
        if (kit::MenuItem* first = itemAtIndex(0))
            first->setTitle(title);
    // Qt takes a single "&" in a button's text as a shortcut mark, so "R&D" is passed as "R&&D".
    setText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void VUIPopUpButton::setPlaceholders(const QString& multipleValues, const QString& noSelection) {
    // Only stored: a placeholder already shown stays until the next showMarker.
    m_multiple = multipleValues;
    m_noSelection = noSelection;
}

void VUIPopUpButton::showMarker(kit::BindingMarker marker) {
    if (marker == kit::BindingMarker::MultipleValues)
        setTitle(m_multiple);
    else
        setTitle(m_noSelection);
}
