#pragma once

#include "Frameworks/TLModel/TLOutlineFilter.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TLDocument;
class TLOutline;
class FilterSheetController;
class TLWindowController;
namespace kit {
class Window;
}

inline const QString UserDidAddFilterNotification = QStringLiteral("UserDidAddFilterNotification");
inline const QString UserDidEditFilterNotification = QStringLiteral("UserDidEditFilterNotification");
inline const QString UserDidDeleteFilterNotification = QStringLiteral("UserDidDeleteFilterNotification");

// What a finished filter sheet hands back.
struct FilterSheetResult {
    QString name;
    TLPredicate::Ptr predicate;
    std::optional<QString> json;
    FilterDisplayStyle displayStyle = FilterDisplayStyle::GroupHierarchy;
    bool summariesIncludeVisibleNodesOnly = false;
    bool didDelete = false;
};

// The path through which a window's filter choosers add, change and delete the outline's named filters, with undo
// and action names. Each change is announced (object: this editor, user info {"filter": the filter}) unless the
// undo manager is replaying it.
//
// Ownership: shared by the window filter controller and the undo operations it registered (which hold the
// filters too, and the document weakly: the document owns the undo manager); the window controller is weak.
class FilterEditor : public std::enable_shared_from_this<FilterEditor> {
public:
    explicit FilterEditor(TLWindowController* windowController);
    FilterEditor(const FilterEditor&) = delete;
    FilterEditor& operator=(const FilterEditor&) = delete;

    // Presents the filter sheet for a new filter / for the filter; nothing without a window controller and a
    // document, or without a window.
    void add();
    void edit(const TLOutlineFilter::Ptr& filter);
    // Deletes at once, without asking.
    void deleteFilter(const TLOutlineFilter::Ptr& filter);

    // The sheet of the edit in progress on this editor's window, or null.
    FilterSheetController* sheetController() const;

    // The sheet ended with the response (1: OK): stores the new or edited filter, or deletes the given one when
    // the sheet asked for it. `filter` is the filter edited, null for a new one.
    void sheetDidEnd(int response, const FilterSheetResult& result, const TLOutlineFilter::Ptr& filter);

private:
    TLDocument* document() const;
    void addFilter(const TLOutlineFilter::Ptr& filter, TLDocument* document);
    void replaceFilter(const TLOutlineFilter::Ptr& oldFilter, const TLOutlineFilter::Ptr& newFilter,
                       TLDocument* document);
    void deleteFilter(const TLOutlineFilter::Ptr& filter, TLDocument* document);
    // Registers the inverse for undo, names the step, applies the change and announces it.
    void changeFilters(TLDocument* document, const QString& actionName, const QString& notification,
                       const TLOutlineFilter::Ptr& filter, const std::function<void(TLOutline&)>& apply,
                       std::function<void(FilterEditor&, TLDocument*)> inverse);
    void setActionName(const QString& name);
    void post(const QString& name, const TLOutlineFilter::Ptr& filter);
    void presentSheet(const TLOutlineFilter::Ptr& filter);

    QPointer<TLWindowController> m_windowController;
    QPointer<FilterSheetController> m_sheet;
};
