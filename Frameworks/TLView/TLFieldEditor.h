#pragma once

#include "Platform/Kit/Responder.h"

#include <QTextEdit>

#include <memory>

class QDateTime;
class QLocale;
class TLOutlineView;
class VSStyle;
using VSStyleList = QList<std::shared_ptr<VSStyle>>;

// The rich-text editor the outline view places over the cell or note being edited. Return, Escape and Tab are
// the view's: a new row, the end of the edit, the next cell (Alt+Return enters a line break).
//
// It is a responder of its own, in front of the view: Cut, Copy, Paste, Select All and Delete act on its text, and
// Undo and Redo take back its typing while it has some; after that they pass on to the window's undo manager.
// Backspace at the start and Delete at the end join the row with its neighbour (the view decides). The date and
// time commands insert the current date or time in the user's locale formats, unless the view's delegate takes
// them; pasted rich text goes by the delegate first, which may clean its formatting.
class TLFieldEditor : public QTextEdit, public kit::Responder {
    Q_OBJECT
public:
    explicit TLFieldEditor(TLOutlineView* view, QWidget* parent);
    // The height the text needs at the editor's width.
    double documentHeight() const;
    // Shows the text at the view's zoom (the document keeps its own sizes).
    void setZoomFactorIfNeeded(double scale);

    // insertShortDate:, insertLongDate:, insertTime:, insertShortDateAndTime:, insertLongDateAndTime:
    static const QStringList& dateInsertionCommands();
    // The text a date command inserts for the moment in the locale; empty for another command.
    static QString textForDateCommand(const QString& command, const QDateTime& when, const QLocale& locale);
    // The styles the selected characters' formatting comes from (the cell's base style where they have none).
    VSStyleList effectiveSelectedStyles() const;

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
    void insertFromMimeData(const QMimeData* source) override;

private:
    TLOutlineView* m_view;
    int m_zoomSteps = 0;
};
