/*
 * Lays out the outline and note panes, watches their scrolling, sizes and text, and passes what
 * happens to a controller through a callable, direct calls or signals. Scroll bar changes go
 * through documentViewDidScroll to the callable. Divider drags and height changes end in
 * tellDelegateDidResize. The splitter and the note view each raise a flag while they change
 * themselves, so that their own changes are not taken for the user's. Delegates and the document
 * view are held by QPointer, so each use first checks that the object still exists.
 */
#include "App/Content/TLContentViewControllerPaneViews.h"

#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Text/TextAttachmentRenderer.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>

#include <cmath>

// --- TLContentScrollView

TLContentScrollView::TLContentScrollView(QWidget* parent)
    : QWidget(parent) {}

TLContentScrollView::~TLContentScrollView() = default;

void TLContentScrollView::setDocumentView(QWidget* view) {
    // Setting the same view again keeps its parent, geometry and connections.
    if (m_documentView == view)
        return;
    // The old view may live on elsewhere, so its scroll bars must stop reporting here.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    // A view that has since been given another parent is left where it is.
    if (m_documentView && m_documentView->parentWidget() == this)
        m_documentView->setParent(nullptr);
    m_documentView = view;
    if (!view)
        return;
    view->setParent(this);
    layoutDocumentView();
    // setParent hides a widget, so the view has to be shown again.
    view->show();
    // A document view that is not a scroll area is laid out and shown, but nothing here reports
    // its scrolling.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) {
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            m_connections.append(connect(bar, &QScrollBar::valueChanged, this, [this] { documentViewDidScroll(); }));
    }
}

void TLContentScrollView::setContentInsets(const QMargins& insets) {
    m_insets = insets;
    layoutDocumentView();
}

QPointF TLContentScrollView::documentVisibleOrigin() const {
    // The order of the casts matters: an outline answers with its own visible rectangle even if it
    // would also pass as a scroll area. With no view, or one of another kind, the origin is (0,
    // 0).
    if (auto* outlineView = qobject_cast<TLOutlineView*>(m_documentView.data()))
        return outlineView->visibleRect().topLeft();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_documentView.data()))
        return QPointF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    return {};
}

void TLContentScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutDocumentView();
}

void TLContentScrollView::paintEvent(QPaintEvent*) {
    // The insets leave a margin that the document view does not cover; it is filled only for an
    // outline.
    if (auto* outlineView = qobject_cast<TLOutlineView*>(m_documentView.data())) {
        QPainter painter(this);
        painter.fillRect(rect(), outlineView->backgroundColor());
    }
}

void TLContentScrollView::documentViewDidScroll() {
    // The scroll bar already holds its new value here, so the point is the new origin. A move on
    // both axes reports once for each bar.
    if (m_willScroll)
        m_willScroll(this, documentVisibleOrigin());
}

void TLContentScrollView::layoutDocumentView() {
    // With a 400 by 300 holder and a top inset of 20, the view gets y 20 and height 280.
    if (m_documentView)
        m_documentView->setGeometry(rect().marginsRemoved(m_insets));
}

// --- TLContentNoteSplitView

TLContentNoteSplitView::TLContentNoteSplitView(QWidget* parent)
    : QSplitter(Qt::Vertical, parent) {
    setChildrenCollapsible(true);
    // Opaque resizing moves the panes during the drag, so dividerMoved applies the controller's
    // limits at each step, not just on release.
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, &TLContentNoteSplitView::dividerMoved);
}

TLContentNoteSplitView::~TLContentNoteSplitView() = default;

TLContentViewController* TLContentNoteSplitView::delegate() const {
    return m_delegate.data();
}

void TLContentNoteSplitView::setDelegate(TLContentViewController* delegate) {
    m_delegate = delegate;
}

double TLContentNoteSplitView::maxPossiblePositionOfDividerAtIndex(int) const {
    return std::max(0, height() - handleWidth());
}

double TLContentNoteSplitView::positionOfDividerAtIndex(int index) const {
    const QList<int> panes = sizes();
    // The height of pane 0 is the divider's distance from the top. An index outside the panes
    // gives 0.
    return index >= 0 && index < panes.size() ? panes.at(index) : 0;
}

