#pragma once

#include "Platform/Foundation/Binding.h"
#include "Platform/Kit/PopUpButton.h"

// A pop-up button whose shown value may be one of the binding markers: several values show the multiple-values
// placeholder, none the no-selection placeholder, in place of a selected item. setTitle shows a text of its own
// (a pull-down's title item takes it).
class VUIPopUpButton : public kit::PopUpButton {
    Q_OBJECT
public:
    explicit VUIPopUpButton(bool pullsDown = false, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return text(); }
    // The placeholder texts (defaults: the localized "Multiple" and an empty text).
    void setPlaceholders(const QString& multipleValues, const QString& noSelection);
    // Shows a marker's placeholder; nothing for a value that is no marker.
    void showMarker(kit::BindingMarker marker);

private:
    QString m_multiple;
    QString m_noSelection;
};
