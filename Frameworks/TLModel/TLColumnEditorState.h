#pragma once

#include "Platform/Foundation/Observable.h"

#include <QString>

#include <functional>
#include <memory>

class TLEditorState;
class TLSummary;

// A window's view of one column: hidden, width, sort order (-1 ascending, 0 none, 1 descending), summary (shown by
// parent rows; none by default) and rank (position among the shown columns; -1 unranked). View state: changes
// register no undo (the commands that change it register theirs). Observable under the keys "hidden", "width",
// "sortOrder", "summary" (its value: the summary kind as int, nil for none) and "rank".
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
    const std::shared_ptr<TLSummary>& summary() const { return m_summary; }
    void setSummary(const std::shared_ptr<TLSummary>& summary);
    int rank() const { return m_rank; }
    void setRank(int rank);

    QVariant valueForKey(const QString& key) const override;
    bool setValueForKey(const QString& key, const QVariant& value) override;

private:
    template <class T>
    void change(const QString& key, T& member, const T& value);

    TLEditorState* m_editorState;
    QString m_identifier;
    bool m_hidden = false;
    double m_width = 0;
    int m_sortOrder = 0;
    std::shared_ptr<TLSummary> m_summary;
    int m_rank = -1;
};
