// The window's adaptation to its outline's supported features, the document-info bar's decision, and the
// inspector side of the window controller.
#include "App/Window/TLWindowController.h"

#include "App/Inspectors/TLStylesViewController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Inspectors/TLInspectorClasses.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Window/InfoPopoverViewController.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/Popover.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Window.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <sys/stat.h>

namespace {

// Fits the window to the features its outline supports, explains a restricted document in a bar,
// and feeds the inspectors. updateForSupportedFeatures refreshes the bar, tabs, toolbar and split
// view in one pass. The type stored in the bar's view controller links the bar's methods:
// updateExplanationBar sets it, and performActionFromDocumentInfoBar reads it to choose between
// converting the document and silencing the OPML notice. A conversion runs through alert, save
// panel and callback, and ends by trashing the old file. The content controller, the inspector
// registry and the outline may each be absent, so methods test for them before use.
const QString kStopShowingOPMLInfoBarKey = QStringLiteral("TLStopShowingOPMLInfoBar");
// Set from the alert's suppression box; once true, _runUpgradeAlertSheet goes straight to the save
// panel.
const QString kSuppressUpgradeAlertKey = QStringLiteral("suppressUpgradeAlert");

// The wording of one kind of bar, as untranslated UTF-8 literals. updateExplanationBar localizes
// them when it fills the bar, so a changed text here needs its translation changed too.
struct InfoBarTexts {
    const char* explanation;
    const char* detail;
    const char* action;
    // False for the read-only kind, so its bar shows no dismiss button and stays as long as the
    // document cannot be edited.
    bool dismissShown;
};

// The returned pointers refer to string literals, so the struct may be copied and kept freely.
// None leaves the switch and gets empty strings, never null ones. Without a default label, a
// compiler can warn when a new kind has no texts.
InfoBarTexts textsForKind(DocumentInfoBarType kind) {
    switch (kind) {
    case DocumentInfoBarType::OlderNativeFormat:
        return {"Old file format: some features are disabled",
                "This older format does not support some more-recent Tandrel features. You can upgrade the document "
                "to the current format to enable all features.",
                "Convert...", true};
    case DocumentInfoBarType::LegacyReadOnlyFormat:
        return {"Read Only: this old file format can not be edited",
                "Tandrel can not edit this old format. You can upgrade the document to the current format to enable "
                "editing.",
                "Convert...", false};
    case DocumentInfoBarType::OPML:
        return {"OPML: some Tandrel features are disabled",
                "OPML documents can be used by a number of other applications, but do not support many of "
                "Tandrel\u2019s features. You can change the default appearance of OPML documents by selecting an "
                "OPML template in settings.",
                "Don't Show Again", true};
    case DocumentInfoBarType::None:
        break;
    }
    return {"", "", "", false};
}

} // namespace

namespace {
// Whether two paths may name one file: the same canonical path, or the same device and inode (a bind mount gives
// one file two canonical paths). A check that cannot be made answers yes, so that nothing is trashed on a guess.
bool mayBeSameFile(const QString& oldPath, const QString& newPath) {
    // canonicalFilePath resolves links and ".." and gives an empty string for a file that does not
    // exist, which the next test counts as "may be the same".
    const QString oldCanonical = QFileInfo(oldPath).canonicalFilePath();
    const QString newCanonical = QFileInfo(newPath).canonicalFilePath();
    if (oldCanonical.isEmpty() || newCanonical.isEmpty() || oldCanonical == newCanonical)
        return true;
    struct stat oldStatus {};
    struct stat newStatus {};
    // encodeName gives the bytes the file system uses for the name. A failing stat on either path
    // also answers yes, so the caller keeps the old file.
    if (::stat(QFile::encodeName(oldCanonical).constData(), &oldStatus) != 0 ||
        ::stat(QFile::encodeName(newCanonical).constData(), &newStatus) != 0)
        return true;
    // An inode number is unique only within its device, so both must match. Two hard links to one
    // file also compare equal here, though their canonical paths differ.
    return oldStatus.st_dev == newStatus.st_dev && oldStatus.st_ino == newStatus.st_ino;
}
} // namespace

// --- Supported features ---

