#pragma once

#include "Frameworks/VeskStyle/VSStyledTextStorage.h"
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
    // The editor's text as styled text, kept in step with what is typed: each change of the characters reaches
    // the storage's delegate as an edit (range after it, change in length), a change of formatting alone goes to
    // the view. Replacing its text (setAttributedString) replaces the editor's, outside the editor's typing undo.
    class TextStorage : public VSStyledTextStorage {
    public:
        explicit TextStorage(TLFieldEditor* editor, std::shared_ptr<VSStyle> baseStyle);
        void setAttributedString(const kit::AttributedString& text) override;
        // Takes the editor's text without telling anyone; then tells the delegate of this edit.
        void takeEditorText(int mask, kit::TextRange range, int changeInLength);

    private:
        TLFieldEditor* m_editor;
    };

    explicit TLFieldEditor(TLOutlineView* view, QWidget* parent);
    ~TLFieldEditor() override;
    // Starts keeping the styled text storage in step, from the text the editor holds now.
    void beginTrackingText(std::shared_ptr<VSStyle> baseStyle);
    // None until tracking began. Kept in step only while the edited cell is shared (typing elsewhere pays nothing);
    // brought up to date when asked.
    VSStyledTextStorage* textStorage() const;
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
    // Font traits (TLOutlineView::FontTrait) of the selected characters, or of the typing format without a selection.
    bool selectionHasFontTrait(int trait) const;
    // Gives the selected characters (else the typing format) the trait or takes it away: one step of the editor's undo.
    void setFontTraitOfSelection(int trait, bool on);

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
    void documentContentsChanged(int position, int charsRemoved, int charsAdded);

    TLOutlineView* m_view;
    int m_zoomSteps = 0;
    std::unique_ptr<TextStorage> m_storage;
    mutable bool m_storageStale = false;
    bool m_replacingText = false;
};
