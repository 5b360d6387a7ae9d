/*
 * Keeps the title apart from what QGroupBox shows, so hiding it loses nothing, and holds at most
 * one content view in a vertical layout.
 */
#include "Platform/Kit/Box.h"

#include <QVBoxLayout>

namespace kit {

Box::Box(const QString& title, QWidget* parent)
    : QGroupBox(parent)
    , m_title(title) {
    new QVBoxLayout(this);
    setTitle(title);
}

Box::~Box() = default;

void Box::setTitle(const QString& title) {
    m_title = title;
    QGroupBox::setTitle(m_position == TitlePosition::NoTitle ? QString() : title);
}

void Box::setTitlePosition(TitlePosition position) {
    m_position = position;
    setTitle(m_title);
}

void Box::setContentView(QWidget* view) {
    // Without this check, setting the current view again would delete it and then add the dead
    // pointer.
    if (m_content == view)
        return;
    delete m_content;
    m_content = view;
    if (view)
        layout()->addWidget(view);
}

QMargins Box::contentViewMargins() const {
    return layout()->contentsMargins();
}

void Box::setContentViewMargins(const QMargins& margins) {
    layout()->setContentsMargins(margins);
}

} // namespace kit
