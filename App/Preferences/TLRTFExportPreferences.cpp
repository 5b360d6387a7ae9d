/*
 * Edits the rich texts and lengths used for RTF export, with an export style object as the source
 * of what is shown. updateUI reloads that style from the defaults and copies its texts and lengths
 * into the controls. An edit reaches setValueForSender, which writes one default and calls
 * updateUI again, so the controls show the stored result and widths that depend on it. Lengths
 * pass through m_widthFormatter both ways: points to text for display, text to points for storage.
 */
#include "App/Preferences/TLRTFExportPreferences.h"

#include "App/Preferences/TLExportPreferenceFields.h"
#include "App/Preferences/TLRichTextLineField.h"
#include "Frameworks/TLDataTypes/TLLengthFormatter.h"
#include "Frameworks/TLModel/TLRTFExportStyle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Text/RtfWriter.h"
#include "Platform/Text/TextAttributes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace {

const QString handleWidthKey = QStringLiteral("TLRTFHandleWidth");
const QString checkboxWidthKey = QStringLiteral("TLRTFCheckboxWidth");
const QString indentWidthKey = QStringLiteral("TLRTFIndentWidthPerLevel");
const QString columnDistanceKey = QStringLiteral("TLRTFDistanceBetweenColumns");

// Shares its suffix table with the plain-text pane; the prefix keeps the two sets of texts
// separate.
QString keyOf(int index) {
    return QStringLiteral("TLRTF") + QString::fromLatin1(TLExportTextFields[index].keySuffix);
}

// Maps a field position to its text in the style. The order must match TLExportTextFields, since
// setValueForSender stores field 3, for example, under the key of entry 3. The default case serves
// position 5.
const kit::AttributedString& styleString(const TLRTFExportStyle& style, int index) {
    switch (index) {
    case 0:
        return style.noChildrenHandleString();
    case 1:
        return style.expandedChildrenHandleString();
    case 2:
        return style.collapsedChildrenHandleString();
    case 3:
        return style.checkedItemString();
    case 4:
        return style.uncheckedItemString();
    default:
        return style.indeterminateItemString();
    }
}

QLineEdit* lengthField(const char* name, bool editable) {
    auto* field = new QLineEdit();
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(!editable);
    field->setMaximumWidth(110);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

TLRTFExportPreferences::TLRTFExportPreferences(const QString& title, const QStringList& defaultsArray,
                                               VAPreferenceController* controller)
    : VAPreferenceClient(title, defaultsArray, controller)
    , m_defaultExportStyle(TLRTFExportStyle::defaultStyle()) {
    // Points are what the export style and the exporter read; the user sees and types their own unit.
    m_widthFormatter = std::make_unique<TLLengthFormatter>(QStringLiteral("0.3"), TLLengthFormatter::lengthUnitDescriptors(),
                                                           TLPointsUnitName, TLLengthFormatter::defaultDisplayUnit());
    m_widthFormatter->setMinimum(0.0);
    // The upper limit is a multiple of the display unit's scale, so it follows the unit in use
    // when the pane is made.
    m_widthFormatter->setMaximum(m_widthFormatter->displayUnitScale() * 4.0);
    m_widthFormatter->setClipsToRange(true);
}

// Placed here because the unique_ptr needs the complete TLLengthFormatter to delete it, and the
// header only declares that class.
TLRTFExportPreferences::~TLRTFExportPreferences() = default;

// With the default rounding mode, 12.5 becomes 12 and 13.5 becomes 14. One centimetre is about
// 28.35 points, so it is stored as 28, and the field then shows the length of 28 points rather
// than exactly what was typed.
double TLRTFExportPreferences::storedLength(double points) {
    return std::nearbyint(points);
}

QWidget* TLRTFExportPreferences::loadControlBox() {
    auto* box = new QWidget();
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    for (int index = 0; index < 6; ++index) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The row is the parent of both the field and its format button, which the field creates
        // beside itself rather than inside. The layout then places the two next to each other.
        auto* field = new TLRichTextLineField(row);
        m_textFields[index] = field;
        layout->addWidget(field, 1);
        layout->addWidget(field->formatButton());
        TLAddExportTextFieldRow(form, index, row);
        // The name belongs on the text field and the wrapper is left without one, so a lookup by
        // object name finds the control that holds the text.
        field->setObjectName(QString::fromLatin1(TLExportTextFields[index].name));
        row->setObjectName(QString());
        connect(field, &TLRichTextLineField::editingFinished, this, [this, field] { setValueForSender(field); });
    }
    // The two minimum fields are read-only because their values come from the export style; they
    // get no edit handler below.
    m_mimimumBulletWidthTextField = lengthField("mimimumBulletWidthTextField", false);
    m_bulletWidthTextField = lengthField("bulletWidthTextField", true);
    m_mimimumCheckboxWidthTextField = lengthField("mimimumCheckboxWidthTextField", false);
    m_checkboxWidthTextField = lengthField("checkboxWidthTextField", true);
    m_indentWidthPerLevelTextField = lengthField("indentWidthPerLevelTextField", true);
    m_spaceBetweenColumnsTextField = lengthField("spaceBetweenColumnsTextField", true);
    // Puts an editable width and its read-only minimum on one line; the stretch keeps them
    // together at the start of the row.
    auto pair = [](QLineEdit* width, QLineEdit* minimum) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(width);
        layout->addWidget(new QLabel(kit::localized(QStringLiteral("at least"))));
        layout->addWidget(minimum);
        layout->addStretch();
        return row;
    };
    form->addRow(kit::localized(QStringLiteral("Handle width:")),
                 pair(m_bulletWidthTextField, m_mimimumBulletWidthTextField));
    form->addRow(kit::localized(QStringLiteral("Check box width:")),
                 pair(m_checkboxWidthTextField, m_mimimumCheckboxWidthTextField));
    form->addRow(kit::localized(QStringLiteral("Indent per level:")), m_indentWidthPerLevelTextField);
    form->addRow(kit::localized(QStringLiteral("Space between columns:")), m_spaceBetweenColumnsTextField);
    // Only the four editable lengths report back, each passing itself as the sender that
    // setValueForSender looks up.
    for (QLineEdit* field : {m_bulletWidthTextField, m_checkboxWidthTextField, m_indentWidthPerLevelTextField,
                             m_spaceBetweenColumnsTextField})
        connect(field, &QLineEdit::editingFinished, this, [this, field] { setValueForSender(field); });
    return box;
}

