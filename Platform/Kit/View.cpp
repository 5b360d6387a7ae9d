#include "Platform/Kit/View.h"

namespace kit {

View::View(QWidget* parent)
    : QWidget(parent) {
    attachToWidget(this);
}

View::~View() = default;

QString View::responderName() const {
    return objectName().isEmpty() ? QStringLiteral("View") : objectName();
}

} // namespace kit
