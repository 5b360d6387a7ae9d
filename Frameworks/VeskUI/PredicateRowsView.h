#pragma once

#include "Frameworks/VeskUI/PredicateContainer.h"
#include "Frameworks/VeskUI/PredicateRowTemplate.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The rows of a predicate container as controls: a group's match (all, any, none) with buttons that add a rule or
// a group, and per rule its key, operator and value. Edits go straight into the container; a change of structure
// (a key, a row added or removed) shows the rows again.
//
// Ownership: the container is not owned and must outlive the view, or be destroyed with it.
class PredicateRowsView : public QWidget {
    Q_OBJECT
public:
    PredicateRowsView(PredicateContainer* container, QList<PredicateKeyTemplate> templates, QWidget* parent = nullptr);

    PredicateContainer* container() const { return m_container; }
    const QList<PredicateKeyTemplate>& templates() const { return m_templates; }
    // A new rule with the first key and its first operator.
    PredicateRow defaultRule() const;

private:
    void rebuild();
    void scheduleRebuild();
    void addGroupRows(QVBoxLayout* layout, const PredicateRow& group, const QList<int>& path, int depth);
    QWidget* makeGroupHeader(const PredicateRow& group, const QList<int>& path);
    QWidget* makeRuleRow(const PredicateRow& rule, const QList<int>& path);
    QWidget* makeValueEditor(const PredicateRow& rule, const PredicateKeyTemplate* keyTemplate,
                             const QList<int>& path, QWidget* parent);
    const PredicateKeyTemplate* templateForKey(const QString& key) const;
    // Applies an edit to the row at the path; rebuild: the change alters which controls the rows need.
    void edit(const QList<int>& path, const std::function<void(PredicateRow&)>& change, bool rebuild);
    void removeRow(const QList<int>& path);

    QPointer<PredicateContainer> m_container;
    QList<PredicateKeyTemplate> m_templates;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_rows;
    bool m_editing = false;
    bool m_rebuildScheduled = false;
};
