/*
 * Stacks a name field, a scrolling list of predicate rows and whatever controls the caller
 * appends, and wraps related controls in a framed box. The rows view edits the container directly,
 * while the name is only passed on through titleEdited, so the owner has to store it and hand it
 * back with setTitle.
 */
#include "Frameworks/VeskUI/PerspectiveEditorView.h"

#include "Platform/Foundation/Bundle.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

PerspectiveEditorView::PerspectiveEditorView(PredicateContainer* container, QList<PredicateKeyTemplate> templates,
                                             QWidget* parent)
    : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    auto* nameRow = new QFormLayout;
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("perspectiveName"));
    m_nameField->setPlaceholderText(kit::localized(QStringLiteral("Untitled filter")));
    nameRow->addRow(kit::localized(QStringLiteral("Name:")), m_nameField);
    m_layout->addLayout(nameRow);
    // textEdited fires for typing but not for setText, so setTitle does not come back as
    // titleEdited.
    connect(m_nameField, &QLineEdit::textEdited, this, &PerspectiveEditorView::titleEdited);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    scroll->setMinimumHeight(140);
    // Made without a parent: adding it to the inner layout and then giving that widget to the
    // scroll area settles ownership.
    m_rows = new PredicateRowsView(container, std::move(templates));
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->addWidget(m_rows);
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    m_layout->addWidget(scroll, 1);
}

void PerspectiveEditorView::setTitle(const QString& title) {
    if (m_nameField->text() != title)
        m_nameField->setText(title);
}

void PerspectiveEditorView::addControl(QWidget* control) {
    control->setParent(this);
    m_layout->addWidget(control);
}

FilterGroup::FilterGroup(QWidget* content, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FilterGroup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 6, 10, 6);
    content->setParent(frame);
    inner->addWidget(content);
    layout->addWidget(frame);
}
