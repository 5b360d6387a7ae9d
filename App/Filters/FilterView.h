#pragma once

#include <QPointer>
#include <QWidget>

class FilterSheetController;
class PerspectiveEditorView;
class PredicateContainer;
class QComboBox;
class QPushButton;

// The filter sheet's content: the rule editor with the name field, the display style in a group, then "Delete
// Filter" (only when deletion is allowed), "Cancel" and "Done". It shows the controller's values again on every
// change the controller publishes.
class FilterView : public QWidget {
    Q_OBJECT
public:
    FilterView(PredicateContainer* container, FilterSheetController* controller, QWidget* parent = nullptr);

    PerspectiveEditorView* editorView() const { return m_editor; }
    QComboBox* displayStylePicker() const { return m_displayStyle; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }

    // Stops talking to the controller (it is going away).
    void detach() { m_controller = nullptr; }

private:
    void refresh();

    QPointer<FilterSheetController> m_controller;
    PerspectiveEditorView* m_editor = nullptr;
    QComboBox* m_displayStyle = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_done = nullptr;
};
