// New windows and tabs on the document, and the small helpers of document links.
#include "App/Window/TLWindowController.h"

#include "App/Application/TLController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/Window.h"
#include "Platform/Kit/WindowTabGroup.h"

#include <QLoggingCategory>

#include <any>

namespace {

Q_LOGGING_CATEGORY(lcNewWindow, "tandrel.app.window.new")

// How far a new window lies right of and below the one it came from.
constexpr int kNewWindowOffset = 50;

bool isAlternateMenuItem(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    return item && item->isAlternate();
}

// The view state a new window starts from: the window's, field by field, with its own column states.
std::shared_ptr<TLEditorState> copyOfEditorState(TLEditorState& from, const TLSchema* schema) {
    // The copy is a separate object, so later changes in either window's view state do not reach
    // the other. It shares the source's undo manager. A field added to TLEditorState must be added
    // here too if new windows are to inherit it.
    auto to = std::make_shared<TLEditorState>(from.undoManager());
    to->setBottomBarVisible(from.bottomBarVisible());
    to->setColumnHeaderDisplayMode(from.columnHeaderDisplayMode());
    to->setContinuousSpellCheckingEnabled(from.continuousSpellCheckingEnabled());
    to->setExpandedItemIDs(from.expandedItemIDs());
    to->setExpandedNoteItemIDs(from.expandedNoteItemIDs());
    to->setFindScope(from.findScope());
    to->setFindTerms(from.findTerms());
    to->setFocusedItemIDs(from.focusedItemIDs());
    to->setFoldedEditingEnabled(from.foldedEditingEnabled());
    to->setHideAttachmentTags(from.hideAttachmentTags());
    to->setInlineNotesSpanDocument(from.inlineNotesSpanDocument());
    to->setNoteHeight(from.noteHeight());
    to->setNoteExpanded(from.noteExpanded());
    to->setNotesDisplayedInline(from.notesDisplayedInline());
    to->setScaleForMac(from.scaleForMac());
    to->setOutlineColumnShouldAutosize(from.outlineColumnShouldAutosize());
    to->setToolbarVisible(from.toolbarVisible());
    to->setToolbarConfiguration(from.toolbarConfiguration());
    to->setUndoManager(from.undoManager());
    to->setScrollPosition(from.scrollPosition());
    to->setSelectedItemIDs(from.selectedItemIDs());
    to->setSelectedColumnIDs(from.selectedColumnIDs());
    to->setSelectedCharacterRange(from.selectedCharacterRange());
    to->setSidebarWidth(from.sidebarWidth());
    to->setSidebarVisible(from.sidebarVisible());
    to->setSelectedSidebarTab(from.selectedSidebarTab());
    to->setInspectorSidebarVisible(from.isInspectorSidebarVisible());
    to->setPreferredContentSize(from.preferredContentSize());
    // Column states are kept per column and are reached through the schema; without a schema the
    // copy keeps its own initial ones.
    if (schema) {
        for (const TLColumn::Ptr& column : schema->columns()) {
            // Both states are looked up by the same column, and the values are copied across one
            // at a time, so the two windows can then sort, size and hide columns independently.
            const TLColumnEditorState* source = from.editorStateForColumn(column.get());
            TLColumnEditorState* target = to->editorStateForColumn(column.get());
            target->setRank(source->rank());
            target->setSortOrder(source->sortOrder());
            target->setWidth(source->width());
            target->setHidden(source->hidden());
            target->setSummary(source->summary());
        }
    }
    return to;
}

} // namespace

void TLWindowController::addNewWindowCommands() {
    kit::Responder::addAction(QStringLiteral("newWindow:"), [this](QObject* sender) { newWindow(sender); });
    addValidator(derivedValidatorName(QStringLiteral("newWindow:"), kit::UserInterfaceItem::Kind::MenuItem),
                 [this](kit::UserInterfaceItem& item) {
                     auto* menuItem = qobject_cast<kit::MenuItem*>(item.itemObject());
                     // Only a menu item has a title to adjust; anything else under this validator
                     // is simply enabled.
                     return !menuItem || validateNewWindowMenuItem(*menuItem);
                 });
}

bool TLWindowController::newWindowPrefersToOpenTab() const {
    switch (kit::Window::userTabbingPreference()) {
    case kit::WindowUserTabbingPreference::Always:
        return true;
    case kit::WindowUserTabbingPreference::InFullScreen:
        // The in-full-screen preference asks for a tab only when the presentation options equal
        // the full-screen option exactly, without further options set.
        return kit::Application::shared().currentSystemPresentationOptions() ==
               kit::Application::FullScreenPresentationOption;
    case kit::WindowUserTabbingPreference::Manual:
        break;
    }
    return false;
}

