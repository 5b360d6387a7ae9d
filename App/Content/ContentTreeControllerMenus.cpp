// The context menus of the outline view: the selected rows, a column header and a header's sort indicator. Only
// the commands some receiver takes appear; unavailable ones are left out rather than shown disabled.

#include "App/Content/ContentTreeController.h"

#include "App/Content/TLContentViewController.h"
#include "App/Content/TableColumn.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLRowLayout.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"

#include <algorithm>

namespace {

// The text in the source is itself the lookup key, so rewording a title here also changes which
// translation is found.
QString tr(const char* text) {
    return kit::localized(QString::fromUtf8(text));
}

// Appended only when some object would receive the action and its validation accepts the item.
kit::MenuItem* addValidatedMenuItem(kit::Menu* menu, kit::Responder* target, const QString& title,
                                    const QString& action) {
    // The item is built before it is known to be wanted, because both the search for a receiver
    // and the validation take it as an argument. The target has to be set first, so that
    // validation sees the finished item.
    auto* item = new kit::MenuItem(title, action, QString());
    item->setTarget(target);
    kit::Responder* receiver = kit::Application::shared().targetForAction(action, target, item);
    if (!receiver || !receiver->validateItem(*item)) {
        // A rejected item belongs to no menu yet, so it is freed here. The null result lets
        // callers see that the command is absent, as the two link items need.
        delete item;
        return nullptr;
    }
    return menu->addItem(item);
}

// Lets each group ask for a line without knowing whether the group before it produced any items.
// If Indent, Outdent, Group and Ungroup are all rejected, the requests before and after them still
// leave a single line, and a menu does not start with one.
void addSeparator(kit::Menu* menu) {
    if (menu->numberOfItems() > 0 && !menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem())
        menu->addSeparatorItem();
}

// Needed because addSeparator is called before it is known whether anything follows. The rows menu
// asks for a line after Collapse Completely, and that line is left hanging if no submenu or
// attachment item comes next.
void removeTrailingSeparators(kit::Menu* menu) {
    while (menu->numberOfItems() > 0 && menu->itemAtIndex(menu->numberOfItems() - 1)->isSeparatorItem())
        menu->removeItemAtIndex(menu->numberOfItems() - 1);
}

// The entry goes into the menu at once, even if the submenu gets no items later, so callers decide
// beforehand whether it is wanted.
kit::Menu* addSubmenu(kit::Menu* menu, const QString& title) {
    kit::MenuItem* item = menu->addItem(title, QString(), QString());
    auto* submenu = new kit::Menu(title);
    item->setSubmenu(submenu);
    return submenu;
}

} // namespace

// "None" may need a different translation for a status than for a summary, so the key names the
// context and differs from the text shown. Plain "None" is passed as the fallback, to keep a key
// like "None <status type>" out of the menu.
QString ContentTreeController::localizedNoneTitle(const QString& key) {
    const auto bundle = kit::Bundle::mainBundle();
    return bundle ? bundle->localizedString(key, QStringLiteral("None"), QStringLiteral("Localizable"))
                  : QStringLiteral("None");
}

