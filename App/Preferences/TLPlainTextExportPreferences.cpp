/*
 * Builds a form of six text fields and an encoding pop-up, and moves their values to and from the
 * user defaults. loadControlBox makes the widgets, awakeFromNib then attaches the menu controller
 * to the pop-up button, and updateUI fills both from the stored values. Edits go the other way
 * through setValueForSender, which finds the changed control by comparing pointers. One index, 0
 * to 5, links a field, its form row and its defaults key.
 */
#include "App/Preferences/TLPlainTextExportPreferences.h"

#include "App/Preferences/TLExportPreferenceFields.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLModel/TLTabbedTextExporter.h"
#include "Frameworks/VeskAppKit/VAHierarchicalPopUpController.h"
#include "Frameworks/VeskFoundation/VFStringEncodingDefaults.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/TextEncoding.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString encodingKey = QStringLiteral("TLDefaultStringEncoding");

// The prefix keeps these keys apart from those of the RTF pane, which puts TLRTF before the same
// suffixes.
QString keyOf(int index) {
    return QStringLiteral("TLPTE") + QString::fromLatin1(TLExportTextFields[index].keySuffix);
}

} // namespace

TLPlainTextExportPreferences::TLPlainTextExportPreferences(const QString& title, const QStringList& defaultsArray,
                                                           VAPreferenceController* controller)
    : VAPreferenceClient(title, defaultsArray, controller)
    , m_widthFormatter(std::make_unique<TLNumberFormatter>()) {
    m_widthFormatter->setFormat(QStringLiteral("0"));
    m_widthFormatter->setMinimum(0.0);
    m_widthFormatter->setMaximum(100.0);
}

TLPlainTextExportPreferences::~TLPlainTextExportPreferences() = default;

QWidget* TLPlainTextExportPreferences::loadControlBox() {
    auto* box = new QWidget();
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    for (int index = 0; index < 6; ++index) {
        auto* field = new QLineEdit();
        field->setMinimumWidth(180);
        m_fields[index] = field;
        TLAddExportTextFieldRow(form, index, field);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { setValueForSender(field); });
    }
    m_encodingPopUp = new QPushButton();
    m_encodingPopUp->setObjectName(QStringLiteral("encodingPopUp"));
    form->addRow(kit::localized(QStringLiteral("Text encoding:")), m_encodingPopUp);
    return box;
}

// Needs the button made by loadControlBox. The controller, not the button, is passed on as the
// sender, and setValueForSender compares against the controller.
void TLPlainTextExportPreferences::awakeFromNib() {
    m_encodingPopUpController = new VAHierarchicalPopUpController(m_encodingPopUp, this);
    m_encodingPopUpController->setMenuStructure(VAHierarchicalPopUpController::buildEncodingPopupMenuStructure());
    m_encodingPopUpController->setRecentSelectionsSection(VAFavoriteCharsetsDefaultsKey, 5);
    m_encodingPopUpController->setAction(
        [this](VAHierarchicalPopUpController& controller) { setValueForSender(&controller); });
}

void TLPlainTextExportPreferences::updateUI() {
    // Comes first because the lines below use the fields and the pop-up controller without null
    // checks.
    controlBox();
    for (int index = 0; index < 6; ++index)
        m_fields[index]->setText(TLTabbedTextExporter::preferenceString(keyOf(index)));
    // A default that maps to no encoding is shown as UTF-8.
    uint32_t encoding = cfStringEncodingForDefaultValue(defaults().stringValue(encodingKey));
    if (encoding == kit::EncodingId::Invalid)
        encoding = kit::EncodingId::UTF8;
    m_encodingPopUpController->selectValue(QVariant::fromValue(encoding));
    VAPreferenceClient::updateUI();
}

// Stores just the control that changed. A sender that matches none of them stores nothing but
// still reaches valuesHaveChanged.
void TLPlainTextExportPreferences::setValueForSender(QObject* sender) {
    for (int index = 0; index < 6; ++index)
        if (sender == m_fields[index])
            defaults().setValue(keyOf(index), m_fields[index]->text());
    if (sender == m_encodingPopUpController)
        defaults().setValue(encodingKey,
                            defaultValueForCFStringEncoding(m_encodingPopUpController->selectedValue().toUInt()));
    valuesHaveChanged();
}
