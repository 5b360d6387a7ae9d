#pragma once

#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLPageAdornmentPrintSupport.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintingView.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class TLPageAdornment;
class TLPrintingTreeController;

// The view a print job prints: the window's outline off screen, with the print options applied to copies of its
// columns and rows, paginated into bands of whole rows and ranges of whole columns, each page drawn with its
// headers, footers and column titles. Made for one job inside a paper widget that is never shown.
//
// Coordinates: page rectangles are in the view's unscaled layout points; the print operation scales them by the
// effective scale (printScale), which the column titles share, so titles and rows always agree.
class TLPrintingOutlineView : public TLOutlineView, public kit::PrintingView, public TLPageAdornmentPrintingView {
    Q_OBJECT
public:
    // The only way to make one: a frame in points, the window's outline view, the widget it lives in, the print
    // info it prints with and the page headers and footers.
    TLPrintingOutlineView(const QRectF& frame, TLOutlineView* outlineView, QWidget* paperView,
                          const kit::PrintInfo& printInfo, std::shared_ptr<TLPageAdornment> pageAdornment);
    ~TLPrintingOutlineView() override;

    // Detaches and drops the tree controller, then the base view's invalidation.
    void invalidate();

    const kit::PrintInfo& printInfo() const { return m_printInfo; }
    void setPrintInfo(const kit::PrintInfo& printInfo) { m_printInfo = printInfo; }
    TLOutlineView* originalOutlineView() const { return m_originalOutlineView; }
    TLOutline* outline() const { return m_outline; }
    QWidget* paperView() const { return m_paperView; }
    QWidget* headerFooterView() const { return m_headerFooterView; }
    TLPrintingTreeController* printingTreeController() const { return m_treeController.get(); }
    const std::shared_ptr<TLPageAdornment>& pageAdornment() const { return m_pageAdornment; }
    void setPageAdornment(std::shared_ptr<TLPageAdornment> adornment);
    const std::shared_ptr<TLPageAdornment>& originalPageAdornment() const { return m_originalPageAdornment; }

    bool shouldUsePrintTimeForDocumentTimestamp() const { return m_shouldUsePrintTimeForDocumentTimestamp; }
    void setShouldUsePrintTimeForDocumentTimestamp(bool use) { m_shouldUsePrintTimeForDocumentTimestamp = use; }
    bool shouldPrintPageHeaders() const override { return m_shouldPrintPageHeaders; }
    bool shouldPrintColumnHeaders() const { return m_shouldPrintColumnHeaders; }
    bool shouldPrintHandles() const { return m_shouldPrintHandles; }
    bool flattenRowIndentation() const { return m_flattenRowIndentation; }
    int currentPage() const { return m_currentPage; }
    double effectiveScale() const { return m_effectiveScale; }
    const QList<QRectF>& pageRects() const { return m_pageRects; }
    const QList<std::pair<double, double>>& widthRanges() const { return m_widthRanges; }

    // Takes the print options: rows (print scope, the window's focus), drawing switches, the printing columns,
    // titles; then sizes the view and computes the page rectangles.
    void _updateFromPrintInfo(const kit::PrintInfo& printInfo, bool resizeWindow);
    // Sizes the columns to the page and sets the effective scale.
    void sizeToFit();
    void _resizeColumnsToFitPageWidth();
    // The width of all columns, measured when not known yet.
    double totalColumnWidth();
    void forceLayout();

    // --- Drawing answers
    bool isDrawingToScreen() const override { return false; }
    double effectiveChildIndentationForNode(const TLItemTreeNode* node) const override;
    int handleDrawingModeForRow(int row) const override;

    // --- Pagination (in the view's layout points)
    void _prepareForPrintOperation();
    double _leftMarginForPage(int page) const;
    double _rightMarginForPage(int page) const;
    double _contentFrameOffsetForPage(int page) const;
    double _columnTitlesFrameHeight() const;
    double maximumHeightForPage(int page) const override;
    QList<double> _calculatePageHeights() const;
    void _calculateWidthRanges();
    void _calculatePageRects();

    // kit::PrintingView
    QRectF bounds() const override;
    bool knowsPageRange(int& first, int& last) override;
    QRectF rectForPage(int page) override;
    QPointF locationOfPrintRect(const QRectF& rect) override;
    double adjustPageHeightNew(double top, double proposedBottom, double bottomLimit) override;
    double adjustPageWidthNew(double left, double proposedRight, double rightLimit) override;
    double printScale() const override { return m_effectiveScale; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void drawPageBorderWithSize(QPainter& painter, const QSizeF& borderSize) override;
    void endDocument() override;

    // TLPageAdornmentPrintingView
    double leftMarginForPage(int page) const override { return _leftMarginForPage(page); }
    double rightMarginForPage(int page) const override { return _rightMarginForPage(page); }
    double topMarginForPage(int page) const override { return _contentFrameOffsetForPage(page); }
    double bottomMarginForPage(int) const override { return m_printInfo.bottomMargin(); }
    QVariant valueForVariable(const QString& identifier) const override;

    // "TLDebugPageLayout", read once per process.
    static bool debugPageLayout();

private:
    void _drawColumnHeaders(QPainter& painter);
    void takeVariable(const QVariant& value, const QString& identifier);

    QList<std::pair<double, double>> m_widthRanges;
    bool m_shouldUsePrintTimeForDocumentTimestamp = false;
    bool m_shouldPrintPageHeaders = true;
    bool m_shouldPrintColumnHeaders = true;
    bool m_shouldPrintHandles = true;
    bool m_flattenRowIndentation = false;
    kit::PrintInfo m_printInfo;
    QPointer<TLOutlineView> m_originalOutlineView;
    TLOutline* m_outline = nullptr;
    std::shared_ptr<TLPageAdornment> m_pageAdornment;
    std::shared_ptr<TLPageAdornment> m_originalPageAdornment;
    std::unique_ptr<TLPageAdornmentPrintSupport> m_pageAdornmentPrintSupport;
    QPointer<QWidget> m_paperView;
    QPointer<QWidget> m_headerFooterView;
    int m_currentPage = 1;
    double m_effectiveScale = 1.0;
    double m_totalColumnWidth = 0;
    QList<QRectF> m_pageRects;
    bool m_prepared = false;
    std::unique_ptr<TLPrintingTreeController> m_treeController;
};
