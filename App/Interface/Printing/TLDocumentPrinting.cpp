/*
 * Runs a document's printing from its stored print info to the finished job, and carries the
 * user's choices back into the outline. A job starts in printDocumentWithSettings, which has an
 * off-screen paper widget and a printing view built from a copy of the print info, resets the
 * variables that headers and footers show, and then runs the operation modally. When the operation
 * ends, _printOperationDidRun hands the resulting options to setPrintInfo and the headers and
 * footers to setPageAdornment. Columns to print and text export widths travel in the print info
 * only during a job: writePrintInfo fills them from the schema, and setPrintInfo moves them back
 * and strips them. While m_printWindow is set, a second job is refused.
 */
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "App/Content/ContentTreeController.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Interface/Printing/TLPrintingAccessoryController.h"
#include "App/Interface/Printing/TLPrintingOutlineView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLDataTypes/TLVariableAttachment.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLVariableDomain.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLPageAdornmentPrintingAccessoryController.h"
#include "Frameworks/TLViewTypes/TLPageAdornment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/PrintOperation.h"
#include "Platform/Kit/PrintPanel.h"
#include "Platform/Kit/Window.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Kit/PageLayout.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SaveOperation.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QWidget>
#include <QXmlStreamWriter>

namespace {

// Serialises an element so that two print infos can be compared by their bytes. A null element
// gives an empty array, so "no stored options" on both sides compares as equal.
QByteArray xmlOf(const VFXMLElement* element) {
    QByteArray data;
    if (!element)
        return data;
    QXmlStreamWriter writer(&data);
    element->appendXML(writer);
    return data;
}

} // namespace

// Fills a job's print info from the schema: which columns print, how wide each one is in text
// export, and whether column titles appear. Without an outline only the page header behaviour is
// set.
void TLDocument::writePrintInfo(kit::PrintInfo& printInfo) const {
    setPageHeaderPrintBehavior(printInfo, 0);
    TLOutline* outline = this->outline();
    if (!outline)
        return;
    const TLSchema* schema = outline->baseSchema();
    const QList<TLColumn::Ptr>& columns = schema->columns();
    const TLColumn* noteColumn = schema->noteColumn();
    QList<std::shared_ptr<TLColumn>> printing;
    // The walk runs from the last column to the first, so the list ends up in reverse schema
    // order. The note column is left out of both the list and the widths.
    for (qsizetype i = columns.size() - 1; i >= 0; --i) {
        const TLColumn::Ptr& column = columns.at(i);
        if (column.get() == noteColumn)
            continue;
        if (column->prints())
            printing.append(column);
        // Widths are recorded for columns that do not print as well. The clamp comes before the
        // cast because a negative width would wrap to a huge unsigned value: -1 becomes 0, not
        // 4294967295.
        setTextExportWidth(printInfo, unsigned(qMax(0, column->plainTextExportWidth())), *column);
    }
    setPrintingColumns(printInfo, printing);

    // A behaviour already in the dictionary is the user's choice and is kept; one is derived only
    // when the key is absent. Here 0 prints the titles and 1 leaves them out. Display mode 0, also
    // assumed when there is no window or editor state, gives 0. Mode 2 depends on the number of
    // printing columns: one column gives 1, two give 0. Other modes give 1.
    if (!printInfo.dictionary().contains(TLColumnHeaderPrintBehaviorPrintInfoKey)) {
        const TLWindowController* window = windowController();
        const int mode = window && window->editorState() ? window->editorState()->columnHeaderDisplayMode() : 0;
        int behavior = 1;
        if (mode == 0)
            behavior = 0;
        else if (mode == 2)
            behavior = printing.size() < 2 ? 1 : 0;
        setColumnHeaderPrintBehavior(printInfo, behavior);
    }
}