// Builds a new menu on each call, for this controller's own view only. The rows passed in are
// ignored: the commands work on the view's selection. Editing commands are aimed at the view, link
// and focus commands at the content controller, and each is kept or dropped by
// addValidatedMenuItem, so the menu follows the current selection.
kit::Menu* ContentTreeController::outlineViewMenuForRows(TLOutlineView* view, const QList<TLItemTreeNode*>&) {
    TLOutlineView* own = outlineViewIfLoaded();
    TLOutline* o = outline();
    if (!own || view != own || !o)
        return nullptr;
    const auto& features = *o->supportedFeatures();
    TLWindowController* windowController = this->windowController();
    kit::Responder* content = windowController ? windowController->tlContentViewController() : nullptr;
    auto* menu = new kit::Menu;

    addValidatedMenuItem(menu, own, tr("Cut"), QStringLiteral("cut:"));
    addValidatedMenuItem(menu, own, tr("Copy"), QStringLiteral("copy:"));
    kit::MenuItem* veskLink = addValidatedMenuItem(menu, content, tr("Copy Vesk Link"), QStringLiteral("copyVeskLink:"));
    kit::MenuItem* legacyLink =
        addValidatedMenuItem(menu, content, tr("Copy Legacy Link"), QStringLiteral("copyAsLegacyLink:"));
    // The alternate stands in for the link item only; without it, it is an item of its own.
    if (legacyLink && veskLink) {
        // Holding Alt swaps the legacy link in for the link item, so the two take one place in the
        // menu.
        legacyLink->setAlternate(true);
        legacyLink->setKeyEquivalentModifierMask(Qt::AltModifier);
    }
    addValidatedMenuItem(menu, own, tr("Paste"), QStringLiteral("paste:"));
    if (features.supportsStyling()) {
        addSeparator(menu);
        addValidatedMenuItem(menu, own, tr("Copy Style"), QStringLiteral("copyFont:"));
        addValidatedMenuItem(menu, own, tr("Paste Style"), QStringLiteral("pasteFont:"));
        addValidatedMenuItem(menu, own, tr("Clear Style"), QStringLiteral("deleteLocalStyles:"));
    }
    addSeparator(menu);
    addValidatedMenuItem(menu, own, tr("Indent"), QStringLiteral("indent:"));
    addValidatedMenuItem(menu, own, tr("Outdent"), QStringLiteral("outdent:"));
    addValidatedMenuItem(menu, own, tr("Group"), QStringLiteral("group:"));
    addValidatedMenuItem(menu, own, tr("Ungroup"), QStringLiteral("ungroup:"));
    addSeparator(menu);
    addValidatedMenuItem(menu, content, tr("Focus"), QStringLiteral("focus:"));
    addValidatedMenuItem(menu, content, tr("Unfocus"), QStringLiteral("unfocus:"));
    addSeparator(menu);
    addValidatedMenuItem(menu, own, tr("Expand Completely"), QStringLiteral("expandSelectionCompletely:"));
    addValidatedMenuItem(menu, own, tr("Collapse Completely"), QStringLiteral("collapseSelectionCompletely:"));
    addSeparator(menu);

    // The window's editor state is preferred; the controller's own is used only when there is no
    // window controller. The header and sort indicator menus choose in the same way.
    TLEditorState* state = windowController ? windowController->editorState() : editorState();
    TLSchema* schema = o->baseSchema();
    // Sorting the selection needs at least two rows, so the submenu is left out for one.
    if (own->selectedRowCount() > 1) {
        kit::Menu* sortOnce = addSubmenu(menu, tr("Sort Once"));
        const QString action = QStringLiteral("sortSelectionByColumn:");
        addSortingItems(sortOnce, schema->statusColumn(), state, action, true, false);
        // The status column leads; the walk over the columns does not list it again.
        for (const TLColumn::Ptr& column : schema->columns()) {
            // The note column is skipped here because it is added last. A schema ordered Note,
            // Topic, Status, Due is therefore listed as Status, Topic, Due, Note.
            if (column->isNoteColumn() || column->isStatusColumn())
                continue;
            addSeparator(sortOnce);
            addSortingItems(sortOnce, column.get(), state, action, true, false);
        }
        if (schema->noteColumn()) {
            addSeparator(sortOnce);
            addSortingItems(sortOnce, schema->noteColumn(), state, action, true, false);
        }
    }
    // Depends on the status column being displayed in the row layout, not merely present in the
    // schema as for the sorting items above.
    if (own->defaultRowLayout()->statusColumn()) {
        kit::Menu* status = addSubmenu(menu, tr("Set Status"));
        addValidatedMenuItem(status, own, tr("Checked"), QStringLiteral("checkSelection:"));
        addValidatedMenuItem(status, own, tr("Unchecked"), QStringLiteral("uncheckSelection:"));
        addValidatedMenuItem(status, own, localizedNoneTitle(QStringLiteral("None <status type>")),
                             QStringLiteral("removeStatusFromSelection:"));
        addValidatedMenuItem(status, own, tr("Calculated"), QStringLiteral("calculatedStatusForSelection:"));
    }
    if (features.supportsAttachments())
        addValidatedMenuItem(menu, this, tr("Attach File..."), QStringLiteral("placeAttachment:"));
    removeTrailingSeparators(menu);
    return menu;
}