// Moves the divider without asking the controller for its limits; only the frame bounds it. With
// height 505 and a handle of 5, total is 500, so position 620 becomes 500 and the note gets 0.
void TLContentNoteSplitView::setPositionOfDividerAtIndex(double position, int index) {
    if (index != 0 || count() < 2)
        return;
    const int total = std::max(0, height() - handleWidth());
    const int upper = std::clamp(int(std::lround(position)), 0, total);
    m_settingPosition = true;
    setSizes({upper, total - upper});
    m_settingPosition = false;
    tellDelegateDidResize();
}

bool TLContentNoteSplitView::isSubviewCollapsed(const QWidget* subview) const {
    const int index = indexOf(const_cast<QWidget*>(subview));
    // A widget that is not a pane of this splitter does not count as collapsed.
    if (index < 0)
        return false;
    return sizes().value(index) <= 0;
}

// Unlike setPositionOfDividerAtIndex, this does not notify the delegate itself.
void TLContentNoteSplitView::adjustSubviews() {
    if (count() < 2)
        return;
    const QList<int> panes = sizes();
    const int total = std::max(0, height() - handleWidth());
    const int lower = std::min(panes.value(1), total);
    m_settingPosition = true;
    setSizes({total - lower, lower});
    m_settingPosition = false;
}

void TLContentNoteSplitView::resizeEvent(QResizeEvent* event) {
    // The outline takes every change of height; the note pane keeps its own.
    const QList<int> before = sizes();
    QSplitter::resizeEvent(event);
    // Before the first layout both sizes can be 0, and there is no note height to keep.
    if (count() >= 2 && before.size() >= 2 && before.value(0) + before.value(1) > 0) {
        const int total = std::max(0, height() - handleWidth());
        // From panes 300 and 100 with a handle of 5, growing to height 505 gives 400 and 100.
        // Shrinking to 85 leaves 80 in all, which the note takes whole.
        const int lower = std::min(before.value(1), total);
        m_settingPosition = true;
        setSizes({total - lower, lower});
        m_settingPosition = false;
    }
    tellDelegateDidResize();
}

void TLContentNoteSplitView::dividerMoved(int position, int index) {
    // QSplitter numbers a handle after the pane below it, so handle 1 is the divider the
    // controller knows as 0.
    if (m_settingPosition || index != 1)
        return;
    TLContentViewController* controller = m_delegate.data();
    // A note dragged shut is exempt from the limits; otherwise a minimum note height would force
    // it open again.
    if (controller && !isSubviewCollapsed(widget(1))) {
        double constrained = controller->splitViewConstrainSplitPosition(this, position, 0);
        // The maximum is applied last and wins if the limits cross. Position 100 with limits 150
        // and 400 becomes 150, and the panes are set again.
        constrained = std::max(constrained, controller->splitViewConstrainMinCoordinate(this, constrained, 0));
        constrained = std::min(constrained, controller->splitViewConstrainMaxCoordinate(this, constrained, 0));
        if (int(constrained) != position) {
            const int total = std::max(0, height() - handleWidth());
            const int upper = std::clamp(int(constrained), 0, total);
            m_settingPosition = true;
            setSizes({upper, total - upper});
            m_settingPosition = false;
        }
    }
    tellDelegateDidResize();
}

void TLContentNoteSplitView::tellDelegateDidResize() {
    if (TLContentViewController* controller = m_delegate.data())
        controller->splitViewDidResizeSubviews(this);
}

// --- TLContentNoteTextView

TLContentNoteTextView::TLContentNoteTextView(QWidget* parent)
    : QTextEdit(parent) {
    setAcceptRichText(true);
    setUndoRedoEnabled(false); // edits reach the row, whose undo manager records them
    kit::TextAttachmentRenderer::installOn(document());
    // Loading a note also changes the document, so m_replacing separates that from typing.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_replacing)
            emit textDidChange();
    });
}

TLContentNoteTextView::~TLContentNoteTextView() = default;

TLContentViewController* TLContentNoteTextView::delegate() const {
    return m_delegate;
}

