// The window's theme picker: templates in a sheet, the chosen one's styles given to the window's document.
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Documents/TLTemplatePickerSheet.h"
#include "App/Window/TLWindowController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Menu.h" // the controller's menus are held by pointer
#include "Platform/Kit/Window.h"

void TLWindowController::addThemePickerValidator() {
    // Themes change the document: the command is enabled as the document enables it (an editable outline whose
    // type takes themes), not merely because this window can show the picker.
    for (const auto kind : {kit::UserInterfaceItem::Kind::MenuItem, kit::UserInterfaceItem::Kind::ToolbarItem})
        addValidator(derivedValidatorName(QStringLiteral("chooseTemplateThemeForDocument:"), kind),
                     [this](kit::UserInterfaceItem& item) {
                         TLDocument* owner = document();
                         return owner && owner->validateUserInterfaceItem(item);
                     });
}

void TLWindowController::chooseTemplateThemeForDocument(QObject*) {
    // Made for each showing; shown once the command has returned, on the window as it is then.
    QPointer<TLWindowController> self = this;
    TLBeginTemplatePickerSheet(this, [self]() -> kit::Window* {
        return self && self->isWindowLoaded() ? self->window() : nullptr;
    });
}

VUIConnectedFolderResourcePickerSourceProvider& TLWindowController::pickerSourceProvider() {
    return TLTemplatePickerSourceProvider();
}

VUIConnectedFolderResourcePickerPreviewProvider& TLWindowController::pickerPreviewProvider() {
    return TLTemplatePickerPreviewProvider();
}

QString TLWindowController::pickerTitle() const {
    // Template Picker navigation title
    static const QString title = kit::localized(QStringLiteral("Choose a Theme"));
    return title;
}

void TLWindowController::choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings&) {
    TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    TLDocument* target = document();
    if (!controller || !target)
        return;
    controller->applyTemplateForDocument(url, target);
    dismiss();
}

void TLWindowController::openConnectedFolders() {
    TLOpenTemplateConnectedFolders();
}

void TLWindowController::dismiss() {
    TLEndAttachedSheet(isWindowLoaded() ? window() : nullptr);
}
