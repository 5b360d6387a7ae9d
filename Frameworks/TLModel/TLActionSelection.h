#pragma once

#include <QList>

#include <any>

class TLOutline;

// What a plug-in action acts on: the objects of the window's inspection set when the action was asked for its
// arguments (rows, columns, styles, the outline and its editor state), in the set's order. The objects are not
// owned; the selection is made and used within one action.
class TLActionSelection {
public:
    explicit TLActionSelection(QList<std::any> selectionSet)
        : m_objects(std::move(selectionSet)) {}

    const QList<std::any>& objects() const { return m_objects; }
    // The first outline among the objects; null when the selection holds none.
    TLOutline* outline() const;

private:
    QList<std::any> m_objects;
};