void TLContentNoteTextView::setDelegate(TLContentViewController* delegate) {
    if (m_delegate == delegate)
        return;
    // Drops the former layout connection; without this, each change of delegate would add another
    // handler.
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout())
        layout->disconnect(this);
    m_delegate = delegate;
    if (!delegate)
        return;
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout()) {
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
            if (m_delegate)
                m_delegate->noteTextLayoutDidComplete(this);
        });
    }
}

bool TLContentNoteTextView::isContinuousSpellCheckingEnabled() const {
    // The setting lives in the delegate. Without one it reads as off, and setting it does nothing.
    return m_delegate ? m_delegate->textViewContinuousSpellCheckingEnabled(this) : false;
}

void TLContentNoteTextView::setContinuousSpellCheckingEnabled(bool enabled) {
    if (m_delegate)
        m_delegate->textViewSetContinuousSpellCheckingEnabled(this, enabled);
}

void TLContentNoteTextView::insertTab() {
    // insertPlainText also works on a read-only view, so the check has to be made here.
    if (!isReadOnly())
        insertPlainText(QStringLiteral("\t"));
}

void TLContentNoteTextView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab types a tab, as Tab does here; other text views take it to leave the field.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier) && m_delegate &&
        m_delegate->noteTextViewDoCommandBySelector(this, QStringLiteral("insertTabIgnoringFieldEditor:"))) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TLContentNoteTextView::replaceTextStorage(const TLTextStoragePtr& storage) {
    // Covers both the clearing and the filling, as each emits contentsChanged.
    m_replacing = true;
    m_storage = storage;
    document()->clear();
    if (storage)
        storage->attributedString().writeToTextDocument(document());
    m_replacing = false;
}

kit::AttributedString TLContentNoteTextView::attributedString() const {
    // Reads the live document, not m_storage, which this view does not update as the user types.
    return kit::AttributedString::fromTextDocument(*document());
}

kit::TextRange TLContentNoteTextView::selectedRange() const {
    const QTextCursor cursor = textCursor();
    // Runs from the lower to the higher position, so the direction of the selection is lost.
    return kit::TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

void TLContentNoteTextView::setSelectedRange(kit::TextRange range) {
    QTextCursor cursor(document());
    // characterCount includes the final paragraph separator, which is no valid place for the
    // cursor. For "abc" it is 4 and length is 3, so a range from 1 to 10 selects "bc", while one
    // starting at 5 just puts the cursor at the end.
    const int length = std::max(0, document()->characterCount() - 1);
    if (range.location < 0 || range.location > length) {
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.setPosition(range.location);
        cursor.setPosition(std::clamp(range.end(), 0, length), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

bool TLContentNoteTextView::isOrContainsFirstResponder() const {
    // The window remembers its focus widget while inactive, so this stays true when another window
    // comes to the front.
    const QWidget* focus = window() ? window()->focusWidget() : nullptr;
    return focus && (focus == this || isAncestorOf(focus));
}

void TLContentNoteTextView::scrollToPoint(const QPointF& point) {
    horizontalScrollBar()->setValue(int(point.x()));
    verticalScrollBar()->setValue(int(point.y()));
}

QRectF TLContentNoteTextView::visibleRect() const {
    return QRectF(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

void TLContentNoteTextView::setBackgroundColor(const QColor& color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    viewport()->setPalette(palette);
    setPalette(palette);
}

QColor TLContentNoteTextView::backgroundColor() const {
    return viewport()->palette().color(QPalette::Base);
}

void TLContentNoteTextView::setUserScale(double scale) {
    // A zero or negative scale falls back to 1.0.
    m_userScale = scale > 0 ? scale : 1.0;
    // Zoom steps of one point from the base sizes.
    const int steps = int(std::lround((m_userScale - 1.0) * font().pointSizeF()));
    if (steps != m_zoomSteps) {
        zoomIn(steps - m_zoomSteps);
        m_zoomSteps = steps;
    }
}

void TLContentNoteTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // Another window or a menu in front ends no edit: the selection stays for the spelling panel or the return.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit textDidEndEditing();
}
