/*
 * Runs a view's print job: it settles the printer's setup, splits the view into page rectangles
 * and paints each one. runOperation does its work inside the modal presenter, makes itself the
 * current operation, shows the panel if wanted and then calls printPages, which uses paginate when
 * the view doesn't know its own pages. drawPreview goes through the same printPages with a
 * temporary print info, so preview and job share one drawing path. m_scale must be set before
 * pages are placed, because defaultLocationOfPrintRect reads it.
 */
#include "Platform/Kit/PrintOperation.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/PrintingView.h"

#include <QPainter>
#include <QPrinter>

namespace kit {

namespace {

// Returns a reference so that callers can assign the pointer. Nested runs form a chain through
// m_previous, each putting back the one before it.
PrintOperation*& current() {
    static PrintOperation* operation = nullptr;
    return operation;
}

// Breaks [start, end) into pages of `extent`, letting adjust move each break back by at most a fifth of a page.
QList<QPair<double, double>> breaks(double start, double end, double extent,
                                    const std::function<double(double, double, double)>& adjust) {
    QList<QPair<double, double>> spans;
    // An extent of 0, as when the margins use up the paper, would never advance the loop below, so
    // everything goes into one span.
    if (end - start <= 0 || extent <= 0) {
        spans.append({start, qMax(start, end)});
        return spans;
    }
    double position = start;
    // The tolerance keeps a rounding remainder from becoming an extra page.
    while (position < end - 1e-6) {
        const double proposed = qMin(position + extent, end);
        // With 0 to 1000 and an extent of 400, the first break is proposed at 400 with limit 320;
        // an adjust answer of 300 is clamped to 320. The next page may end between 640 and 720.
        // Once the proposal reaches the end, limit equals it and the last break can't move.
        const double limit = proposed >= end ? proposed : position + extent * 0.8;
        double adjusted = adjust(position, proposed, limit);
        adjusted = qBound(qMin(limit, proposed), adjusted, proposed);
        if (adjusted <= position + 1e-6)
            adjusted = proposed; // never a page of nothing
        spans.append({position, adjusted});
        position = adjusted;
    }
    return spans;
}

} // namespace

// Outside a run there is no operation to ask, and the result is (0, 0).
QPointF PrintingView::locationOfPrintRect(const QRectF& rect) {
    PrintOperation* operation = PrintOperation::currentOperation();
    return operation ? operation->defaultLocationOfPrintRect(rect) : QPointF();
}

// The view is held by reference and must outlive the operation; the print info is copied, so later
// changes to the caller's don't reach this job.
PrintOperation::PrintOperation(PrintingView& view, const PrintInfo& printInfo)
    : m_view(view)
    , m_printInfo(printInfo) {}

// Unlinks an operation destroyed while it is still the current one, so that current() doesn't keep
// a dangling pointer.
PrintOperation::~PrintOperation() {
    if (current() == this)
        current() = m_previous;
}

std::unique_ptr<PrintOperation> PrintOperation::printOperationWithView(PrintingView& view) {
    return std::make_unique<PrintOperation>(view, PrintInfo::sharedPrintInfo());
}

std::unique_ptr<PrintOperation> PrintOperation::printOperationWithView(PrintingView& view, const PrintInfo& printInfo) {
    return std::make_unique<PrintOperation>(view, printInfo);
}

PrintOperation* PrintOperation::currentOperation() {
    return current();
}

// Gives the top left in points from the paper's corner. A side is centred only if the scaled
// rectangle is smaller than the area; otherwise it starts at the margin. On default A4, 300 x 200
// at scale 1 lands at x = 72 + (451 - 300) / 2 = 147.5 and y = 90 + (662 - 200) / 2 = 321.
QPointF PrintOperation::defaultLocationOfPrintRect(const QRectF& rect) const {
    const QSizeF area = m_printInfo.imageablePageSize();
    const QSizeF size = rect.size() * m_scale;
    double x = m_printInfo.leftMargin();
    double y = m_printInfo.topMargin();
    if (m_printInfo.isHorizontallyCentered() && size.width() < area.width())
        x += (area.width() - size.width()) / 2;
    if (m_printInfo.isVerticallyCentered() && size.height() < area.height())
        y += (area.height() - size.height()) / 2;
    return {x, y};
}

QList<QRectF> PrintOperation::paginate(double& scale) {
    const QRectF bounds = m_view.bounds();
    const QSizeF area = m_printInfo.imageablePageSize();
    scale = m_printInfo.scalingFactor();
    const PrintingPagination horizontal = m_printInfo.horizontalPagination();
    const PrintingPagination vertical = m_printInfo.verticalPagination();
    // Fit only ever shrinks from the scaling factor, and if both directions fit, the smaller scale
    // wins. A view 902 wide on an area of 451 gets 0.5, and a page 662 points high then holds 1324
    // view units.
    if (horizontal == PrintingPagination::Fit && bounds.width() > 0)
        scale = qMin(scale, area.width() / bounds.width());
    if (vertical == PrintingPagination::Fit && bounds.height() > 0)
        scale = qMin(scale, area.height() / bounds.height());
    const double pageWidth = area.width() / scale;
    const double pageHeight = area.height() / scale;

    auto span = [](PrintingPagination mode, double start, double end, double extent,
                   const std::function<double(double, double, double)>& adjust) {
        if (mode == PrintingPagination::Automatic)
            return breaks(start, end, extent, adjust);
        // Fit: everything on one page (the scale made it fit); Clip: the first page's worth.
        return QList<QPair<double, double>>{{start, mode == PrintingPagination::Fit ? end : qMin(end, start + extent)}};
    };
    const auto columns = span(horizontal, bounds.left(), bounds.right(), pageWidth,
                              [this](double a, double b, double c) { return m_view.adjustPageWidthNew(a, b, c); });
    const auto rows = span(vertical, bounds.top(), bounds.bottom(), pageHeight,
                           [this](double a, double b, double c) { return m_view.adjustPageHeightNew(a, b, c); });
    QList<QRectF> pages;
    // Pages run left to right along a row, then on to the next row.
    for (const auto& row : rows) {
        for (const auto& column : columns)
            pages.append(QRectF(QPointF(column.first, row.first), QPointF(column.second, row.second)));
    }
    return pages;
}

// The modal body returns 1 for success, and any other outcome counts as failure. The operation
// becomes current before the view is asked for its pages, so the view can reach it through
// currentOperation().
bool PrintOperation::runOperation() {
    ModalPresenter& presenter = ModalPresenter::shared();
    m_lastError = Error();
    const int outcome = presenter.runModal([this, &presenter] {
        m_previous = current();
        current() = this;
        QPrinter printer(QPrinter::HighResolution);
        if (!m_jobTitle.isEmpty())
            printer.setDocName(m_jobTitle);
        // Applied before the panel so that it opens with the job's settings, and again after OK so
        // that changes to the print info reach the printer.
        m_printInfo.applyToPrinter(printer);
        bool ok = true;
        int first = 1;
        int last = 0;
        bool knows = m_view.knowsPageRange(first, last);
        if (m_showsPrintPanel) {
            if (knows)
                printer.setFromTo(first, last);
            if (m_panel.options() & PrintPanel::ShowsPreview)
                m_panel.setPreviewPainter([this](QPrinter& preview) { drawPreview(preview); });
            ok = presenter.responder().runPrintPanel(m_panel, m_printInfo, printer) == ModalResponse::OK;
            if (!ok)
                m_lastError = Error(FoundationErrorDomain, ErrorCode::UserCancelled);
            else
                m_printInfo.applyToPrinter(printer);
        }
        // The panel may have changed what the view prints: its pages are asked for again.
        if (ok && m_showsPrintPanel)
            knows = m_view.knowsPageRange(first, last);
        if (ok)
            ok = printPages(printer, knows, first, last);
        current() = m_previous;
        m_previous = nullptr;
        m_currentPage = 0;
        return ok ? 1 : 0;
    });
    return outcome == 1;
}

// The checks that can fail all come before beginDocument, so each beginDocument is matched by an
// endDocument.
bool PrintOperation::printPages(QPrinter& printer, bool knows, int first, int last) {
    m_pageRects.clear();
    QList<QRectF> automatic;
    if (knows)
        m_scale = m_view.printScale() > 0 ? m_view.printScale() : m_printInfo.scalingFactor();
    else {
        automatic = paginate(m_scale);
        first = 1;
        last = int(automatic.size());
    }
    // Narrows the view's pages to the chosen range. With 5 pages, a choice of 2 to 9 prints 2 to
    // 5, while 7 to 9 leaves last below first and fails below.
    if (!m_printInfo.allPages()) {
        first = qMax(first, m_printInfo.firstPage());
        if (m_printInfo.lastPage() > 0)
            last = qMin(last, m_printInfo.lastPage());
    }
    if (last < first) {
        m_lastError = Error::make(FoundationErrorDomain, ErrorCode::FileWriteUnknown,
                                  localized(QStringLiteral("There are no pages to print.")));
        return false;
    }
    if (m_printInfo.jobDisposition() == PrintSaveJob && !m_printInfo.jobSavingURL().isLocalFile()) {
        m_lastError = Error::make(FoundationErrorDomain, ErrorCode::FileWriteUnknown,
                                  localized(QStringLiteral("The document could not be printed to a file.")));
        return false;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        m_lastError = Error::make(FoundationErrorDomain, ErrorCode::FileWriteUnknown,
                                  localized(QStringLiteral("The document could not be printed.")));
        if (printer.outputFormat() == QPrinter::PdfFormat)
            m_lastError.setUserInfoValue(FilePathErrorKey, printer.outputFileName());
        return false;
    }
    // Work in points from the paper's top left, whatever the device's resolution.
    const double pointScale = printer.resolution() / 72.0;
    const QSizeF paper = m_printInfo.paperSize();
    m_view.beginDocument();
    for (int page = first; page <= last; ++page) {
        // The printer already stands on a fresh page after begin(), so a new one is needed only
        // between pages.
        if (page > first)
            printer.newPage();
        m_currentPage = page;
        const QRectF rect = knows ? m_view.rectForPage(page) : automatic.value(page - 1);
        m_pageRects.append(rect);
        const QPointF location = m_view.locationOfPrintRect(rect);

        // The last transform set acts first: a view point is taken relative to rect's corner,
        // scaled, moved to location, then turned into device pixels. With the corner at (0, 1324),
        // scale 0.5 and location (72, 90), the point (100, 1424) lands at (122, 140) points, which
        // is pixel (610, 700) at 360 dpi.
        painter.save();
        painter.scale(pointScale, pointScale);
        painter.translate(location);
        painter.scale(m_scale, m_scale);
        // Set before the final translate, so the clip starts at (0, 0). It keeps content of
        // neighbouring pages off this one.
        painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
        painter.translate(-rect.topLeft());
        m_view.drawRect(painter, rect);
        painter.restore();

        // The restore dropped the clip and the view's scale, so the border is drawn in points over
        // the whole paper, margins included.
        painter.save();
        painter.scale(pointScale, pointScale);
        m_view.drawPageBorderWithSize(painter, paper);
        painter.restore();
    }
    m_view.endDocument();
    painter.end();
    return true;
}

// Swaps in a print info with all pages and no file output, since printPages reads m_printInfo,
// then puts the job's choices back. Page rectangles and the last error are saved around the call,
// so a preview leaves the job's results unchanged.
void PrintOperation::drawPreview(QPrinter& printer) {
    PrintInfo pages = m_printInfo;
    pages.setPageRange(0, 0);
    pages.setJobDisposition(PrintSpoolJob);
    pages.setJobSavingURL({});
    const PrintInfo job = std::exchange(m_printInfo, pages);
    // The settings go to a scratch printer first, so that only the page layout, not copies, range
    // or output, reaches the preview printer.
    QPrinter layout;
    pages.applyToPrinter(layout);
    printer.setFullPage(true);
    printer.setPageLayout(layout.pageLayout());
    int first = 1;
    int last = 0;
    const bool knows = m_view.knowsPageRange(first, last);
    const QList<QRectF> rects = m_pageRects;
    const Error error = m_lastError;
    printPages(printer, knows, first, last);
    m_pageRects = rects;
    m_lastError = error;
    m_currentPage = 0;
    // The job's own choices (range, output) come back; the options edited meanwhile stay.
    for (const QString& key : {PrintInfoKey::AllPages, PrintInfoKey::FirstPage, PrintInfoKey::LastPage,
                               PrintInfoKey::JobDisposition, PrintInfoKey::JobSavingURL})
        m_printInfo.setValue(key, job.value(key));
}

// Blocks until the run is over, then calls didRun, which may be empty. No member is used after the
// callback.
void PrintOperation::runOperationModalForWindow(Window* window,
                                                std::function<void(PrintOperation& operation, bool success)> didRun) {
    (void)window;
    const bool success = runOperation();
    if (didRun)
        didRun(*this, success);
}

} // namespace kit
