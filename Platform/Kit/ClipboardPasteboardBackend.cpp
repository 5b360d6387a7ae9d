/*
 * Reads and writes the system clipboard directly and keeps only a change count of its own. The
 * count rises through the clipboard's dataChanged signal or, when a write brings no signal at
 * once, in setItems().
 */
#include "Platform/Kit/ClipboardPasteboardBackend.h"

#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Kit/PasteboardMimeMapping.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kit {

ClipboardPasteboardBackend::ClipboardPasteboardBackend() {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

void ClipboardPasteboardBackend::installOnGeneralPasteboard() {
    Pasteboard::generalPasteboard()->setBackend(std::make_shared<ClipboardPasteboardBackend>());
}

QList<PasteboardItem> ClipboardPasteboardBackend::items() const {
    // Converted afresh on each call, with nothing cached; the clipboard still owns the MIME data.
    return PasteboardMimeMapping::itemsFromMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

void ClipboardPasteboardBackend::setItems(const QList<PasteboardItem>& items) {
    // If dataChanged arrives during the write, the count has already gone from, say, 5 to 6 and is
    // left alone; if it is still 5, it is raised by hand.
    const int before = m_changeCount;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (items.isEmpty())
        clipboard->clear(QClipboard::Clipboard);
    else
        clipboard->setMimeData(PasteboardMimeMapping::mimeDataForItems(items), QClipboard::Clipboard);
    // Some platforms tell of the change later or not at all; every write still counts once.
    if (m_changeCount == before)
        ++m_changeCount;
}

} // namespace kit
