#pragma once

#include "Platform/Kit/Responder.h"

#include <QWidget>

namespace kit {

// A widget that is its own link of the responder chain: its next responder is its nearest ancestor's responder
// (kept up to date when it is re-parented, through setNextResponder, which subclasses may override to patch a
// controller in between).
class View : public QWidget, public Responder {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    QString responderName() const override;
};

} // namespace kit
