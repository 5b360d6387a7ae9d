#pragma once

#include "Frameworks/TLModel/TLOutlineFilter.h"

class QObject;

// What a filter chooser (the sidebar Filters tab, the Filters menu, the filter bar) asks of its window. Choosers
// never change filters themselves; the chooser argument is the asking object.
class FilterChooserDelegate {
public:
    virtual ~FilterChooserDelegate() = default;

    virtual TLOutlineFilter::Ptr currentFilter() const = 0;
    virtual void filterChooserDidChoose(QObject* chooser, const TLOutlineFilter::Ptr& filter) = 0;
    virtual void filterChooserDidEndFiltering(QObject* chooser) = 0;
    virtual void filterChooserShouldRefreshOutline(QObject* chooser) = 0;
    virtual void filterChooserShouldAddFilter(QObject* chooser) = 0;
    virtual void filterChooserShouldEdit(QObject* chooser, const TLOutlineFilter::Ptr& filter) = 0;
    virtual void filterChooserShouldEditCurrentFilter(QObject* chooser) = 0;
    virtual void filterChooserShouldDelete(QObject* chooser, const TLOutlineFilter::Ptr& filter) = 0;
    virtual void filterChooserShouldDuplicate(QObject* chooser, const TLOutlineFilter::Ptr& filter) = 0;
};
