// The document's windows: making them from the editor states, finding them, restoring the script console,
// validating the document's commands and duplicating into the native format.

#include "App/Documents/TLDocument.h"

#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLSidebarViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskBase/VBErrors.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/Window.h"

#include <QLoggingCategory>

#include <any>

namespace {

Q_LOGGING_CATEGORY(lcDocumentWindows, "tandrel.app.document.windows")

// The scene's root: a controller this document then owns (through its Qt parent), or one shared with the scene.
TLWindowController* adoptWindowController(std::any& root, QObject* owner) {
    // The pointer form of any_cast gives null instead of throwing when the scene's root holds
    // another type. The stored type must be exactly TLWindowController*.
    if (auto* raw = std::any_cast<TLWindowController*>(&root)) {
        // A controller that already has a parent keeps it. removeWindowController later compares
        // parents to tell which controllers it has to delete.
        if (*raw && !(*raw)->parent())
            (*raw)->setParent(owner);
        return *raw;
    }
    return nullptr;
}

// The native form an older-format type is duplicated into; empty when the type stays.
QString nativeTypeForDuplicateOf(const QString& type) {
    // Templates become packages whatever their older form was. Among documents a package stays a
    // package and a flat file stays flat.
    if (TLUTI::isTL3TemplateType(type))
        return TLUTI::tltemplatePackage();
    if (TLUTI::isTL3PackageDocumentType(type))
        return TLUTI::tloutlinePackage();
    if (TLUTI::isTL3FlatDocumentType(type))
        return TLUTI::tloutline();
    return {};
}

} // namespace

// --- Making the windows ---

void TLDocument::makeWindowControllers() {
    // Makes one window for each imported editor state and then uses the list up. The steps in the
    // loop depend on their order, because setting up a window and clearing flags both mark the
    // state as changed.
    TLOutline* outline = this->outline();
    if (!outline)
        return; // closed
    // Editing is only ever switched off here; a document outside viewing mode keeps the outline's
    // current setting.
    if (isInViewingMode())
        outline->setIsEditable(false);
    // A file that stored no view state still opens in a window.
    if (m_importedEditorStates.isEmpty()) {
        // The new-document flag makes this state count as opened clean in the loop below, whether
        // or not the document has a file.
        auto editorState = std::make_shared<TLEditorState>(undoManager());
        editorState->setIsNewDocument(true);
        outline->baseSchema()->assignDefaultColumnOrderingWithEditorState(editorState.get());
        // A file opened without view state is not changed by getting one.
        if (!fileURL().isEmpty())
            editorState->setIsDirty(false);
        m_importedEditorStates = {editorState};
    }

    // The scene has to be registered before loadScene can find it by name.
    TLWindowController::registerDocumentWindowScene();
    const QString scene = TLWindowController::documentWindowSceneName();
    // The loop runs over its own copy of the list, so a change to the member while windows are
    // being set up can't disturb the iteration.
    const QList<std::shared_ptr<TLEditorState>> editorStates = m_importedEditorStates;
    for (const auto& editorState : editorStates) {
        // What the window writes back while it sets itself up is not an edit of a file just opened, nor of a new
        // document that nobody has touched yet.
        const bool openedClean = (!fileURL().isEmpty() && !editorState->isDirty()) || editorState->isNewDocument();
        // Stays null if the scene fails to load. The steps that need a window are then skipped,
        // while the state's flags are still brought in order.
        TLWindowController* controller = nullptr;
        // loadScene is given no editor state, so the state is put in place around the call for the
        // controller being created. The lambda writes to locals by reference, and the code after
        // it relies on its having run by then.
        TLWindowController::withInstantiationEditorState(editorState, [&] {
            kit::Error error;
            std::any root = kit::loadScene(scene, {}, &error);
            controller = adoptWindowController(root, windowControllerOwner());
            if (!controller)
                qCWarning(lcDocumentWindows) << "no document window from" << scene << error;
        });
        // Added before the feature update below, so the document already knows the window when its
        // parts are adjusted.
        if (controller)
            addWindowController(controller);
        // Must come after openedClean was computed, which reads this flag, and before the dirty
        // flag is reset, since clearing it marks the state dirty again.
        if (editorState->isNewDocument()) // the model counts every change as a view change
            editorState->setIsNewDocument(false);
        // The focus was set before this window existed, so it is announced again now that the
        // window can react to it.
        if (!editorState->focusedItemIDs().isEmpty())
            kit::NotificationCenter::defaultCenter().post(TLEditorStateFocusedItemIDsDidChangeNotification,
                                                          editorState.get());
        if (controller)
            controller->updateForSupportedFeatures(outline->supportedFeatures().get());
        // A file whose state was clean on arrival ends clean, whatever the set-up wrote. A state
        // that arrived dirty, and isn't new, skips this and keeps its unsaved change.
        if (openedClean) {
            editorState->setIsDirty(false);
            // The title took the window's set-up for an edit.
            if (controller)
                controller->synchronizeWindowTitleWithDocumentName();
        }
    }
    // The states belong to their windows now. Calling this method again without new imports would
    // take the default-state path above.
    m_importedEditorStates.clear();
}