QStringList TLWindowController::enabledInspectorTabIdentifiers(const QStringList& allTabIdentifiers,
                                                               const TLOutlineSupportedFeatures* features) {
    // No feature set means no restriction: the list comes back whole.
    if (!features)
        return allTabIdentifiers;
    QStringList enabled;
    for (const QString& identifier : allTabIdentifiers) {
        // The result keeps the order of allTabIdentifiers. An identifier that is none of these
        // four is dropped once there is a feature set. With selection and document inspection
        // supported but not OPML, the list selection, OPML document, document becomes selection,
        // document.
        const bool keep =
            (identifier == TLSelectionInspectorTabIdentifier && features->supportsSelectionInspection()) ||
            (identifier == TLDocumentInspectorTabIdentifier && features->supportsDocumentInspection()) ||
            (identifier == TLOPMLDocumentInspectorTabIdentifier && features->supportsOPMLDocumentInspection()) ||
            (identifier == TLJavaScriptInspectorTabIdentifier && features->supportsJavaScriptInspection());
        if (keep)
            enabled.append(identifier);
    }
    return enabled;
}

// The bar and the inspector tabs read the feature set from outline() and not from the argument, so
// the outline must already be in place when this is called. It may be called repeatedly: the split
// view steps add only what is missing.
void TLWindowController::updateForSupportedFeatures(const TLOutlineSupportedFeatures* features) {
    updateExplanationBar();
    // With no feature set, or one without inspectors, the tabs stay as they were last set.
    if (features && features->supportsInspectors())
        updateInspectorTabs();
    if (TLSidebarViewController* sidebar = sidebarViewController())
        sidebar->updateTabs();
    setCurrentToolbarConfigurationName(QStringLiteral("Tandrel"));
    if (ContentTreeController* tree = treeController())
        tree->updateOutlineViewSupportedFeatures();
    reloadToolbarWithSupportedFeatures(features);
    if (kit::SplitViewController* split = mainSplitViewController()) {
        const QList<kit::SplitViewItem*> items = split->splitViewItems();
        // Inserted only when absent, so a second call does not add the item twice. The sidebar
        // goes to index 0 and the inspector to the end, which keeps the content between them.
        if (m_sidebarSplitViewItem && !items.contains(m_sidebarSplitViewItem.data()))
            split->insertSplitViewItem(m_sidebarSplitViewItem.data(), 0);
        if (m_inspectorSplitViewItem && !items.contains(m_inspectorSplitViewItem.data()))
            split->addSplitViewItem(m_inspectorSplitViewItem.data());
    }
    _updateOutlineViewCanResizeColumns();
    // Here a missing feature set counts as "no filters", the reverse of
    // enabledInspectorTabIdentifiers, where it lifts the limits. A running filter is cancelled so
    // that rows do not stay hidden in an outline that cannot filter.
    if (!features || !features->supportsFilters()) {
        if (auto* filters = m_contentViewController ? m_contentViewController->filterController() : nullptr)
            filters->cancelFilter();
    }
}

void TLWindowController::updateInspectorTabs() {
    // Nothing to do until makeInspectorRegistry has run.
    if (!m_inspectorRegistry)
        return;
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    // Each controller is filtered from its full tab list, not from its enabled one, so tabs
    // removed for one outline return when the features allow them again.
    for (VIInspectorController* controller : m_inspectorRegistry->controllers())
        controller->setEnabledTabIdentifiers(enabledInspectorTabIdentifiers(controller->allTabIdentifiers(), features));
}

void TLWindowController::reloadToolbarWithSupportedFeatures(const TLOutlineSupportedFeatures* /*features*/) {
    // The first call builds the toolbar even if one exists, since the flag is still false. Later
    // calls build it only if it is gone, and otherwise just have the column menu made anew.
    if (!toolbar() || !m_appliedSupportedFeatures)
        createToolbar();
    m_appliedSupportedFeatures = true;
    if (m_contentViewController)
        m_contentViewController->invalidateShowHideColumnsMenu();
}

// --- Document-info bar ---

bool TLWindowController::isReadOnlyBecauseOfLegacyFileType() const {
    // A window without a book answers false.
    return m_book && TLDocumentController::isLegacyFileType(m_book->fileType());
}

