#pragma once

#include "Frameworks/TLModel/TLOutlineFilter.h"
#include "Platform/Kit/WindowController.h"

#include <QPointer>

#include <memory>
#include <optional>

class FilterView;
class PredicateContainer;
class TLDocument;

// The sheet in which a named filter is made or edited: its name, rules, display style and, for an existing filter,
// its deletion. It changes nothing itself; the filter editor reads its values when it ends (1 after "Done", 0 after
// "Cancel" and "Delete Filter"). `changed` stands for the observable object's will-change signal: the view shows
// the values again on it.
//
// Ownership: the controller owns its window and predicate container and holds the document strongly; the filter
// editor makes one per edit, parents it to the document window and deletes it after the sheet has ended.
class FilterSheetController : public kit::WindowController {
    Q_OBJECT
public:
    // A new filter when `filter` is null. Plain assignments: nothing is published.
    FilterSheetController(const TLOutlineFilter::Ptr& filter, const std::shared_ptr<TLDocument>& document,
                          QObject* parent = nullptr);
    ~FilterSheetController() override;

    PredicateContainer* predicateContainer() const { return m_predicateContainer; }
    bool didDelete() const { return m_didDelete; }
    void setDidDelete(bool didDelete) { m_didDelete = didDelete; }
    bool allowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool allowDelete);
    const QString& name() const { return m_name; }
    // Publishes a change.
    void setName(const QString& name);
    bool summariesIncludeVisibleNodesOnly() const { return m_summariesIncludeVisibleNodesOnly; }
    void setSummariesIncludeVisibleNodesOnly(bool value) { m_summariesIncludeVisibleNodesOnly = value; }
    bool summariesIncludeVisibleNodesOnlyEnabled() const { return m_summariesIncludeVisibleNodesOnlyEnabled; }
    void setSummariesIncludeVisibleNodesOnlyEnabled(bool value) { m_summariesIncludeVisibleNodesOnlyEnabled = value; }
    FilterDisplayStyle displayStyle() const { return m_displayStyle; }
    // The flat list turns the visible-only summaries off and disables them; publishes a change.
    void setDisplayStyle(FilterDisplayStyle style);
    TLDocument* documentToFilter() const { return m_document.get(); }

    // The rules as a predicate over the document's rows; always true when they make none.
    TLPredicate::Ptr predicate() const;
    // The rules as text; none without rules.
    std::optional<QString> json() const;

    FilterView* filterView() const;

    // "Done" (commits the text being edited first), "Cancel", "Delete Filter". Outside a sheet they end nothing.
    void ok(QObject* sender = nullptr);
    void cancel(QObject* sender = nullptr);
    void deleteFilter(QObject* sender = nullptr);

    bool shouldCloseWindow() override;

signals:
    void changed();

private:
    void endSheet(int response);

    PredicateContainer* m_predicateContainer = nullptr;
    bool m_didDelete = false;
    bool m_allowDelete = false;
    QString m_name;
    bool m_summariesIncludeVisibleNodesOnly = false;
    bool m_summariesIncludeVisibleNodesOnlyEnabled = true;
    FilterDisplayStyle m_displayStyle = FilterDisplayStyle::GroupHierarchy;
    std::shared_ptr<TLDocument> m_document;
    QPointer<FilterView> m_view;
};