QList<TLWindowController*> TLDocument::tlWindowControllers() const {
    return orderedWindowControllersOfClass<TLWindowController>();
}

TLWindowController* TLDocument::windowController() const {
    return frontWindowControllerOfClass<TLWindowController>();
}

// Created on first use. As Qt parent of the adopted controllers it deletes those still left when
// it is destroyed itself.
QObject* TLDocument::windowControllerOwner() {
    if (!m_windowControllerOwner)
        m_windowControllerOwner = std::make_unique<QObject>();
    return m_windowControllerOwner.get();
}

// Controllers of other classes, such as a console's, get only the base class's treatment. The
// sidebar tabs are refreshed just for outlines whose features include a sidebar.
void TLDocument::addWindowController(kit::WindowController* controller) {
    TLOutlineDocument::addWindowController(controller);
    auto* window = dynamic_cast<TLWindowController*>(controller);
    if (!window)
        return;
    TLOutline* outline = window->outline();
    if (outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsSidebar()) {
        if (TLSidebarViewController* sidebar = window->sidebarViewController())
            sidebar->updateTabs();
    }
}

// A controller with another parent is left to that parent. deleteLater puts the deletion off until
// control returns to the event loop, so callers still on the stack can finish using the
// controller.
void TLDocument::removeWindowController(kit::WindowController* controller) {
    TLOutlineDocument::removeWindowController(controller);
    // A controller this document made goes once it has left, unless a revert keeps its window up for a while.
    if (controller && m_windowControllerOwner && controller->parent() == m_windowControllerOwner.get() &&
        !m_revertingControllers.contains(QPointer<kit::WindowController>(controller)))
        controller->deleteLater();
}

// Beeps when the outline can't be edited, and does nothing when there is no front window or tree
// yet.
void TLDocument::editFirstRow() {
    if (!isOutlineEditable()) {
        if (kit::Application::exists())
            kit::Application::shared().beep();
        return;
    }
    TLWindowController* front = windowController();
    TLOutlineView* outlineView = front ? front->outlineView() : nullptr;
    if (!outlineView || !outlineView->treeController())
        return;
    TLItemTreeController* tree = outlineView->treeController();
    TLItemTreeNode* node = tree->firstSelectableNode();
    TLOutline* blank = outline();
    // A row is made only if the root has no children at all. When rows exist but none can be
    // selected, nothing is added and the method ends at the row check.
    if (!node && blank && blank->rootItem()->countOfChildren() == 0) {
        // A blank outline gets the row to type into; making it is not an edit the user could undo.
        kit::UndoManager* undo = blank->undoManager();
        // Registration must be enabled again right after the insertion, or later edits would be
        // missing from the undo history. Both calls are skipped when the outline has no undo
        // manager.
        if (undo)
            undo->disableUndoRegistration();
        TLItem* first = blank->rootItem()->makeChildAtIndex(0);
        if (undo)
            undo->enableUndoRegistration();
        node = first ? tree->nodeForObject(first) : nullptr;
    }
    // A row that couldn't be made or isn't shown in the view gives a negative number, and no
    // editing starts.
    const int row = node ? outlineView->rowForNode(node) : -1;
    if (row < 0)
        return;
    outlineView->editRow(row, outlineView->firstEditableColumnInRow(row));
}

// The front window does the opening. Without one the answer is false and error is left as the
// caller passed it.
bool TLDocument::openDocumentURL(const QUrl& url, kit::Error* error) {
    TLWindowController* front = windowController();
    if (!front)
        return false;
    front->showWindow(nullptr);
    return front->openDocumentURL(url, error);
}

// --- Restoration and the script console ---

void TLDocument::restoreDocumentWindowWithIdentifier(
    const QString& identifier, const QVariantMap& state,
    std::function<void(kit::Window* window, const kit::Error& error)> completion) {
    // Any other window belongs to the base class. The completion is moved into that call, so this
    // branch has to return without using it again.
    if (identifier != ConsoleWindowController::Identifier) {
        TLOutlineDocument::restoreDocumentWindowWithIdentifier(identifier, state, std::move(completion));
        return;
    }
    // The completion gets either a window with a null error or a null window with the cancelled
    // error.
    ConsoleWindowController* console = ConsoleWindowController::scriptConsoleWithDocument(*this);
    kit::Window* window = console ? console->window() : nullptr;
    kit::Error error;
    // Cancelled, so that the platform reports nothing.
    if (!window)
        VBWrapUnderlyingError(&error, kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled, QString());
    if (completion)
        completion(window, error);
}

