#pragma once

#include "Frameworks/VeskCollaboration/CRDTTree.h"
#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

// One element's identity in a sequence: the change that made it (its location) and its place within that change.
struct CRDTElementID {
    CRDTLocation location;
    quint32 offset = 0;

    bool operator==(const CRDTElementID& other) const {
        return location == other.location && offset == other.offset;
    }
    bool operator!=(const CRDTElementID& other) const { return !(*this == other); }
    // Later changes first among elements put after the same one; ties by editor, then offset.
    bool precedes(const CRDTElementID& other) const {
        if (location.sequence != other.location.sequence)
            return location.sequence > other.location.sequence;
        if (location.editor != other.location.editor)
            return location.editor > other.location.editor;
        return offset > other.offset;
    }
};

inline size_t qHash(const CRDTElementID& id, size_t seed = 0) {
    return qHashMulti(seed, id.location.editor, id.location.sequence, id.offset);
}

// The numbers of one editor's changes: each change takes the next, above every number seen from anyone, and never
// the one reserved for the temporary string of an edited formatted cell.
class CRDTSequenceCounter {
public:
    static constexpr qint64 temporarySequence = 99999;

    qint64 next() {
        ++m_last;
        if (m_last == temporarySequence)
            ++m_last;
        return m_last;
    }
    void see(qint64 sequence) { m_last = std::max(m_last, sequence); }
    qint64 last() const { return m_last; }

private:
    qint64 m_last = 0;
};

// A replicated sequence (characters of a cell, say): elements are never moved, only put after another one or
// removed, and every replica that took the same operations holds the same list whatever order concurrent
// operations came in, so long as each operation comes after those it names (as a session delivers them).
template <class T>
class CRDT {
public:
    struct Operation {
        enum class Kind { Insert, Delete };
        Kind kind = Kind::Insert;
        CRDTElementID id;
        std::optional<CRDTElementID> after; // none: at the start
        T value{};
    };

    // The live elements, in order.
    QList<T> values() const {
        QList<T> result;
        for (const Element& element : m_elements) {
            if (!element.deleted)
                result.append(element.value);
        }
        return result;
    }
    QList<CRDTElementID> ids() const {
        QList<CRDTElementID> result;
        for (const Element& element : m_elements) {
            if (!element.deleted)
                result.append(element.id);
        }
        return result;
    }
    int size() const { return m_live; }
    // Where the element with `id` stands, removed or not: the live elements before it, and whether it is live
    // itself; none for one never held.
    std::optional<std::pair<qsizetype, bool>> position(const CRDTElementID& id) const {
        const auto found = m_index.constFind(id);
        if (found == m_index.constEnd())
            return std::nullopt;
        qsizetype before = 0;
        for (qsizetype i = 0; i < *found; ++i) {
            if (!m_elements[i].deleted)
                ++before;
        }
        return std::pair<qsizetype, bool>(before, !m_elements[*found].deleted);
    }

    // Makes the list hold `values`: the elements before the first difference and after the last stay, those between
    // go and the new ones come in, attributed to `location` (their offsets count from 0). Answers the operations.
    // With `whole`, every element goes and the new ones come in at the start (a value replaced, not edited).
    std::vector<Operation> change(const QList<T>& values, const CRDTLocation& location, bool whole = false) {
        const QList<CRDTElementID> liveIDs = ids();
        const QList<T> old = this->values();
        qsizetype prefix = 0;
        while (!whole && prefix < old.size() && prefix < values.size() && old[prefix] == values[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (!whole && suffix < old.size() - prefix && suffix < values.size() - prefix &&
               old[old.size() - 1 - suffix] == values[values.size() - 1 - suffix])
            ++suffix;
        std::vector<Operation> operations;
        for (qsizetype i = prefix; i < old.size() - suffix; ++i) {
            Operation removal;
            removal.kind = Operation::Kind::Delete;
            removal.id = liveIDs[i];
            operations.push_back(removal);
        }
        std::optional<CRDTElementID> after;
        if (prefix > 0)
            after = liveIDs[prefix - 1];
        quint32 offset = 0;
        for (qsizetype i = prefix; i < values.size() - suffix; ++i) {
            Operation insertion;
            insertion.id = CRDTElementID{location, offset++};
            insertion.after = after;
            insertion.value = values[i];
            operations.push_back(insertion);
            after = insertion.id;
        }
        for (const Operation& operation : operations)
            apply(operation, nullptr);
        return operations;
    }

    // Takes one operation; one naming an element this list does not hold, or inserting an element twice, is
    // refused and changes nothing.
    bool apply(const Operation& operation, kit::Error* error) {
        if (operation.kind == Operation::Kind::Delete) {
            const auto found = m_index.constFind(operation.id);
            if (found == m_index.constEnd())
                return refuse(error, QStringLiteral("an edit removes a character that does not exist"));
            Element& element = m_elements[*found];
            if (!element.deleted) {
                element.deleted = true;
                --m_live;
            }
            return true;
        }
        if (m_index.contains(operation.id))
            return refuse(error, QStringLiteral("an edit adds a character twice"));
        qsizetype position = 0;
        if (operation.after) {
            const auto found = m_index.constFind(*operation.after);
            if (found == m_index.constEnd())
                return refuse(error, QStringLiteral("an edit adds a character after one that does not exist"));
            position = *found + 1;
        }
        // Past the elements put after the same one by later changes, and everything put after those.
        while (position < m_elements.size() && m_elements[position].after == operation.after &&
               m_elements[position].id.precedes(operation.id))
            position = endOfSubtree(position);
        m_elements.insert(position, Element{operation.id, operation.after, operation.value, false});
        reindexFrom(position);
        ++m_live;
        return true;
    }

private:
    struct Element {
        CRDTElementID id;
        std::optional<CRDTElementID> after;
        T value;
        bool deleted = false;
    };

    static bool refuse(kit::Error* error, const QString& reason) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                                   QStringLiteral("The edit was refused."), reason));
        return false;
    }

    // The index just past the element at `start` and every element that (transitively) follows it.
    qsizetype endOfSubtree(qsizetype start) const {
        QSet<CRDTElementID> inside{m_elements[start].id};
        qsizetype position = start + 1;
        while (position < m_elements.size() && m_elements[position].after &&
               inside.contains(*m_elements[position].after)) {
            inside.insert(m_elements[position].id);
            ++position;
        }
        return position;
    }

    void reindexFrom(qsizetype position) {
        for (qsizetype i = position; i < m_elements.size(); ++i)
            m_index.insert(m_elements[i].id, i);
    }

    QList<Element> m_elements;
    QHash<CRDTElementID, qsizetype> m_index;
    int m_live = 0;
};
