/*
 * Carries a save from the request to a panel set up with a folder, a list of formats and a chosen
 * type. runModalSavePanel records the operation and sends template and clipping saves to a sheet,
 * the rest to the base class's panel. prepareSavePanel reads that recorded operation, picks a
 * starting type and fills the accessory view. When the user picks another format, the accessory
 * calls back here and the new type is put on the panel, which is held only weakly. The default
 * save folder lives in a preference that these steps read and update.
 */
#include "App/Documents/TLDocument.h"

#include "App/Application/TLController.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/TLSavePanelAccessoryView.h"
#include "Frameworks/TLModel/TLRTFExportStyle.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Frameworks/VeskUI/VUIErrorReporting.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Kit/ErrorRecovery.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SavePanel.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSaveDirectoryKey = QStringLiteral("TLSaveDirectory");

// The platform's answer counts only when it is non-empty and came without an error. The fallback
// path is built from the home folder and not tested for existence; prepareSavePanel makes that
// test before it uses a folder.
QString defaultSaveFolder() {
    kit::Error error;
    const QString documents = kit::FileSystem::documentsDirectory(&error);
    if (!documents.isEmpty() && error.isNull())
        return documents;
    return QDir::homePath() + QStringLiteral("/Documents");
}

// The static is set on the first call, so the default folder is worked out once and the same
// preference object serves later calls. The shared pointer keeps it alive behind the returned
// reference.
VFPreference& saveDirectoryPreference() {
    static const std::shared_ptr<VFPreference> preference =
        VFPreference::preferenceForKey(kSaveDirectoryKey, defaultSaveFolder());
    return *preference;
}

} // namespace

// --- Default save directory ---

QString TLDocument::defaultSaveDirectory() {
    return saveDirectoryPreference().stringValue();
}

void TLDocument::setDefaultSaveDirectory(const QString& path) {
    // Null and empty differ here: QString() restores the default, while a non-null empty string is
    // stored as the value. prepareSavePanel then sees an empty folder and leaves the panel's
    // directory alone.
    if (path.isNull())
        saveDirectoryPreference().restoreDefaultValue();
    else
        saveDirectoryPreference().setStringValue(path);
}

// --- Missing templates folder ---

kit::Error TLDocument::missingTemplateFolderError() {
    // The order matters: attemptRecoveryFromError gets the index into this list, so the connect
    // option must stay at 0. Being static, the titles are localized once, on the first call.
    static const QStringList options = {kit::localized(QStringLiteral("Connect Folder…")), VACancel()};
    kit::Error error(QStringLiteral("com.veskgroup.framework.Tandrel.TLDocument"), 1);
    error.setLocalizedDescription(kit::localized(QStringLiteral("No templates folder.")));
    error.setLocalizedRecoverySuggestion(kit::localized(QStringLiteral(
        "To save your custom template, you need to designate a Connected Folder to use for templates.")));
    error.setUserInfoValue(kit::LocalizedRecoveryOptionsKey, options);
    error.setUserInfoValue(VUIShouldOfferToReportErrorUserInfoKey, false);
    kit::setRecoveryAttempter(error, &MissingTemplateFolderErrorRecoveryAttempter::attemptRecoveryFromError);
    return error;
}

bool MissingTemplateFolderErrorRecoveryAttempter::attemptRecoveryFromError(const kit::Error&, int optionIndex) {
    // Later, so the error sheet is gone before the window comes up.
    if (optionIndex == 0)
        kit::runOnMainAsync([] { TLController::openConnectedFoldersWindow(VUIConnectedFolderUse::Templates); });
    // Both choices count as handled. For option 0 this returns before the folders window has
    // opened, and for Cancel nothing else happens.
    return true;
}

// --- Running the panel ---

