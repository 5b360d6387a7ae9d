/*
 * Shows groups of inspectors as a row of tab buttons over a stack of scrolling pages. The widgets
 * are built at the first call of view(); width, enabled tabs and selection may be set earlier, as
 * they are kept in members and applied at the end of the build. Later changes of these go through
 * updateButtons(), while relayout() shows the inspectors that have objects. The pages run parallel
 * to the tabs, and a page's frames parallel to its tab's inspectors, so both are matched by index.
 */
#include "Frameworks/VeskInspector/VITabbedInspector.h"

#include "Frameworks/VeskInspector/VIInspector.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTabBarMargin = 8;
}

VITabbedInspector::VITabbedInspector(QList<Tab> tabs)
    : m_tabs(std::move(tabs)) {
    for (const Tab& tab : m_tabs)
        m_enabled.append(tab.identifier);
    if (!m_tabs.isEmpty())
        m_selected = m_tabs.first().identifier;
}

VITabbedInspector::~VITabbedInspector() {
    // Takes the bar, the stack, the pages and the inspector views laid out in them along, as its
    // child widgets.
    delete m_view.data();
}

QWidget* VITabbedInspector::view() {
    if (!m_view)
        build();
    return m_view.data();
}

int VITabbedInspector::tabButtonWidth(double inspectorWidth, int tabCount) {
    // Every tab gets the same share of the row; the buttons never grow past it when fewer tabs show.
    if (tabCount <= 0)
        return 0;
    // At a width of 257 five tabs get (257 - 16) / 5 = 48 each; twelve would get 20 and are held
    // at the minimum of 24.
    return std::max(24, int((inspectorWidth - 2 * kTabBarMargin) / tabCount));
}

void VITabbedInspector::setInspectorWidth(double width) {
    m_width = width;
    updateButtons();
}

