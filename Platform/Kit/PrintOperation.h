#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintPanel.h"

#include <QList>
#include <QRectF>

#include <functional>
#include <memory>

class QPrinter;

namespace kit {

class PrintingView;
class Window;

// One print job of a view on QPrinter (M3): the print panel runs modally through the modal presenter (when shown),
// then each page of the chosen range is laid out (rectForPage, or automatic pagination), placed
// (locationOfPrintRect) and drawn (drawRect, drawPageBorderWithSize); endDocument once after the last page. The job
// prints, or writes a PDF when the print info's disposition is the save job. The current operation and page are
// readable meanwhile. Main thread only.
class PrintOperation {
public:
    PrintOperation(PrintingView& view, const PrintInfo& printInfo);
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    static std::unique_ptr<PrintOperation> printOperationWithView(PrintingView& view);
    static std::unique_ptr<PrintOperation> printOperationWithView(PrintingView& view, const PrintInfo& printInfo);
    // The operation running now, or nullptr.
    static PrintOperation* currentOperation();

    PrintingView& view() const { return m_view; }
    PrintInfo& printInfo() { return m_printInfo; }
    const PrintInfo& printInfo() const { return m_printInfo; }
    void setPrintInfo(const PrintInfo& printInfo) { m_printInfo = printInfo; }
    PrintPanel& printPanel() { return m_panel; }
    void setPrintPanel(const PrintPanel& panel) { m_panel = panel; }
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }
    QString jobTitle() const { return m_jobTitle; }
    void setJobTitle(const QString& title) { m_jobTitle = title; }

    // The page being drawn (from 1), 0 outside a run.
    int currentPage() const { return m_currentPage; }
    // The view rectangles of the pages of the last run, in page order.
    const QList<QRectF>& pageRects() const { return m_pageRects; }

    // Runs modally; false when cancelled or failed (lastError tells which).
    bool runOperation();
    // The document form: runs, then calls didRun exactly once with the outcome (false on cancel). The panel is
    // application-modal; window only names the document window.
    void runOperationModalForWindow(Window* window,
                                    std::function<void(PrintOperation& operation, bool success)> didRun);
    const Error& lastError() const { return m_lastError; }

    // The default placement of locationOfPrintRect for the running operation.
    QPointF defaultLocationOfPrintRect(const QRectF& rect) const;

    // Draws every page of the view onto a preview printer with the print info as it stands now.
    void drawPreview(QPrinter& printer);

private:
    QList<QRectF> paginate(double& scale);
    bool printPages(QPrinter& printer, bool knowsRange, int first, int last);

    PrintingView& m_view;
    PrintInfo m_printInfo;
    PrintPanel m_panel;
    bool m_showsPrintPanel = true;
    QString m_jobTitle;
    int m_currentPage = 0;
    double m_scale = 1.0;
    QList<QRectF> m_pageRects;
    Error m_lastError;
    PrintOperation* m_previous = nullptr;
};

} // namespace kit