void TLDocument::runModalSavePanel(kit::SaveOperation operation,
                                   std::function<void(kit::Document& document, bool didSave)> didSave) {
    // Set before the branch, because prepareSavePanel takes no operation argument and reads this
    // field instead.
    m_saveOperation = operation;
    // Templates and clippings go to folders the program knows, chosen on a sheet of their own.
    if (shouldSaveAsTemplate() || m_savingAsClippingFile) {
        runPredeterminedSaveLocationSheet(std::move(didSave));
        return;
    }
    // The folder of an existing file becomes the default for documents without one: saving
    // /work/notes/plan.x makes it /work/notes. This happens before the panel runs, so it holds
    // even if the user cancels. An untitled document leaves the preference as it was.
    const QString path = fileURL().isEmpty() ? QString() : fileURL().toLocalFile();
    if (!path.isEmpty())
        setDefaultSaveDirectory(kit::Paths::deletingLastPathComponent(path));
    TLRTFExportStyle::defaultStyle(); // the shared export style exists before an RTF export is chosen
    // True for Save and SaveAs, false for SaveTo. It must be set before the panel is prepared,
    // since the display names are asked for while the accessory's pop-up is being filled.
    m_normalSaveOperation = operation == kit::SaveOperation::Save || operation == kit::SaveOperation::SaveAs;
    try {
        TLOutlineDocument::runModalSavePanel(operation, std::move(didSave));
    } catch (...) {
        // The two flags hold for one run of the panel. An exception has to clear them as well, or
        // the next save would start as a template save or with the wrong display names.
        m_normalSaveOperation = false;
        m_savingAsTemplate = false;
        throw;
    }
    m_normalSaveOperation = false;
    m_savingAsTemplate = false;
}

bool TLDocument::prepareSavePanel(kit::SavePanel& panel) {
    // A refusal by the base class ends the set-up before the panel, m_savePanel or the remembered
    // type is touched.
    if (!TLOutlineDocument::prepareSavePanel(panel))
        return false;
    panel.setAllowsOtherFileTypes(true);
    const TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    const QString defaultType = controller ? controller->defaultType() : TLUTI::tloutlinePackage();
    const QString defaultTemplateType = controller ? controller->defaultTemplateType() : TLUTI::tltemplatePackage();

    // The starting type is tried in this order: the template type for a template save or the last
    // exported type for SaveTo, then the document's own type, then the default. A SaveTo with no
    // earlier export therefore begins with the document's own type.
    QString preferred;
    if (shouldSaveAsTemplate())
        preferred = defaultTemplateType;
    else if (m_saveOperation == kit::SaveOperation::SaveTo)
        preferred = lastExportedType();
    const QStringList types = _writableTypesForSavePanelForSaveOperation(m_saveOperation);
    if (preferred.isEmpty())
        preferred = fileType();
    if (preferred.isEmpty())
        preferred = defaultType;
    // A type that can't be written in this operation is swapped for the package type of its
    // family, so a flat outline type becomes the outline package. If that isn't in the list
    // either, the first writable type is taken; value(0) gives a null string for an empty list
    // instead of failing.
    if (!types.contains(preferred)) {
        if (TLUTI::isTLOutlineDocumentType(preferred))
            preferred = TLUTI::tloutlinePackage();
        else if (TLUTI::isTLOutlineTemplateType(preferred))
            preferred = TLUTI::tltemplatePackage();
        else if (TLUTI::isTL3DocumentType(preferred))
            preferred = TLUTI::tl3Package();
        else if (TLUTI::isTL3TemplateType(preferred))
            preferred = TLUTI::tl3templatePackage();
        if (!types.contains(preferred))
            preferred = types.value(0);
    }

    QString selected = preferred;
    // The order of these calls counts. The delegate supplies the names that setFileTypes stores,
    // and the save operation decides the description text that setSelectedFileType writes. Without
    // an accessory the panel still runs, with the preferred type.
    if (TLSavePanelAccessoryView* accessory = TLSavePanelAccessoryView::accessoryView()) {
        accessory->setSaveOperationType(m_saveOperation);
        accessory->setDelegate(this);
        accessory->setFileTypeLabel(kit::localized(QStringLiteral("File Format:")));
        accessory->setFileTypes(types);
        accessory->setSelectedFileType(preferred);
        panel.setAccessoryView(accessory);
        selected = accessory->selectedFileType();
    }
    if (fileURL().isEmpty()) {
        // A document without a file starts in the default save folder.
        const QString folder = defaultSaveDirectory();
        // The stored folder may have been removed since it was saved, in which case the panel
        // keeps its own starting directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            panel.setDirectoryURL(QUrl::fromLocalFile(folder));
    }
    // A weak reference, so the document doesn't keep the panel alive after it closes.
    m_savePanel = panel.weak_from_this();
    // Needed here because setSelectedFileType doesn't notify the delegate; without this call the
    // panel would learn the type only after the user changed it.
    _setFileTypeFromLastRunSavePanel(selected, &panel);
    return true;
}

