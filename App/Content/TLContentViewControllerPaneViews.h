#pragma once

#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Platform/Text/TextRange.h"

#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QSplitter>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class TLContentViewController;

// The views of the content pane that the outline and the note text scroll by themselves: a holder of one document
// view that fills it and reports, through its delegate callable, each point its document view scrolls to (in the
// document view's own coordinates: layout points for the outline view).
class TLContentScrollView : public QWidget {
    Q_OBJECT
public:
    using WillScrollCallback = std::function<void(TLContentScrollView* scrollView, const QPointF& point)>;

    explicit TLContentScrollView(QWidget* parent = nullptr);
    ~TLContentScrollView() override;

    QWidget* documentView() const { return m_documentView.data(); }
    // Takes ownership; the previous document view is given back to no parent (its owner keeps it).
    void setDocumentView(QWidget* view);
    void setScrollDelegate(WillScrollCallback callback) { m_willScroll = std::move(callback); }

    bool automaticallyAdjustsContentInsets() const { return m_adjustsInsets; }
    void setAutomaticallyAdjustsContentInsets(bool adjusts) { m_adjustsInsets = adjusts; }
    QMargins contentInsets() const { return m_insets; }
    void setContentInsets(const QMargins& insets);

    // The origin of the visible part of the document view.
    QPointF documentVisibleOrigin() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Draws the outline's background where its rows do not reach, as a clip view would.
    void paintEvent(QPaintEvent* event) override;

private:
    void documentViewDidScroll();
    void layoutDocumentView();

    QPointer<QWidget> m_documentView;
    WillScrollCallback m_willScroll;
    QMargins m_insets;
    bool m_adjustsInsets = true;
    QList<QMetaObject::Connection> m_connections;
};

// The split view of the note pane: the outline above, the note below. Divider positions run from the top; the
// largest one collapses the note to nothing. The controller, its delegate, constrains the divider and hears of
// every resize. Resizing the split view changes only the upper (outline) pane.
class TLContentNoteSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit TLContentNoteSplitView(QWidget* parent = nullptr);
    ~TLContentNoteSplitView() override;

    TLContentViewController* delegate() const;
    void setDelegate(TLContentViewController* delegate);

    double dividerThickness() const { return handleWidth(); }
    // The frame height less the divider.
    double maxPossiblePositionOfDividerAtIndex(int index) const;
    double positionOfDividerAtIndex(int index) const;
    void setPositionOfDividerAtIndex(double position, int index);
    bool isSubviewCollapsed(const QWidget* subview) const;
    // Gives the panes the split view's size, keeping the lower pane's height.
    void adjustSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void dividerMoved(int position, int index);
    void tellDelegateDidResize();

    QPointer<TLContentViewController> m_delegate;
    bool m_settingPosition = false;
};

// The note pane's text view: shows one note's rich text and reports the user's edits; the controller writes them
// into the row. Its delegate, the controller, answers its commands, keeps its spell-checking setting and hears of
// each layout.
class TLContentNoteTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit TLContentNoteTextView(QWidget* parent = nullptr);
    ~TLContentNoteTextView() override;

    TLContentViewController* delegate() const;
    void setDelegate(TLContentViewController* delegate);
    bool isContinuousSpellCheckingEnabled() const;
    void setContinuousSpellCheckingEnabled(bool enabled);
    // A tab character, even where Tab would move the focus.
    void insertTab();

    TLTextStoragePtr textStorage() const { return m_storage; }
    // Shows the text (an empty text for none); no edit is reported for it.
    void replaceTextStorage(const TLTextStoragePtr& storage);
    // The shown text as rich text, for writing back into the row.
    kit::AttributedString attributedString() const;

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }
    kit::TextRange selectedRange() const;
    void setSelectedRange(kit::TextRange range);
    bool isOrContainsFirstResponder() const;
    void scrollToPoint(const QPointF& point);
    QRectF visibleRect() const;
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    // The zoom of the window: the text shows at this scale, its own sizes unchanged.
    double userScale() const { return m_userScale; }
    void setUserScale(double scale);

signals:
    void textDidChange();
    void textDidEndEditing();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<TLContentViewController> m_delegate;
    TLTextStoragePtr m_storage;
    bool m_replacing = false;
    double m_userScale = 1.0;
    int m_zoomSteps = 0;
};