void TLRTFExportPreferences::awakeFromNib() {
    for (TLRichTextLineField* field : m_textFields)
        field->setAcceptRichText(true);
}

void TLRTFExportPreferences::showLength(QLineEdit* field, double points) {
    field->setText(m_widthFormatter->stringForObjectValue(points));
}

void TLRTFExportPreferences::updateUI() {
    controlBox();
    // The style must be reloaded before its texts and lengths are read, or the controls would show
    // values from before the last store.
    m_defaultExportStyle->takeDefaultValues();
    for (int index = 0; index < 6; ++index)
        setAttributedStringOnTextField(styleString(*m_defaultExportStyle, index), m_textFields[index]);
    showLength(m_indentWidthPerLevelTextField, m_defaultExportStyle->indentWidthPerLevel());
    showLength(m_spaceBetweenColumnsTextField, m_defaultExportStyle->distanceBetweenColumns());
    updateMinimumWidths();
    VAPreferenceClient::updateUI();
}

// Reloads the style itself, so it also works when called without updateUI. The widths are shown
// again along with the minimums.
void TLRTFExportPreferences::updateMinimumWidths() {
    m_defaultExportStyle->takeDefaultValues();
    showLength(m_mimimumBulletWidthTextField, m_defaultExportStyle->minimumHandleWidth());
    showLength(m_mimimumCheckboxWidthTextField, m_defaultExportStyle->minimumCheckboxWidth());
    showLength(m_bulletWidthTextField, m_defaultExportStyle->handleWidth());
    showLength(m_checkboxWidthTextField, m_defaultExportStyle->checkboxWidth());
}

void TLRTFExportPreferences::setAttributedStringOnTextField(const kit::AttributedString& text,
                                                            TLRichTextLineField* field) {
    field->setAttributedStringValue(text);
    // The first character's colour becomes the field's base colour. Empty text has no character 0
    // to ask, so it takes black, as does text whose first character has no colour.
    const QColor first = text.isEmpty() ? QColor() : text.foregroundColor(0);
    field->setFieldTextColor(first.isValid() ? first : QColor(Qt::black));
}

// Each editable control has one key, and the sender decides which is written. The lengths are
// checked first, then the rich texts; a sender found in neither writes nothing, but
// valuesHaveChanged still runs.
void TLRTFExportPreferences::setValueForSender(QObject* sender) {
    const QList<QPair<QLineEdit*, QString>> lengths = {{m_bulletWidthTextField, handleWidthKey},
                                                       {m_checkboxWidthTextField, checkboxWidthKey},
                                                       {m_indentWidthPerLevelTextField, indentWidthKey},
                                                       {m_spaceBetweenColumnsTextField, columnDistanceKey}};
    for (const auto& [field, key] : lengths) {
        if (sender != field)
            continue;
        // Text the formatter cannot read gives an invalid value: nothing is stored, and updateUI
        // puts the previous length back in the field.
        const QVariant value = m_widthFormatter->objectValueForString(field->text());
        if (value.isValid())
            defaults().setValue(key, storedLength(value.toDouble()));
        updateUI();
    }
    for (int index = 0; index < 6; ++index) {
        if (sender != m_textFields[index])
            continue;
        kit::AttributedString text = m_textFields[index]->attributedStringValue();
        // Paragraph formatting is dropped before the text is turned into RTF, so the default keeps
        // character formatting such as font and colour without the paragraph style.
        text.removeAttribute(kit::TextAttribute::ParagraphStyle, text.fullRange());
        defaults().setValue(keyOf(index), kit::rtfFromAttributedString(text));
        // A new text can change the minimum widths taken from the style, so they are shown again
        // as well.
        updateUI();
    }
    valuesHaveChanged();
}
