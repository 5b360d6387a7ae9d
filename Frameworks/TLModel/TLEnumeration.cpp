/*
 * Keeps the ordered list of pop-up values and the members in it, with undo and change notices.
 * Each edit of the list builds a complete new order and hands it to setMembers, which swaps the
 * lists, fixes the members' back pointers and registers the old order as the undo step. Renaming
 * takes a separate path: the member changes itself and asks its enumeration to tell the outline
 * before and after. Both paths find the outline through the column and its schema, and without one
 * they still make the change but register no undo.
 */
#include "Frameworks/TLModel/TLEnumeration.h"

#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLModelLocalized.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"

#include <QUuid>

namespace {

// Any missing link from enumeration to column to schema gives null, which callers take as "no undo
// and no outline notices".
TLOutline* outlineOf(const TLEnumeration* enumeration) {
    TLColumn* column = enumeration ? enumeration->column() : nullptr;
    return column && column->schema() ? column->schema()->outline() : nullptr;
}

} // namespace

// --- TLEnumerationMember

TLEnumerationMember::TLEnumerationMember(QString identifier, QString name)
    : m_identifier(std::move(identifier))
    , m_name(std::move(name)) {}

// An empty identifier gets a fresh UUID; a given one is used as it stands, with no check for
// duplicates. The constructor is private, so make_shared cannot be used. The member must be owned
// by a shared pointer because setName calls shared_from_this.
TLEnumerationMember::Ptr TLEnumerationMember::create(const QString& identifier, const QString& name) {
    QString id = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifier;
    return Ptr(new TLEnumerationMember(std::move(id), name));
}

// Searches the list on each call, so nothing has to be renumbered when members move.
int TLEnumerationMember::rank() const {
    return m_enumeration ? m_enumeration->indexOfMember(this) : -1;
}

kit::UndoManager* TLEnumerationMember::undoManager() const {
    return m_enumeration ? m_enumeration->undoManager() : nullptr;
}

