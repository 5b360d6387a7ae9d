/*
 * Builds widgets for the container's tree of rows and turns each user action into a change of that
 * tree. Every control remembers the index path of its row; edit looks the row up by that path,
 * changes it and announces it through the container. Edits that alter which controls are needed
 * also schedule a rebuild, while the others leave the widgets in place. Changes announced by
 * anyone else always lead to a rebuild, which discards all row widgets and creates them afresh
 * with current paths.
 */
#include "Frameworks/VeskUI/PredicateRowsView.h"

#include "Platform/Foundation/Bundle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* makeButton(const QString& text, const QString& name, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(false);
    return button;
}

} // namespace

PredicateRowsView::PredicateRowsView(PredicateContainer* container, QList<PredicateKeyTemplate> templates,
                                     QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_templates(std::move(templates)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_container)
        connect(m_container, &PredicateContainer::changed, this, [this] {
            // The view's own edits arrive here as well. They are skipped because edit decides for
            // itself whether the widgets have to be replaced.
            if (!m_editing)
                scheduleRebuild();
        });
    rebuild();
}

// The rule a new row starts with: the first key, its first operator and, for a choice key, its
// first choice. Without templates it is an empty rule, which still gives a row.
PredicateRow PredicateRowsView::defaultRule() const {
    if (m_templates.isEmpty())
        return PredicateRow::rule(QString(), QString());
    const PredicateKeyTemplate& first = m_templates.first();
    const QString op = first.operators.isEmpty() ? QString() : first.operators.first().op;
    const QString value = first.valueKind == PredicateKeyTemplate::ValueKind::Choice && !first.choices.isEmpty()
                              ? first.choices.first()
                              : QString();
    return PredicateRow::rule(first.key, op, value);
}

const PredicateKeyTemplate* PredicateRowsView::templateForKey(const QString& key) const {
    for (const PredicateKeyTemplate& candidate : m_templates)
        if (candidate.key == key)
            return &candidate;
    return nullptr;
}

void PredicateRowsView::scheduleRebuild() {
    // Controls are replaced after the signal that asked for it has returned: the sender may be among them.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a request made during the rebuild is scheduled rather than dropped.
        m_rebuildScheduled = false;
        rebuild();
    });
}

