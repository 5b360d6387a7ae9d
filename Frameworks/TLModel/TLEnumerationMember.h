#pragma once

#include "Platform/Foundation/Observable.h"

#include <QMetaType>
#include <QString>

#include <memory>

class TLEnumeration;
namespace kit {
class UndoManager;
}

// A value of a pop-up list column. Rows hold members by shared pointer, so a member removed from its list stays
// valid for the rows (and the undo steps) that still hold it. The rank is the member's position in its list.
// Observable under "name" and "rank" (TLEnumerationMemberRankBinding).
class TLEnumerationMember : public std::enable_shared_from_this<TLEnumerationMember>, public kit::Observable {
public:
    using Ptr = std::shared_ptr<TLEnumerationMember>;

    static Ptr create(const QString& identifier = {}, const QString& name = {}); // initWithIdentifier:name:

    const QString& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    void setName(const QString& name); // registers its undo
    // Position in the list; -1 when the member is in none.
    int rank() const;
    TLEnumeration* enumeration() const { return m_enumeration; }
    kit::UndoManager* undoManager() const;

    // Orders by rank; members of no list go last.
    int compareToRank(const TLEnumerationMember& other) const;

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    friend class TLEnumeration;
    TLEnumerationMember(QString identifier, QString name);

    QString m_identifier;
    QString m_name;
    TLEnumeration* m_enumeration = nullptr;
};

using TLEnumerationMemberPtr = TLEnumerationMember::Ptr;
Q_DECLARE_METATYPE(TLEnumerationMemberPtr)
