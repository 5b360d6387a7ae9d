#include "App/Window/SectionsTreeController.h"

#include "App/Application/TandrelAppearance.h"
#include "App/Content/CommonContentItemTreeController.h"
#include "App/Content/ContentTreeController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Menu.h"

#include <QSet>

#include <algorithm>

SectionsTreeController::SectionsTreeController()
    : m_columnMap(std::make_unique<ColumnMap>()) {}

SectionsTreeController::~SectionsTreeController() {
    invalidateSections();
}

void SectionsTreeController::setOutlineView(TLOutlineView* outlineView) {
    m_selectionToken.reset();
    m_outlineView = outlineView;
    if (!outlineView)
        return;
    TLOutline* current = outline();
    kit::NotificationCenter& center =
        current ? current->notificationCenter() : kit::NotificationCenter::defaultCenter();
    m_selectionToken =
        center.addObserver(TLOutlineViewSelectionDidChangeNotification, outlineView, [this](const kit::Notification&) {
            if (TLOutline* o = outline())
                o->notificationCenter().post(
                    SectionsTreeControllerOutlineSelectionDidChangeNotification, this,
                    {{SectionsTreeControllerOutlineKey, QVariant::fromValue(static_cast<void*>(o))}});
        });
}

void SectionsTreeController::setWindowController(TLWindowController* windowController) {
    m_windowController = windowController;
    TLEditorState* state = windowController ? windowController->editorState() : nullptr;
    setEditorState(state);
    m_focusToken.reset();
    if (state)
        m_focusToken = state->notificationCenter().addObserver(
            TLEditorStateFocusedItemIDsDidChangeNotification, state,
            [this](const kit::Notification&) { editorStateFocusItemIDsChanged(); });
}

void SectionsTreeController::attachOutline(TLOutline* newOutline) {
    if (newOutline == outline())
        return;
    setOutline(newOutline);
    if (m_outlineView) {
        // Re-observe the view's selection on the new outline's centre.
        setOutlineView(m_outlineView);
        if (newOutline) {
            setUpOutlineView();
        } else {
            m_outlineView->setTreeController(nullptr);
            m_outlineView->setDelegate(nullptr);
        }
    }
}

void SectionsTreeController::setUpOutlineView() {
    TLOutlineView* view = m_outlineView;
    TLOutline* current = outline();
    if (!view || !current)
        return;
    view->setHeaderDisplayMode(TLOutlineViewHeaderDisplayMode::Hidden);
    view->setSupportsMargins(false);
    view->setShouldFillAvailableWidth(true);
    view->setShouldEditOnFirstMouse(false);
    view->setDelegate(this);
    view->setTreeController(this);
    updateViewColumns();
    if (view->parentWidget())
        view->sizeOutlineColumnToSpanWidth();
    // Navigation only: the rows' structure may change with the outline, never their contents or styles.
    view->setCanChangeOutlineStructure(current->isEditable());
    view->setShouldDrawFolded(true);
    view->setCanChangeOutlineContent(false);
    view->setCanChangeOutlineStyle(false);
    selectAndRevealFocusedItems();
}

void SectionsTreeController::updateViewColumns() {
    TLOutline* current = outline();
    TLRowLayout* layout = m_outlineView ? m_outlineView->defaultRowLayout() : nullptr;
    TLColumn* wanted = current && current->baseSchema() ? current->baseSchema()->outlineColumn() : nullptr;
    if (!layout || !wanted || !m_columnMap)
        return;
    const QList<TLTableColumn::Ptr>& columns = layout->tableColumns();
    if (!columns.isEmpty() && m_columnMap->modelColumnForViewColumn(columns.first().get()) == wanted)
        return;
    if (!columns.isEmpty())
        m_columnMap->removeColumnFromLayout(layout, 0, this);
    if (TLItemTreeColumn* itemTreeColumn = itemTreeColumnForColumn(wanted))
        m_columnMap->makeTableColumnFromItemTreeColumn(itemTreeColumn, layout, 0, *this);
    m_columnMap->createHeadingTableColumnIfNeededForLayout(layout, this);
    m_outlineView->scheduleTile();
}