void PredicateRowsView::rebuild() {
    if (m_rows) {
        // deleteLater keeps the old rows alive until control returns to the event loop; hiding
        // them keeps them from showing beside the new ones.
        m_rows->hide();
        m_rows->deleteLater();
    }
    // Has to be set before the rows are made, because the headers and rule rows take it as their
    // parent.
    m_rows = new QWidget(this);
    m_rows->setObjectName(QStringLiteral("predicateRows"));
    auto* layout = new QVBoxLayout(m_rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (m_container)
        addGroupRows(layout, m_container->root(), {}, 0);
    m_layout->addWidget(m_rows);
}

// Lays out the tree depth first in one flat column, each group's header followed by its rows.
// Nesting shows only as a left margin: the root header sits at 0, its rules and subgroup headers
// at 20, and the rules of a subgroup at 40.
void PredicateRowsView::addGroupRows(QVBoxLayout* layout, const PredicateRow& group, const QList<int>& path,
                                     int depth) {
    auto indented = [&](QWidget* widget) {
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(depth * 20, 0, 0, 0);
        holder->addWidget(widget, 1);
        layout->addLayout(holder);
    };
    indented(makeGroupHeader(group, path));
    for (int i = 0; i < group.rows.size(); ++i) {
        // Each child gets its own extended copy: under the group at {1}, the third row is {1, 2}.
        QList<int> childPath = path;
        childPath.append(i);
        const PredicateRow& child = group.rows[i];
        if (child.kind == PredicateRow::Kind::Group) {
            addGroupRows(layout, child, childPath, depth + 1);
        } else {
            // The lambda captures depth by reference, so raising it here indents the rule one step
            // below its header. It is restored for the next sibling.
            depth += 1;
            indented(makeRuleRow(child, childPath));
            depth -= 1;
        }
    }
}

QWidget* PredicateRowsView::makeGroupHeader(const PredicateRow& group, const QList<int>& path) {
    auto* header = new QWidget(m_rows);
    header->setObjectName(QStringLiteral("groupHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* match = new QComboBox(header);
    match->setObjectName(QStringLiteral("groupMatch"));
    match->addItem(kit::localized(QStringLiteral("All")), int(PredicateRow::Match::All));
    match->addItem(kit::localized(QStringLiteral("Any")), int(PredicateRow::Match::Any));
    match->addItem(kit::localized(QStringLiteral("None")), int(PredicateRow::Match::None));
    match->setCurrentIndex(match->findData(int(group.match)));
    // activated reports only choices by the user, so setting the initial index does not count as
    // an edit. The combo box already shows the new match, hence no rebuild.
    connect(match, &QComboBox::activated, this, [this, match, path](int index) {
        const auto chosen = PredicateRow::Match(match->itemData(index).toInt());
        edit(path, [chosen](PredicateRow& row) { row.match = chosen; }, false);
    });
    layout->addWidget(match);
    layout->addWidget(new QLabel(kit::localized(QStringLiteral("of the following are true")), header));
    layout->addStretch(1);
    QToolButton* addRule = makeButton(QStringLiteral("+"), QStringLiteral("addRule"),
                                      kit::localized(QStringLiteral("Add Rule")), header);
    connect(addRule, &QToolButton::clicked, this, [this, path] {
        const PredicateRow rule = defaultRule();
        edit(path, [rule](PredicateRow& row) { row.rows.append(rule); }, true);
    });
    layout->addWidget(addRule);
    QToolButton* addGroup = makeButton(kit::localized(QStringLiteral("+ Group")), QStringLiteral("addGroup"),
                                       kit::localized(QStringLiteral("Add Group")), header);
    connect(addGroup, &QToolButton::clicked, this, [this, path] {
        // A new group starts with one default rule, so it is not empty when it appears.
        const PredicateRow child = PredicateRow::group(PredicateRow::Match::Any, {defaultRule()});
        edit(path, [child](PredicateRow& row) { row.rows.append(child); }, true);
    });
    layout->addWidget(addGroup);
    // The root has the empty path and cannot be removed, so its header has no remove button.
    if (!path.isEmpty()) {
        QToolButton* remove = makeButton(QStringLiteral("−"), QStringLiteral("removeRow"),
                                         kit::localized(QStringLiteral("Remove")), header);
        connect(remove, &QToolButton::clicked, this, [this, path] { removeRow(path); });
        layout->addWidget(remove);
    }
    return header;
}

QWidget* PredicateRowsView::makeRuleRow(const PredicateRow& rule, const QList<int>& path) {
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("ruleRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    // Points into m_templates and is captured by the operator handler below, so the list must not
    // be modified while these widgets exist.
    const PredicateKeyTemplate* keyTemplate = templateForKey(rule.key);
    auto* key = new QComboBox(row);
    key->setObjectName(QStringLiteral("ruleKey"));
    for (const PredicateKeyTemplate& candidate : m_templates)
        key->addItem(candidate.title, candidate.key);
    if (!keyTemplate)
        // A key the rows name but the editor does not offer (a column since removed) still shows.
        key->addItem(rule.key, rule.key);
    key->setCurrentIndex(key->findData(rule.key));
    connect(key, &QComboBox::activated, this, [this, key, path](int index) {
        const PredicateKeyTemplate* chosen = templateForKey(key->itemData(index).toString());
        // Choosing the added entry for a key that is not offered finds no template and leaves the
        // rule as it is.
        if (!chosen)
            return;
        edit(
            path,
            [chosen](PredicateRow& row) {
                if (row.key == chosen->key)
                    return;
                row.key = chosen->key;
                // An operator the new key also offers is kept; otherwise the rule takes that key's
                // first one.
                if (!chosen->operatorNamed(row.op))
                    row.op = chosen->operators.isEmpty() ? QString() : chosen->operators.first().op;
                // A choice key cannot use the old text, so it takes its first choice. For other
                // kinds the value is carried over.
                if (chosen->valueKind == PredicateKeyTemplate::ValueKind::Choice)
                    row.value = chosen->choices.isEmpty() ? QString() : chosen->choices.first();
            },
            true);
    });
    layout->addWidget(key);

    auto* op = new QComboBox(row);
    op->setObjectName(QStringLiteral("ruleOperator"));
    const PredicateOperatorTemplate* opTemplate = keyTemplate ? keyTemplate->operatorNamed(rule.op) : nullptr;
    if (keyTemplate)
        for (const PredicateOperatorTemplate& candidate : keyTemplate->operators)
            op->addItem(candidate.title, candidate.op);
    // Keeps an operator that is not offered visible and selected, instead of letting the box show
    // a different one than the rule holds.
    if (!opTemplate)
        op->addItem(rule.op, rule.op);
    op->setCurrentIndex(op->findData(rule.op));
    connect(op, &QComboBox::activated, this, [this, op, path, keyTemplate](int index) {
        const QString chosen = op->itemData(index).toString();
        const PredicateOperatorTemplate* was = nullptr;
        // Read from the container, not from the rule this row was built with: an earlier operator
        // change may have left the widgets in place, and the built-in copy would be out of date.
        if (PredicateRow* current = m_container ? m_container->rowAtPath(path) : nullptr; current && keyTemplate)
            was = keyTemplate->operatorNamed(current->op);
        const PredicateOperatorTemplate* now = keyTemplate ? keyTemplate->operatorNamed(chosen) : nullptr;
        // Going from an operator with a value to one without removes the value editor and needs a
        // rebuild. Between two that both take a value, the editor and its text can stay.
        const bool valueShownChanges = (was && was->takesValue) != (now && now->takesValue);
        edit(path, [chosen](PredicateRow& row) { row.op = chosen; }, valueShownChanges);
    });
    layout->addWidget(op);

    // An operator without a template still gets an editor, so its value remains visible.
    if (!opTemplate || opTemplate->takesValue)
        layout->addWidget(makeValueEditor(rule, keyTemplate, path, row), 1);
    else
        layout->addStretch(1);

    QToolButton* remove =
        makeButton(QStringLiteral("−"), QStringLiteral("removeRow"), kit::localized(QStringLiteral("Remove")), row);
    connect(remove, &QToolButton::clicked, this, [this, path] { removeRow(path); });
    layout->addWidget(remove);
    return row;
}

QWidget* PredicateRowsView::makeValueEditor(const PredicateRow& rule, const PredicateKeyTemplate* keyTemplate,
                                            const QList<int>& path, QWidget* parent) {
    if (keyTemplate && keyTemplate->valueKind == PredicateKeyTemplate::ValueKind::Choice) {
        auto* choice = new QComboBox(parent);
        choice->setObjectName(QStringLiteral("ruleValue"));
        choice->addItems(keyTemplate->choices);
        // A stored value outside the choices is added to the list, so showing the rule does not
        // alter it.
        if (!keyTemplate->choices.contains(rule.value))
            choice->addItem(rule.value);
        choice->setCurrentText(rule.value);
        connect(choice, &QComboBox::activated, this, [this, choice, path](int index) {
            const QString value = choice->itemText(index);
            edit(path, [value](PredicateRow& row) { row.value = value; }, false);
        });
        return choice;
    }
    auto* field = new QLineEdit(rule.value, parent);
    field->setObjectName(QStringLiteral("ruleValue"));
    if (keyTemplate && keyTemplate->valueKind == PredicateKeyTemplate::ValueKind::Date)
        field->setPlaceholderText(kit::localized(QStringLiteral("YYYY-MM-DD")));
    else if (keyTemplate && keyTemplate->valueKind == PredicateKeyTemplate::ValueKind::Number)
        field->setPlaceholderText(kit::localized(QStringLiteral("Number")));
    connect(field, &QLineEdit::textEdited, this, [this, path](const QString& text) {
        // No rebuild while typing: it would replace the field the user is in and lose the cursor.
        edit(path, [text](PredicateRow& row) { row.value = text; }, false);
    });
    return field;
}

// The one way from the controls to the data. The path is resolved again for each edit, since list
// changes can move rows in memory, and a path that leads nowhere is ignored. The change is made
// before it is announced, so listeners read the new rows.
void PredicateRowsView::edit(const QList<int>& path, const std::function<void(PredicateRow&)>& change,
                             bool rebuild) {
    PredicateRow* row = m_container ? m_container->rowAtPath(path) : nullptr;
    if (!row)
        return;
    change(*row);
    // The signal is delivered during noteRowsChanged, so the flag covers exactly this view's own
    // announcement.
    m_editing = true;
    m_container->noteRowsChanged();
    m_editing = false;
    if (rebuild)
        scheduleRebuild();
}

// Removes a row through its parent: for {1, 2} it edits the group at {1} and drops index 2. The
// row that was {1, 3} then becomes {1, 2}, so the rebuild is needed to give the remaining controls
// their new paths.
void PredicateRowsView::removeRow(const QList<int>& path) {
    if (path.isEmpty())
        return;
    QList<int> parentPath = path;
    const int index = parentPath.takeLast();
    edit(
        parentPath,
        [index](PredicateRow& group) {
            if (index >= 0 && index < group.rows.size())
                group.rows.removeAt(index);
        },
        true);
}
