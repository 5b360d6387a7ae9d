/*
 * Lets a shortcut be re-recorded inside its row of the list. The delegate builds an editor cell
 * for a shortcut's second column, and the recorder in that cell passes each change straight to the
 * shortcut through a signal connection. When recording ends, the cell saves the shortcut and then
 * runs the end handler, through which the delegate closes the editor and announces the result. The
 * delegate also styles the rows by the kind the model reports.
 */
#include "App/KeyboardShortcuts/KeyboardShortcutTableCellView.h"

#include "App/KeyboardShortcuts/KeyboardShortcut.h"
#include "App/KeyboardShortcuts/KeyboardShortcutsListModel.h"
#include "Frameworks/VeskBase/VBAssertions.h"

#include <QHBoxLayout>
#include <QPainter>

KeyboardShortcutTableCellView::KeyboardShortcutTableCellView(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new SRRecorderControl(this);
    control->setObjectName(QStringLiteral("shortcutRecorderControl"));
    control->setDelegate(this);
    layout->addWidget(control);
    setShortcutRecorderControl(control);
}

KeyboardShortcutTableCellView::~KeyboardShortcutTableCellView() {
    // The recorder is a child widget, so it is destroyed only after this part of the cell is gone;
    // without this it would still hold a delegate pointer to it.
    if (m_shortcutRecorderControl)
        m_shortcutRecorderControl->setDelegate(nullptr);
}

void KeyboardShortcutTableCellView::setObjectValue(KeyboardShortcut* shortcut) {
    // The pointer is switched before the recorder is loaded, so a change signal raised by the
    // loading reaches the new shortcut and not the previous one.
    m_objectValue = shortcut;
    if (m_shortcutRecorderControl)
        m_shortcutRecorderControl->setObjectValue(shortcut ? std::optional<SRShortcut>(shortcut->shortcutRecorderSettings())
                                                           : std::nullopt);
}

void KeyboardShortcutTableCellView::setShortcutRecorderControl(SRRecorderControl* control) {
    // Without this, a replaced recorder that is still alive would go on writing into the shortcut.
    if (m_binding)
        disconnect(m_binding);
    m_shortcutRecorderControl = control;
    setFocusProxy(control);
    if (!control)
        return;
    m_binding = connect(control, &SRRecorderControl::objectValueChanged, this,
                        [this](const std::optional<SRShortcut>& value) {
                            if (m_objectValue)
                                m_objectValue->setShortcutRecorderSettings(value);
                        });
    // A recorder set later starts with the shortcut already shown; in the constructor there is
    // none yet, so it starts empty.
    setObjectValue(m_objectValue);
}

void KeyboardShortcutTableCellView::editShortcut() {
    m_isEditing = true;
    // The end of recording is reported through the delegate; with another delegate, the save and
    // the closing of the editor would not happen here.
    VB_ASSERT(m_shortcutRecorderControl->delegate() == this);
    m_shortcutRecorderControl->setFocus(Qt::OtherFocusReason);
    m_shortcutRecorderControl->beginRecording();
}

void KeyboardShortcutTableCellView::recorderControlDidEndRecording(SRRecorderControl&) {
    // The row's enclosing view takes the focus back, so the list answers the keyboard again.
    if (QWidget* enclosing = parentWidget() ? parentWidget()->parentWidget() : nullptr)
        enclosing->setFocus(Qt::OtherFocusReason);
    m_isEditing = false;
    if (m_objectValue) {
        m_objectValue->save();
        // Loads the recorder again from the shortcut, so it shows what the shortcut holds after
        // the save.
        setObjectValue(m_objectValue);
    }
    // Comes last because the handler may close this editor; the save and the state change must be
    // done by then.
    if (m_endHandler)
        m_endHandler();
}

KeyboardShortcutsItemDelegate::KeyboardShortcutsItemDelegate(KeyboardShortcutsListModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

QWidget* KeyboardShortcutsItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                     const QModelIndex& index) const {
    KeyboardShortcut* shortcut = m_model->shortcutAtIndex(index);
    // The footer row also carries a shortcut, so the pointer alone is not enough to tell an
    // editable row.
    if (!shortcut || m_model->cellIdentifier(index) != QStringLiteral("DataCell") || index.column() != 1)
        return nullptr;
    auto* cell = new KeyboardShortcutTableCellView(parent);
    cell->setObjectName(QStringLiteral("KeyboardShortcutTableCellView"));
    cell->setObjectValue(shortcut);
    QPointer<KeyboardShortcutTableCellView> guarded(cell);
    // Signals are non-const members, while Qt declares createEditor const.
    auto* self = const_cast<KeyboardShortcutsItemDelegate*>(this);
    cell->setEndHandler([self, guarded, shortcut] {
        if (!guarded)
            return;
        emit self->closeEditor(guarded.data(), QAbstractItemDelegate::NoHint);
        emit self->recordingEnded(shortcut);
    });
    // Starts only after the shortcut and the end handler are set, since both are used when
    // recording ends.
    cell->editShortcut();
    return cell;
}

void KeyboardShortcutsItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const QString identifier = m_model->cellIdentifier(index);
    QStyleOptionViewItem cell = option;
    if (identifier == QStringLiteral("FooterCell"))
        cell.font.setItalic(true);
    else if (identifier == QStringLiteral("HeaderCell"))
        cell.font.setBold(true);
    else if (identifier == QStringLiteral("GroupCell"))
        cell.font.setWeight(QFont::DemiBold);
    QStyledItemDelegate::paint(painter, cell, index);
}

QSize KeyboardShortcutsItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps 10 pixels beyond the font height as a minimum: with a font height of 16, a base hint
    // of 20 becomes 26 and one of 30 stays 30.
    size.setHeight(qMax(size.height(), option.fontMetrics.height() + 10));
    return size;
}
