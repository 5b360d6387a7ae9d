/*
 * Edits one pop-up list's values as a flat tree under rootNode(). Commands from the list view
 * become nodes, then members, then calls on the TLEnumeration; arrangeTree() afterwards rebuilds
 * the rows, prunes the selection and reloads the view. Changes made elsewhere reach the same
 * arrangeTree() through the outline observer. The selection is kept as members rather than rows,
 * so it survives reordering. Editor and view point at each other, and each side checks that link
 * before changing it.
 */
#include "App/Inspectors/TLEnumerationEditor.h"

#include "App/Inspectors/TLEnumerationOutlineView.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Foundation/UndoManager.h"

#include <QtGlobal>

#include <algorithm>

namespace {
// Any missing link from list to column to schema gives nullptr, which callers take as not editable
// and nothing to observe.
TLOutline* outlineOf(TLEnumeration* enumeration) {
    TLColumn* column = enumeration ? enumeration->column() : nullptr;
    TLSchema* schema = column ? column->schema() : nullptr;
    return schema ? schema->outline() : nullptr;
}

// Keeps the order of the nodes and skips those without a member, such as a null node.
QList<TLEnumerationMemberPtr> membersOf(const QList<TLTreeNode*>& nodes) {
    QList<TLEnumerationMemberPtr> members;
    for (const TLTreeNode* node : nodes)
        if (auto member = node ? node->representedObject().value<TLEnumerationMemberPtr>() : nullptr)
            members << member;
    return members;
}
} // namespace

TLEnumerationEditor::TLEnumerationEditor() = default;

TLEnumerationEditor::~TLEnumerationEditor() {
    observeOutline(nullptr);
    // The view may have been given another controller meanwhile; it is detached only if it still
    // points here.
    if (m_outlineView && m_outlineView->treeController() == this)
        m_outlineView->setTreeController(nullptr);
}

void TLEnumerationEditor::setEnumeration(TLEnumeration* enumeration) {
    // A null list is skipped only if the content is invalid too; otherwise the leftover content
    // still gets cleared.
    if (enumeration == this->enumeration() && content().isValid() == bool(enumeration))
        return;
    // Both belong to the old list: the style was made in its outline's style context, the
    // selection holds its members.
    m_editorStyle.reset();
    m_selection.clear();
    setContent(enumeration ? QVariant::fromValue(enumeration) : QVariant());
    observeOutline(outlineOf(enumeration));
    if (m_outlineView)
        m_outlineView->setTreeController(enumeration ? this : nullptr);
}

void TLEnumerationEditor::setOutlineView(TLEnumerationOutlineView* view) {
    if (m_outlineView == view)
        return;
    if (m_outlineView && m_outlineView->treeController() == this)
        m_outlineView->setTreeController(nullptr);
    // Stored before the view is told, because its setTreeController() calls back here when
    // outlineView() is a different view. With the pointer already set, that call does not recur.
    m_outlineView = view;
    if (m_outlineView && enumeration())
        m_outlineView->setTreeController(this);
}

std::shared_ptr<VSStyle> TLEnumerationEditor::editorStyle() {
    // A missing outline or base style caches nothing, so the next call tries again. A made style
    // is kept until the list changes or setEditorStyle() replaces it.
    if (!m_editorStyle) {
        TLOutline* outline = outlineOf(enumeration());
        if (outline && outline->baseStyle())
            m_editorStyle = VSStyle::create(outline->baseStyle()->context());
    }
    return m_editorStyle;
}

bool TLEnumerationEditor::isEditable() const {
    TLOutline* outline = outlineOf(enumeration());
    return outline && outline->isEditable();
}

bool TLEnumerationEditor::canDeleteSelectedRows() {
    return isEditable() && !selectedNodes().isEmpty();
}

void TLEnumerationEditor::invalidate() {
    // The list and the view pointer stay set. A later setEnumeration() with the same list
    // therefore returns early and attaches nothing.
    if (m_outlineView)
        m_outlineView->setTreeController(nullptr);
    observeOutline(nullptr);
}

void TLEnumerationEditor::arrangeTree() {
    // The order matters: the rows are rebuilt first, then the selection is pruned against the
    // list, and the view reloads last because it reads both.
    TLEnumerationTreeController::arrangeTree();
    // Members that left the list leave the selection.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [this](const TLEnumerationMemberPtr& member) {
                                         return !enumeration() || member->enumeration() != enumeration();
                                     }),
                      m_selection.end());
    if (m_outlineView && m_outlineView->treeController() == this)
        m_outlineView->reloadData();
}

// --- Selection

