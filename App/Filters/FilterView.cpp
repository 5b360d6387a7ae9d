/*
 * Lays out the filter sheet's controls and links them both ways with the sheet controller. User
 * input goes to the controller's setters or its ok, cancel and delete actions; the controller's
 * changed signal comes back to refresh, which writes the values into the controls. The controller
 * pointer is checked in each handler because detach clears it when the controller is being
 * destroyed, while controls may still send signals.
 */
#include "App/Filters/FilterView.h"

#include "App/Documents/TLDocument.h"
#include "App/Filters/FilterSheetController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLUI/TLFilterRules.h"
#include "Frameworks/VeskUI/PerspectiveEditorView.h"
#include "Platform/Foundation/Bundle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// The controller must not be null here: it is used directly while building, and checked just in
// the handlers that run later.
FilterView::FilterView(PredicateContainer* container, FilterSheetController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller) {
    setObjectName(QStringLiteral("FilterView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    // Without an outline there is no schema to draw keys from, so the editor gets an empty list of
    // templates.
    TLOutline* outline = controller->documentToFilter() ? controller->documentToFilter()->outline() : nullptr;
    m_editor = new PerspectiveEditorView(
        container, outline ? predicateKeyTemplates(*outline->baseSchema()) : QList<PredicateKeyTemplate>(), this);
    layout->addWidget(m_editor, 1);
    connect(m_editor, &PerspectiveEditorView::titleEdited, this, [this](const QString& title) {
        if (m_controller)
            m_controller->setName(title);
    });
    // Catches text that is still uncommitted when editing ends, as when ok() takes the focus away.
    // The comparison avoids publishing a name the controller already has.
    connect(m_editor->nameField(), &QLineEdit::editingFinished, this, [this] {
        if (m_controller && m_controller->name() != m_editor->nameField()->text())
            m_controller->setName(m_editor->nameField()->text());
    });
    connect(m_editor->nameField(), &QLineEdit::returnPressed, this, [this] {
        if (m_controller)
            m_controller->ok();
    });

    auto* style = new QWidget;
    auto* styleRow = new QHBoxLayout(style);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->addWidget(new QLabel(kit::localized(QStringLiteral("Display Style")), style));
    m_displayStyle = new QComboBox(style);
    m_displayStyle->setObjectName(QStringLiteral("displayStyle"));
    // Each item carries its enum value as data. The handler and refresh both go through that data,
    // so the items can be reordered without changing their meaning.
    m_displayStyle->addItem(kit::localized(QStringLiteral("Group Hierarchy")), int(FilterDisplayStyle::GroupHierarchy));
    m_displayStyle->addItem(kit::localized(QStringLiteral("Flat List")), int(FilterDisplayStyle::FlatList));
    styleRow->addWidget(m_displayStyle);
    styleRow->addStretch(1);
    // activated is sent for a choice by the user and not for setCurrentIndex, so the refresh that
    // follows setDisplayStyle does not call back into the controller.
    connect(m_displayStyle, &QComboBox::activated, this, [this](int index) {
        if (m_controller)
            m_controller->setDisplayStyle(FilterDisplayStyle(m_displayStyle->itemData(index).toInt()));
    });
    m_editor->addControl(new FilterGroup(style));

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_delete = new QPushButton(kit::localized(QStringLiteral("Delete Filter")), buttons);
    m_delete->setObjectName(QStringLiteral("deleteFilter"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton { color: #d70015; }"));
    buttonRow->addWidget(m_delete);
    buttonRow->addStretch(1);
    m_cancel = new QPushButton(kit::localized(QStringLiteral("Cancel")), buttons);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    buttonRow->addWidget(m_cancel);
    m_done = new QPushButton(kit::localized(QStringLiteral("Done")), buttons);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    buttonRow->addWidget(m_done);
    m_editor->addControl(buttons);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->deleteFilter();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->cancel();
    });
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->ok();
    });

    // Works from any field in the sheet's window, since a shortcut applies to the whole window by
    // default.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_controller)
            m_controller->cancel();
    });

    // The signal reports later changes only, so one refresh is needed now to show the initial
    // values.
    connect(controller, &FilterSheetController::changed, this, [this] { refresh(); });
    refresh();
}

// Runs on every published change, including each title edit, so the name makes a round trip:
// titleEdited calls setName, which emits changed, which sets the title to that same name.
void FilterView::refresh() {
    if (!m_controller)
        return;
    m_editor->setTitle(m_controller->name());
    m_displayStyle->setCurrentIndex(m_displayStyle->findData(int(m_controller->displayStyle())));
    m_delete->setVisible(m_controller->allowDelete());
}