void SectionsTreeController::updateTableColumn(TLTableColumn* tableColumn, TLColumn* modelColumn) {
    if (!tableColumn || !modelColumn)
        return;
    TLOutline* current = outline();
    tableColumn->setTitle(current ? current->outlineTitle() : QString());
    tableColumn->setCellCreator(
        CommonContentItemTreeController::dataCellCreatorForModelColumn(modelColumn, m_outlineView, false));
    if (m_columnMap)
        tableColumn->setValueClass(m_columnMap->valueClassForModelColumn(modelColumn));
    // The column spans the pane; it starts at least as wide as its cells need.
    const auto& creator = tableColumn->cellCreator();
    const double minimumWidth = creator ? creator->minimumWidthForCell() : tableColumn->minimumWidth();
    tableColumn->setWidth(std::max(minimumWidth, modelColumn->defaultWidth()));
    tableColumn->setShouldEditDynamically(false);
    tableColumn->setShouldAllowRichText(false);
    tableColumn->setUsesFieldEditor(modelColumn->usesFieldEditor());
    tableColumn->setAlignment(modelColumn->alignment());
    tableColumn->setCanBeRemoved(false);
}

// --- Sorting in step with the content pane

TLItemTreeNode* SectionsTreeController::contentNodeForNode(const TLItemTreeNode* node) const {
    ContentTreeController* content = m_windowController ? m_windowController->treeController() : nullptr;
    if (!content || !node)
        return nullptr;
    if (node == rootNode())
        return content->rootNode();
    return content->nodeForObject(node->directlyRepresentedObject());
}

bool SectionsTreeController::shouldDelaySortingOfChildrenOfNode(const TLItemTreeNode* node) const {
    if (m_isSettingContent)
        return false;
    ContentTreeController* content = m_windowController ? m_windowController->treeController() : nullptr;
    TLItemTreeNode* contentNode = contentNodeForNode(node);
    return content && contentNode ? content->shouldDelaySortingOfChildrenOfNode(contentNode) : false;
}

void SectionsTreeController::setContentItem(TLItem* content) {
    m_isSettingContent = true;
    setContent(content);
    m_isSettingContent = false;
}

// --- Selection and focus

void SectionsTreeController::selectAndRevealFocusedItems() {
    TLOutline* current = outline();
    TLEditorState* state = TLItemTreeController::editorState();
    if (!current)
        return;
    m_selectionChangeWasInitiatedElsewhere = true;
    const QList<TLItem*> focused = state ? current->itemsForIdentifiers(state->focusedItemIDs()) : QList<TLItem*>();
    if (focused.isEmpty())
        setSelectedNodes({});
    else
        selectAndRevealItems(focused);
    if (m_outlineView)
        for (TLItemTreeNode* node : selectedNodes())
            if (TLOutlineRow* row = m_outlineView->rowForNode(node, false))
                row->styleChanged();
    m_selectionChangeWasInitiatedElsewhere = false;
}

void SectionsTreeController::editorStateFocusItemIDsChanged() {
    selectAndRevealFocusedItems();
}

void SectionsTreeController::selectedNodesDidChange() {
    const QList<TLItem*> current = selectedItems();
    if (!m_selectionChangeWasInitiatedElsewhere && m_windowController)
        m_windowController->sidebarSetFocusedNodes(selectedNodes(), false);
    if (m_outlineView) {
        // Only the rows whose selection changed take the other style.
        const QSet<TLItem*> before(m_previousSelection.begin(), m_previousSelection.end());
        const QSet<TLItem*> after(current.begin(), current.end());
        for (TLItem* item : (before - after) + (after - before))
            if (TLItemTreeNode* node = nodeForObject(item))
                if (TLOutlineRow* row = m_outlineView->rowForNode(node, false))
                    row->styleChanged();
    }
    m_previousSelection = current;
}

// --- Styles

std::shared_ptr<VSStyle> SectionsTreeController::baseStyle() {
    TLOutline* current = outline();
    const std::shared_ptr<VSStyleContext> context = current ? current->styleContext() : nullptr;
    if (m_baseStyle && m_baseStyle->context() != context) {
        m_baseStyle.reset();
        m_selectedRowStyle.reset();
    }
    if (!m_baseStyle && context) {
        m_baseStyle = VSStyle::create(context);
        m_baseStyle->setValue(TandrelAppearance::sidebarTextColorForView(m_outlineView),
                              VSStyleAttribute::fontFillColor(), false);
    }
    return m_baseStyle;
}