QList<TLEnumerationMemberPtr> TLEnumerationEditor::selectedMembers() const {
    // Walks the list, not m_selection, to get list order: with values A, B, C and a selection made
    // as C, A, the result is A, C.
    QList<TLEnumerationMemberPtr> members;
    for (const TLEnumerationMemberPtr& member : arrangedMembers())
        if (m_selection.contains(member))
            members << member;
    return members;
}

void TLEnumerationEditor::setSelectedMembers(const QList<TLEnumerationMemberPtr>& members) {
    m_selection = members;
    if (m_outlineView && m_outlineView->treeController() == this)
        m_outlineView->showSelection();
}

// In list order as well; canPerformEdit() and insertionLocationAfterSelection() depend on that
// when they take the first or last node.
QList<TLTreeNode*> TLEnumerationEditor::selectedNodes() const {
    QList<TLTreeNode*> nodes;
    for (TLTreeNode* node : rootNode()->childNodes())
        if (m_selection.contains(node->representedObject().value<TLEnumerationMemberPtr>()))
            nodes << node;
    return nodes;
}

TLTreeNodeInsertionLocation TLEnumerationEditor::insertionLocationAfterSelection() const {
    // With rows 1 and 3 selected the index is 4; with nothing selected in a list of five it is 5.
    const QList<TLTreeNode*> selected = selectedNodes();
    return {rootNode(), selected.isEmpty() ? rootNode()->countOfChildren() : selected.last()->index() + 1};
}

// --- Adding

TLEnumerationMemberPtr TLEnumerationEditor::addMemberWithName(const QString& name, int index) {
    TLEnumeration* list = enumeration();
    if (!list)
        return nullptr;
    // A negative index appends. Editability is not checked and the tree is not rearranged here;
    // both callers in this class do that themselves.
    TLEnumerationMemberPtr member = TLEnumerationMember::create({}, name);
    list->insertMember(member, index < 0 ? list->countOfMembers() : index);
    return member;
}

QVariant TLEnumerationEditor::addLeafObjectAtLocation(const TLTreeNodeInsertionLocation& location) {
    TLEnumeration* list = enumeration();
    if (!list || !isEditable() || location.parent != rootNode())
        return {};
    TLEnumerationMemberPtr member = addMemberWithName(list->copyUntitledNameForNewMember(), location.childIndex);
    if (kit::UndoManager* undo = list->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("New Item")));
    // The new member has to be among the arranged ones before addNewValue() selects it and looks
    // up its row.
    arrangeTree();
    return QVariant::fromValue(member);
}

void TLEnumerationEditor::addNewValue() {
    const auto member = addLeafObjectAtLocation(insertionLocationAfterSelection()).value<TLEnumerationMemberPtr>();
    if (!member)
        return;
    setSelectedMembers({member});
    if (m_outlineView)
        m_outlineView->editRow(arrangedMembers().indexOf(member));
}

// --- Edits

bool TLEnumerationEditor::canPerformEdit(Edit edit, const QList<TLTreeNode*>& sortedNodes) const {
    // Reads just the first and last node, so the nodes must come in list order. With four rows and
    // rows 1 and 3 selected, up is allowed (1 > 0) and down is refused (3 is the last row).
    if (!isEditable() || sortedNodes.isEmpty())
        return false;
    switch (edit) {
    case Edit::ReorganizeUp:
        return sortedNodes.first()->index() > 0;
    case Edit::ReorganizeDown:
        return sortedNodes.last()->index() < rootNode()->countOfChildren() - 1;
    default:
        return false; // the list is flat: nothing is indented, grouped or duplicated here
    }
}

bool TLEnumerationEditor::performEdit(Edit edit) {
    const QList<TLTreeNode*> nodes = selectedNodes();
    if (!canPerformEdit(edit, nodes))
        return false;
    // Up: before the node above the first selected one; down: after the node below the last.
    const int index = edit == Edit::ReorganizeUp ? nodes.first()->index() - 1 : nodes.last()->index() + 2;
    // The index counts the rows as they stand before the move. In A, B, C, D with B selected, up
    // gives 0 and down gives 1 + 2 = 3, the gap between C and D.
    return performMoveNodes(nodes, {rootNode(), index});
}

// --- Pasteboard

QStringList TLEnumerationEditor::acceptedPasteboardTypesForInsertionLocation(const TLTreeNodeInsertionLocation&) const {
    return {kit::PasteboardType::String};
}

QStringList TLEnumerationEditor::writablePasteboardTypes() const {
    return {kit::PasteboardType::String};
}

bool TLEnumerationEditor::copyNodesToPasteboard(const QList<TLTreeNode*>& nodes, kit::Pasteboard& pasteboard,
                                                const QStringList&, kit::Error*) const {
    QStringList names;
    for (const TLEnumerationMemberPtr& member : membersOf(nodes))
        names << member->name();
    // Checked before the types are declared, so copying nothing leaves the pasteboard as it was.
    if (names.isEmpty())
        return false;
    pasteboard.declareTypes({kit::PasteboardType::String}, this);
    return pasteboard.setString(names.join(QLatin1Char('\n')), kit::PasteboardType::String);
}