// Takes over a print info from Page Setup or a finished job: column choices go to the schema's
// columns, the remaining options to the outline's stored element, and the info itself to the base
// class. With nullopt the columns stay as they are and the stored element is cleared.
void TLDocument::setPrintInfo(const std::optional<kit::PrintInfo>& given) {
    TLOutline* outline = this->outline();
    kit::UndoManager* undo = undoManager();
    const bool readOnly = outline && !outline->isEditable();
    // Lives until the function returns, so it covers every change made below to a document that
    // cannot be edited.
    std::optional<UndoRegistrationDisabled> quiet;
    if (readOnly)
        quiet.emplace(undo);
    // Has to be read after quiet is set up: for a read-only document with an undo manager it is
    // then false, which skips the column changes.
    const bool registering = !undo || undo->isUndoRegistrationEnabled();

    std::optional<kit::PrintInfo> printInfo = given;
    if (printInfo && outline && registering) {
        const TLSchema* schema = outline->baseSchema();
        const QList<TLColumn::Ptr>& columns = schema->columns();
        QList<std::shared_ptr<TLColumn>> printing = printingColumns(*printInfo);
        // A print info without columns, as Page Setup delivers it, falls back on the columns' own
        // flags, so the loop below leaves those flags unchanged.
        if (printing.isEmpty()) {
            for (const auto& column : columns)
                if (column->prints())
                    printing.append(column);
        }
        // At least one column has to print, so the outline column steps in when no column is
        // flagged.
        if (printing.isEmpty())
            printing.append(schema->sharedColumn(schema->outlineColumn()));
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            TLColumn* column = columns.at(i).get();
            const bool prints =
                std::any_of(printing.cbegin(), printing.cend(), [column](const auto& c) { return c.get() == column; });
            // Flags and widths are set only where they differ, so accepting unchanged options does
            // not touch the columns.
            if (column->prints() != prints)
                column->setPrints(prints);
            // Only a width the print info holds: Page Setup never fills them, and the user's widths must stay.
            if (column != schema->noteColumn() && hasTextExportWidthForColumn(*printInfo, *column)) {
                // The cap keeps the cast to int in range: a stored 3000000000 becomes 2147483647
                // instead of a negative width.
                const int width = int(qMin<unsigned>(textExportWidthForColumn(*printInfo, *column), INT_MAX));
                if (column->plainTextExportWidth() != width)
                    column->setPlainTextExportWidth(width);
            }
        }
    }
    // The columns have taken over these entries by now, so they are dropped before the info is
    // stored. This must follow the loop above, which reads them; the next job fills them again in
    // writePrintInfo.
    if (printInfo) {
        setPrintingColumns(*printInfo, std::nullopt);
        clearTextExportWidthsForAllColumns(*printInfo);
    }

    if (outline) {
        // The element is null when there is no print info or when nothing differs from the shared
        // one. The comparison has to come before setPrintInfoElement, which replaces the old
        // element it compares with.
        std::shared_ptr<VFXMLElement> element = printInfo ? tl3_printInfoElement(*printInfo) : nullptr;
        const bool changed = xmlOf(element.get()) != xmlOf(outline->printInfoElement().get());
        outline->setPrintInfoElement(element);
        // Options chosen in Page Setup or a print panel are kept by the next save, also when nothing else changed.
        if (changed && registering && !readOnly)
            updateChangeCount(kit::ChangeType::Done);
    }
    TLOutlineDocument::setPrintInfo(printInfo);

    // Printing flags and widths may have changed, so the layout on screen repositions its columns.
    // Each step is checked because a document can be without a window or view.
    if (TLWindowController* window = windowController()) {
        if (TLContentViewController* content = window->tlContentViewController())
            if (TLOutlineView* view = content->outlineView())
                if (TLRowLayout* layout = view->defaultRowLayout())
                    layout->repositionColumns();
    }
}

// The dialog works on a local copy, so anything but OK leaves the document's options as they were.
void TLDocument::runPageLayout(QObject* sender) {
    (void)sender;
    kit::PrintInfo printInfo = this->printInfo();
    if (kit::PageLayout::runModalWithPrintInfo(printInfo) == kit::ModalResponse::OK)
        setPrintInfo(printInfo);
}

// --- Printing

std::shared_ptr<TLPageAdornment> TLDocument::pageAdornment() const {
    // Never answers null: a missing outline, an empty property list or one that yields no
    // adornment gives a new, default adornment. Callers can share the result without checking it.
    TLOutline* outline = this->outline();
    const QVariantMap list = outline ? outline->pageAdornment().toMap() : QVariantMap();
    std::shared_ptr<TLPageAdornment> adornment;
    if (!list.isEmpty())
        adornment = TLPageAdornment::fromPropertyList(list, outline->baseStyle());
    return adornment ? adornment : std::make_shared<TLPageAdornment>();
}

void TLDocument::setPageAdornment(const std::shared_ptr<TLPageAdornment>& adornment) {
    TLOutline* outline = this->outline();
    if (!outline || !adornment)
        return;
    const QVariantMap list = adornment->propertyList();
    // Equal property lists return here, so a job that leaves the headers and footers alone does
    // not mark the document as changed.
    if (outline->pageAdornment().toMap() == list)
        return;
    outline->setPageAdornment(list);
    // Headers and footers set in the print panel are kept like its options.
    kit::UndoManager* undo = undoManager();
    if (outline->isEditable() && (!undo || undo->isUndoRegistrationEnabled()))
        updateChangeCount(kit::ChangeType::Done);
}

