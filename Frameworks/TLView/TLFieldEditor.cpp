#include "Frameworks/TLView/TLFieldEditor.h"

#include "Frameworks/TLView/TLOutlineView.h"

#include <QKeyEvent>

#include <cmath>

TLFieldEditor::TLFieldEditor(TLOutlineView* view, QWidget* parent)
    : QTextEdit(parent)
    , m_view(view) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    document()->setDocumentMargin(0);
    setObjectName(QStringLiteral("TLFieldEditor"));
}

double TLFieldEditor::documentHeight() const {
    return document()->size().height();
}

void TLFieldEditor::setZoomFactorIfNeeded(double scale) {
    const double base = document()->defaultFont().pointSizeF();
    const int steps = base > 0 ? int(std::lround(base * (scale - 1))) : 0;
    if (steps == m_zoomSteps)
        return;
    zoomIn(steps - m_zoomSteps);
    m_zoomSteps = steps;
}

void TLFieldEditor::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            emit commitRequested();
            return;
        }
        if (event->modifiers() & Qt::AltModifier) {
            textCursor().insertText(QStringLiteral("\n"));
            return;
        }
        break;
    case Qt::Key_Escape:
        emit escapeRequested();
        return;
    case Qt::Key_Tab:
        emit tabRequested(false);
        return;
    case Qt::Key_Backtab:
        emit tabRequested(true);
        return;
    default:
        break;
    }
    QTextEdit::keyPressEvent(event);
}

void TLFieldEditor::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
}
