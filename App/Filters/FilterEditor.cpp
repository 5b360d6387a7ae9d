/*
 * Turns what a filter sheet returns into undoable changes of the outline's filters. Adding and
 * editing both open a sheet through presentSheet; when it ends, its values are copied into a
 * result and sheetDidEnd picks an add, a replace or a delete. These three meet in changeFilters,
 * which registers the opposite step and then applies its own. An undo runs the same functions
 * again, so the step that reverses it is registered in turn. The document is looked up again when
 * the sheet ends, since it may have gone in the meantime.
 */
#include "App/Filters/FilterEditor.h"
#include "App/Filters/FilterSheetController.h"

#include "App/Documents/TLDocument.h"
#include "App/Filters/FilterSheetController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

FilterEditor::FilterEditor(TLWindowController* windowController)
    : m_windowController(windowController) {}

FilterSheetController* FilterEditor::sheetController() const {
    return m_sheet;
}

TLDocument* FilterEditor::document() const {
    return m_windowController ? m_windowController->document() : nullptr;
}

void FilterEditor::add() {
    if (document())
        presentSheet(nullptr);
}

void FilterEditor::edit(const TLOutlineFilter::Ptr& filter) {
    if (filter && document())
        presentSheet(filter);
}

void FilterEditor::deleteFilter(const TLOutlineFilter::Ptr& filter) {
    if (TLDocument* doc = document(); doc && filter)
        deleteFilter(filter, doc);
}

// A null filter means a new one. The window controller needs no check of its own here, because
// document() already returns null without it.
void FilterEditor::presentSheet(const TLOutlineFilter::Ptr& filter) {
    TLDocument* doc = document();
    if (!doc || !doc->outline() || !m_windowController->isWindowLoaded())
        return;
    kit::Window* window = m_windowController->window();
    if (!window)
        return;
    // Parented to the document window: a sheet dropped with its window (no completion) goes with it.
    auto* sheet = new FilterSheetController(filter, std::static_pointer_cast<TLDocument>(doc->shared_from_this()),
                                            window);
    // An unsaved filter has nothing to delete, so deletion is offered just for an existing one.
    sheet->setAllowDelete(bool(filter));
    m_sheet = sheet;
    QPointer<FilterSheetController> guarded(sheet);
    std::weak_ptr<FilterEditor> weakSelf = weak_from_this();
    // The completion holds the sheet and the editor weakly but the filter strongly: sheetDidEnd
    // needs the edited filter's identifier, and it must outlive the sheet.
    kit::beginSheet(*window, *sheet->window(), [guarded, weakSelf, filter](int response) {
        if (!guarded)
            return;
        // Copies the values while the sheet controller still exists, so sheetDidEnd works without
        // it. The controller is scheduled for deletion even if the editor itself has gone.
        FilterSheetResult result;
        result.name = guarded->name();
        result.predicate = guarded->predicate();
        result.json = guarded->json();
        result.displayStyle = guarded->displayStyle();
        result.summariesIncludeVisibleNodesOnly = guarded->summariesIncludeVisibleNodesOnly();
        result.didDelete = guarded->didDelete();
        // The sheet's own button is still on the stack.
        guarded->deleteLater();
        if (auto self = weakSelf.lock())
            self->sheetDidEnd(response, result, filter);
    });
}

void FilterEditor::sheetDidEnd(int response, const FilterSheetResult& result, const TLOutlineFilter::Ptr& filter) {
    TLDocument* doc = document();
    if (!doc)
        return;
    // Cancel and delete both end with 0, and didDelete tells them apart. With a null filter the
    // delete request has no target and amounts to a cancel.
    if (response != 1) {
        if (filter && result.didDelete)
            deleteFilter(filter, doc);
        return;
    }
    QString name = result.name;
    if (name.isEmpty())
        name = kit::localized(QStringLiteral("Untitled filter"));
    // Builds a new object and leaves the edited one as it was, since undo puts that old object
    // back. Reusing the identifier is what makes the model replace the stored filter instead of
    // gaining a second one.
    auto newFilter =
        std::make_shared<TLOutlineFilter>(filter ? filter->identifier() : QString(), name, result.predicate,
                                          result.displayStyle, result.summariesIncludeVisibleNodesOnly);
    newFilter->setJson(result.json);
    if (filter)
        replaceFilter(filter, newFilter, doc);
    else
        addFilter(newFilter, doc);
}

