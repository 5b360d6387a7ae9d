#pragma once

#include "Platform/Foundation/PasteboardBackend.h"

namespace kit {

// A pasteboard backend holding its items in memory. Not thread-safe: pasteboards live on the main thread.
class PasteboardMemoryBackend : public PasteboardBackend {
public:
    QList<PasteboardItem> items() const override { return m_items; }
    void setItems(const QList<PasteboardItem>& items) override {
        m_items = items;
        ++m_changeCount;
    }
    int changeCount() const override { return m_changeCount; }

private:
    QList<PasteboardItem> m_items;
    int m_changeCount = 0;
};

} // namespace kit
