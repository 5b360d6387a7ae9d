#pragma once

#include "Platform/Foundation/PasteboardBackend.h"

#include <QObject>

namespace kit {

// The general pasteboard's backend on the system clipboard (M2): items go to QClipboard as MIME data
// (PasteboardMimeMapping) and are read back from it; the change count also grows when another program changes the
// clipboard. Main thread only; needs a QGuiApplication.
class ClipboardPasteboardBackend : public QObject, public PasteboardBackend {
    Q_OBJECT
public:
    ClipboardPasteboardBackend();

    // Binds the general pasteboard to the system clipboard; the application does it at launch.
    static void installOnGeneralPasteboard();

    QList<PasteboardItem> items() const override;
    void setItems(const QList<PasteboardItem>& items) override;
    int changeCount() const override { return m_changeCount; }

private:
    int m_changeCount = 0;
};

} // namespace kit
