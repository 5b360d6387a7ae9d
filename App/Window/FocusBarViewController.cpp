/*
 * Shows a row name, upright or italic, in a bar with one label. The values live in the controller
 * and updateLabel copies them to the label, so they may be set before the scene builds the view;
 * setNameLabel then catches up. A setter given the value already held does nothing and emits
 * nothing.
 */
#include "App/Window/FocusBarViewController.h"

#include "App/Filters/BarScene.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

std::any buildFocusBar(const kit::SceneContext& context) {
    auto* owner = context.ownerAs<FocusBarViewController>();
    QHBoxLayout* layout = nullptr;
    QWidget* bar = makeBarRoot(QStringLiteral("FocusBar"), layout);
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("focusedRowName"));
    // Plain text, so a row name that contains markup shows as typed.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    if (owner)
        owner->setNameLabel(label);
    return static_cast<QWidget*>(bar);
}

} // namespace

FocusBarViewController::FocusBarViewController(QObject* parent)
    : kit::ViewController(parent) {}

FocusBarViewController::~FocusBarViewController() = default;

void FocusBarViewController::setFocusedRowName(const QString& name) {
    if (m_focusedRowName == name)
        return;
    m_focusedRowName = name;
    updateLabel();
    emit focusedRowNameChanged(name);
}

void FocusBarViewController::setUseItalics(bool useItalics) {
    if (m_useItalics == useItalics)
        return;
    m_useItalics = useItalics;
    updateLabel();
    emit useItalicsChanged(useItalics);
}

void FocusBarViewController::setNameLabel(QLabel* label) {
    m_nameLabel = label;
    updateLabel();
}

void FocusBarViewController::updateLabel() {
    if (!m_nameLabel)
        return;
    m_nameLabel->setText(m_focusedRowName);
    // Works on a copy of the label's font, so family and size stay while the slant changes.
    QFont font = m_nameLabel->font();
    font.setItalic(m_useItalics);
    m_nameLabel->setFont(font);
}

void FocusBarViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildFocusBar);
}