QList<TLEnumerationMemberPtr> TLEnumerationEditor::pasteItemsFromPasteboard(const kit::Pasteboard& pasteboard,
                                                                           const TLTreeNodeInsertionLocation& location,
                                                                           kit::Error*) {
    if (!isEditable() || pasteboard.availableTypeFromArray({kit::PasteboardType::String}).isEmpty())
        return {};
    const QString string = pasteboard.stringForType(kit::PasteboardType::String);
    const TLTreeNodeInsertionLocation target = draggingLocationForLocation(location);
    // Line breaks are not split: copying A and B and pasting them gives one value whose name has
    // two lines.
    TLEnumerationMemberPtr member = addMemberWithName(string, target.childIndex);
    if (!member)
        return {};
    // Rearranged first, since selecting and scrolling both look the member up among the arranged
    // ones.
    arrangeTree();
    setSelectedMembers({member});
    if (m_outlineView)
        m_outlineView->scrollTo(m_outlineView->model()->index(arrangedMembers().indexOf(member), 0));
    return {member};
}

bool TLEnumerationEditor::performMoveNodes(const QList<TLTreeNode*>& nodes, const TLTreeNodeInsertionLocation& location,
                                           kit::Error*) {
    TLEnumeration* list = enumeration();
    const QList<TLEnumerationMemberPtr> members = membersOf(nodes);
    if (list && isEditable() && !members.isEmpty()) {
        const int count = list->countOfMembers();
        // An index outside the list means its end: with four values, -1 and 6 both become 4. The
        // result is true even when nothing could be moved.
        list->moveMembers(members, location.childIndex < 0 || location.childIndex > count ? count : location.childIndex);
        m_selection = members;
    }
    didChangeArrangementCriteria();
    return true;
}

bool TLEnumerationEditor::performDeleteNodes(const QList<TLTreeNode*>& nodes, kit::Error*) {
    TLEnumeration* list = enumeration();
    const QList<TLEnumerationMemberPtr> members = membersOf(nodes);
    if (!list || !isEditable() || members.isEmpty())
        return true;
    // The members were collected beforehand, as the nodes are rebuilt by arrangeTree(), which also
    // drops the removed members from the selection. Having nothing to delete counts as success.
    list->removeMembers(members);
    if (kit::UndoManager* undo = list->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Delete Item")));
    arrangeTree();
    return true;
}

TLTreeNodeInsertionLocation TLEnumerationEditor::draggingLocationForLocation(
    const TLTreeNodeInsertionLocation& location) const {
    TLTreeNode* parent = location.parent ? location.parent : rootNode();
    // Inside a value: just after it.
    while (parent && !parent->isRoot()) {
        // Climbs until the parent is the root, so a deeper location ends up behind its top-level
        // value. A location inside the value at row 2 becomes {root, 3}; one already at the root
        // keeps its index.
        TLTreeNodeInsertionLocation after{parent->parentNode(), parent->index() + 1};
        parent = after.parent;
        if (parent->isRoot())
            return after;
    }
    return {rootNode(), location.childIndex};
}

// --- List view answers

bool TLEnumerationEditor::doCommandBySelector(const QString& selector) {
    if (selector == QLatin1String("insertNewline:") && m_outlineView && m_outlineView->isEditingName()) {
        // False means do not discard: the typed name is committed. Returning true tells the
        // delegate that the key is used up.
        m_outlineView->stopEditing(false);
        return true;
    }
    return false;
}

void TLEnumerationEditor::outlineViewDocument() const {
    qFatal("The pop-up list editor has no document");
}

// --- Following the outline

void TLEnumerationEditor::observeOutline(TLOutline* outline) {
    // Without this test, setting another list of the same outline would remove and add the
    // observer for nothing.
    if (outline == m_observedOutline)
        return;
    if (m_observedOutline)
        m_observedOutline->removeObserver(this);
    m_observedOutline = outline;
    if (m_observedOutline)
        m_observedOutline->addObserver(this);
}

void TLEnumerationEditor::outlineDidChange(const TLOutlineChange& change) {
    // After a change of this list (an undo or redo too), show it again.
    if (change.kind == TLOutlineChange::Kind::MemberChanging && !change.isBefore && enumeration() &&
        change.column == enumeration()->column())
        arrangeTree();
}

void TLEnumerationEditor::outlineWillGoAway() {
    // Forgotten without removeObserver(), so that neither the destructor nor a later
    // observeOutline() calls into an outline that is gone.
    m_observedOutline = nullptr;
}