// Picks the kind in order of weight: read-only legacy, older native format, OPML, none. The type
// already stored in the bar is compared with the new kind, so texts are set only on a change, and
// a bar the user dismissed stays closed while the kind is the same. For example, after an OPML bar
// is dismissed, the next call finds OPML again with the flag set and keeps the bar hidden.
void TLWindowController::updateExplanationBar() {
    TLOutline* current = outline();
    DocumentInfoBarViewController* bar =
        m_contentViewController ? m_contentViewController->documentInfoBarViewController() : nullptr;
    if (!current || !bar)
        return;
    const TLOutlineSupportedFeatures* features = current->supportedFeatures().get();
    DocumentInfoBarType kind = DocumentInfoBarType::None;
    if (isReadOnlyRequiringUpgrade()) {
        // Edits in progress, in a cell or in a column title, are committed while the outline still
        // takes changes; after setIsEditable(false) they would come too late.
        if (TLOutlineView* view = outlineView()) {
            if (view->isEditing())
                view->commitEditing();
            if (TLOutlineHeaderView* header = view->headerView())
                header->commitEditing();
        }
        // This method only turns editing off. inspectorUpdated reads the same flag, so the style
        // segments in the toolbar go dead as well.
        current->setIsEditable(false);
        kind = DocumentInfoBarType::LegacyReadOnlyFormat;
    } else if (m_book && TLDocumentController::isNotFullSupportedNativeFileType(m_book->fileType())) {
        kind = DocumentInfoBarType::OlderNativeFormat;
    } else if (features && features->supportedFeaturesType() == TLOutlineSupportedFeatures::OPMLType &&
               !kit::UserDefaults::standard().boolValue(kStopShowingOPMLInfoBarKey)) {
        kind = DocumentInfoBarType::OPML;
    } else {
        m_contentViewController->setShowingDocumentInfoBar(false);
        // The type is reset too, so that a restriction found later differs from it and the bar is
        // filled and shown again.
        bar->setDocumentInfoBarType(DocumentInfoBarType::None);
        return;
    }
    if (kind == bar->documentInfoBarType() && bar->dismissed()) {
        m_contentViewController->setShowingDocumentInfoBar(false);
        return;
    }
    // An unchanged kind that was not dismissed skips this block, and the bar is left just as it
    // is.
    if (kind != bar->documentInfoBarType()) {
        const InfoBarTexts texts = textsForKind(kind);
        const QString detail = kit::localized(QString::fromUtf8(texts.detail));
        // The view must exist before its buttons and tool tip are set below.
        bar->loadViewIfNeeded();
        if (bar->actionButton()) {
            bar->actionButton()->setTitle(kit::localized(QString::fromUtf8(texts.action)));
            bar->actionButton()->setHidden(false);
        }
        bar->setExplanation(kit::localized(QString::fromUtf8(texts.explanation)));
        // The tool tip also stores the long text: displayDocumentInfoExpanation reads it back for
        // the popover.
        bar->view()->setToolTip(detail);
        if (bar->dismissButton())
            bar->dismissButton()->setHidden(!texts.dismissShown);
        if (bar->infoButton())
            bar->infoButton()->setHidden(detail.isEmpty());
        // This kind has no dismiss button, so a flag left from dismissing another kind is cleared;
        // otherwise the next call would hide the bar.
        if (kind == DocumentInfoBarType::LegacyReadOnlyFormat)
            bar->setDismissed(false);
        m_contentViewController->setShowingDocumentInfoBar(true);
    }
    // Stored last, because the comparisons above need the previous kind.
    bar->setDocumentInfoBarType(kind);
}

void TLWindowController::performActionFromDocumentInfoBar() {
    DocumentInfoBarViewController* bar =
        m_contentViewController ? m_contentViewController->documentInfoBarViewController() : nullptr;
    if (!bar)
        return;
    // Acts on the kind the bar is showing, so the button does what its title said even if the
    // document has changed since.
    switch (bar->documentInfoBarType()) {
    case DocumentInfoBarType::OlderNativeFormat:
    case DocumentInfoBarType::LegacyReadOnlyFormat:
        _runUpgradeAlertSheet();
        break;
    case DocumentInfoBarType::OPML: {
        // Written before the loop, because each updateExplanationBar call below reads this default
        // to decide whether to hide the bar.
        kit::UserDefaults::standard().setValue(kStopShowingOPMLInfoBarKey, true);
        TLDocumentController* controller = TLDocumentController::sharedDocumentController();
        // The default applies to the whole application, so every open OPML document with a window
        // re-evaluates its bar. Documents of another class, without an outline or without a
        // feature set are skipped.
        for (const auto& open : controller ? controller->documents() : QList<std::shared_ptr<kit::Document>>()) {
            auto* other = dynamic_cast<TLDocument*>(open.get());
            TLOutline* otherOutline = other ? other->outline() : nullptr;
            if (!otherOutline || !otherOutline->supportedFeatures() ||
                otherOutline->supportedFeatures()->supportedFeaturesType() != TLOutlineSupportedFeatures::OPMLType)
                continue;
            if (TLWindowController* window = other->windowController())
                window->updateExplanationBar();
        }
        break;
    }
    default:
        break;
    }
}

