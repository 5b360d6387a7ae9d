#pragma once

#include "Frameworks/TLModel/TLEnumerationMember.h"

#include <QList>
#include <QString>
#include <QStringList>

class TLColumn;

// The ordered members of a pop-up list column. Owned by its column; every change registers its undo with the
// column's undo manager and tells the outline's observers (rank and name changes are announced before and after).
class TLEnumeration {
public:
    explicit TLEnumeration(TLColumn* column);
    ~TLEnumeration();

    TLColumn* column() const { return m_column; }
    kit::UndoManager* undoManager() const;

    const QList<TLEnumerationMemberPtr>& orderedMembers() const { return m_members; }
    const QList<TLEnumerationMemberPtr>& members() const { return m_members; }
    int countOfMembers() const { return int(m_members.size()); }
    int indexOfMember(const TLEnumerationMember* member) const;
    TLEnumerationMemberPtr memberForIdentifier(const QString& identifier) const;
    // The member whose name equals the string, ignoring case; none when no member has it.
    TLEnumerationMemberPtr memberForString(const QString& string) const;

    void insertMember(const TLEnumerationMemberPtr& member, int index);
    TLEnumerationMemberPtr addMemberWithName(const QString& name);
    void removeMembers(const QList<TLEnumerationMemberPtr>& members);
    void removeMembersObject(const TLEnumerationMemberPtr& member) { removeMembers({member}); }
    // Moves the members, in their current order, to sit before the member now at index (count: the end).
    void moveMembers(const QList<TLEnumerationMemberPtr>& members, int index);

    // "Untitled", or "Untitled 2", "Untitled 3", ... when taken.
    QString copyUntitledNameForNewMember() const;
    // Fills an empty list with three example members, so a new pop-up list column has something to pick.
    void addExampleEnumerationMembersIfEmpty();

private:
    friend class TLEnumerationMember;
    void setMembers(const QList<TLEnumerationMemberPtr>& members, const char* reason);
    void memberNameChanging(TLEnumerationMember* member, bool before);

    TLColumn* m_column;
    QList<TLEnumerationMemberPtr> m_members;
};
