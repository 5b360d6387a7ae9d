/*
 * Builds the whole main menu from top to bottom and returns it with handles to the parts that are
 * worked on later. Items name their actions as strings ending in a colon, so a renamed handler
 * must be renamed here as well. Several items can share one action, and then a tag or a
 * represented object tells them apart. Some menus are left empty here and get their content from a
 * delegate, a controller or whoever holds the handle.
 */
#include "App/Application/TLMainMenu.h"

#include "App/Application/NamedStyleMenuController.h"

#include "App/Filters/FilterMenuController.h"
#include "App/Inspectors/TLHeadingController.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/Menu.h"

namespace {

// Titles keep their untranslated text, which names the item in shortcut archives in every language.
kit::MenuItemTitle tr(const char* text) {
    // The literals contain characters such as the ellipsis, so they are read as UTF-8. The pair
    // holds the translated title for display and the source text beside it.
    const QString source = QString::fromUtf8(text);
    return {kit::localized(source), source};
}

kit::Menu* addSubmenu(kit::Menu* parent, const kit::MenuItemTitle& title) {
    // The item that carries a submenu has an empty action. The new menu is attached before it is
    // returned, so callers fill a menu that is already in place.
    auto* item = parent->addItem(title, QString());
    auto* menu = new kit::Menu(title.title);
    item->setSubmenu(menu);
    return menu;
}

} // namespace

