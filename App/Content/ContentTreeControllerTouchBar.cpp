/*
 * Supplies the outline view's touch bar with the application's own buttons and keeps the audio
 * recording item in step with the document. Two methods name the identifiers for a bar, both
 * filtered by the outline's supported features, and outlineViewMakeTouchBarItem turns an
 * identifier into an item. The recording item is kept in m_recordAudioItem, and its popover gets
 * its pause and stop buttons from that same method. The recording actions forward to m_document,
 * while updateRecordingState opens or closes the popover from the document's state.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskAppKit/VAImageExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Kit/TouchBar.h"
#include "Platform/Kit/TouchBarItem.h"

namespace {

const QString FocusWindow = QStringLiteral("touchBar.FocusWindow");
const QString UnfocusAll = QStringLiteral("touchBar.UnfocusAll");
const QString ToggleInspectors = QStringLiteral("touchBar.ToggleInspectors");
const QString ToggleSidebar = QStringLiteral("touchBar.ToggleSidebar");
const QString RecordAudio = QStringLiteral("touchBar.RecordAudio");
// This identifier and StopRecording are not added to the bar lists below; they are named by the
// popover of the RecordAudio item.
const QString PauseRecording = QStringLiteral("touchBar.PauseRecording");
const QString StopRecording = QStringLiteral("touchBar.StopRecording");
const QString ApplyTheme = QStringLiteral("touchBar.ApplyTheme");
const QString Print = QStringLiteral("touchBar.Print");
const QString ToggleEditingNote = QStringLiteral("touchBar.ToggleEditingNote");
const QString ShowNote = QStringLiteral("touchBar.ShowNote");

// The fallback does double duty: it goes to the bundle along with the key, and it is the result
// when there is no main bundle.
QString touchBarLabel(const QString& key, const QString& fallback) {
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    return bundle ? bundle->localizedString(key, fallback, QStringLiteral("Localizable")) : fallback;
}

// A button of the table: image and label from the application bundle.
std::shared_ptr<kit::TouchBarItem> makeButton(const QString& identifier, const QString& imageName,
                                              const QString& labelKey, const QString& label, kit::Responder* target,
                                              const QString& action) {
    // The local shared pointer keeps the bundle alive while its raw pointer is in use below.
    // Without a main bundle that pointer is null and the label is the plain fallback.
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    return TLOutlineView::buttonTouchBarItemWithIdentifier(identifier, imageName, bundle.get(),
                                                           touchBarLabel(labelKey, label), target, action);
}

} // namespace

// Swaps the cached recording item together with the observation of its visibility. Setting the
// same item again changes nothing, and null drops both.
void ContentTreeController::setRecordAudioItem(std::shared_ptr<kit::TouchBarItem> item) {
    if (item == m_recordAudioItem)
        return;
    // The observation was made on a raw pointer to the old item, so it has to end before the
    // assignment below can release that item.
    m_recordAudioItemObservation.reset();
    m_recordAudioItem = std::move(item);
    if (m_recordAudioItem)
        m_recordAudioItemObservation = kit::observe(m_recordAudioItem.get(), QStringLiteral("visible"), {},
                                                    [this](const kit::KeyValueChange& change) {
                                                        // The notice sent ahead of a change is skipped. Once
                                                        // "visible" has changed, the popover is matched to
                                                        // the document, so an item that reappears during a
                                                        // recording shows pause and stop again.
                                                        if (!change.isPrior)
                                                            updateRecordingState();
                                                    });
}

// Strips the identifiers whose feature the outline lacks, including those that came from the
// outline view itself. Without an outline or its features the list is returned unfiltered.
QStringList ContentTreeController::_removeUnsupportedTouchBarItems(const QStringList& identifiers) {
    const TLOutlineSupportedFeatures* features = outline() ? outline()->supportedFeatures().get() : nullptr;
    if (!features)
        return identifiers;
    QStringList kept = identifiers;
    if (!features->supportsMultipleColumns()) {
        kept.removeAll(OutlineViewAddColumnTouchBarItemIdentifier);
        kept.removeAll(OutlineViewRemoveColumnTouchBarItemIdentifier);
    }
    if (!features->supportsSidebar())
        kept.removeAll(ToggleSidebar);
    if (!features->supportsInspectors())
        kept.removeAll(ToggleInspectors);
    if (!features->supportsAudioRecording()) {
        kept.removeAll(RecordAudio);
        // More than filtering: the cached item and its observation go too, so a later request for
        // RecordAudio with recording supported builds a new item.
        setRecordAudioItem(nullptr);
    }
    if (!features->supportsFocusing()) {
        kept.removeAll(FocusWindow);
        kept.removeAll(UnfocusAll);
    }
    return kept;
}

QStringList ContentTreeController::customizationAllowedItemIdentifiersForOutlineView(TLOutlineView*,
                                                                                     const QString& touchBarIdentifier,
                                                                                     const QStringList& identifiers) {
    // The outline view's own identifiers stay first and the application's are appended. For a
    // general bar on an outline that lacks only a sidebar, the additions are ApplyTheme, Print,
    // ToggleInspectors and RecordAudio.
    QStringList allowed = identifiers;
    allowed << ApplyTheme << Print << ToggleInspectors << ToggleSidebar;
    if (touchBarIdentifier == OutlineViewEditingTouchBarItemIdentifier ||
        touchBarIdentifier == OutlineViewSelectedRowTouchBarItemIdentifier)
        allowed << ToggleEditingNote << ShowNote << FocusWindow << UnfocusAll << RecordAudio;
    else if (touchBarIdentifier == OutlineViewGeneralTouchBarItemIdentifier)
        allowed << RecordAudio;
    return _removeUnsupportedTouchBarItems(allowed);
}

QStringList ContentTreeController::defaultItemIdentifiersForOutlineView(TLOutlineView*,
                                                                        const QString& touchBarIdentifier,
                                                                        const QStringList& identifiers) {
    // A bar identifier that matches none of the three cases gets no additions, but its list still
    // passes through the feature filter.
    QStringList shown = identifiers;
    if (touchBarIdentifier == OutlineViewEditingTouchBarItemIdentifier) {
        shown << RecordAudio;
    } else if (touchBarIdentifier == OutlineViewSelectedRowTouchBarItemIdentifier) {
        shown << ToggleEditingNote << ShowNote << RecordAudio;
    } else if (touchBarIdentifier == OutlineViewGeneralTouchBarItemIdentifier) {
        // Each prepend goes to the very front, so the theme button, added second, ends up first.
        // Given A and B, the list becomes ApplyTheme, ToggleSidebar, A, B, ToggleInspectors,
        // RecordAudio.
        shown.prepend(ToggleSidebar);
        shown.prepend(ApplyTheme);
        shown << ToggleInspectors << RecordAudio;
    }
    return _removeUnsupportedTouchBarItems(shown);
}

// Makes the item for one identifier, or returns null if the identifier is unknown, its feature is
// not supported or the recording image can't be found. The popover of the recording item calls
// back into this method for its own buttons.
std::shared_ptr<kit::TouchBarItem> ContentTreeController::outlineViewMakeTouchBarItem(TLOutlineView* outlineView,
                                                                                      kit::TouchBar&,
                                                                                      const QString& identifier) {
    const TLOutlineSupportedFeatures* features = outline() ? outline()->supportedFeatures().get() : nullptr;
    // Takes a pointer to a member function and answers false when there are no features. This is
    // stricter than _removeUnsupportedTouchBarItems, which then keeps everything, so an identifier
    // can be listed and still yield no item.
    auto supports = [features](bool (TLOutlineSupportedFeatures::*feature)() const) {
        return features && (features->*feature)();
    };
    if (supports(&TLOutlineSupportedFeatures::supportsFocusing)) {
        if (identifier == FocusWindow)
            return makeButton(identifier, QStringLiteral("Focus-TouchBarTemplate"), QStringLiteral("touchBar.Focus"),
                              QStringLiteral("Focus"), nullptr, QStringLiteral("focus:"));
        if (identifier == UnfocusAll)
            return makeButton(identifier, QStringLiteral("UnfocusAll-TouchBarTemplate"),
                              QStringLiteral("touchBar.Unfocus"), QStringLiteral("Unfocus"), nullptr,
                              QStringLiteral("unfocus:"));
    }
    if (identifier == ToggleInspectors && supports(&TLOutlineSupportedFeatures::supportsInspectors))
        return makeButton(identifier, QStringLiteral("ShowInspector-TouchBarTemplate"),
                          QStringLiteral("touchBar.Inspect"), QStringLiteral("Inspect"), nullptr,
                          QStringLiteral("toggleInspectorPanel:"));
    if (identifier == ToggleSidebar && supports(&TLOutlineSupportedFeatures::supportsSidebar))
        return makeButton(identifier, QStringLiteral("ShowSidebar-TouchBarTemplate"),
                          QStringLiteral("touchBar.Sidebar"), QStringLiteral("Sidebar"), nullptr,
                          QStringLiteral("toggleSidebarVisibility:"));
    if (identifier == RecordAudio && supports(&TLOutlineSupportedFeatures::supportsAudioRecording)) {
        // One recording item serves all requests, which leaves a single popover and a single
        // observation to keep current. Its state is refreshed before it is handed out again.
        if (m_recordAudioItem) {
            updateRecordingState();
            return m_recordAudioItem;
        }
        const QString imageName = QStringLiteral("RecordAudio-TouchBarTemplate");
        const QImage image = VAImageNamed(imageName);
        // Nothing has been cached at this point, so the next request tries the image again.
        if (image.isNull())
            return nullptr;
        // The item itself is the collapsed button; its popover bar holds pause/resume and stop.
        auto item = std::make_shared<kit::TouchBarItem>(identifier, kit::TouchBarItem::Kind::Popover);
        item->setImageName(imageName);
        item->setImage(image);
        item->setTarget(this);
        item->setAction(QStringLiteral("startAudioRecordingAction:"));
        item->setCustomizationLabel(
            touchBarLabel(QStringLiteral("touchBar.RecordAudio"), QStringLiteral("Record Audio")));
        auto popover = std::make_unique<kit::TouchBar>(identifier);
        // The flexible spaces on both sides keep the two buttons in the middle of the popover bar.
        popover->setDefaultItemIdentifiers({kit::TouchBarItemIdentifierFlexibleSpace, PauseRecording, StopRecording,
                                            kit::TouchBarItemIdentifierFlexibleSpace});
        // The item is cached in the controller and may outlive the outline view. The QPointer
        // turns null when the view is destroyed, and the item maker then returns null instead of
        // passing on a dangling pointer.
        QPointer<TLOutlineView> view(outlineView);
        popover->setItemMaker(
            [this, view](kit::TouchBar& bar, const QString& made) -> std::shared_ptr<kit::TouchBarItem> {
                return view ? outlineViewMakeTouchBarItem(view, bar, made) : nullptr;
            });
        item->setPopoverTouchBar(std::move(popover));
        // With no close button, closing is left to updateRecordingState and
        // stopAudioRecordingAction.
        item->setShowsCloseButton(false);
        setRecordAudioItem(item);
        // An item made in the middle of a recording opens its popover at once, without waiting for
        // a change of visibility.
        if (m_document && m_document->isRecordingDocument())
            item->showPopover(nullptr);
        return item;
    }
    // Pause and stop have no feature check of their own: the popover that names them is built only
    // when audio recording is supported. The image reflects the paused state at this moment, and
    // _updatePauseResumeAudioRecordingButtonImage changes it later.
    if (identifier == PauseRecording) {
        auto item =
            makeButton(identifier, pauseResumeAudioRecordingImageName(), QStringLiteral("touchBar.PauseRecording"),
                       QStringLiteral("Pause Recording"), this, QStringLiteral("pauseResumeAudioRecordingAction:"));
        return item;
    }
    if (identifier == StopRecording)
        return makeButton(identifier, QStringLiteral("StopRecordingAudio-TouchBarTemplate"),
                          QStringLiteral("touchBar.StopRecording"), QStringLiteral("Stop Recording"), this,
                          QStringLiteral("stopAudioRecordingAction:"));
    if (identifier == ApplyTheme)
        return makeButton(identifier, QStringLiteral("ApplyTheme-TouchBarTemplate"),
                          QStringLiteral("touchBar.ApplyTheme"), QStringLiteral("Apply Theme"), m_document,
                          QStringLiteral("chooseTemplateThemeForDocument:"));
    if (identifier == Print)
        return makeButton(identifier, QStringLiteral("Print-TouchBarTemplate"), QStringLiteral("touchBar.Print"),
                          QStringLiteral("Print"), m_document, QStringLiteral("printDocument:"));
    if (identifier == ToggleEditingNote)
        return makeButton(identifier, QStringLiteral("CreateNote-TouchBarTemplate"),
                          QStringLiteral("touchBar.EditNote"), QStringLiteral("Edit Note"), nullptr,
                          QStringLiteral("toggleEditingNote:"));
    if (identifier == ShowNote) {
        TLWindowController* window = windowController();
        TLContentViewController* content = window ? window->tlContentViewController() : nullptr;
        // Only the value 1 selects the hide image. Any other value, or a missing window or content
        // controller, gives the show image.
        const bool hides = content && content->noteVisibilityToggleAction() == 1;
        return makeButton(identifier,
                          hides ? QStringLiteral("HideNote-TouchBarTemplate")
                                : QStringLiteral("ShowNote-TouchBarTemplate"),
                          QStringLiteral("touchBar.ToggleNote"), QStringLiteral("Toggle Note"), nullptr,
                          QStringLiteral("toggleNoteVisibility:"));
    }
    return nullptr;
}

// Derives the popover's state from the document each time instead of tracking it, so it can be
// called at any point. A missing document counts as not recording.
void ContentTreeController::updateRecordingState() {
    if (!m_recordAudioItem)
        return;
    if (m_document && m_document->isRecordingDocument()) {
        // The pause button is refreshed before the popover is shown, so it opens with the image
        // for the current paused state.
        if (kit::TouchBar* bar = m_recordAudioItem->popoverTouchBar())
            _updatePauseResumeAudioRecordingButtonImage(bar->itemForIdentifier(PauseRecording));
        m_recordAudioItem->showPopover(nullptr);
    } else {
        m_recordAudioItem->dismissPopover(nullptr);
    }
}

// Sends the document the same call as stopAudioRecordingAction, so the document can't tell which
// button was pressed. The popover is not opened here; that happens in updateRecordingState.
void ContentTreeController::startAudioRecordingAction(QObject*) {
    if (m_document)
        m_document->startStopAudioRecording(nullptr);
}

void ContentTreeController::stopAudioRecordingAction(QObject*) {
    if (m_document)
        m_document->startStopAudioRecording(nullptr);
    // Closes the popover directly rather than waiting for the next updateRecordingState.
    if (m_recordAudioItem)
        m_recordAudioItem->dismissPopover(nullptr);
}

void ContentTreeController::pauseResumeAudioRecordingAction(QObject*) {
    // Toggling comes first because the image below is chosen from the document's paused state.
    // Pressing pause during a running recording leaves it paused, and the button then shows
    // RecordAudio-Resume.
    if (m_document)
        m_document->toggleRecordingPaused(nullptr);
    // The pressed button is the popover's pause item (touch-bar items are no QObjects to send themselves).
    if (kit::TouchBar* bar = m_recordAudioItem ? m_recordAudioItem->popoverTouchBar() : nullptr)
        _updatePauseResumeAudioRecordingButtonImage(bar->itemForIdentifier(PauseRecording));
}

// Names the image for what a press would do next, not for the current state: resume while paused,
// otherwise pause, also without a document.
QString ContentTreeController::pauseResumeAudioRecordingImageName() const {
    return m_document && m_document->isRecordingPaused() ? QStringLiteral("RecordAudio-Resume")
                                                         : QStringLiteral("RecordAudio-Pause");
}

void ContentTreeController::_updatePauseResumeAudioRecordingButtonImage(kit::TouchBarItem* button) const {
    // Null is expected here, since callers pass on whatever itemForIdentifier finds.
    if (!button)
        return;
    const QString name = pauseResumeAudioRecordingImageName();
    const QImage image = VAImageNamed(name);
    // If the image is missing, the button keeps its old name and picture, so the two always belong
    // together.
    if (image.isNull())
        return;
    button->setImageName(name);
    button->setImage(image);
}
