/*
 * Builds a popover's content, a wrapping label inside margins, and sizes it to its text. loadView
 * has the scene build the widgets, which hands the label to setInfoStringLabel and so fills in the
 * text, and then calls awakeFromNib to size them. A later setInfoString rewrites the text and
 * resizes the label.
 */
#include "App/Window/InfoPopoverViewController.h"

#include "App/Filters/BarScene.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

std::any buildInfoPopoverContent(const kit::SceneContext& context) {
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("InfoPopoverContent"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* label = new QLabel(root);
    label->setObjectName(QStringLiteral("infoString"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Wrapped at a readable width; short texts stay on one line.
    label->setMaximumWidth(360);
    layout->addWidget(label);
    if (auto* owner = context.ownerAs<InfoPopoverViewController>())
        owner->setInfoStringLabel(label);
    return static_cast<QWidget*>(root);
}

} // namespace

InfoPopoverViewController::InfoPopoverViewController(const QString& infoString, QObject* parent)
    : kit::ViewController(parent)
    , m_infoString(infoString) {}

void InfoPopoverViewController::setInfoString(const QString& infoString) {
    m_infoString = infoString;
    if (m_infoStringLabel) {
        m_infoStringLabel->setText(infoString);
        m_infoStringLabel->adjustSize();
    }
}

void InfoPopoverViewController::setInfoStringLabel(QLabel* label) {
    m_infoStringLabel = label;
    if (label)
        label->setText(m_infoString);
}

void InfoPopoverViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildInfoPopoverContent);
    // After the load: the label must exist and hold its text before it can be measured.
    awakeFromNib();
}

void InfoPopoverViewController::awakeFromNib() {
    // The label first, then the root around it.
    if (m_infoStringLabel)
        m_infoStringLabel->adjustSize();
    if (QWidget* root = view())
        root->adjustSize();
}