std::shared_ptr<VSStyle> SectionsTreeController::selectedRowStyle() {
    if (!m_selectedRowStyle)
        if (std::shared_ptr<VSStyle> base = baseStyle()) {
            m_selectedRowStyle = VSStyle::createWithStyle(*base);
            m_selectedRowStyle->setValue(QColor(Qt::white), VSStyleAttribute::fontFillColor(), true);
        }
    return m_selectedRowStyle;
}

std::shared_ptr<VSStyle> SectionsTreeController::outlineViewStyleForNode(TLOutlineView*, TLItemTreeNode* node) {
    return node && isNodeSelected(node) ? selectedRowStyle() : baseStyle();
}

std::shared_ptr<VSStyleContext> SectionsTreeController::styleContextForOutlineView(TLOutlineView*) {
    TLOutline* current = outline();
    return current ? current->styleContext() : nullptr;
}

kit::Menu* SectionsTreeController::outlineViewMenuForRows(TLOutlineView*, const QList<TLItemTreeNode*>&) {
    // No targets: the items travel the responder chain.
    auto* menu = new kit::Menu;
    menu->addItem(kit::localized(QStringLiteral("Cut")), QStringLiteral("cut:"));
    menu->addItem(kit::localized(QStringLiteral("Copy")), QStringLiteral("copy:"));
    menu->addItem(kit::localized(QStringLiteral("Paste")), QStringLiteral("paste:"));
    menu->addItem(kit::localized(QStringLiteral("Delete")), QStringLiteral("delete:"));
    menu->addSeparatorItem();
    menu->addItem(kit::localized(QStringLiteral("Focus")), QStringLiteral("focus:"));
    menu->addItem(kit::localized(QStringLiteral("Unfocus")), QStringLiteral("unfocus:"));
    menu->addSeparatorItem();
    return menu;
}

bool SectionsTreeController::actionValidatorValidateAction(TLOutlineView*, const QString& action,
                                                           const QList<TLItemTreeNode*>& nodes) {
    static const QSet<QString> structureActions = {
        QStringLiteral("copy:"),           QStringLiteral("cut:"),           QStringLiteral("delete:"),
        QStringLiteral("deleteBackward:"), QStringLiteral("deleteForward:"), QStringLiteral("deleteItem:"),
        QStringLiteral("deselectAll:"),    QStringLiteral("paste:"),         QStringLiteral("addItem:")};
    if (!structureActions.contains(action))
        return false;
    // The action's section: the only row acted on; none (several or no rows) counts as another row than the root.
    TLItem* section = nodes.size() == 1 && nodes.first() ? nodes.first()->directlyRepresentedObject() : nullptr;
    TLOutline* current = outline();
    return !(section && current && section == current->rootItem());
}

void SectionsTreeController::invalidateSections() {
    m_selectionToken.reset();
    m_focusToken.reset();
    if (m_outlineView) {
        if (TLRowLayout* layout = m_outlineView->defaultRowLayout(); layout && m_columnMap)
            for (int i = int(layout->tableColumns().size()) - 1; i >= 0; --i)
                m_columnMap->removeColumnFromLayout(layout, i, this);
        m_outlineView->setTreeController(nullptr);
        m_outlineView->setDelegate(nullptr);
        m_outlineView->invalidate();
    }
    m_outlineView = nullptr;
    m_windowController = nullptr;
    m_baseStyle.reset();
    m_selectedRowStyle.reset();
    m_previousSelection.clear();
    if (!isInvalidated())
        invalidate();
}

TLWindowController* SectionsTreeController::windowController() const {
    return m_windowController;
}

bool SectionsTreeController::outlineViewDoCommandBySelector(TLOutlineView* view, const QString& selector) {
    if (selector != QLatin1String("insertNewline:") || !view)
        return false;
    if (TLItemTreeNode* node = view->insertNewlineWithEvent(nullptr)) {
        setSelectedNodes({node});
        kit::NotificationCenter::defaultCenter().post(SectionsTreeControllerDidAddNewlineNotification, this);
    }
    return true;
}