void TLWindowController::dismissDocumentInfoBar() {
    DocumentInfoBarViewController* bar =
        m_contentViewController ? m_contentViewController->documentInfoBarViewController() : nullptr;
    // Only the flag changes; the stored type stays, which lets updateExplanationBar recognise the
    // same kind and keep the bar closed.
    if (bar)
        bar->setDismissed(true);
    if (m_contentViewController)
        m_contentViewController->setShowingDocumentInfoBar(false);
    m_completedUpgrade = false;
}

void TLWindowController::_runUpgradeAlertSheet() {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    if (defaults.boolValue(kSuppressUpgradeAlertKey)) {
        _runUpgradeSaveSheet();
        return;
    }
    auto alert = kit::Alert::make();
    alert->setMessageText(
        kit::localized(QStringLiteral("Converting this document to the new format will move the old copy to the Trash.")));
    alert->setInformativeText(kit::localized(
        QStringLiteral("The new format supports all current features, but can not be opened by older versions of Tandrel.")));
    alert->setShowsSuppressionButton(true);
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Convert\u2026")));
    // The character \033 is Escape, so the Esc key cancels.
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")))->keyEquivalent = QStringLiteral("\033");
    TLDocument* owner = document();
    QPointer<TLWindowController> self(this);
    // The sheet ends after this method has returned. The QPointer turns null if the controller is
    // destroyed meanwhile, and the captured alert lets the callback read its check box.
    alert->beginSheetModalForWindow(owner ? owner->windowForSheet() : window(), [self, alert](int response) {
        if (!self)
            return;
        // Stored whichever button closed the sheet.
        if (alert->suppressionButtonChecked())
            kit::UserDefaults::standard().setValue(kSuppressUpgradeAlertKey, true);
        // The save sheet opens once the alert's sheet has closed.
        if (response == kit::ModalResponse::AlertFirstButton)
            kit::RunLoop::main().performAfterDelay(self.data(), QStringLiteral("_runUpgradeSaveSheet"), {}, kit::Interval(0),
                                                   [self](const QVariant&) {
                                                       // Tested again, because the controller may go away
                                                       // between the end of the sheet and this delayed
                                                       // call.
                                                       if (self)
                                                           self->_runUpgradeSaveSheet();
                                                   });
    });
}

void TLWindowController::_runUpgradeSaveSheet() {
    TLDocument* owner = document();
    if (!owner)
        return;
    // Read before the panel runs: after a successful Save As the document's URL names the new
    // file, and the old place could no longer be found.
    const QUrl oldFileURL = owner->fileURL();
    QPointer<TLWindowController> self(this);
    owner->runModalSavePanel(kit::SaveOperation::SaveAs, [self, oldFileURL](kit::Document&, bool didSave) {
        if (self)
            self->_didUpgradeFileRequiringTrashingOriginalFileForDocument(didSave, oldFileURL);
    });
}

void TLWindowController::_didUpgradeFileForDocument(bool didSave) {
    if (!didSave)
        return;
    m_completedUpgrade = true;
    // The document may now have a type without restrictions, in which case this takes the bar
    // down.
    updateExplanationBar();
}

void TLWindowController::_didUpgradeFileRequiringTrashingOriginalFileForDocument(bool didSave,
                                                                                 const QUrl& oldFileURL) {
    // The bar is brought up to date first, so that happens even when the old file is not trashed
    // below.
    _didUpgradeFileForDocument(didSave);
    TLDocument* owner = document();
    // A document that was never saved has an empty old URL, so there is nothing to trash.
    if (!didSave || !owner || oldFileURL.isEmpty())
        return;
    // Saved over the old file itself: that place now holds the converted document.
    const QString oldPath = QFileInfo(oldFileURL.toLocalFile()).canonicalFilePath();
    // If a document at /d/a is saved as /d/b, the two differ and a is trashed; saved over /d/a
    // itself, the paths match and the file stays. An old file that has vanished gives an empty
    // path and also stops here.
    if (oldPath.isEmpty() || mayBeSameFile(oldPath, owner->fileURL().toLocalFile()))
        return;
    kit::Error error;
    // A failed move leaves the old file beside the new one, and the conversion still stands. The
    // error is shown only when there is an application object to show it.
    if (!kit::FileSystem::trashItem(oldPath, nullptr, &error) && kit::Application::exists())
        kit::Application::shared().presentError(error);
}

