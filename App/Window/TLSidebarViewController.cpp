/*
 * Builds the sidebar pane and shows one tab controller's view at a time in its container. Setting
 * the window controller runs installTabs, which makes the tabs from registered scenes, then
 * updateTabs, which gives a segment to each tab the outline supports and restores the tab saved in
 * the editor state. Clicks and programmatic switches both end in selectTab, which reads the
 * control's selected tag, swaps the views and saves the tag. Tags, not segment positions, identify
 * tabs, since unsupported tabs leave no gap. Views must leave the container before their
 * controllers are replaced.
 */
#include "App/Window/TLSidebarViewController.h"

#include "App/Inspectors/TLStylesViewController.h"

#include "App/Filters/BatchFindSlab.h"
#include "App/Application/TandrelAppearance.h"
#include "App/Filters/SidebarFiltersViewController.h"
#include "App/Window/TLSectionsViewController.h"
#include "App/Window/TLSegmentedControl.h"
#include "App/Window/TLSidebarBackgroundBox.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString TLDocumentStoryboard = QStringLiteral("TLDocument");

// Registers a scene once under its storyboard name; the check matters because installTabs
// registers on every run. A std::any gives its value back only as the exact type stored, so the
// new tab is stored as a kit::ViewController pointer, the type makeTab asks for, and not as a
// pointer to Tab.
template <class Tab>
void registerTabScene(const QString& identifier) {
    const QString name = kit::SceneRegistry::storyboardSceneName(TLDocumentStoryboard, identifier);
    kit::SceneRegistry& registry = kit::SceneRegistry::shared();
    if (!registry.hasScene(name))
        registry.registerScene(
            name, [](const kit::SceneContext&) -> std::any { return static_cast<kit::ViewController*>(new Tab); });
}

} // namespace

// The Styles and Batch Find tabs' scenes are registered by their own classes.
void TLSidebarViewController::registerTabScenes() {
    registerTabScene<TLSectionsViewController>(QStringLiteral("Sections"));
    registerTabScene<SidebarFiltersViewController>(QStringLiteral("Filters"));
    TLStylesViewController::registerScene();
    BatchFindSlab::registerScenes();
}

TLSidebarViewController::TLSidebarViewController(QObject* parent)
    : kit::ViewController(parent) {
    // The name must match the action given to the segmented control in viewDidLoad, or clicks on
    // segments would not reach selectTab.
    Responder::addAction(QStringLiteral("selectTab:"), [this](QObject* sender) { selectTab(sender); });
}

// After an earlier invalidate the tab pointers are all null, so this second run does nothing.
TLSidebarViewController::~TLSidebarViewController() {
    invalidate();
}

void TLSidebarViewController::loadView() {
    // The background box is the pane; the control, label and container sit in it.
    auto* box = new TLSidebarBackgroundBox;
    box->setObjectName(QStringLiteral("Sidebar"));
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    m_segmentedControl = new TLSegmentedControl(contents);
    m_segmentedControl->setSegmentDistribution(kit::SegmentedControl::Distribution::FillEqually);
    m_tabLabel = new QLabel(contents);
    m_tabLabel->setAlignment(Qt::AlignCenter);
    m_containerView = new QWidget(contents);
    m_containerView->setObjectName(QStringLiteral("SidebarContainer"));
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_segmentedControl);
    layout->addWidget(m_tabLabel);
    layout->addWidget(m_containerView, 1);
    box->setContentView(contents);
    m_backgroundBox = box;
    setView(box);
}

void TLSidebarViewController::viewDidLoad() {
    updateTabLabelColor();
    // The tab images can be tinted with the label colour, so a change of appearance renews both.
    // Passing this as the context ends the connection when the controller goes.
    if (kit::Application::exists())
        connect(&kit::Application::shared(), &kit::Application::effectiveAppearanceChanged, this, [this] {
            updateTabLabelColor();
            updateTabImages();
        });
    m_segmentedControl->setTarget(this);
    m_segmentedControl->setAction(QStringLiteral("selectTab:"));
}

