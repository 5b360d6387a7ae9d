/*
 * Shows one pop-up list as a flat tree: the root node's children are the list's members, read
 * through a binding and sorted by rank, while other nodes get the base class's bindings and sort
 * order. New values are added to the list itself and moved to their place there, after which the
 * tree is arranged again. The list stays the source of the order, and the nodes only mirror it.
 */
#include "App/Inspectors/TLEnumerationTreeController.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"

namespace {
TLEnumeration* enumerationOf(const QVariant& content) {
    return content.canConvert<TLEnumeration*>() ? content.value<TLEnumeration*>() : nullptr;
}

QVariant contentFor(TLEnumeration* enumeration) {
    return enumeration ? QVariant::fromValue(enumeration) : QVariant();
}
} // namespace

TLEnumerationTreeController::TLEnumerationTreeController() = default;

// Virtual calls made while the base constructor runs do not reach this class's overrides, so the
// column is held and the tree arranged here, where the binding and the rank order below are in
// effect.
TLEnumerationTreeController::TLEnumerationTreeController(TLEnumeration* enumeration)
    : TLTreeController(contentFor(enumeration)) {
    holdColumnOf(enumeration);
    arrangeTree();
}

TLEnumeration* TLEnumerationTreeController::enumeration() const {
    return enumerationOf(content());
}

void TLEnumerationTreeController::setContent(const QVariant& content) {
    holdColumnOf(enumerationOf(content));
    TLTreeController::setContent(content);
}

// Replaces the column held before. Without a list, or when no shared_ptr owns the column, m_column
// ends up null and nothing is kept alive.
void TLEnumerationTreeController::holdColumnOf(TLEnumeration* enumeration) {
    TLColumn* column = enumeration ? enumeration->column() : nullptr;
    m_column = column ? column->weak_from_this().lock() : nullptr;
}

TLTreeChildrenBinding TLEnumerationTreeController::newChildrenBindingForNode(const TLTreeNode* node,
                                                                             const QString& destinationKey) const {
    if (!node || !node->isRoot())
        return TLTreeController::newChildrenBindingForNode(node, destinationKey);
    TLTreeChildrenBinding binding;
    binding.sourceKeyPath = QStringLiteral("content.members");
    binding.destinationKey = destinationKey;
    binding.values = [this] {
        QVariantList members;
        if (TLEnumeration* list = enumeration())
            for (const TLEnumerationMemberPtr& member : list->members())
                members << QVariant::fromValue(member);
        return members;
    };
    return binding;
}

TLTreeSortDescriptors TLEnumerationTreeController::sortDescriptorsForNode(const TLTreeNode* node) const {
    if (!node || !node->isRoot())
        return TLTreeController::sortDescriptorsForNode(node);
    static const TLTreeSortDescriptors byRank = {
        {TLEnumerationMemberRankBinding, true, [](const QVariant& a, const QVariant& b) {
             const auto first = a.value<TLEnumerationMemberPtr>();
             const auto second = b.value<TLEnumerationMemberPtr>();
             // With just the first missing this gives 1 - 0 = 1, so it sorts after the second;
             // with both missing it gives 0.
             if (!first || !second)
                 return int(!first) - int(!second); // no member goes last
             return first->compareToRank(*second);
         }}};
    return byRank;
}

QVariant TLEnumerationTreeController::addLeafObjectAtLocation(const TLTreeNodeInsertionLocation& location) {
    TLEnumeration* list = enumeration();
    if (!list || !location.parent || location.parent != rootNode())
        return {};
    TLEnumerationMemberPtr member = list->addMemberWithName(list->copyUntitledNameForNewMember());
    if (!member)
        return {};
    // The count includes the member just added: in a list that had 4, a childIndex of -1 or 9
    // becomes 5, the end, and 2 stays 2.
    const int count = list->countOfMembers();
    const int index = location.childIndex < 0 || location.childIndex > count ? count : location.childIndex;
    list->moveMembers({member}, index);
    arrangeTree();
    return QVariant::fromValue(member);
}

QList<TLEnumerationMemberPtr> TLEnumerationTreeController::arrangedMembers() const {
    QList<TLEnumerationMemberPtr> members;
    for (const QVariant& object : rootNode()->childObjects())
        if (auto member = object.value<TLEnumerationMemberPtr>())
            members << member;
    return members;
}
