#pragma once

#include "Frameworks/TLModel/TLSelection.h"
#include "Frameworks/VeskUI/VUITableView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BatchFindResultTextFieldCell;
class QLabel;
class TLItem;
class TLItemTreeController;

// One Batch Find result: the line of the cell's text that holds the match, the match highlighted, and below it the
// section path of the matched row ("Plans > Week").
class BatchFindResultCellView : public VUITableCellView {
    Q_OBJECT
public:
    explicit BatchFindResultCellView(QWidget* parent = nullptr);
    ~BatchFindResultCellView() override;

    TLItemTreeController* treeController() const { return m_treeController; }
    void setTreeController(TLItemTreeController* treeController) { m_treeController = treeController; }
    // The match shown; none empties both texts.
    void setObjectValue(const std::optional<TLSelection>& match);
    void setObjectValue(const TLSelection& match) { setObjectValue(std::optional<TLSelection>(match)); }
    // From the results table: a TLSelection, or nothing.
    void setObjectValue(const std::any& value) override;
    // On a selected row both texts take the selection's text colour.
    void setBackgroundStyle(BackgroundStyle style) override;

    BatchFindResultTextFieldCell* textField() const;
    QLabel* sectionPathTextField() const;

    // The lines of `text` that hold the range, and the range's place in them (location NotFound: none). The range
    // is first clamped to the text: a match kept from before an edit may lie beyond it.
    struct Line {
        QString text;
        qint64 highlightLocation;
        int highlightLength = 0;
    };
    static Line linesHoldingRange(const QString& text, kit::TextRange range);
    // The first lines of the row's ancestors' topics, from the top, down to the first whose children are not
    // sections, joined by " > ".
    static QString sectionPath(const TLItem& item);

private:
    QPointer<BatchFindResultTextFieldCell> m_text;
    QPointer<QLabel> m_sectionPath;
    TLItemTreeController* m_treeController = nullptr;
    bool m_deallocating = false;
};