// Static, because sidebarTabImage needs the colour without having a sidebar at hand. Where no
// application object exists, the light colour is used.
QColor TLSidebarViewController::tabLabelColor() {
    const kit::Appearance effective =
        kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
    return TandrelAppearance::appearance().colorForKeyPath(QStringLiteral("SidebarTabLabelColor"), effective);
}

void TLSidebarViewController::updateTabLabelColor() {
    if (!m_tabLabel)
        return;
    QPalette palette = m_tabLabel->palette();
    palette.setColor(QPalette::WindowText, tabLabelColor());
    m_tabLabel->setPalette(palette);
}

void TLSidebarViewController::updateTabImages() {
    if (!m_segmentedControl)
        return;
    // The segment's tag leads back to its controller, because position and tag can differ. Only
    // images are renewed here; labels and tool tips stay as updateTabs set them.
    for (int i = 0; i < m_segmentedControl->segmentCount(); ++i)
        if (auto* tab = dynamic_cast<TLSidebarTabController*>(controllerForTag(m_segmentedControl->tagForSegment(i))))
            m_segmentedControl->setImage(tab->tabImage(), i);
}

void TLSidebarViewController::setParentWindowController(TLWindowController* windowController) {
    // Stored first, because installTabs reads it as the owner of the new scenes and as the source
    // of the outline and the saved tab. Each call replaces Sections, Styles and Filters, even for
    // the same window controller.
    m_windowController = windowController;
    if (auto* filters = dynamic_cast<SidebarFiltersViewController*>(m_filters.get()))
        filters->setWindowController(windowController);
    installTabs();
}

// The caller owns the result. The window controller goes along as the scene's owner and may be
// null.
std::unique_ptr<kit::ViewController> TLSidebarViewController::makeTab(const QString& identifier) {
    kit::SceneContext context;
    context.owner = m_windowController.data();
    auto* controller = kit::loadSceneAs<kit::ViewController*>(
        kit::SceneRegistry::storyboardSceneName(TLDocumentStoryboard, identifier), context);
    return std::unique_ptr<kit::ViewController>(controller);
}

// Batch Find is not replaced here: updateTabs makes it when it is first needed and then keeps it,
// so it lives through repeated installs, and only its view is taken out of the container.
void TLSidebarViewController::installTabs() {
    loadViewIfNeeded();
    registerTabScenes();
    // The old tabs' views leave the container with them: a view still in the container would outlive its
    // controller.
    removeTabViewsFromContainer();
    m_styles = makeTab(QStringLiteral("Styles"));
    std::unique_ptr<kit::ViewController> sections = makeTab(QStringLiteral("Sections"));
    // m_sections holds the concrete type, so ownership moves by release and reset after the cast.
    // If the cast fails, the local pointer still owns the controller and deletes it on return, and
    // the pane has no Sections tab.
    if (auto* typed = dynamic_cast<TLSectionsViewController*>(sections.get())) {
        if (m_sections)
            m_sections->invalidate();
        sections.release();
        m_sections.reset(typed);
        // The new controller's view is not loaded yet, so this only stores the window controller;
        // the load on the next line then picks it up, with its outline, in viewDidLoad. An already
        // loaded view would not receive the outline this way.
        m_sections->setParentWindowController(m_windowController);
        m_sections->loadViewIfNeeded();
    } else {
        m_sections.reset();
    }
    m_filters = makeTab(QStringLiteral("Filters"));
    if (auto* filters = dynamic_cast<SidebarFiltersViewController*>(m_filters.get()))
        filters->setWindowController(m_windowController);
    updateTabs();
}

