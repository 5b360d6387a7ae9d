#pragma once

#include <QImage>
#include <QString>

class TLOutline;

// What a sidebar tab's view controller shows in the sidebar's segmented control and label.
class TLSidebarTabController {
public:
    virtual ~TLSidebarTabController() = default;
    virtual QImage tabImage() const = 0;
    virtual QString title() const = 0; // localized
};

// Sidebar tab tags: also the segments' tags and the editor state's selectedSidebarTab.
enum TLSidebarTab : int {
    TLSidebarTabSections = 0,
    TLSidebarTabStyles = 1,
    TLSidebarTabFilters = 2,
    TLSidebarTabBatchFind = 3,
};

// The Batch Find tab's part in the sidebar: it follows the outline and hears when it is shown and hidden.
class TLSidebarBatchFindTab {
public:
    virtual ~TLSidebarBatchFindTab() = default;
    virtual void setOutline(TLOutline* outline) = 0;
    virtual void willBecomeVisible() = 0;
    virtual void didFinishHiding() = 0;
    virtual void invalidate() = 0;
};

// A tab image by its system symbol name ("list.bullet.rectangle.portrait", "paintbrush",
// "line.3.horizontal.decrease.circle", "magnifyingglass"): the icon theme's equivalent, else the drawing bundled with
// the program in the tab label's colour. Never null for those four.
QImage sidebarTabImage(const QString& symbolName);
