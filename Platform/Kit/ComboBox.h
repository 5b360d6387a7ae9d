#pragma once

#include "Platform/Kit/Control.h"

#include <QComboBox>
#include <QVariant>

namespace kit {

class ComboBox;

// Gives a combo box its list: asked again each time the list is about to open and on reloadData.
class ComboBoxDataSource {
public:
    virtual ~ComboBoxDataSource() = default;
    virtual int numberOfItemsInComboBox(ComboBox& comboBox) = 0;
    virtual QVariant comboBoxObjectValueForItemAtIndex(ComboBox& comboBox, int index) = 0;
    // The index of the item with this text; -1 when there is none.
    virtual int comboBoxIndexOfItemWithStringValue(ComboBox& comboBox, const QString& string) = 0;
};

// An editable text field with a list of suggestions. The control's action is sent when the user commits a text
// they changed (Return or leaving the field), or chooses a suggestion (which becomes the text). Items come from the
// data source when one is used, else from addItemWithObjectValue.
class ComboBox : public QComboBox, public UserInterfaceItem {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
    ~ComboBox() override;

    bool usesDataSource() const { return m_usesDataSource; }
    void setUsesDataSource(bool uses);
    ComboBoxDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ComboBoxDataSource* dataSource);
    void reloadData();
    void addItemWithObjectValue(const QVariant& value);
    int numberOfItems() const { return count(); }
    QVariant itemObjectValueAtIndex(int index) const;
    // The index of the item with this text (through the data source when used); -1 when none.
    int indexOfItemWithStringValue(const QString& string);

    QString stringValue() const { return currentText(); }
    void setStringValue(const QString& string);
    // A null value shows an empty field.
    void setObjectValue(const QVariant& value);

    QString action() const override { return m_control.action(); }
    void setAction(const QString& action) { m_control.setAction(action); }
    Responder* target() const { return m_control.target(); }
    void setTarget(Responder* target) { m_control.setTarget(target); }
    int tag() const override { return m_control.tag(); }
    void setTag(int tag) { m_control.setTag(tag); }

    // Chooses the suggestion at the index as the user would: it becomes the text and the action is sent.
    void chooseItemAtIndex(int index);

    void showPopup() override;
    void hidePopup() override;

    Kind itemKind() const override { return Kind::Control; }
    QObject* itemObject() override { return this; }

private:
    void commit();

    ControlAction m_control;
    ComboBoxDataSource* m_dataSource = nullptr;
    bool m_usesDataSource = false;
    bool m_settingText = false;
    bool m_listShown = false;
};

} // namespace kit
