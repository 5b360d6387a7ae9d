#pragma once

#include "Frameworks/ShortcutRecorder/SRRecorderControl.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class KeyboardShortcut;
class KeyboardShortcutsListModel;

// The editor of one shortcut row: a recorder bound to the shortcut's recorder settings. Recording sets the
// shortcut's current settings directly; the end of recording saves them.
class KeyboardShortcutTableCellView : public QWidget, public SRRecorderControlDelegate {
    Q_OBJECT
public:
    explicit KeyboardShortcutTableCellView(QWidget* parent = nullptr);
    ~KeyboardShortcutTableCellView() override;

    KeyboardShortcut* objectValue() const { return m_objectValue; }
    void setObjectValue(KeyboardShortcut* shortcut);
    SRRecorderControl* shortcutRecorderControl() const { return m_shortcutRecorderControl; }
    // Unbinds the old control, keeps the new one and binds it to "objectValue.shortcutRecorderSettings".
    void setShortcutRecorderControl(SRRecorderControl* control);
    bool isEditing() const { return m_isEditing; }

    void editShortcut();
    void recorderControlDidEndRecording(SRRecorderControl& control) override;
    // Told after the recording ended and the shortcut was saved.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

private:
    KeyboardShortcut* m_objectValue = nullptr;
    SRRecorderControl* m_shortcutRecorderControl = nullptr;
    QMetaObject::Connection m_binding;
    bool m_isEditing = false;
    std::function<void()> m_endHandler;
};

// Draws the four kinds of rows ("DataCell", "HeaderCell", "FooterCell", "GroupCell") and gives a shortcut's
// column a recorder as its editor.
class KeyboardShortcutsItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    KeyboardShortcutsItemDelegate(KeyboardShortcutsListModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // A recording ended in the editor.
    void recordingEnded(KeyboardShortcut* shortcut);

private:
    KeyboardShortcutsListModel* m_model;
};