// Builds the printing view on a copy of the given print info, or of the document's own when none
// is given. The answer is null when no outline view is open, and pageSize is then left unwritten.
std::unique_ptr<TLPrintingOutlineView>
TLDocument::newPrintingOutlineViewWithPaperView(QWidget* paperView, const std::optional<kit::PrintInfo>& given,
                                                std::shared_ptr<TLPageAdornment> pageAdornment, QSizeF* pageSize) {
    kit::PrintInfo printInfo = given ? *given : this->printInfo();
    writePrintInfo(printInfo);
    printInfo.setHorizontallyCentered(false);
    printInfo.setVerticallyCentered(false);
    printInfo.setHorizontalPagination(kit::PrintingPagination::Automatic);
    printInfo.setVerticalPagination(kit::PrintingPagination::Automatic);
    const QSizeF paper = printInfo.paperSize();
    // The printable area is the paper minus its margins. Paper 595.5 points wide with margins of
    // 36 leaves 523.5; the view's frame is floored to 523, while pageSize receives the exact
    // 523.5.
    const QSizeF size(paper.width() - (printInfo.rightMargin() + printInfo.leftMargin()),
                      paper.height() - (printInfo.bottomMargin() + printInfo.topMargin()));
    // Integral, every edge rounded inwards.
    const QRectF frame(0, 0, std::floor(std::max(0.0, size.width())), std::floor(std::max(0.0, size.height())));
    TLWindowController* window = windowController();
    TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
    TLOutlineView* outlineView = content ? content->outlineView() : nullptr;
    if (!outlineView)
        return nullptr;
    auto view = std::make_unique<TLPrintingOutlineView>(frame, outlineView, paperView, printInfo,
                                                        std::move(pageAdornment));
    if (pageSize)
        *pageSize = size;
    return view;
}

// No items give null and a single item is returned without a tree lookup. For several, the tree's
// nodes decide which comes first; without a tree it is the first in the list.
TLItem* TLDocument::_topmostItem(const QList<TLItem*>& items) const {
    if (items.isEmpty())
        return nullptr;
    if (items.size() == 1)
        return items.first();
    TLWindowController* window = windowController();
    ContentTreeController* tree = window ? window->treeController() : nullptr;
    if (!tree)
        return items.first();
    TLItemTreeNode* first = TLItemTreeNode::firstNodeFromNodes(tree->nodesForObjects(items));
    return first ? first->directlyRepresentedObject() : nullptr;
}

// Sets the values that headers and footers refer to, so that nothing from an earlier job shows up
// in this one. It does nothing without a book or an outline.
void TLDocument::_resetVariablesForNewPrintJob() {
    TLBook* book = this->book();
    TLOutline* outline = this->outline();
    if (!book || !outline)
        return;
    book->resetDocumentVariables();
    TLVariableDomain& domain = book->variableDomain();
    domain.takeValue(1, TLPageNumberVariableIdentifier);
    domain.takeValue(1, TLPageCountVariableIdentifier);
    domain.takeValue(QDateTime::currentDateTime(), TLPrintJobTimestampVariableIdentifier);
    // Without a valid modification date an invalid value is handed over. printDocumentWithSettings
    // asks for this variable afterwards to decide whether the print time stands in for it.
    domain.takeValue(fileModificationDate().isValid() ? QVariant(fileModificationDate()) : QVariant(),
                     TLDocumentTimestampVariableIdentifier);

    TLItem* top = nullptr;
    TLWindowController* window = windowController();
    // A section title is taken only while the view is focused on part of the outline. Otherwise,
    // or when the topmost item is the root, the title stays empty.
    if (ContentTreeController* tree = window ? window->treeController() : nullptr;
        tree && tree->focusItemSet().isFocused())
        top = _topmostItem(tree->focusItemSet().currentTopItems(outline->rootItem()));
    TLTextStoragePtr title;
    if (top && top != outline->rootItem()) {
        const QVariant value = top->valueForColumn(outline->baseSchema()->outlineColumn());
        // The title gets a text storage of its own, because the variables in it are resolved in
        // place further down and the item's own storage should keep its attachments.
        if (const auto text = value.value<TLTextStoragePtr>())
            title = std::make_shared<TLTextStorage>(text->attributedString(), outline->baseStyle());
        else
            title = std::make_shared<TLTextStorage>(top->displayStringForOutlineColumn(), outline->baseStyle());
        // The title may itself contain variables, so this runs after the page and time values have
        // been put into the domain.
        TLResolveVariableAttachments(*title, [&domain](const QString& id) { return domain.valueForIdentifier(id); });
    } else {
        title = std::make_shared<TLTextStorage>(outline->baseStyle());
    }
    domain.takeValue(QVariant::fromValue(title), TLSectionTitleVariableIdentifier);
}

void TLDocument::printDocument(QObject* sender) {
    (void)sender;
    printDocumentWithSettings({}, true);
}

