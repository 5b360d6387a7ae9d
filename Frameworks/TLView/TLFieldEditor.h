#pragma once

#include <QTextEdit>

class TLOutlineView;

// The rich-text editor the outline view places over the cell or note being edited. Return, Escape and Tab are
// the view's: a new row, the end of the edit, the next cell (Alt+Return enters a line break).
class TLFieldEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit TLFieldEditor(TLOutlineView* view, QWidget* parent);
    // The height the text needs at the editor's width.
    double documentHeight() const;
    // Shows the text at the view's zoom (the document keeps its own sizes).
    void setZoomFactorIfNeeded(double scale);

signals:
    void commitRequested();
    void escapeRequested();
    void tabRequested(bool backwards);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TLOutlineView* m_view;
    int m_zoomSteps = 0;
};
