#pragma once

#include "Platform/Kit/SplitViewItem.h"

// The split view item of a document window's content pane: its view always follows the safe area.
class TLContentSplitViewItem : public kit::SplitViewItem {
    Q_OBJECT
public:
    explicit TLContentSplitViewItem(kit::ViewController* controller, QObject* parent = nullptr)
        : kit::SplitViewItem(controller, parent) {}

    bool automaticallyAdjustsSafeAreaInsets() const { return true; }
    void setAutomaticallyAdjustsSafeAreaInsets(bool) {}
};
