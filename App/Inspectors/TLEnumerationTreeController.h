#pragma once

#include "Frameworks/TLDataTypes/TLTreeController.h"
#include "Frameworks/TLModel/TLEnumeration.h"

#include <memory>

class TLColumn;

Q_DECLARE_METATYPE(TLEnumeration*)

// Presents the members of one pop-up list as the children of the root node, in rank order. The pop-up list
// editor edits through it, and pop-up list cells complete from it.
//
// The content is a TLEnumeration* (the enumeration's column is kept alive while it is the content, so that
// a cell outliving its model column does not read a freed list).
class TLEnumerationTreeController : public TLTreeController {
public:
    TLEnumerationTreeController();
    explicit TLEnumerationTreeController(TLEnumeration* enumeration); // initWithContent:

    TLEnumeration* enumeration() const;
    void setContent(const QVariant& content) override;

    // The root's children are the list's members ("content.members").
    TLTreeChildrenBinding newChildrenBindingForNode(const TLTreeNode* node,
                                                    const QString& destinationKey) const override;
    // The root's children sort by rank, ascending.
    TLTreeSortDescriptors sortDescriptorsForNode(const TLTreeNode* node) const override;
    // Under the root only: a member with the list's next untitled name, moved to the location's index; a
    // TLEnumerationMemberPtr, or nothing at any other location.
    QVariant addLeafObjectAtLocation(const TLTreeNodeInsertionLocation& location) override;

    // The members in the order the root node shows them.
    QList<TLEnumerationMemberPtr> arrangedMembers() const;

private:
    void holdColumnOf(TLEnumeration* enumeration);
    std::shared_ptr<TLColumn> m_column;
};