void VITabbedInspector::build() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("tabbedInspectorView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(view);
    m_buttonRow = new QHBoxLayout(bar);
    m_buttonRow->setContentsMargins(kTabBarMargin, 4, kTabBarMargin, 4);
    m_buttonRow->setSpacing(0);
    // The stretch stays the last item of the row and pushes the buttons to the left.
    m_buttonRow->addStretch();
    layout->addWidget(bar);
    auto* line = new QFrame(view);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_stack = new QStackedWidget(view);
    layout->addWidget(m_stack, 1);
    m_buttons = new QButtonGroup(view);
    m_buttons->setExclusive(true);

    for (int index = 0; index < m_tabs.size(); ++index) {
        const Tab& tab = m_tabs.at(index);
        Page page;
        auto* button = new QToolButton(bar);
        button->setObjectName(tab.identifier);
        button->setText(tab.title);
        button->setToolTip(tab.title);
        if (!tab.image.isEmpty())
            button->setIcon(QIcon::fromTheme(tab.image));
        // An image name the icon theme does not know is treated like no image, so the button falls
        // back to its title alone.
        button->setToolButtonStyle(tab.image.isEmpty() || QIcon::fromTheme(tab.image).isNull()
                                       ? Qt::ToolButtonTextOnly
                                       : Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        m_buttons->addButton(button, index);
        // Inserted just before the stretch: the first button goes to index 0, the second to index
        // 1, which keeps the tab order.
        m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
        page.button = button;

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (VIInspector* inspector : tab.inspectors) {
            auto* frame = new QFrame(content);
            frame->setObjectName(inspector->identifier());
            auto* frameLayout = new QVBoxLayout(frame);
            frameLayout->setContentsMargins(0, 4, 0, 4);
            if (!inspector->title().isEmpty()) {
                auto* title = new QLabel(inspector->title(), frame);
                QFont bold = title->font();
                bold.setBold(true);
                title->setFont(bold);
                title->setContentsMargins(10, 2, 10, 2);
                frameLayout->addWidget(title);
            }
            // Loaded before the view is asked for. Adding the view to the layout gives it a
            // parent, and the widget tree then owns it.
            inspector->loadInterface();
            if (QWidget* inspectorView = inspector->view())
                frameLayout->addWidget(inspectorView);
            column->addWidget(frame);
            // Appended even for an inspector without a view, since relayout() finds the frame by
            // the inspector's index.
            page.frames.append(frame);
        }
        // Takes up the spare height below the inspectors, so they stay together at the top of a
        // tall page.
        column->addStretch(1);
        scroll->setWidget(content);
        m_stack->addWidget(scroll);
        page.page = scroll;
        m_pages.append(page);
        // The view is the context object, so the connection ends with it; the identifier is
        // captured by value because the loop's tab reference does not outlive the build.
        QObject::connect(button, &QToolButton::clicked, view,
                         [this, identifier = tab.identifier] { selectTabWithIdentifier(identifier); });
    }
    // Set only when all pages exist: the two calls below do nothing without a view, and
    // updateButtons() reads a page for each tab.
    m_view = view;
    updateButtons();
    relayout();
}

void VITabbedInspector::updateButtons() {
    if (!m_view)
        return;
    int shown = 0;
    for (int index = 0; index < m_tabs.size(); ++index)
        shown += m_enabled.contains(m_tabs.at(index).identifier) ? 1 : 0;
    // Only enabled tabs share the row: at a width of 257, four of them get 60 each. The count is
    // held at 1 or more, because tabButtonWidth answers 0 for no tabs.
    const int width = tabButtonWidth(m_width, std::max(shown, 1));
    for (int index = 0; index < m_tabs.size(); ++index) {
        QToolButton* button = m_pages.at(index).button.data();
        if (!button)
            continue;
        const bool enabled = m_enabled.contains(m_tabs.at(index).identifier);
        button->setVisible(enabled);
        button->setFixedWidth(width);
        // Brings the checked state back in line with m_selected, also when the selection was
        // changed from code and not by a click.
        button->setChecked(m_tabs.at(index).identifier == m_selected);
        if (QWidget* page = m_pages.at(index).page.data(); page && m_tabs.at(index).identifier == m_selected)
            m_stack->setCurrentWidget(page);
    }
}

void VITabbedInspector::setEnabledTabIdentifiers(const QStringList& identifiers) {
    m_enabled.clear();
    // Walks the tabs, not the argument, so the tab order is kept and unknown identifiers drop out:
    // with tabs a, b, c, passing c, x, a enables a and c.
    for (const Tab& tab : m_tabs)
        if (identifiers.contains(tab.identifier))
            m_enabled.append(tab.identifier);
    m_enabledSet = true;
    // A selected tab that is no longer enabled gives way to the first enabled one. With none
    // enabled the old selection is remembered and the stack is hidden below.
    if (!m_enabled.contains(m_selected) && !m_enabled.isEmpty())
        m_selected = m_enabled.first();
    updateButtons();
    if (m_view && m_stack)
        m_stack->setVisible(!m_enabled.isEmpty());
}

// Unknown and disabled tabs leave the selection as it is. A choice made before the view exists is
// kept and shown once it is built.
void VITabbedInspector::selectTabWithIdentifier(const QString& identifier) {
    const bool known =
        std::any_of(m_tabs.cbegin(), m_tabs.cend(), [&](const Tab& tab) { return tab.identifier == identifier; });
    if (!known || !m_enabled.contains(identifier))
        return;
    m_selected = identifier;
    updateButtons();
}

// Null for an unknown tab, and for every tab until the view is built, as there are no pages before
// that.
QToolButton* VITabbedInspector::buttonForTab(const QString& identifier) const {
    for (int index = 0; index < m_tabs.size() && index < m_pages.size(); ++index)
        if (m_tabs.at(index).identifier == identifier)
            return m_pages.at(index).button.data();
    return nullptr;
}

QWidget* VITabbedInspector::pageForTab(const QString& identifier) const {
    for (int index = 0; index < m_tabs.size() && index < m_pages.size(); ++index)
        if (m_tabs.at(index).identifier == identifier)
            return m_pages.at(index).page.data();
    return nullptr;
}

void VITabbedInspector::relayout() {
    if (!m_view)
        return;
    for (int index = 0; index < m_tabs.size() && index < m_pages.size(); ++index) {
        const Tab& tab = m_tabs.at(index);
        for (int i = 0; i < tab.inspectors.size() && i < m_pages.at(index).frames.size(); ++i) {
            QWidget* frame = m_pages.at(index).frames.at(i).data();
            VIInspector* inspector = tab.inspectors.at(i);
            if (!frame)
                continue;
            // An inspector with nothing to inspect is hidden with its title, and its minimum
            // height is not asked for. This must run again after the inspected objects or an
            // inspector's height change.
            const bool hasObjects = !inspector->inspectedObjects().isEmpty();
            frame->setVisible(hasObjects);
            if (QWidget* inspectorView = inspector->view(); inspectorView && hasObjects)
                inspectorView->setMinimumHeight(int(inspector->inspectorMinimumHeight()));
            frame->updateGeometry();
        }
    }
}