bool TLWindowController::validateNewWindowMenuItem(kit::MenuItem& item) {
    // Being the alternate item reverses the preference. With tabs preferred, the plain item offers
    // a tab (true != false) and the alternate one a window (true != true). newWindow uses the same
    // comparison, so the title and the result agree.
    const bool tab = newWindowPrefersToOpenTab() != item.isAlternate();
    TLDocument* owner = document();
    const QString name = owner ? owner->displayName() : QString();
    item.setTitle(kit::localizedFormat(tab ? QStringLiteral("New Tab on \"%@\"") : QStringLiteral("New Window on \"%@\""),
                                       {name}));
    return true;
}

// Builds the copy of the view state first, then loads a controller from the scene with that state,
// and only then attaches it to the document. Returns null when there is no document or editor
// state, or when the scene yields no controller; in those cases the document gains nothing.
TLWindowController* TLWindowController::newWindow(QObject* sender) {
    TLDocument* owner = document();
    if (!owner || !m_editorState) {
        kit::Application::shared().beep();
        return nullptr;
    }
    const bool tab = newWindowPrefersToOpenTab() != isAlternateMenuItem(sender);
    // The scene has to be registered before loadScene below can find it by name.
    registerDocumentWindowScene();

    // What the window shows now, scroll position, selection and toolbar included, is what the new one starts from.
    if (m_contentViewController)
        m_contentViewController->documentWillSaveWithAutosaving(true);
    // Does nothing unless the document has its own toolbar. It must run before the copy, or the
    // new window would start from the toolbar as last recorded.
    recordDocumentToolbarConfiguration();
    TLOutline* current = outline();
    std::shared_ptr<TLEditorState> state =
        copyOfEditorState(*m_editorState, current ? current->baseSchema() : nullptr);

    TLWindowController* controller = nullptr;
    // The new window takes its editor state while it loads, and the scene loads the window at
    // once, so the loading has to happen inside this call.
    withInstantiationEditorState(state, [&] {
        kit::Error error;
        std::any root = kit::loadScene(documentWindowSceneName(), {}, &error);
        // The pointer form of any_cast gives null for an empty or differently typed result instead
        // of throwing, so every failure ends in the warning below.
        if (auto* made = std::any_cast<TLWindowController*>(&root))
            controller = *made;
        if (!controller)
            qCWarning(lcNewWindow) << "no document window from" << documentWindowSceneName() << error;
    });
    if (!controller)
        return nullptr;
    // The scene hands its controller over to the caller; the parent set here takes on its
    // lifetime.
    controller->setParent(owner->windowControllerOwner());
    owner->addWindowController(controller);

    kit::Window* made = controller->window();
    // Checking first avoids loading this controller's window merely to find a position.
    kit::Window* from = isWindowLoaded() ? window() : nullptr;
    if (tab && from) {
        // A tab takes its place in the existing window's group, so neither an origin nor
        // showWindow is used on this path.
        from->tabGroup()->addWindow(made);
    } else {
        made->tabGroup();
        // A window at (100, 80) gives a new one at (150, 130). Without a window to start from, the
        // offset itself is the position.
        const QPoint origin = from ? from->frame().topLeft() + QPoint(kNewWindowOffset, kNewWindowOffset)
                                   : QPoint(kNewWindowOffset, kNewWindowOffset);
        made->setFrameOrigin(origin);
        controller->showWindow(sender);
    }
    return controller;
}

bool TLWindowController::_handleUnsupportedURL(const QUrl& url, const QString& reason, kit::Error* error) {
    return TLController::_handleUnsupportedURL(url, reason, error);
}

bool TLWindowController::isSameValue(const QVariant& first, const QVariant& second) {
    // A null pointer stands for no object as an invalid value does.
    const auto isNone = [](const QVariant& value) {
        // A null counts as no object only for pointer types: an empty string held in a variant is
        // still a value and differs from an invalid variant.
        return !value.isValid() || value.typeId() == QMetaType::Nullptr ||
               ((value.metaType().flags() & QMetaType::IsPointer) && value.isNull());
    };
    // Two kinds of nothing are equal here even where QVariant's own comparison would tell them
    // apart, such as an invalid variant and a null pointer.
    if (isNone(first))
        return isNone(second);
    return first == second;
}
