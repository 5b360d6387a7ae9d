/*
 * Holds the values of one filter while its sheet is open and ends the sheet with a response. The
 * constructor copies them from the filter, or takes defaults, and then builds the view, which
 * reads them back at once. Later the setters for name, display style and deletion emit changed, on
 * which the view refreshes. The three button actions all finish in endSheet.
 */
#include "App/Filters/FilterSheetController.h"

#include "App/Documents/TLDocument.h"
#include "App/Filters/FilterView.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLUI/TLFilterRules.h"
#include "Frameworks/VeskUI/PredicateContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

FilterSheetController::FilterSheetController(const TLOutlineFilter::Ptr& filter,
                                             const std::shared_ptr<TLDocument>& document, QObject* parent)
    : kit::WindowController(nullptr, parent)
    , m_predicateContainer(new PredicateContainer(this)) {
    // These values must be in place before the FilterView is made below, since its constructor
    // already reads the document, the name and the display style.
    m_name = filter ? filter->name() : QString();
    m_document = document;
    m_displayStyle = filter ? filter->displayStyle() : FilterDisplayStyle::GroupHierarchy;
    m_summariesIncludeVisibleNodesOnly = filter ? filter->summariesIncludeVisibleNodesOnly() : true;
    m_summariesIncludeVisibleNodesOnlyEnabled = false;

    TLOutline* outline = m_document ? m_document->outline() : nullptr;
    Q_ASSERT_X(outline, "FilterSheetController", "made for a document with an outline");
    // Loads the rules of the given filter into the container, using the schema of the outline that
    // predicate() later reads them against.
    if (outline)
        setupPredicateContainer(*m_predicateContainer, filter.get(), *outline->baseSchema());

    Responder::addAction(QStringLiteral("ok:"), [this](QObject* sender) { ok(sender); });
    Responder::addAction(QStringLiteral("cancel:"), [this](QObject* sender) { cancel(sender); });
    Responder::addAction(QStringLiteral("delete:"), [this](QObject* sender) { deleteFilter(sender); });

    auto* window = new kit::Window;
    window->setObjectName(QStringLiteral("FilterSheet"));
    window->setTitle(filter ? kit::localized(QStringLiteral("Edit Filter")) : kit::localized(QStringLiteral("New Filter")));
    m_view = new FilterView(m_predicateContainer, this);
    window->setContentView(m_view);
    window->resize(640, 420);
    window->setMinSize(QSize(520, 300));
    setWindow(window);
}

FilterSheetController::~FilterSheetController() {
    // The view's controls may still signal while the window goes (a field losing the focus).
    if (m_view)
        m_view->detach();
    // Letting go of the document may destroy it and its windows, the parent among them: leave the parent first.
    setParent(nullptr);
}

FilterView* FilterSheetController::filterView() const {
    return m_view;
}

// Called after construction, when the view has already hidden its delete button; the signal makes
// it look again.
void FilterSheetController::setAllowDelete(bool allowDelete) {
    m_allowDelete = allowDelete;
    emit changed();
}

void FilterSheetController::setName(const QString& name) {
    m_name = name;
    emit changed();
}

// Choosing the flat list clears the visible-only flag, and going back does not restore it: from
// true, FlatList gives false, and GroupHierarchy then enables the option but leaves it false.
void FilterSheetController::setDisplayStyle(FilterDisplayStyle style) {
    m_displayStyle = style;
    const bool notFlat = style != FilterDisplayStyle::FlatList;
    m_summariesIncludeVisibleNodesOnlyEnabled = notFlat;
    m_summariesIncludeVisibleNodesOnly = m_summariesIncludeVisibleNodesOnly && notFlat;
    emit changed();
}

// Never returns null, so rules that make no predicate give a filter that matches every row.
TLPredicate::Ptr FilterSheetController::predicate() const {
    TLOutline* outline = m_document ? m_document->outline() : nullptr;
    TLPredicate::Ptr made = outline ? predicateForContainer(*outline->baseSchema(), *m_predicateContainer) : nullptr;
    return made ? made : TLPredicate::truePredicate();
}

std::optional<QString> FilterSheetController::json() const {
    return m_predicateContainer->json();
}

void FilterSheetController::ok(QObject*) {
    // Ends the editing in progress, which commits it into the bound values.
    if (kit::Window* sheet = window())
        sheet->makeFirstResponder(nullptr);
    endSheet(1);
}

void FilterSheetController::cancel(QObject*) {
    endSheet(0);
}

// The flag is set before the sheet ends because the completion reads it. The response is 0, as for
// a cancel, so nothing is stored from the sheet's fields.
void FilterSheetController::deleteFilter(QObject*) {
    m_didDelete = true;
    endSheet(0);
}

// Returning false keeps the window from closing by itself, so the sheet ends through the same path
// as the Cancel button. A window that is not attached as a sheet may close normally.
bool FilterSheetController::shouldCloseWindow() {
    // Closing the sheet from the desktop is a cancel; the sheet goes when the editor is done with it.
    if (kit::Window* sheet = window(); sheet && kit::sheetParent(*sheet)) {
        cancel();
        return false;
    }
    return true;
}

void FilterSheetController::endSheet(int response) {
    if (kit::Window* sheet = isWindowLoaded() ? window() : nullptr; sheet && kit::sheetParent(*sheet))
        kit::endSheet(*sheet, response);
}
