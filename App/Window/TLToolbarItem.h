#pragma once

#include "Frameworks/VeskAppKit/VAToolbarItem.h"

namespace kit {
class Responder;
}

// The document window's toolbar item. A button item validates itself along the window's responder chain (the
// target, else the first responder's chain with the window controller's document, then the application and its
// delegate); other items validate as the maker's items do. A custom-view item's menu form sends the item's action.
class TLToolbarItem : public VAToolbarItem {
    Q_OBJECT
public:
    explicit TLToolbarItem(const QString& itemIdentifier, QObject* parent = nullptr);

    void validate() override;
    kit::MenuItem* menuFormRepresentation() const override;

private:
    void validateAsButtonItem();
    // Answers whether the candidate decided (then the item and its view follow its answer).
    bool askCandidate(kit::Responder* candidate);
};
