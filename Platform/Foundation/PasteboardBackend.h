#pragma once

#include "Platform/Foundation/PasteboardItem.h"

#include <QList>

namespace kit {

// Where a pasteboard keeps its items. The general pasteboard's backend is replaced by one bound to the system
// clipboard in the widget layer; every other pasteboard keeps its items in memory.
class PasteboardBackend {
public:
    virtual ~PasteboardBackend() = default;

    virtual QList<PasteboardItem> items() const = 0;
    // Replaces every item at once.
    virtual void setItems(const QList<PasteboardItem>& items) = 0;
    // Grows on every change of the contents, including changes made outside the program.
    virtual int changeCount() const = 0;
};

} // namespace kit