// --- The chosen type ---

void TLDocument::_setFileTypeFromLastRunSavePanel(const QString& type, kit::SavePanel* panel) {
    // Stored ahead of the checks, so the choice is remembered even when no panel is left to
    // update.
    m_fileTypeFromLastRunSavePanel = type;
    const QString extension = _fileExtensionForUTIs({type}, true);
    if (!panel || type.isEmpty())
        return;
    const kit::TypeIdentifierRegistry& registry = kit::TypeIdentifierRegistry::shared();
    if (registry.isDeclared(type)) {
        panel->setCurrentContentType(type);
        return;
    }
    // An undeclared type is retried without its last component, for example
    // "org.sample.outline.package" as "org.sample.outline". Testing for dot > 0 skips a type with
    // no dot (-1) and one that starts with its only dot (0), which would leave an empty string.
    const qsizetype dot = type.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString shorter = type.left(dot);
        if (registry.isDeclared(shorter)) {
            panel->setCurrentContentType(shorter);
            return;
        }
    }
    // The last resort looks up a declared type by file extension. If that finds nothing too, the
    // panel keeps the content type it had.
    const QString byExtension = extension.isEmpty() ? QString() : registry.typeForFilenameExtension(extension);
    if (!byExtension.isEmpty())
        panel->setCurrentContentType(byExtension);
}

// Returns the first extension found, in the order of the list. For each type the registry is asked
// before the plug-ins, and an empty string means that no type had one.
QString TLDocument::_fileExtensionForUTIs(const QStringList& types, bool checkPlugins) {
    const kit::TypeIdentifierRegistry& registry = kit::TypeIdentifierRegistry::shared();
    for (const QString& type : types) {
        QString extension = registry.preferredFilenameExtension(type);
        if (extension.isEmpty() && checkPlugins) {
            if (auto plugin = TLXSLPlugin::pluginWithIdentifier(type))
                extension = plugin->fileExtension();
        }
        if (!extension.isEmpty())
            return extension;
    }
    return {};
}

// --- The accessory's delegate ---

std::optional<QString> TLDocument::savePanelAccessoryViewDisplayNameForFileType(TLSavePanelAccessoryView& accessory,
                                                                                const QString& type) {
    Q_UNUSED(accessory);
    QString name = kit::DocumentController::shared().displayNameForType(type);
    if (name.isEmpty())
        name = type;
    // Exports and other operations show the full name; the short product titles are for Save and
    // SaveAs.
    if (!m_normalSaveOperation)
        return name;
    // The match is made on the displayed name, not on the type. If the bundle's entry for tl3()
    // equals the name found above, the result is "Tandrel 3", whichever type led to that name.
    const std::pair<QString, const char*> renames[] = {
        {TLUTI::tloutline(), "Tandrel"},
        {TLUTI::tltemplate(), "Tandrel Template"},
        {TLUTI::tl3(), "Tandrel 3"},
        {TLUTI::tl3template(), "Tandrel 3 Template"},
    };
    const auto bundle = kit::Bundle::mainBundle();
    for (const auto& [key, title] : renames) {
        // A missing entry answers its key, which is no name.
        const QString entry = bundle ? bundle->localizedString(key, QString(), QStringLiteral("InfoPlist")) : QString();
        if (!entry.isEmpty() && entry != key && entry == name)
            return kit::localized(QString::fromUtf8(title));
    }
    return name;
}

void TLDocument::savePanelAccessoryViewDidChangeFromFileType(TLSavePanelAccessoryView& accessory,
                                                             const QString& oldType, const QString& newType) {
    Q_UNUSED(accessory);
    Q_UNUSED(oldType);
    // Once the panel is gone this gives null, and the new type is still recorded.
    auto panel = m_savePanel.lock();
    _setFileTypeFromLastRunSavePanel(newType, panel.get());
}
