#pragma once

#include "Frameworks/VeskUI/PredicateRowsView.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

// A rule editor with a name: the name field, the rows of a predicate container, then the caller's own controls.
class PerspectiveEditorView : public QWidget {
    Q_OBJECT
public:
    PerspectiveEditorView(PredicateContainer* container, QList<PredicateKeyTemplate> templates,
                          QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_nameField; }
    PredicateRowsView* rowsView() const { return m_rows; }
    // Shows the name unless it is already the field's text (the cursor stays where the user has it).
    void setTitle(const QString& title);
    // Appended below the rules, in order; the view takes ownership.
    void addControl(QWidget* control);

signals:
    // Every change the user makes to the name.
    void titleEdited(const QString& title);

private:
    QLineEdit* m_nameField = nullptr;
    PredicateRowsView* m_rows = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

// A box grouping related controls below a rule editor.
class FilterGroup : public QWidget {
    Q_OBJECT
public:
    explicit FilterGroup(QWidget* content, QWidget* parent = nullptr);
};
