#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class VIInspector;

// The tabbed view of an inspector controller: a row of fixed-width tab buttons for the enabled tabs above stacked
// pages; each page is a vertical stack of its inspectors' views in a scroll area that scrolls the whole page. An
// inspector that has nothing to inspect is hidden. Ownership: the widgets belong to view() (deleted with it).
class VITabbedInspector {
public:
    struct Tab {
        QString identifier;
        QString title;
        QString image;
        QList<VIInspector*> inspectors;
    };

    explicit VITabbedInspector(QList<Tab> tabs);
    ~VITabbedInspector();
    VITabbedInspector(const VITabbedInspector&) = delete;
    VITabbedInspector& operator=(const VITabbedInspector&) = delete;

    // The tabbed view, made on first use with every inspector's interface.
    QWidget* view();
    const QList<Tab>& tabs() const { return m_tabs; }

    double inspectorWidth() const { return m_width; }
    void setInspectorWidth(double width);
    static int tabButtonWidth(double inspectorWidth, int tabCount);

    QStringList enabledTabIdentifiers() const { return m_enabled; }
    void setEnabledTabIdentifiers(const QStringList& identifiers);
    QString selectedTabIdentifier() const { return m_selected; }
    void selectTabWithIdentifier(const QString& identifier);
    // The button of a tab (null when the view is not made or the tab unknown).
    QToolButton* buttonForTab(const QString& identifier) const;
    QWidget* pageForTab(const QString& identifier) const;

    // Shows the inspectors with objects and hides the others; fits the pages to the inspectors' heights.
    void relayout();

private:
    struct Page {
        QPointer<QToolButton> button;
        QPointer<QWidget> page;
        QList<QPointer<QWidget>> frames; // one per inspector, in the tab's order
    };
    void build();
    void updateButtons();

    QList<Tab> m_tabs;
    QList<Page> m_pages;
    QPointer<QWidget> m_view;
    QPointer<QStackedWidget> m_stack;
    QHBoxLayout* m_buttonRow = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QStringList m_enabled;
    QString m_selected;
    double m_width = 257;
    bool m_enabledSet = false;
};
