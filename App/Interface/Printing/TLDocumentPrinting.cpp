#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"
#include "Platform/Kit/PageLayout.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SaveOperation.h"

#include <QXmlStreamWriter>

namespace {

QByteArray xmlOf(const VFXMLElement* element) {
    QByteArray data;
    if (!element)
        return data;
    QXmlStreamWriter writer(&data);
    element->appendXML(writer);
    return data;
}

} // namespace

void TLDocument::writePrintInfo(kit::PrintInfo& printInfo) const {
    setPageHeaderPrintBehavior(printInfo, 0);
    TLOutline* outline = this->outline();
    if (!outline)
        return;
    const TLSchema* schema = outline->baseSchema();
    const QList<TLColumn::Ptr>& columns = schema->columns();
    const TLColumn* noteColumn = schema->noteColumn();
    QList<std::shared_ptr<TLColumn>> printing;
    for (qsizetype i = columns.size() - 1; i >= 0; --i) {
        const TLColumn::Ptr& column = columns.at(i);
        if (column.get() == noteColumn)
            continue;
        if (column->prints())
            printing.append(column);
        setTextExportWidth(printInfo, unsigned(qMax(0, column->plainTextExportWidth())), *column);
    }
    setPrintingColumns(printInfo, printing);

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

void TLDocument::setPrintInfo(const std::optional<kit::PrintInfo>& given) {
    TLOutline* outline = this->outline();
    kit::UndoManager* undo = undoManager();
    const bool readOnly = outline && !outline->isEditable();
    std::optional<UndoRegistrationDisabled> quiet;
    if (readOnly)
        quiet.emplace(undo);
    const bool registering = !undo || undo->isUndoRegistrationEnabled();

    std::optional<kit::PrintInfo> printInfo = given;
    if (printInfo && outline && registering) {
        const TLSchema* schema = outline->baseSchema();
        const QList<TLColumn::Ptr>& columns = schema->columns();
        QList<std::shared_ptr<TLColumn>> printing = printingColumns(*printInfo);
        if (printing.isEmpty()) {
            for (const auto& column : columns)
                if (column->prints())
                    printing.append(column);
        }
        if (printing.isEmpty())
            printing.append(schema->sharedColumn(schema->outlineColumn()));
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            TLColumn* column = columns.at(i).get();
            const bool prints =
                std::any_of(printing.cbegin(), printing.cend(), [column](const auto& c) { return c.get() == column; });
            if (column->prints() != prints)
                column->setPrints(prints);
            // Only a width the print info holds: Page Setup never fills them, and the user's widths must stay.
            if (column != schema->noteColumn() && hasTextExportWidthForColumn(*printInfo, *column)) {
                const int width = int(qMin<unsigned>(textExportWidthForColumn(*printInfo, *column), INT_MAX));
                if (column->plainTextExportWidth() != width)
                    column->setPlainTextExportWidth(width);
            }
        }
    }
    if (printInfo) {
        setPrintingColumns(*printInfo, std::nullopt);
        clearTextExportWidthsForAllColumns(*printInfo);
    }

    if (outline) {
        std::shared_ptr<VFXMLElement> element = printInfo ? tl3_printInfoElement(*printInfo) : nullptr;
        const bool changed = xmlOf(element.get()) != xmlOf(outline->printInfoElement().get());
        outline->setPrintInfoElement(element);
        // Options chosen in Page Setup or a print panel are kept by the next save, also when nothing else changed.
        if (changed && registering && !readOnly)
            updateChangeCount(kit::ChangeType::Done);
    }
    TLOutlineDocument::setPrintInfo(printInfo);

    if (TLWindowController* window = windowController()) {
        if (TLContentViewController* content = window->tlContentViewController())
            if (TLOutlineView* view = content->outlineView())
                if (TLRowLayout* layout = view->defaultRowLayout())
                    layout->repositionColumns();
    }
}

void TLDocument::runPageLayout(QObject* sender) {
    (void)sender;
    kit::PrintInfo printInfo = this->printInfo();
    if (kit::PageLayout::runModalWithPrintInfo(printInfo) == kit::ModalResponse::OK)
        setPrintInfo(printInfo);
}