// Builds the menu from what the outline's feature set supports and what this column is. Many items
// are added without validation and carry their argument as a represented object, because one
// action serves a whole submenu. A view column without a model column gets no menu.
kit::Menu* ContentTreeController::outlineViewMenuForHeaderOfColumn(TLOutlineView* view, TLTableColumn* viewColumn) {
    TLColumn* column = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    TLOutline* o = outline();
    TLOutlineView* own = outlineViewIfLoaded();
    if (!column || !o || !own || view != own)
        return nullptr;
    const auto& features = *o->supportedFeatures();
    TLWindowController* windowController = this->windowController();
    TLContentViewController* content = windowController ? windowController->tlContentViewController() : nullptr;
    TLEditorState* state = windowController ? windowController->editorState() : editorState();
    auto* menu = new kit::Menu;

    if (features.supportsNonRichTextColumns()) {
        kit::Menu* types = addSubmenu(menu, tr("Column Type"));
        QList<const TLColumnType*> sorted = TLColumnType::columnTypes();
        // Sorted by the name the user reads, since the order of the type list need not be
        // alphabetical in the current language. Only the local list is reordered.
        std::sort(sorted.begin(), sorted.end(),
                  [](const TLColumnType* a, const TLColumnType* b) { return a->compareByDisplayName(b) < 0; });
        for (const TLColumnType* type : sorted) {
            kit::MenuItem* item = types->addItem(type->displayName(), QStringLiteral("changeColumnType:"), QString());
            // The type travels with the item: all entries send the same action, and this is what
            // tells them apart.
            item->setRepresentedObject(QVariant::fromValue(type));
            item->setState(type == column->type() ? kit::ControlState::On : kit::ControlState::Off);
        }
    }
    if (features.supportsColumnSummaries()) {
        kit::Menu* summaries = addSubmenu(menu, tr("Summary Type"));
        // Only a TableColumn carries a summary. For another class current stays null, and None is
        // shown as chosen.
        auto* tableColumn = dynamic_cast<TableColumn*>(viewColumn);
        const std::shared_ptr<TLSummary> current = tableColumn ? tableColumn->summary() : nullptr;
        kit::MenuItem* none = summaries->addItem(localizedNoneTitle(QStringLiteral("None <summary type>")),
                                                 QStringLiteral("changeSummaryType:"), QString());
        none->setState(current ? kit::ControlState::Off : kit::ControlState::On);
        // The column's value class decides which summaries make sense. Without a column type the
        // list is empty, leaving None alone and without a separator under it.
        const QList<TLSummary::Kind> kinds =
            column->type() ? TLSummary::validSummariesForValueClass(column->type()->valueClass())
                           : QList<TLSummary::Kind>();
        if (!kinds.isEmpty())
            summaries->addSeparatorItem();
        for (const TLSummary::Kind kind : kinds) {
            kit::MenuItem* item =
                summaries->addItem(TLSummary::humanReadableName(kind), QStringLiteral("changeSummaryType:"), QString());
            // The kind is stored as a plain int, so a reader has to convert it back. The None item
            // has no represented object, which sets it apart from a kind whose number is 0.
            item->setRepresentedObject(int(kind));
            item->setState(current && current->kind() == kind ? kit::ControlState::On : kit::ControlState::Off);
        }
    }
    if (features.supportsNonDescructiveSorting())
        addSortMenu(addSubmenu(menu, tr("Keep Sorted")), column, state);
    if (features.supportsStyling())
        addValidatedMenuItem(menu, own, tr("Clear Style"), QStringLiteral("deleteLocalStyles:"));
    // The outline column holds the row hierarchy and is not offered for hiding, even when the
    // outline supports hidden columns.
    if (features.supportsHidingColumns() && !column->isOutlineColumn()) {
        kit::MenuItem* hide = menu->addItem(tr("Hide Column"), QStringLiteral("hideColumn:"), QString());
        // Stored under the base class pointer, so code that reads it back should ask for
        // kit::Observable* and cast from there.
        hide->setRepresentedObject(QVariant::fromValue<kit::Observable*>(column));
    }
    // Status checkboxes are switched from the outline column's header, and the title follows
    // whether the row layout has a status column now.
    if (column->isOutlineColumn())
        addValidatedMenuItem(menu, content,
                             own->defaultRowLayout()->statusColumn() ? tr("Hide Status Checkboxes")
                                                                     : tr("Show Status Checkboxes"),
                             QStringLiteral("toggleStatusCheckboxes:"));
    // The note, created and modified columns are not offered for removal. For the note column this
    // matches outlineViewRemoveColumn, which leaves it in place.
    if (!column->isNoteColumn() && !column->isCreatedColumn() && !column->isModifiedColumn())
        addValidatedMenuItem(menu, own, tr("Remove Column"), QStringLiteral("delete:"));
    kit::MenuItem* resize = menu->addItem(tr("Resize to Fit"), QStringLiteral("_resizeToFit:"), QString());
    resize->setTarget(this);
    // The identifier is passed rather than a pointer, so if the view column is gone when the item
    // is chosen, _resizeToFit finds nothing and stops.
    resize->setRepresentedObject(column->identifier());
    // The mode test is the one toggleAutosize makes itself, so an item that would only beep is
    // left out.
    if (column->isOutlineColumn() && features.supportsMultipleColumns() && validateToggleAutosize()) {
        kit::MenuItem* autosize = menu->addItem(tr("Autosize"), QStringLiteral("toggleAutosize:"), QString());
        autosize->setTarget(this);
        autosize->setState(state && state->outlineColumnShouldAutosize() ? kit::ControlState::On
                                                                         : kit::ControlState::Off);
    }
    if (features.supportsHidingColumns()) {
        addSeparator(menu);
        kit::Menu* columns = addSubmenu(menu, tr("Columns"));
        columns->addItem(tr("Show All Columns"), QStringLiteral("showAllColumns:"), QString());
        columns->addSeparatorItem();
        // The content controller makes these items and this submenu takes them in. Without it the
        // submenu still offers Show All Columns.
        if (content)
            for (kit::MenuItem* item : content->showHideColumnsMenuItems())
                columns->addItem(item);
    }
    return menu;
}

