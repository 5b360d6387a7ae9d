#pragma once

#include "Frameworks/VeskStyle/VSAttachmentCellHost.h"

#include <QPointer>
#include <QWidget>

class TLOutlineView;

// The host the note display gives to the attachment cells inside notes: it answers the outline view's zoom and
// leaves the cells' layers alone (notes draw their attachments inline).
class InlineNotesAttachmentCellHost : public VSAttachmentCellHost {
public:
    InlineNotesAttachmentCellHost() = default; // holds neither view
    InlineNotesAttachmentCellHost(TLOutlineView* outlineView, QWidget* noteTextView);

    TLOutlineView* outlineView() const;
    QWidget* noteTextView() const { return m_noteTextView; }

    // The outline view's userScale; 1.0 without an outline view.
    double hostViewUserScale() const override;
    // The cell frame unchanged.
    QRectF frameInContainerCoordinatesForNilControlViewWithCellFrame(const QRectF& cellFrame,
                                                                     QObject* knownContainer) const override;
    // Nothing to place: each only notes its first call in the log.
    void addOrUpdateSublayer(QObject* layer, QWidget* controlView, const QRectF& cellFrame,
                             QWidget* layerHostingView) override;
    void addOrUpdateFloatingLayer(QObject* layer, QWidget* controlView, const QRectF& cellFrame,
                                  QWidget* layerHostingView) override;

private:
    QPointer<QWidget> m_outlineView; // the TLOutlineView
    QPointer<QWidget> m_noteTextView;
};