// Runs one print job from start to end, with or without the panel. Without an open outline view it
// presents an error, since the printing view is built from the one on screen.
void TLDocument::printDocumentWithSettings(const QVariantMap& settings, bool showPrintPanel) {
    (void)settings;
    TLWindowController* window = windowController();
    if (!window || !window->tlContentViewController() || !window->tlContentViewController()->outlineView()) {
        presentError(kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                      kit::localized(QStringLiteral(
                                          "The document cannot be printed because it has no open window."))));
        return;
    }
    if (m_printWindow)
        return; // one job at a time

    // The paper widget hosts the printing view and takes part in layout, but Qt does not put it on
    // the screen.
    auto printWindow = std::make_unique<QWidget>();
    printWindow->setAttribute(Qt::WA_DontShowOnScreen);
    printWindow->setWindowTitle(displayNameSansFilenameExtension());
    std::shared_ptr<TLPageAdornment> adornment = pageAdornment();
    QSizeF pageSize;
    std::unique_ptr<TLPrintingOutlineView> view =
        newPrintingOutlineViewWithPaperView(printWindow.get(), std::nullopt, adornment, &pageSize);
    if (!view)
        return;
    _resetVariablesForNewPrintJob();
    const TLBook* book = this->book();
    // Must follow the variable reset, which sets the document timestamp. An edited document no
    // longer matches its file's date, and a document without a date has none to show, so both use
    // the print time.
    if (isDocumentEdited() || !book->variableDomain().hasValueForIdentifier(TLDocumentTimestampVariableIdentifier))
        view->setShouldUsePrintTimeForDocumentTimestamp(true);
    // Rounds outwards, so the paper widget is never smaller than the view: 523.5 points become 524
    // here and 523 in the view's frame.
    printWindow->setGeometry(QRectF(QPointF(0, 0), pageSize).toAlignedRect());

    kit::PrintOperation operation(*view, view->printInfo());
    operation.setShowsPrintPanel(showPrintPanel);
    operation.setJobTitle(displayNameSansFilenameExtension());
    // Declared outside the block because the panel gets plain pointers to them, and they have to
    // live until the modal run is over. They are also destroyed before the operation whose print
    // info the first one edits.
    std::unique_ptr<TLPrintingAccessoryController> content;
    std::unique_ptr<TLPageAdornmentPrintingAccessoryController> headers;
    std::unique_ptr<TLMarginsPrintingAccessoryController> margins;
    if (showPrintPanel) {
        kit::PrintPanel panel;
        panel.setOptions(kit::PrintPanel::ShowsCopies | kit::PrintPanel::ShowsPageRange |
                         kit::PrintPanel::ShowsPreview);
        TLOutlineView* windowView = window->tlContentViewController()->outlineView();
        // The tab edits the operation's own print info, the same one that _printOperationDidRun
        // reads back. The second argument tells it whether there are selected rows to print.
        content = std::make_unique<TLPrintingAccessoryController>(&operation.printInfo(),
                                                                  windowView->selectedRowSet().size() > 0);
        headers = std::make_unique<TLPageAdornmentPrintingAccessoryController>();
        headers->setBaseStyle(outline()->baseStyle());
        // Both controllers and the printing view share one adornment object, so an edit in either
        // tab reaches the view without being copied.
        headers->setPageAdornment(adornment);
        headers->setDocument(this);
        headers->setAttachmentOwner(m_book.get());
        margins = std::make_unique<TLMarginsPrintingAccessoryController>();
        margins->setPageAdornment(adornment);
        panel.addAccessoryController(content.get());
        panel.addAccessoryController(headers.get());
        panel.addAccessoryController(margins.get());
        operation.setPrintPanel(panel);
    }
    // From here until the reset below, another print request returns early.
    m_printWindow = std::move(printWindow);
    kit::Window* documentWindow = window->window();
    TLPrintingOutlineView* printingView = view.get();
    // The completion uses a plain pointer to the view, which is destroyed right after this call,
    // so it has to run before the call returns.
    operation.runOperationModalForWindow(documentWindow, [this, printingView](kit::PrintOperation& op, bool success) {
        _printOperationDidRun(op, success, printingView);
    });
    // The view goes before the widget that held it.
    view.reset();
    m_printWindow.reset();
    // Cancelling is the user's choice and is not reported as an error.
    if (!operation.lastError().isNull() && operation.lastError().code() != kit::ErrorCode::UserCancelled)
        presentError(operation.lastError());
}

// Runs while the view and the paper widget still exist. The success flag is ignored, so a
// cancelled job stores its options too.
void TLDocument::_printOperationDidRun(kit::PrintOperation& operation, bool success, TLPrintingOutlineView* view) {
    (void)success;
    // Printed or cancelled, the options chosen in the panel stay with the document.
    setPrintInfo(operation.printInfo());
    if (view) {
        setPageAdornment(view->pageAdornment());
        // Detached from the paper widget, the view is left to the unique pointer in
        // printDocumentWithSettings, which deletes it.
        view->setParent(nullptr);
        view->invalidate();
    }
    if (m_printWindow)
        m_printWindow->close();
}
