/*
 * Lists the installed families below a first item that has no family and whose title tells an
 * empty selection from a mixed one.
 */
#include "Frameworks/VeskUI/VUIFontPopUpButton.h"

#include "Platform/Foundation/Bundle.h"

#include <QFontDatabase>

VUIFontPopUpButton::VUIFontPopUpButton(QWidget* parent)
    : VUIPopUpButton(false, parent) {
    addItemWithTitle(kit::localized(QStringLiteral("Default")));
    for (const QString& family : QFontDatabase::families())
        addItemWithTitle(family)->setRepresentedObject(family);
}

void VUIFontPopUpButton::setSelectedFontFamilyNames(const QStringList& names) {
    m_selected = names;
    kit::MenuItem* first = itemAtIndex(0);
    first->setTitle(names.size() > 1 ? kit::localized(QStringLiteral("Multiple"))
                                     : kit::localized(QStringLiteral("Default")));
    selectItemAtIndex(0);
    if (names.size() == 1) {
        const QString& family = names.first();
        // An absent family is appended and stays listed, so a later call finds its title and adds
        // no second item.
        if (!itemTitles().contains(family))
            addItemWithTitle(family)->setRepresentedObject(family);
        selectItemWithTitle(family);
    }
}