// Rebuilds the segments from the outline's supported features; with no outline, or no features
// object, all tabs count as supported. An outline without the styles view gives Sections, Filters
// and Batch Find at positions 0, 1 and 2 with tags 0, 2 and 3.
void TLSidebarViewController::updateTabs() {
    loadViewIfNeeded();
    TLOutline* outline = m_windowController ? m_windowController->outline() : nullptr;
    const TLOutlineSupportedFeatures* features = outline ? outline->supportedFeatures().get() : nullptr;
    const bool sections = !features || features->supportsFocusing();
    const bool styles = !features || features->supportsStylesView();
    const bool filters = !features || features->supportsFilters();

    // Made at most once while it exists. If a later outline lacks filters, the controller stays
    // but gets no segment, and it is not given that outline.
    if (filters && !m_batchFind) {
        kit::SceneContext context;
        context.owner = m_windowController.data();
        const QString name = kit::SceneRegistry::storyboardSceneName(TLDocumentStoryboard, QStringLiteral("BatchFind"));
        if (kit::SceneRegistry::shared().hasScene(name))
            m_batchFind.reset(kit::loadSceneAs<kit::ViewController*>(name, context));
    }
    if (filters)
        if (auto* batchFind = dynamic_cast<TLSidebarBatchFindTab*>(m_batchFind.get()))
            batchFind->setOutline(outline);

    // A tab whose controller could not be made has no segment.
    QList<kit::ViewController*> tabs;
    if (sections && m_sections)
        tabs.append(m_sections.get());
    if (styles && m_styles)
        tabs.append(m_styles.get());
    if (filters && m_filters)
        tabs.append(m_filters.get());
    if (filters && m_batchFind)
        tabs.append(m_batchFind.get());
    // An empty list is recorded, not treated as fatal: the code goes on with zero segments.
    if (tabs.isEmpty())
        VBRecordBacktrace(VBNotReachedMessage);

    m_segmentedControl->setSegmentCount(int(tabs.size()));
    for (int i = 0; i < tabs.size(); ++i) {
        kit::ViewController* tab = tabs[i];
        auto* tabController = dynamic_cast<TLSidebarTabController*>(tab);
        const QString title = tabController ? tabController->title() : tab->title();
        const QImage image = tabController ? tabController->tabImage() : QImage();
        m_segmentedControl->setTagForSegment(tagForController(tab), i);
        // A set width of 0 leaves the segment automatically sized.
        m_segmentedControl->setWidth(0, i);
        m_segmentedControl->setImage(image, i);
        // Without a themed image the segment names the tab.
        m_segmentedControl->setLabel(image.isNull() ? title : QString(), i);
        m_segmentedControl->setToolTip(title, i);
    }
    const TLEditorState* state = m_windowController ? m_windowController->editorState() : nullptr;
    // The saved tab is text; toInt turns an empty or non-numeric one into 0, which is the Sections
    // tag, the same as having no editor state.
    switchToSidebarTab(state ? state->selectedSidebarTab().toInt() : 0);
}

void TLSidebarViewController::switchToSidebarTab(int tag) {
    loadViewIfNeeded();
    // The segment must be selected first, because selectTab ignores its argument and asks the
    // control for the tag.
    m_segmentedControl->selectSegmentWithTag(tag);
    selectTab(nullptr);
}

void TLSidebarViewController::switchToViewController(const kit::ViewController* controller) {
    const int tag = tagForController(controller);
    // Leaving the current tab alone avoids taking its view out and putting it back, which for
    // Batch Find would also mean a hide notice followed by a show notice.
    if (tag != currentTab())
        switchToSidebarTab(tag);
}

int TLSidebarViewController::currentTab() const {
    // Before the view is loaded there is no control, and the answer is -1, which is no tab's tag.
    return m_segmentedControl ? m_segmentedControl->selectedTag() : -1;
}

kit::ViewController* TLSidebarViewController::controllerForTag(int tag) const {
    switch (tag) {
    case TLSidebarTabSections:
        return m_sections.get();
    case TLSidebarTabStyles:
        return m_styles.get();
    case TLSidebarTabFilters:
        return m_filters.get();
    case TLSidebarTabBatchFind:
        return m_batchFind.get();
    default:
        return nullptr;
    }
}

int TLSidebarViewController::tagForController(const kit::ViewController* controller) const {
    // Without this check a null controller would equal the first empty tab pointer below and be
    // given that tab's tag.
    if (!controller)
        return -1;
    if (controller == m_sections.get())
        return TLSidebarTabSections;
    if (controller == m_styles.get())
        return TLSidebarTabStyles;
    if (controller == m_filters.get())
        return TLSidebarTabFilters;
    if (controller == m_batchFind.get())
        return TLSidebarTabBatchFind;
    return -1;
}

