#pragma once

#include "Platform/Kit/KeyboardLayout.h"

#include <QHash>
#include <QPair>

#include <linux/input-event-codes.h>

namespace test {

// A keyboard layout given key by key (evdev codes), counting what is asked of it.
class FakeKeyboardLayout : public kit::KeyboardLayoutProvider {
public:
    QString layoutIdentifier = QStringLiteral("fake");
    QHash<quint32, QPair<QString, QString>> keys; // evdev code -> (plain, shifted)
    int textCalls = 0;

    void setKey(quint32 evdev, const QString& plain, const QString& shifted) { keys.insert(evdev, {plain, shifted}); }
    QString identifier() override { return layoutIdentifier; }
    QString text(quint32 xkbKeyCode, bool shift) override {
        ++textCalls;
        const auto it = keys.constFind(xkbKeyCode - 8);
        return it == keys.cend() ? QString() : (shift ? it->second : it->first);
    }
};

// Puts a layout in force for one scope.
class KeyboardLayoutScope {
public:
    explicit KeyboardLayoutScope(std::shared_ptr<kit::KeyboardLayoutProvider> layout) {
        kit::KeyboardLayout::setProvider(std::move(layout));
    }
    ~KeyboardLayoutScope() { kit::KeyboardLayout::setProvider(nullptr); }
    KeyboardLayoutScope(const KeyboardLayoutScope&) = delete;
    KeyboardLayoutScope& operator=(const KeyboardLayoutScope&) = delete;
};

} // namespace test
