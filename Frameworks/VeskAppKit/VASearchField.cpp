/*
 * A line edit set up for searching, in which Escape first empties the text and acts as in a plain
 * QLineEdit only when there is none.
 */
#include "Frameworks/VeskAppKit/VASearchField.h"

#include "Platform/Foundation/Bundle.h"

#include <QApplication>
#include <QKeyEvent>

VASearchField::VASearchField(QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(kit::localized(QStringLiteral("Search")));
    setClearButtonEnabled(true);
}

bool VASearchField::isOrContainsFirstResponder() const {
    const QWidget* focus = window() ? window()->focusWidget() : nullptr;
    return focus && (focus == this || isAncestorOf(focus));
}

void VASearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        // The event stays accepted, so this Escape does not travel on to a parent such as a
        // dialog, which would close.
        return;
    }
    QLineEdit::keyPressEvent(event);
}