QList<kit::Window*> TLDocument::restorableWindows() const {
    // The console is added only while it is on screen, so a closed one isn't brought back. Whether
    // its window is loaded is tested before that window is used.
    QList<kit::Window*> windows = TLOutlineDocument::restorableWindows();
    if (m_consoleWindowController && m_consoleWindowController->isWindowLoaded() &&
        m_consoleWindowController->window()->isVisible())
        windows.append(m_consoleWindowController->window());
    return windows;
}

// The document owns the console; assigning a new one destroys the old, and passing null just drops
// it.
void TLDocument::setConsoleWindowController(std::unique_ptr<ConsoleWindowController> console) {
    m_consoleWindowController = std::move(console);
}

void TLDocument::showScriptConsole(QObject* sender) {
    if (ConsoleWindowController* console = ConsoleWindowController::scriptConsoleWithDocument(*this))
        console->showWindow(sender);
}

// Compares object identity, so another open document gives false even while a recording is
// running. Validation uses this for the menu titles and for the pause command.
bool TLDocument::isRecordingDocument() const {
    TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    return controller && controller->recordingDocument().get() == this;
}

// --- Validation ---

bool TLDocument::validateUserInterfaceItem(kit::UserInterfaceItem& item) {
    // Besides answering whether a command is enabled, this rewrites the titles of the recording
    // items. Items that aren't menu items get only the answer.
    const QString action = item.action();
    kit::MenuItem* menuItem = item.itemKind() == kit::UserInterfaceItem::Kind::MenuItem
                                  ? qobject_cast<kit::MenuItem*>(item.itemObject())
                                  : nullptr;
    // Null once the document has no outline, so each use below tests it first.
    const TLOutlineSupportedFeatures* features = outline() ? outline()->supportedFeatures().get() : nullptr;
    const bool editable = isOutlineEditable();

    // The title is set before the checks, so it is right even when the item ends up disabled.
    // Starting or stopping needs support in the format, an editable outline and a recording
    // device.
    if (action == QLatin1String("startStopAudioRecording:")) {
        if (menuItem)
            menuItem->setTitle(kit::localized(isRecordingDocument() ? QStringLiteral("End Audio Recording")
                                                                    : QStringLiteral("Start Audio Recording")));
        TLDocumentController* controller = TLDocumentController::sharedDocumentController();
        return features && features->supportsAudioRecording() && editable && controller &&
               controller->isRecordingDeviceAvailable();
    }
    if (action == QLatin1String("toggleRecordingPaused:")) {
        if (menuItem)
            menuItem->setTitle(kit::localized(recordingPaused() ? QStringLiteral("Resume Audio Recording")
                                                                : QStringLiteral("Pause Audio Recording")));
        return isRecordingDocument();
    }
    // The base class must agree first. A document that can't be edited still gets this command if
    // it is already encrypted.
    if (action == QLatin1String("encryptDocument:"))
        return TLOutlineDocument::validateUserInterfaceItem(item) && (editable || isEncrypted());
    // This command and saveDocument: are decided here alone, without asking the base class.
    if (action == QLatin1String("chooseTemplateThemeForDocument:"))
        return editable && features && features->supportsTheming();
    if (action == QLatin1String("saveDocument:"))
        return editable && canSaveDocumentNow();
    return TLOutlineDocument::validateUserInterfaceItem(item);
}

// --- Duplicate ---

std::shared_ptr<kit::Document> TLDocument::duplicateAndReturnError(kit::Error* error) {
    // The copy opens with the windows as they are now.
    _updateSavingEditorStates();
    std::shared_ptr<kit::Document> copy = TLOutlineDocument::duplicateAndReturnError(error);
    auto duplicate = std::dynamic_pointer_cast<TLDocument>(copy);
    // A failed copy or one of another class goes back unchanged; error is whatever the base class
    // left in it.
    if (!duplicate)
        return copy;
    const QString nativeType = nativeTypeForDuplicateOf(duplicate->fileType());
    // A type with no older format behind it needs no conversion, and the copy is finished.
    if (nativeType.isEmpty())
        return copy;
    // Only the copy changes type; the original keeps its older format. The type and the features
    // are set before the window is touched, because the updates below draw on them.
    duplicate->setFileType(nativeType);
    if (TLOutline* outline = duplicate->outline())
        outline->setSupportedFeatures(TLOutlineSupportedFeatures::tloutlineSupportedFeatures());
    // A window already made for the copy was built for the older format's features, so its
    // explanation bar, inspector, sidebar and toolbar are each brought up to date. A copy without
    // a window skips this.
    if (TLWindowController* front = duplicate->windowController()) {
        const TLOutlineSupportedFeatures* features =
            duplicate->outline() ? duplicate->outline()->supportedFeatures().get() : nullptr;
        front->updateExplanationBar();
        front->updateInspectorTabs();
        if (TLSidebarViewController* sidebar = front->sidebarViewController())
            sidebar->updateTabs();
        front->reloadToolbarWithSupportedFeatures(features);
    }
    return copy;
}