// A rank of -1 would sort first, so it is replaced by INT_MAX. Rank 0 against a member of no list
// gives -1, and two members of no list compare equal.
int TLEnumerationMember::compareToRank(const TLEnumerationMember& other) const {
    int a = rank(), b = other.rank();
    if (a < 0)
        a = INT_MAX;
    if (b < 0)
        b = INT_MAX;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TLEnumerationMember::setName(const QString& name) {
    TLEnumeration* enumeration = m_enumeration;
    if (enumeration)
        enumeration->memberNameChanging(this, true);
    const QString old = m_name;
    setAndAnnounce(QStringLiteral("name"), m_name, name);
    // The step holds a shared pointer to the member, so it can still run after the member has left
    // its list. It goes back through setName, which registers the opposite step in turn.
    if (TLOutline* outline = outlineOf(enumeration)) {
        auto self = shared_from_this();
        outline->registerUndo(this, [self, old] { self->setName(old); });
    }
    if (enumeration)
        enumeration->memberNameChanging(this, false);
}

QVariant TLEnumerationMember::valueForKey(const QString& key) const {
    if (key == u"name")
        return m_name;
    if (key == TLEnumerationMemberRankBinding)
        return rank();
    if (key == u"identifier")
        return m_identifier;
    return kit::Observable::valueForKey(key);
}

bool TLEnumerationMember::setValueForKey(const QString& key, const QVariant& value) {
    // Only the name can be set by key; the rank follows from the list order and the identifier is
    // fixed at creation.
    if (key != u"name")
        return false;
    setName(value.toString());
    return true;
}

// --- TLEnumeration

TLEnumeration::TLEnumeration(TLColumn* column)
    : m_column(column) {}

// Rows and undo steps may keep members alive after the list is gone. Clearing the back pointer
// makes their rank -1 instead of leaving them pointing at a destroyed list.
TLEnumeration::~TLEnumeration() {
    for (const auto& member : m_members)
        member->m_enumeration = nullptr;
}

kit::UndoManager* TLEnumeration::undoManager() const {
    TLOutline* outline = outlineOf(this);
    return outline ? outline->undoManager() : nullptr;
}

int TLEnumeration::indexOfMember(const TLEnumerationMember* member) const {
    for (int i = 0; i < m_members.size(); ++i)
        if (m_members[i].get() == member)
            return i;
    return -1;
}

TLEnumerationMemberPtr TLEnumeration::memberForIdentifier(const QString& identifier) const {
    for (const auto& member : m_members)
        if (member->identifier() == identifier)
            return member;
    return nullptr;
}

// When several names differ only in case, the first in list order wins.
TLEnumerationMemberPtr TLEnumeration::memberForString(const QString& string) const {
    for (const auto& member : m_members)
        if (member->name().compare(string, Qt::CaseInsensitive) == 0)
            return member;
    return nullptr;
}

// Every change of the list goes through here: one undo operation restores the whole previous order, and rank
// observers hear before and after.
void TLEnumeration::setMembers(const QList<TLEnumerationMemberPtr>& members, const char*) {
    TLOutline* outline = outlineOf(this);
    auto announce = [&](bool before) {
        if (!outline)
            return;
        TLOutlineChange change;
        change.kind = TLOutlineChange::Kind::MemberChanging;
        change.column = m_column;
        change.key = QStringLiteral("rank");
        change.isBefore = before;
        outline->notifyChange(change);
    };
    // Opened before the first notice and closed when the function returns, so both notices and the
    // undo registration fall within the batch.
    TLOutline::ChangeBatch batch(outline);
    announce(true);
    const QList<TLEnumerationMemberPtr> old = m_members;
    // Every member whose rank may change announces it: those leaving, staying and arriving.
    QList<TLEnumerationMemberPtr> touched = old;
    for (const auto& member : members)
        if (!touched.contains(member))
            touched << member;
    // Must come before the back pointers and the list change, so that an observer reading the rank
    // here still gets the old position.
    for (const auto& member : touched)
        member->willChange(TLEnumerationMemberRankBinding);
    // Clear first, then set: going from A, B, C to A, C, D leaves B without a list, while A, C and
    // D point here.
    for (const auto& member : old)
        member->m_enumeration = nullptr;
    m_members = members;
    for (const auto& member : m_members)
        member->m_enumeration = this;
    if (outline) {
        // The column is kept alive by whoever holds the enumeration; undo steps hold the column.
        auto column = m_column->shared_from_this();
        TLEnumeration* self = this;
        // The old list holds the members themselves, so undo brings back the same objects that
        // rows refer to, not copies.
        outline->registerUndo(this, [column, self, old] { self->setMembers(old, nullptr); });
    }
    for (const auto& member : touched)
        member->didChange(TLEnumerationMemberRankBinding);
    announce(false);
}

void TLEnumeration::insertMember(const TLEnumerationMemberPtr& member, int index) {
    if (!member || indexOfMember(member.get()) >= 0)
        return;
    QList<TLEnumerationMemberPtr> members = m_members;
    // The index is clamped: in a list of three, 10 inserts at the end and -1 at the front.
    members.insert(qBound(0, index, int(members.size())), member);
    setMembers(members, "insert");
}

TLEnumerationMemberPtr TLEnumeration::addMemberWithName(const QString& name) {
    auto member = TLEnumerationMember::create({}, name);
    insertMember(member, countOfMembers());
    return member;
}

void TLEnumeration::removeMembers(const QList<TLEnumerationMemberPtr>& members) {
    QList<TLEnumerationMemberPtr> kept;
    for (const auto& member : m_members)
        if (!members.contains(member))
            kept << member;
    // If none of the given members is in the list, nothing is announced and no undo step is made.
    if (kept.size() != m_members.size())
        setMembers(kept, "remove");
}

void TLEnumeration::moveMembers(const QList<TLEnumerationMemberPtr>& members, int index) {
    QList<TLEnumerationMemberPtr> moving;
    // The index counts positions before the move, so it drops by one for each moved member in
    // front of it. Moving A and C to index 3 in A, B, C, D lowers 3 to 1; the rest is B, D, and
    // the result is B, A, C, D.
    int insertAt = qBound(0, index, countOfMembers());
    for (int i = 0; i < m_members.size(); ++i) {
        if (members.contains(m_members[i])) {
            moving << m_members[i];
            if (i < index)
                --insertAt;
        }
    }
    if (moving.isEmpty())
        return;
    QList<TLEnumerationMemberPtr> order;
    for (const auto& member : m_members)
        if (!moving.contains(member))
            order << member;
    for (int i = 0; i < moving.size(); ++i)
        order.insert(insertAt + i, moving[i]);
    // A move that changes nothing leaves no undo step.
    if (order != m_members)
        setMembers(order, "move");
}

QString TLEnumeration::copyUntitledNameForNewMember() const {
    const QString base = tlLocalized("Untitled");
    if (!memberForString(base))
        return base;
    // Takes the lowest free number: with "Untitled" and "Untitled 3" present the result is
    // "Untitled 2". The comparison ignores case, so "untitled" also counts as taken.
    for (int n = 2;; ++n) {
        QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!memberForString(name))
            return name;
    }
}

void TLEnumeration::addExampleEnumerationMembersIfEmpty() {
    if (!m_members.isEmpty())
        return;
    // One call for the three members, so a single undo removes them together.
    setMembers({TLEnumerationMember::create({}, tlLocalized("Item 1")),
                TLEnumerationMember::create({}, tlLocalized("Item 2")),
                TLEnumerationMember::create({}, tlLocalized("Item 3"))},
               "examples");
}

void TLEnumeration::memberNameChanging(TLEnumerationMember* member, bool before) {
    TLOutline* outline = outlineOf(this);
    if (!outline)
        return;
    TLOutlineChange change;
    change.kind = TLOutlineChange::Kind::MemberChanging;
    change.column = m_column;
    // Rename notices carry the member, whereas the rank notices from setMembers name only the
    // column because several members may shift at once.
    change.member = member;
    change.key = QStringLiteral("name");
    change.isBefore = before;
    outline->notifyChange(change);
}
