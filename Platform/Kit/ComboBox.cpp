#include "Platform/Kit/ComboBox.h"

#include <QMetaObject>

#include <QLineEdit>
#include <QLocale>

namespace kit {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The list is a list of suggestions, not a completion source that would rewrite what is typed.
    setCompleter(nullptr);
    // Only text the user changed is committed: the box hands a Return back to its line edit, which must not send
    // the value the target has just shown again.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (lineEdit()->isModified())
            commit();
    });
    // Only a choice in the list counts: the box also activates an item whose text was typed and committed with
    // Return, which the line edit has sent already.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_settingText || index < 0 || !m_listShown)
            return;
        m_listShown = false;
        setStringValue(itemText(index));
        commit();
    });
}

ComboBox::~ComboBox() = default;

void ComboBox::setUsesDataSource(bool uses) {
    m_usesDataSource = uses;
    reloadData();
}

void ComboBox::setDataSource(ComboBoxDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void ComboBox::reloadData() {
    if (!m_usesDataSource)
        return;
    const QString text = currentText();
    const bool modified = lineEdit()->isModified();
    m_settingText = true;
    clear();
    if (m_dataSource) {
        const int count = m_dataSource->numberOfItemsInComboBox(*this);
        for (int i = 0; i < count; ++i) {
            const QVariant value = m_dataSource->comboBoxObjectValueForItemAtIndex(*this, i);
            addItem(value.toString(), value);
        }
    }
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    lineEdit()->setModified(modified);
    m_settingText = false;
}

void ComboBox::addItemWithObjectValue(const QVariant& value) {
    m_settingText = true;
    const QString text = currentText();
    addItem(value.toString(), value);
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    m_settingText = false;
}

QVariant ComboBox::itemObjectValueAtIndex(int index) const {
    return index >= 0 && index < count() ? itemData(index) : QVariant();
}

int ComboBox::indexOfItemWithStringValue(const QString& string) {
    if (m_usesDataSource)
        return m_dataSource ? m_dataSource->comboBoxIndexOfItemWithStringValue(*this, string) : -1;
    return findText(string, Qt::MatchExactly);
}

void ComboBox::setStringValue(const QString& string) {
    m_settingText = true;
    setCurrentIndex(-1);
    lineEdit()->setText(string);
    lineEdit()->setModified(false);
    m_settingText = false;
}

void ComboBox::setObjectValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        setStringValue(QString());
    else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        setStringValue(QLocale().toString(value.toDouble(), 'g', 6));
    else
        setStringValue(value.toString());
}

void ComboBox::chooseItemAtIndex(int index) {
    if (index < 0 || index >= count())
        return;
    setStringValue(itemText(index));
    commit();
}

void ComboBox::showPopup() {
    reloadData();
    m_listShown = true;
    QComboBox::showPopup();
}

void ComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The choice, if any, is activated after the list hides.
    QMetaObject::invokeMethod(
        this, [this] { m_listShown = false; }, Qt::QueuedConnection);
}

void ComboBox::commit() {
    lineEdit()->setModified(false);
    m_control.send(this);
}

} // namespace kit