// The same sorting choices as Keep Sorted in the header menu, but at the top level, as the click
// was on the indicator itself.
kit::Menu* ContentTreeController::outlineViewMenuForSortIndicatorOfColumn(TLOutlineView* view,
                                                                          TLTableColumn* viewColumn) {
    TLColumn* column = viewColumn ? m_columnMap->modelColumnForViewColumn(viewColumn) : nullptr;
    if (!column || view != outlineViewIfLoaded())
        return nullptr;
    TLWindowController* windowController = this->windowController();
    auto* menu = new kit::Menu(QString());
    addSortMenu(menu, column, windowController ? windowController->editorState() : editorState());
    return menu;
}

// Fills a menu the caller has made, so a submenu and a menu of its own can share it. The outline
// column's menu also lists sorting by status under a separator, if the schema has a status column;
// other columns offer only themselves.
void ContentTreeController::addSortMenu(kit::Menu* menu, TLColumn* column, TLEditorState* editorState) {
    if (!menu || !column)
        return;
    const QString action = QStringLiteral("changeColumnSortOrder:");
    if (!column->isOutlineColumn()) {
        addSortingItems(menu, column, editorState, action, false, true);
        return;
    }
    addSortingItems(menu, column, editorState, action, true, true);
    if (TLColumn* status = column->schema() ? column->schema()->statusColumn() : nullptr) {
        menu->addSeparatorItem();
        addSortingItems(menu, status, editorState, action, true, true);
    }
}

// A sender that is not a menu item yields an empty identifier and is ignored, as is a call without
// a loaded view. The work goes through resizeColumnToFit, so choosing this for the outline column
// also turns autosize off outside full screen mode.
void ContentTreeController::_resizeToFit(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    const QString identifier = item ? item->representedObject().toString() : QString();
    TLOutlineView* view = outlineViewIfLoaded();
    if (identifier.isEmpty() || !view)
        return;
    if (TLTableColumn* viewColumn = view->defaultRowLayout()->tableColumnWithIdentifier(identifier))
        resizeColumnToFit(viewColumn);
}