void TLWindowController::displayDocumentInfoExpanation(QObject* sender) {
    DocumentInfoBarViewController* bar =
        m_contentViewController ? m_contentViewController->documentInfoBarViewController() : nullptr;
    // The popover's text lives in the view's tool tip, so without a loaded view there is nothing
    // to show.
    if (!bar || !bar->isViewLoaded())
        return;
    // The popover points at the widget that sent the action, or at the info button when the sender
    // is no widget.
    QWidget* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor)
        anchor = bar->infoButton();
    if (!anchor)
        return;
    // The popover and its content live as long as the bar's view.
    auto* content = new InfoPopoverViewController(bar->view()->toolTip(), bar->view());
    auto* popover = new kit::Popover(bar->view());
    popover->setBehavior(kit::Popover::Behavior::Transient);
    popover->setContentViewController(content);
    // Each call makes a new pair, both children of the bar's view. This connection frees the
    // content as soon as its popover goes, instead of letting contents pile up until the view is
    // destroyed.
    QObject::connect(popover, &QObject::destroyed, content, &QObject::deleteLater);
    popover->showRelativeToRect(anchor->rect(), anchor, Qt::BottomEdge);
}

// --- Inspectors ---

void TLWindowController::makeInspectorRegistry() {
    // The classes are registered before the registry is built, so that they are known by then.
    TLRegisterInspectorClasses();
    m_inspectorRegistry =
        std::make_unique<TLInspectorRegistry>([] { return std::make_unique<VIInspectorController>(); });
    // Every controller gets the registry's one width, the same value registryInspectorWidth
    // reports.
    for (VIInspectorController* controller : m_inspectorRegistry->controllers())
        controller->setInspectorWidth(m_inspectorRegistry->inspectorWidth());
}

void TLWindowController::attachInspectorContainer(TLInspectorContainerViewController& container) {
    // The palette is touched only on a view that is already loaded; the controller link below is
    // set either way.
    if (container.isViewLoaded())
        container.view()->setPalette(QPalette()); // follows the window's look
    container.setWindowController(this);
}

void TLWindowController::clearInspectionSet() {
    if (m_inspectorRegistry)
        m_inspectorRegistry->clearInspectionSet();
}

void TLWindowController::updateInspectorsOfWindow() {
    if (isWindowLoaded())
        VIInspectorRegistry::updateInspectorForWindow(window());
}

double TLWindowController::registryInspectorWidth() const {
    // Zero until the registry has been made.
    return m_inspectorRegistry ? m_inspectorRegistry->inspectorWidth() : 0;
}

void TLWindowController::inspectorRegistryWindowWillClose() {
    // The registry is invalidated but not released, so m_inspectorRegistry stays non-null and
    // later calls in this class still reach it.
    if (m_inspectorRegistry)
        m_inspectorRegistry->invalidate();
}

void TLWindowController::inspectorUpdated() {
    kit::SegmentedControl* control = m_styleToolbarSegmentedControl.data();
    if (!control)
        return;
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    // Limited styling is enough to enable the control.
    const bool styling = features && (features->supportsStyling() || features->supportsOnlyLimitedStyling());
    const bool enabled = current && current->isEditable() && styling;
    // The qualified name calls QWidget's own version, whatever SegmentedControl declares under
    // that name.
    control->QWidget::setEnabled(enabled);
    // The segments show the selection's traits (all off when the control cannot act).
    const VSStyleList styles = enabled ? effectiveSelectedStyles() : VSStyleList();
    // Pairs each segment's tag with the function that works out its state from the selected
    // styles. A new trait needs a row here and a segment with the same tag.
    const std::pair<int, int (*)(const VSStyleList&)> segments[] = {
        {1, &TLFontInspector::boldedCellStateForStyles},
        {2, &TLFontInspector::italicCellStateForStyles},
        {3, &TLFontInspector::underlineCellStateForStyles},
        {4, &TLFontInspector::strikethroughCellStateForStyles},
    };
    // Only a state of exactly 1 lights a segment; any other result leaves it off.
    for (const auto& [tag, cellState] : segments)
        tl_setSelectedForTag(*control, cellState(styles) == 1, tag); // a tag the control lacks is skipped
}

// --- Appearance ---

void TLWindowController::tellStyleContextAppearance() {
    TLOutline* current = outline();
    // The appearance is taken from the window, so the style context is told nothing until the
    // window is loaded.
    if (!current || !current->styleContext() || !isWindowLoaded())
        return;
    current->styleContext()->setCurrentInspectedAppearanceIsDark(
        kit::isDarkAppearance(window()->effectiveAppearance()));
}

