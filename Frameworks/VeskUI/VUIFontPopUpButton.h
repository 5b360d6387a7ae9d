#pragma once

#include "Frameworks/VeskUI/VUIPopUpButton.h"

#include <QStringList>

inline const QString VUIFontPopUpButtonSelectedFontFamilyNamesBinding = QStringLiteral("selectedFontFamilyNames");

// A pop-up of the installed font families after a "Default" item (no family of its own). It shows the one
// selected family, "Multiple" for several, "Default" for none; a family this machine lacks is still listed. The
// items represent their family (none for "Default") and send the button's action.
class VUIFontPopUpButton : public VUIPopUpButton {
    Q_OBJECT
public:
    explicit VUIFontPopUpButton(QWidget* parent = nullptr);

    const QStringList& selectedFontFamilyNames() const { return m_selected; }
    void setSelectedFontFamilyNames(const QStringList& names);

private:
    QStringList m_selected;
};