void TLSidebarViewController::removeTabViewsFromContainer() {
    if (!m_containerView)
        return;
    // Here and in the ownership test, isViewLoaded is asked before view(), so clearing the
    // container does not ask an unloaded tab for its view.
    QWidget* batchFindView = m_batchFind && m_batchFind->isViewLoaded() ? m_batchFind->view() : nullptr;
    const QList<kit::ViewController*> tabs{m_sections.get(), m_styles.get(), m_filters.get(), m_batchFind.get()};
    // findChildren returns a list of its own, so children can be reparented or deleted during the
    // loop. Direct children are enough, since each tab's view is added to the container itself.
    for (QWidget* child : m_containerView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        m_containerView->layout()->removeWidget(child);
        child->hide();
        // Without a parent the view no longer dies with the container; its tab controller keeps it
        // for the next time the tab is shown. It is hidden first, as a parentless widget is a
        // window of its own.
        child->setParent(nullptr);
        // Batch Find is told once its view is out of the container, and only if the view was in
        // it.
        if (child == batchFindView)
            if (auto* batchFind = dynamic_cast<TLSidebarBatchFindTab*>(m_batchFind.get()))
                batchFind->didFinishHiding();
        // A tab controller deletes its view when it goes; a view whose controller already went has no owner.
        const bool owned = std::any_of(tabs.begin(), tabs.end(), [child](kit::ViewController* tab) {
            return tab && tab->isViewLoaded() && tab->view() == child;
        });
        if (!owned)
            delete child;
    }
}

void TLSidebarViewController::selectTab(QObject*) {
    loadViewIfNeeded();
    // The container never holds two tab views.
    removeTabViewsFromContainer();
    // The tag is read from the control, so a click and switchToSidebarTab take the same path. If
    // no controller has that tag, the container stays empty, while the label and the saved tab
    // keep their earlier values.
    const int tag = m_segmentedControl->selectedTag();
    kit::ViewController* tab = controllerForTag(tag);
    if (!tab)
        return;
    auto* tabController = dynamic_cast<TLSidebarTabController*>(tab);
    m_tabLabel->setText(tabController ? tabController->title() : tab->title());
    updateTabLabelColor();
    // Batch Find hears of it before its view is added and shown. Selecting it again while it is
    // showing first brings didFinishHiding from the removal above, so the two notices still
    // alternate.
    if (tab == m_batchFind.get())
        if (auto* batchFind = dynamic_cast<TLSidebarBatchFindTab*>(tab))
            batchFind->willBecomeVisible();
    QWidget* tabView = tab->view();
    m_containerView->layout()->addWidget(tabView);
    tabView->show();
    if (QWidget* parent = view()->parentWidget())
        parent->updateGeometry();
    // Saved as decimal text, for example "2" for Filters, which updateTabs reads back with toInt.
    // This also runs when updateTabs restores a tab, writing the shown tab's tag again.
    if (m_windowController && m_windowController->editorState())
        m_windowController->editorState()->setSelectedSidebarTab(QString::number(tag));
}

void TLSidebarViewController::setIsClosing(bool closing) {
    m_isClosing = closing;
    if (m_sections)
        m_sections->setIsClosing(closing);
}

// Sections, Batch Find and Styles are told to let go while they still exist, and each is destroyed
// only after that. Null pointers are passed over, so repeated calls are harmless. The segments
// remain, but their tags then lead to no controller, so selectTab would return early.
void TLSidebarViewController::invalidate() {
    if (m_sections)
        m_sections->invalidate();
    if (auto* batchFind = dynamic_cast<TLSidebarBatchFindTab*>(m_batchFind.get()))
        batchFind->invalidate();
    m_sections.reset();
    if (TLStylesViewController* styles = stylesTabController())
        styles->invalidate();
    m_styles.reset();
    m_filters.reset();
    m_batchFind.reset();
}

TLStylesViewController* TLSidebarViewController::stylesTabController() const {
    // Null when there is no Styles tab or when its scene produced another type.
    return dynamic_cast<TLStylesViewController*>(m_styles.get());
}

TLWindowController* TLSidebarViewController::parentWindowController() const {
    return m_windowController;
}
