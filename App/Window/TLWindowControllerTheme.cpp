// The window's theme picker: templates in a sheet, the chosen one's styles given to the window's document.
#include "App/Application/TLController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Menu.h" // the controller's menus are held by pointer
#include "Platform/Kit/Sheets.h"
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
    // Made for each showing, and gone when its sheet ends.
    QPointer<kit::Window> picker = VUIConnectedFolderResourcePicker::getPickerWindow(this, true);
    QPointer<TLWindowController> self = this;
    kit::runOnMainAsync([self, picker] {
        if (!picker)
            return;
        kit::Window* window = self && self->isWindowLoaded() ? self->window() : nullptr;
        if (!window) {
            picker->deleteLater();
            return;
        }
        // A child of the document window, so that it never outlives its delegate, this controller.
        picker->setParent(window, picker->windowFlags() | Qt::Window);
        kit::beginSheet(*window, *picker, [picker](int) {
            if (picker)
                picker->deleteLater();
        });
    });
}

VUIConnectedFolderResourcePickerSourceProvider& TLWindowController::pickerSourceProvider() {
    OutlinerResourcePickerSourceProvider& provider = OutlinerResourcePickerSourceProvider::shared();
    provider.setFolderRegistry(&TLController::folderRegistry());
    return provider;
}

VUIConnectedFolderResourcePickerPreviewProvider& TLWindowController::pickerPreviewProvider() {
    if (TLDocumentController* controller = TLDocumentController::sharedDocumentController())
        return *controller;
    static VUIConnectedFolderResourcePickerPreviewProvider fallback;
    return fallback;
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
    TLController::openConnectedFoldersWindow(VUIConnectedFolderUse::Templates);
}

void TLWindowController::dismiss() {
    if (kit::Window* own = window())
        if (kit::Window* sheet = kit::attachedSheet(*own))
            kit::endSheet(*sheet);
}
