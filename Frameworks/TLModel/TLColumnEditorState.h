#pragma once

#include "Platform/Foundation/Observable.h"

#include <QString>

#include <functional>

class TLEditorState;

// A window's view of one column: hidden, width, sort order (-1 ascending, 0 none, 1 descending), summary (the key of
// a summary kind; empty is none) and rank (position among the shown columns; -1 unranked). View state: changes
// register no undo (the commands that change it register theirs). Observable under the keys "hidden", "width",
// "sortOrder", "summary" and "rank".
class TLColumnEditorState : public kit::Observable {
public:
    TLColumnEditorState(TLEditorState* editorState, QString identifier);

    const QString& identifier() const { return m_identifier; }
    TLEditorState* editorState() const { return m_editorState; }

    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double width() const { return m_width; }
    void setWidth(double width);
    int sortOrder() const { return m_sortOrder; }
    void setSortOrder(int sortOrder); // clamped to -1, 0, 1
    const QString& summary() const { return m_summary; }
    void setSummary(const QString& summary);
    int rank() const { return m_rank; }
    void setRank(int rank);

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    template <class T> void change(const QString& key, T& member, const T& value);

    TLEditorState* m_editorState;
    QString m_identifier;
    bool m_hidden = false;
    double m_width = 0;
    int m_sortOrder = 0;
    QString m_summary;
    int m_rank = -1;
};