TLMainMenu TLMainMenu::make() {
    // The members are QPointers: they own nothing and turn null when their menu or item is
    // deleted, so check them before use once the menu may be gone.
    TLMainMenu m;
    m.mainMenu = new kit::Menu(QStringLiteral("Main Menu"));

    kit::Menu* app = addSubmenu(m.mainMenu, tr("Tandrel"));
    app->addItem(tr("About Tandrel"), QStringLiteral("showAboutPanel:"));
    app->addSeparatorItem();
    // Where no modifier mask is set, the key works with the item's default modifiers.
    app->addItem(tr("Settings…"), QStringLiteral("showPreferencesPanel:"), QStringLiteral(","));
    app->addSeparatorItem();
    app->addItem(tr("Quit Tandrel"), QStringLiteral("terminate:"), QStringLiteral("q"));

    m.fileMenu = addSubmenu(m.mainMenu, tr("File"));
    // Letter case separates shortcuts: "n" is New and "N" is New from Template, just as "s" and
    // "S" are Save and Save As. Keep the case when changing a key.
    m.fileMenu->addItem(tr("New"), QStringLiteral("newDocument:"), QStringLiteral("n"));
    m.fileMenu->addItem(tr("New from Template…"), QStringLiteral("newResourceBrowser:"), QStringLiteral("N"));
    m.fileMenu->addItem(tr("Open…"), QStringLiteral("openDocument:"), QStringLiteral("o"));
    // The submenu is created here, but its entries are the document controller's business.
    kit::DocumentController::makeRecentDocumentsMenu(addSubmenu(m.fileMenu, tr("Open Recent")));
    m.fileMenu->addSeparatorItem();
    m.fileMenu->addItem(tr("Close"), QStringLiteral("performClose:"), QStringLiteral("w"));
    m.fileMenu->addItem(tr("Save"), QStringLiteral("saveDocument:"), QStringLiteral("s"));
    m.fileMenu->addItem(tr("Save As…"), QStringLiteral("saveDocumentAs:"), QStringLiteral("S"));
    m.fileMenu->addItem(tr("Save as Template…"), QStringLiteral("saveDocumentAsTemplate:"));
    m.fileMenu->addItem(tr("Connected Folders…"), QStringLiteral("openConnectedFoldersWindow:"));
    m.fileMenu->addItem(tr("Export…"), QStringLiteral("saveDocumentTo:"), QStringLiteral("E"));
    m.fileMenu->addItem(tr("Revert to Saved"), QStringLiteral("revertDocumentToSaved:"));
    m.fileMenu->addSeparatorItem();
    m.shareMenuItem = m.fileMenu->addItem(tr("Share"), QString());
    // Share opens an empty submenu instead of sending an action; its handle is kept so that the
    // submenu can be filled later.
    m.shareMenuItem->setSubmenu(new kit::Menu(tr("Share")));
    // Kept as a handle, unlike the three collaboration items after it, which are reached only
    // through their actions.
    m.collaborateMenuItem = m.fileMenu->addItem(tr("Collaborate…"), QStringLiteral("beginGroupActivity:"));
    m.fileMenu->addItem(tr("Start Collaboration Server"), QStringLiteral("collaborationBeginServer:"));
    m.fileMenu->addItem(tr("Copy Collaboration Link"), QStringLiteral("collaborationCopyServerURL:"));
    m.fileMenu->addItem(tr("Join as Local Client"), QStringLiteral("collaborationAddLocalClient:"));
    m.fileMenu->addSeparatorItem();
    m.fileMenu->addItem(tr("Page Setup…"), QStringLiteral("runPageLayout:"), QStringLiteral("P"));
    m.fileMenu->addItem(tr("Print…"), QStringLiteral("printDocument:"), QStringLiteral("p"));

    kit::Menu* edit = addSubmenu(m.mainMenu, tr("Edit"));
    edit->addItem(tr("Undo"), QStringLiteral("undo:"), QStringLiteral("z"));
    edit->addItem(tr("Redo"), QStringLiteral("redo:"), QStringLiteral("Z"));
    edit->addSeparatorItem();
    edit->addItem(tr("Cut"), QStringLiteral("cut:"), QStringLiteral("x"));
    edit->addItem(tr("Copy"), QStringLiteral("copy:"), QStringLiteral("c"));
    edit->addItem(tr("Paste"), QStringLiteral("paste:"), QStringLiteral("v"));
    edit->addItem(tr("Select All"), QStringLiteral("selectAll:"), QStringLiteral("a"));
    edit->addSeparatorItem();
    // Find moves the focus to the search field, while Find and Replace brings up a separate panel,
    // which is why they have different actions and keys.
    edit->addItem(tr("Find"), QStringLiteral("focusOnSearch:"), QStringLiteral("f"));
    edit->addItem(tr("Find and Replace…"), QStringLiteral("orderFrontFindPanel:"), QStringLiteral("h"));
    edit->addItem(tr("Find Next"), QStringLiteral("findNext:"), QStringLiteral("g"));
    edit->addItem(tr("Find Previous"), QStringLiteral("findPrevious:"), QStringLiteral("G"));
    edit->addItem(tr("Check Spelling"), QStringLiteral("checkSpelling:"), QStringLiteral(";"));
    // Typed into the cell being edited, in the user's date and time formats.
    kit::Menu* insert = addSubmenu(edit, tr("Insert"));
    insert->addItem(tr("Short Date"), QStringLiteral("insertShortDate:"));
    insert->addItem(tr("Long Date"), QStringLiteral("insertLongDate:"));
    insert->addItem(tr("Time"), QStringLiteral("insertTime:"));
    insert->addItem(tr("Short Date and Time"), QStringLiteral("insertShortDateAndTime:"));
    insert->addItem(tr("Long Date and Time"), QStringLiteral("insertLongDateAndTime:"));
    edit->addSeparatorItem();
    // These three items are stored so that they can be reached without searching the menu by
    // title, which would break under translation.
    m.linkBackEditMenuItem = edit->addItem(tr("Edit LinkBack Item"), QStringLiteral("linkBackEdit:"));
    m.linkBackBreakMenuItem = edit->addItem(tr("Break LinkBack"), QStringLiteral("linkBackBreak:"));
    m.clearStylesMenuItem = edit->addItem(tr("Clear Styles"), QStringLiteral("clearStyles:"));

    edit->addItem(tr("Copy Legacy Link"), QStringLiteral("copyAsLegacyLink:"));
    edit->addSeparatorItem();
    edit->addItem(tr("Start Audio Recording"), QStringLiteral("startStopAudioRecording:"));
    edit->addItem(tr("Pause Audio Recording"), QStringLiteral("toggleRecordingPaused:"));

    kit::Menu* view = addSubmenu(m.mainMenu, tr("View"));
    m.showColumnsMenu = addSubmenu(view, tr("Columns"));
    m.showColumnsMenu->addItem(tr("Show All Columns"), QStringLiteral("showAllColumns:"));
    m.showColumnsMenu->addItem(tr("Hide Columns"), QStringLiteral("hideColumns:"));
    // The separator closes the fixed part, so columns appended through showColumnsMenu come below
    // it.
    m.showColumnsMenu->addSeparatorItem();
    view->addItem(tr("Add Column"), QStringLiteral("addColumn:"));
    view->addItem(tr("Remove Column"), QStringLiteral("removeColumn:"));
    kit::Menu* header = addSubmenu(view, tr("Column Header"));
    // The position in this array is the mode sent with the action: 0 shows the header, 1 hides it,
    // 2 makes it automatic. Add new modes at the end and raise the loop's limit with them.
    const char* modes[] = {"Show Column Header", "Hide Column Header", "Show Column Header Automatically"};
    for (int tag = 0; tag < 3; ++tag)
        header->addItem(tr(modes[tag]), QStringLiteral("setColumnHeaderMode:"))->setTag(tag);
    view->addItem(tr("Autosize Topic"), QStringLiteral("toggleAutosizeTopic:"));
    view->addSeparatorItem();
    // Both sort menus start empty and are reached through their handles.
    m.keepSortedMenu = addSubmenu(view, tr("Keep Sorted"));
    m.sortOnceMenu = addSubmenu(view, tr("Sort Once"));
    view->addSeparatorItem();
    view->addItem(tr("Typewriter Mode"), QStringLiteral("toggleTypewriterMode:"));
    view->addSeparatorItem();
    // Titles follow the selection when the menu opens.
    view->addItem(tr("Edit Note"), QStringLiteral("toggleEditingNote:"));
    view->addItem(tr("Show Note"), QStringLiteral("toggleNoteVisibility:"));
    view->addItem(tr("Show All Notes"), QStringLiteral("toggleAllNoteVisibility:"));
    view->addItem(tr("Notes Inline"), QStringLiteral("displayNotesInline:"));
    view->addItem(tr("Notes in Pane"), QStringLiteral("displayNotesInPane:"));
    view->addSeparatorItem();
    // Titled by their validators as the window's state says ("Hide Sidebar", "Show Inspectors"...).
    view->addItem(tr("Show Sidebar"), QStringLiteral("toggleSidebarVisibility:"));
    view->addItem(tr("Show Inspector"), QStringLiteral("toggleInspectorPanel:"));
    view->addItem(tr("Show Toolbar"), QStringLiteral("toggleDocumentToolbarShown:"));
    view->addItem(tr("Create Document-Specific Toolbar"), QStringLiteral("toggleDocumentSpecificToolbar:"));
    view->addSeparatorItem();
    // Tags are the sidebar tabs' tags.
    const char* const tabs[] = {"Sections", "Styles", "Filters", "Batch Find"};
    // One action serves all four tabs and the index picks one: Sections is 0, Styles 1, Filters 2
    // and Batch Find 3. Reordering the titles alone would make each item open another tab.
    for (int tag = 0; tag < 4; ++tag)
        view->addItem(tr(tabs[tag]), QStringLiteral("showSidebarTab:"))->setTag(tag);
    view->addSeparatorItem();
    view->addItem(tr("Zoom In"), QStringLiteral("zoomIn:"), QStringLiteral("+"));
    view->addItem(tr("Zoom Out"), QStringLiteral("zoomOut:"), QStringLiteral("-"));
    view->addItem(tr("Actual Size"), QStringLiteral("zoomToActualSize:"), QStringLiteral("0"));
    view->addSeparatorItem();
    // Titled "Exit Full Screen" by the window while it is full screen.
    // F11, the desktop's full-screen key.
    view->addItem(tr("Enter Full Screen"), QStringLiteral("toggleFullScreen:"), QString(QChar(0xF70E)))
        ->setKeyEquivalentModifierMask({});
    view->addSeparatorItem();
    // Control-Shift arrows: the common desktops keep Control-Alt arrows for switching workspaces.
    const QString down(QChar(0xF701)), up(QChar(0xF700));
    // The mask replaces the item's default, so Control has to be named along with Shift. The
    // full-screen item above passes an empty mask for the same reason, to let its key work alone.
    view->addItem(tr("Expand Completely"), QStringLiteral("expandSelectionCompletely:"), down)
        ->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::ShiftModifier);
    view->addItem(tr("Collapse Completely"), QStringLiteral("collapseSelectionCompletely:"), up)
        ->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::ShiftModifier);
    // These two act on the whole outline and have no key, unlike the pair above, which acts on the
    // selection.
    view->addItem(tr("Expand All"), QStringLiteral("expandAll:"));
    view->addItem(tr("Collapse All"), QStringLiteral("collapseAll:"));

    kit::Menu* format = addSubmenu(m.mainMenu, tr("Format"));
    // The tags name the trait the outline view gives or takes away.
    m.fontMenu = addSubmenu(format, tr("Font"));
    // Bold and Italic send the same action; without its tag an item would not say which trait it
    // means.
    m.fontMenu->addItem(tr("Bold"), QStringLiteral("addFontTrait:"), QStringLiteral("b"))
        ->setTag(TLOutlineView::BoldFontTrait);
    m.fontMenu->addItem(tr("Italic"), QStringLiteral("addFontTrait:"), QStringLiteral("i"))
        ->setTag(TLOutlineView::ItalicFontTrait);
    kit::Menu* styles = addSubmenu(format, tr("Styles"));
    // No style items are added here; the list is left to the delegate, which is given the menu it
    // serves.
    styles->setDelegate(new NamedStyleMenuController(styles));
    m.rowNumberingMenu = addSubmenu(format, tr("Row Numbering"));
    // The controller is built on the menu, so rowNumberingMenu has to be set first.
    m.headingController = new TLHeadingController(m.rowNumberingMenu);
    format->addSeparatorItem();
    format->addItem(tr("Apply a New Theme…"), QStringLiteral("chooseTemplateThemeForDocument:"));

    m.filtersMenu = addSubmenu(m.mainMenu, tr("Filters"));
    // Filled each time it opens; filled once now so that it never opens empty.
    auto* filterMenuController = new FilterMenuController(m.filtersMenu);
    m.filtersMenu->setDelegate(filterMenuController);
    // Called directly, with the same object that serves as the delegate, so the first filling and
    // the later ones run the same code.
    filterMenuController->menuNeedsUpdate(*m.filtersMenu);

    m.windowsMenu = addSubmenu(m.mainMenu, tr("Window"));
    m.windowsMenu->addItem(tr("Minimize"), QStringLiteral("performMiniaturize:"), QStringLiteral("m"));
    m.windowsMenu->addSeparatorItem();
    // Titled by the window when the menu opens; holding Alt offers a tab where the item offers a window, or the
    // other way round.
    kit::MenuItem* newWindow = m.windowsMenu->addItem(tr("New Window"), QStringLiteral("newWindow:"));
    newWindow->setKeyEquivalentModifierMask(Qt::NoModifier);
    kit::MenuItem* newTab = m.windowsMenu->addItem(tr("New Tab"), QStringLiteral("newWindow:"));
    newTab->setAlternate(true);
    newTab->setKeyEquivalentModifierMask(Qt::AltModifier);
    m.windowsMenu->addItem(tr("Zoom"), QStringLiteral("performZoom:"));
    m.windowsMenu->addSeparatorItem();
    m.windowsMenu->addItem(tr("Keyboard Shortcuts"), QStringLiteral("editKeyboardShortcuts:"));

    kit::Menu* help = addSubmenu(m.mainMenu, tr("Help"));
    help->addItem(tr("Tandrel Help"), QStringLiteral("showHelp:"), QStringLiteral("?"));
    help->addItem(tr("Show Intro"), QStringLiteral("showIntro:"));
    kit::MenuItem* welcome = help->addItem(tr("Welcome"), QStringLiteral("_showDocumentNamed:"));
    // The document is named by the represented object, not the title. The title is translated,
    // while this string stays "Welcome" in every language and must match the name the action looks
    // for.
    welcome->setRepresentedObject(QStringLiteral("Welcome"));
    help->addItem(tr("Release Notes"), QStringLiteral("showReleaseNotes:"));
    help->addItem(tr("Send Feedback…"), QStringLiteral("sendFeedback:"));
    help->addSeparatorItem();
    // Added last and without an action, it marks the place for plug-in help at the end of the
    // menu, below the separator.
    m.pluginHelpPlaceholderMenuItem = help->addItem(tr("Plug-In Help"), QString());
    // Nothing here keeps hold of mainMenu, so dropping the result without deleting that menu would
    // leak it.
    return m;
}
