#pragma once

#include "Platform/Kit/Responder.h"

#include <QTextEdit>

class TLOutlineView;

// The rich-text editor the outline view places over the cell or note being edited. Return, Escape and Tab are
// the view's: a new row, the end of the edit, the next cell (Alt+Return enters a line break).
//
// It is a responder of its own, in front of the view: Cut, Copy, Paste, Select All and Delete act on its text, and
// Undo and Redo take back its typing while it has some; after that they pass on to the window's undo manager.
class TLFieldEditor : public QTextEdit, public kit::Responder {
    Q_OBJECT
public:
    explicit TLFieldEditor(TLOutlineView* view, QWidget* parent);
    // The height the text needs at the editor's width.
    double documentHeight() const;
    // Shows the text at the view's zoom (the document keeps its own sizes).
    void setZoomFactorIfNeeded(double scale);

    // Responder
    bool respondsToAction(const QString& action) const override;
    bool validateUserInterfaceItem(kit::UserInterfaceItem& item) override;
    QString responderName() const override { return QStringLiteral("TLFieldEditor"); }

signals:
    void commitRequested();
    void escapeRequested();
    void tabRequested(bool backwards);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Rows pasted or dropped into the editor go to the view, which pastes them as rows.
    void insertFromMimeData(const QMimeData* source) override;
    // A double click on an attachment opens its file.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TLOutlineView* m_view;
    int m_zoomSteps = 0;
};
