#pragma once

#include <QLineEdit>

// A search field: a one-line text field with a search placeholder and a clear button; Escape clears it.
class VASearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit VASearchField(QWidget* parent = nullptr);

    // Whether the field, or a widget inside it, has the keyboard focus of its window.
    bool isOrContainsFirstResponder() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