void FilterEditor::addFilter(const TLOutlineFilter::Ptr& filter, TLDocument* document) {
    changeFilters(
        document, QStringLiteral("Add Filter"), UserDidAddFilterNotification, filter,
        [filter](TLOutline& outline) { outline.addFilter(filter); },
        [filter](FilterEditor& editor, TLDocument* doc) { editor.deleteFilter(filter, doc); });
}

void FilterEditor::replaceFilter(const TLOutlineFilter::Ptr& oldFilter, const TLOutlineFilter::Ptr& newFilter,
                                 TLDocument* document) {
    // The model replaces the stored filter of the same identifier.
    changeFilters(
        document, QStringLiteral("Edit Filter"), UserDidEditFilterNotification, newFilter,
        [newFilter](TLOutline& outline) { outline.addFilter(newFilter); },
        [oldFilter, newFilter](FilterEditor& editor, TLDocument* doc) {
            // The inverse is the same operation with its arguments swapped: after changing A to B,
            // undo calls replaceFilter(B, A), which stores A and registers replaceFilter(A, B).
            editor.replaceFilter(newFilter, oldFilter, doc);
        });
}

void FilterEditor::deleteFilter(const TLOutlineFilter::Ptr& filter, TLDocument* document) {
    changeFilters(
        document, QStringLiteral("Delete Filter"), UserDidDeleteFilterNotification, filter,
        [filter](TLOutline& outline) { outline.removeFilter(filter); },
        [filter](FilterEditor& editor, TLDocument* doc) { editor.addFilter(filter, doc); });
}

// The document must not be null. Without an outline it returns before registering anything, so no
// undo step exists for a change that was not made. Without an undo manager the change is still
// applied and announced.
void FilterEditor::changeFilters(TLDocument* document, const QString& actionName, const QString& notification,
                                 const TLOutlineFilter::Ptr& filter, const std::function<void(TLOutline&)>& apply,
                                 std::function<void(FilterEditor&, TLDocument*)> inverse) {
    TLOutline* outline = document->outline();
    if (!outline)
        return;
    if (kit::UndoManager* undoManager = m_windowController ? m_windowController->undoManager() : nullptr) {
        // shared_from_this requires that a shared_ptr owns this editor; otherwise it throws. If
        // the document has gone by the time of the undo, the step does nothing.
        undoManager->registerUndo(
            this, [self = shared_from_this(), inverse = std::move(inverse), doc = document->weak_from_this()] {
                if (auto held = doc.lock())
                    inverse(*self, static_cast<TLDocument*>(held.get()));
            });
    }
    setActionName(kit::localized(actionName));
    apply(*outline);
    post(notification, filter);
}

// While a step is replayed the name is left alone, so undoing "Add Filter", which runs
// deleteFilter, does not rename the step to "Delete Filter".
void FilterEditor::setActionName(const QString& name) {
    kit::UndoManager* undoManager = m_windowController ? m_windowController->undoManager() : nullptr;
    if (undoManager && !undoManager->isUndoingOrRedoing())
        undoManager->setActionName(name);
}

void FilterEditor::post(const QString& name, const TLOutlineFilter::Ptr& filter) {
    kit::UndoManager* undoManager = m_windowController ? m_windowController->undoManager() : nullptr;
    if (undoManager && undoManager->isUndoingOrRedoing())
        return;
    kit::NotificationCenter::defaultCenter().post(name, this,
                                                  {{QStringLiteral("filter"), QVariant::fromValue(filter)}});
}
