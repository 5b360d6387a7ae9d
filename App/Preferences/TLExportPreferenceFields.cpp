/*
 * Builds one row of an export pane's form from the entry of TLExportTextFields at the given index.
 */
#include "App/Preferences/TLExportPreferenceFields.h"

#include "Platform/Foundation/Bundle.h"

#include <QFormLayout>
#include <QLabel>

void TLAddExportTextFieldRow(QFormLayout* form, int index, QWidget* field) {
    // Entries 0 to 2 are handles, 3 to 5 check boxes.
    if (index == 0 || index == 3) {
        auto* heading = new QLabel(kit::localized(index == 0 ? QStringLiteral("Handles") : QStringLiteral("Check boxes")));
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        form->addRow(heading);
    }
    field->setObjectName(QString::fromLatin1(TLExportTextFields[index].name));
    form->addRow(kit::localized(QString::fromLatin1(TLExportTextFields[index].label)), field);
}
