#pragma once

#include "Platform/Kit/MenuDelegate.h"

#include <QObject>

// Format › Styles: rebuilt each time it opens with the named styles of the document in the main window, one item
// each; the window validates and applies them ("updateNamedStyle:").
//
// Ownership: a child of its menu, which it is the delegate of.
class NamedStyleMenuController : public QObject, public kit::MenuDelegate {
    Q_OBJECT
public:
    explicit NamedStyleMenuController(QObject* parent = nullptr);
    void menuNeedsUpdate(kit::Menu& menu) override;
};
