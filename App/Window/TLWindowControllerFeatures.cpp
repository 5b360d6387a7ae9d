// The window's adaptation to its outline's supported features, the document-info bar's decision, and the
// inspector side of the window controller.
#include "App/Window/TLWindowController.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Filters/TLWindowFilterController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Window/DocumentInfoBarViewController.h"
#include "App/Window/TLInspectorContainerViewController.h"
#include "App/Window/TLSidebarViewController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLView/TLOutlineHeaderView.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/SplitViewController.h"
#include "Platform/Kit/SplitViewItem.h"
#include "Platform/Kit/Window.h"

#include <QWidget>

namespace {

const QString kStopShowingOPMLInfoBarKey = QStringLiteral("TLStopShowingOPMLInfoBar");

struct InfoBarTexts {
    const char* explanation;
    const char* detail;
    const char* action;
    bool dismissShown;
};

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

// --- Supported features ---

QStringList TLWindowController::enabledInspectorTabIdentifiers(const QStringList& allTabIdentifiers,
                                                               const TLOutlineSupportedFeatures* features) {
    if (!features)
        return allTabIdentifiers;
    QStringList enabled;
    for (const QString& identifier : allTabIdentifiers) {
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

void TLWindowController::updateForSupportedFeatures(const TLOutlineSupportedFeatures* features) {
    updateExplanationBar();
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
        if (m_sidebarSplitViewItem && !items.contains(m_sidebarSplitViewItem.data()))
            split->insertSplitViewItem(m_sidebarSplitViewItem.data(), 0);
        if (m_inspectorSplitViewItem && !items.contains(m_inspectorSplitViewItem.data()))
            split->addSplitViewItem(m_inspectorSplitViewItem.data());
    }
    _updateOutlineViewCanResizeColumns();
    if (!features || !features->supportsFilters()) {
        if (auto* filters = m_contentViewController ? m_contentViewController->filterController() : nullptr)
            filters->cancelFilter();
    }
}

void TLWindowController::updateInspectorTabs() {
    if (!m_inspectorRegistry)
        return;
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    for (VIInspectorController* controller : m_inspectorRegistry->controllers())
        controller->setEnabledTabIdentifiers(enabledInspectorTabIdentifiers(controller->allTabIdentifiers(), features));
}

void TLWindowController::reloadToolbarWithSupportedFeatures(const TLOutlineSupportedFeatures* /*features*/) {
    if (!toolbar() || !m_appliedSupportedFeatures)
        createToolbar();
    m_appliedSupportedFeatures = true;
    if (m_contentViewController)
        m_contentViewController->invalidateShowHideColumnsMenu();
}

// --- Document-info bar ---

bool TLWindowController::isReadOnlyBecauseOfLegacyFileType() const {
    return m_book && TLDocumentController::isLegacyFileType(m_book->fileType());
}

void TLWindowController::updateExplanationBar() {
    TLOutline* current = outline();
    DocumentInfoBarViewController* bar =
        m_contentViewController ? m_contentViewController->documentInfoBarViewController() : nullptr;
    if (!current || !bar)
        return;
    const TLOutlineSupportedFeatures* features = current->supportedFeatures().get();
    DocumentInfoBarType kind = DocumentInfoBarType::None;
    if (isReadOnlyRequiringUpgrade()) {
        if (TLOutlineView* view = outlineView()) {
            if (view->isEditing())
                view->commitEditing();
            if (TLOutlineHeaderView* header = view->headerView())
                header->commitEditing();
        }
        current->setIsEditable(false);
        kind = DocumentInfoBarType::LegacyReadOnlyFormat;
    } else if (m_book && TLDocumentController::isNotFullSupportedNativeFileType(m_book->fileType())) {
        kind = DocumentInfoBarType::OlderNativeFormat;
    } else if (features && features->supportedFeaturesType() == TLOutlineSupportedFeatures::OPMLType &&
               !kit::UserDefaults::standard().boolValue(kStopShowingOPMLInfoBarKey)) {
        kind = DocumentInfoBarType::OPML;
    } else {
        m_contentViewController->setShowingDocumentInfoBar(false);
        bar->setDocumentInfoBarType(DocumentInfoBarType::None);
        return;
    }
    if (kind == bar->documentInfoBarType() && bar->dismissed()) {
        m_contentViewController->setShowingDocumentInfoBar(false);
        return;
    }
    if (kind != bar->documentInfoBarType()) {
        const InfoBarTexts texts = textsForKind(kind);
        const QString detail = kit::localized(QString::fromUtf8(texts.detail));
        bar->loadViewIfNeeded();
        if (bar->actionButton()) {
            bar->actionButton()->setTitle(kit::localized(QString::fromUtf8(texts.action)));
            bar->actionButton()->setHidden(false);
        }
        bar->setExplanation(kit::localized(QString::fromUtf8(texts.explanation)));
        bar->view()->setToolTip(detail);
        if (bar->dismissButton())
            bar->dismissButton()->setHidden(!texts.dismissShown);
        if (bar->infoButton())
            bar->infoButton()->setHidden(detail.isEmpty());
        if (kind == DocumentInfoBarType::LegacyReadOnlyFormat)
            bar->setDismissed(false);
        m_contentViewController->setShowingDocumentInfoBar(true);
    }
    bar->setDocumentInfoBarType(kind);
}

// --- Inspectors ---

void TLWindowController::makeInspectorRegistry() {
    m_inspectorRegistry = std::make_unique<TLInspectorRegistry>();
}

void TLWindowController::attachInspectorContainer(TLInspectorContainerViewController& container) {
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
    return m_inspectorRegistry ? m_inspectorRegistry->inspectorWidth() : 0;
}

void TLWindowController::inspectorRegistryWindowWillClose() {
    if (m_inspectorRegistry)
        m_inspectorRegistry->invalidate();
}

void TLWindowController::inspectorUpdated() {
    kit::SegmentedControl* control = m_styleToolbarSegmentedControl.data();
    if (!control)
        return;
    TLOutline* current = outline();
    const TLOutlineSupportedFeatures* features = current ? current->supportedFeatures().get() : nullptr;
    const bool styling = features && (features->supportsStyling() || features->supportsOnlyLimitedStyling());
    control->QWidget::setEnabled(current && current->isEditable() && styling);
}

// --- Appearance ---

void TLWindowController::tellStyleContextAppearance() {
    TLOutline* current = outline();
    if (!current || !current->styleContext() || !isWindowLoaded())
        return;
    current->styleContext()->setCurrentInspectedAppearanceIsDark(
        kit::isDarkAppearance(window()->effectiveAppearance()));
}

void TLWindowController::stylesOutlineDidChange(TLOutline* /*outline*/) {
    // The Styles tab follows the outline through the sidebar's own tab set-up.
}
