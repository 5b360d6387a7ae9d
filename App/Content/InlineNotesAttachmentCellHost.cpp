/*
 * Answers the attachment cells inside notes with the outline view's zoom and with unchanged cell
 * frames, and merely logs requests to place layers. Both views are held through QPointer, so the
 * host may outlive them and then falls back to a scale of 1.0.
 */
#include "App/Content/InlineNotesAttachmentCellHost.h"

#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBAssertions.h"

InlineNotesAttachmentCellHost::InlineNotesAttachmentCellHost(TLOutlineView* outlineView, QWidget* noteTextView)
    : m_outlineView(outlineView)
    , m_noteTextView(noteTextView) {}

TLOutlineView* InlineNotesAttachmentCellHost::outlineView() const {
    // The cast is valid because the pointer is only filled by the constructor, which takes a
    // TLOutlineView. Null stays null.
    return static_cast<TLOutlineView*>(m_outlineView.data());
}

double InlineNotesAttachmentCellHost::hostViewUserScale() const {
    const TLOutlineView* view = outlineView();
    return view ? view->userScale() : 1.0;
}

QRectF InlineNotesAttachmentCellHost::frameInContainerCoordinatesForNilControlViewWithCellFrame(const QRectF& cellFrame,
                                                                                                QObject*) const {
    VBLogOnce("InlineNotesAttachmentCellHost: frame conversion without a control view");
    return cellFrame;
}

void InlineNotesAttachmentCellHost::addOrUpdateSublayer(QObject*, QWidget*, const QRectF&, QWidget*) {
    VBLogOnce("InlineNotesAttachmentCellHost: sublayers are not hosted in notes");
}

void InlineNotesAttachmentCellHost::addOrUpdateFloatingLayer(QObject*, QWidget*, const QRectF&, QWidget*) {
    VBLogOnce("InlineNotesAttachmentCellHost: floating layers are not hosted in notes");
}
