/*
 * Connects a line edit to the responder chain. The constructor maps action names to the editing
 * slots of QLineEdit and sends the field's own action on Return. respondsToAction tells whether
 * the field takes an action, and validateUserInterfaceItem whether the item for it is usable at
 * the moment.
 */
#include "Platform/Kit/TextField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kit {

void TextField::setDrawsBackground(bool draws) {
    m_drawsBackground = draws;
    QPalette colours = palette();
    // The brush comes from the application's palette, because the field's own Base may already be
    // the transparent one from an earlier call.
    colours.setBrush(QPalette::Base, draws ? QGuiApplication::palette().base() : QBrush(Qt::transparent));
    setPalette(colours);
    setAttribute(Qt::WA_TranslucentBackground, !draws);
    // Under a style sheet of an enclosing view the palette is not used. Only line edits match: a rule for every
    // widget would reach the field's context menu, which then has no background at all.
    setStyleSheet(draws ? QString() : QStringLiteral("QLineEdit { background: transparent; }"));
}

TextField::TextField(const QString& text, QWidget* parent)
    : QLineEdit(text, parent) {
    attachToWidget(this);
    connect(this, &QLineEdit::returnPressed, this, [this] { sendAction(); });
    Responder::addAction(QStringLiteral("cut:"), [this](QObject*) { cut(); });
    Responder::addAction(QStringLiteral("copy:"), [this](QObject*) { copy(); });
    Responder::addAction(QStringLiteral("paste:"), [this](QObject*) { paste(); });
    Responder::addAction(QStringLiteral("selectAll:"), [this](QObject*) { selectAll(); });
    Responder::addAction(QStringLiteral("undo:"), [this](QObject*) { undo(); });
    Responder::addAction(QStringLiteral("redo:"), [this](QObject*) { redo(); });
    Responder::addAction(QStringLiteral("delete:"), [this](QObject*) { del(); });
}

TextField::~TextField() = default;

QString TextField::responderName() const {
    return objectName().isEmpty() ? QStringLiteral("TextField") : objectName();
}

bool TextField::validateUserInterfaceItem(UserInterfaceItem& item) {
    const QString a = item.action();
    // Changing the text needs a field that is both writable and enabled; copying and selecting
    // work without either.
    const bool editable = !isReadOnly() && isEnabled();
    // Masked text must not reach the clipboard, so cut and copy need the Normal echo mode.
    if (a == QLatin1String("cut:") || a == QLatin1String("delete:"))
        return editable && hasSelectedText() && echoMode() == Normal;
    if (a == QLatin1String("copy:"))
        return hasSelectedText() && echoMode() == Normal;
    if (a == QLatin1String("paste:")) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return editable && data && data->hasText();
    }
    if (a == QLatin1String("selectAll:"))
        return !text().isEmpty();
    // Stricter than respondsToAction: a disabled field with typing to take back still answers for
    // undo: but validates it as false.
    if (a == QLatin1String("undo:"))
        return editable && isUndoAvailable();
    if (a == QLatin1String("redo:"))
        return editable && isRedoAvailable();
    return true;
}

bool TextField::respondsToAction(const QString& action) const {
    if (action == QLatin1String("undo:"))
        return isUndoAvailable();
    if (action == QLatin1String("redo:"))
        return isRedoAvailable();
    return Responder::respondsToAction(action);
}

} // namespace kit
