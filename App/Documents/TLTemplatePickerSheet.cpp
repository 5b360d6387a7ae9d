/*
 * Supplies template pickers with their shared source and previews, and runs a picker as a sheet.
 * The picker is made at once; a block queued on the main queue then asks for the parent window and
 * begins the sheet. The sheet's completion handler deletes the picker.
 */
#include "App/Documents/TLTemplatePickerSheet.h"

#include "App/Application/TLController.h"
#include "App/Documents/TLDocumentController.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Menu.h" // the controllers hold their menus by pointer
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QPointer>

VUIConnectedFolderResourcePickerSourceProvider& TLTemplatePickerSourceProvider() {
    OutlinerResourcePickerSourceProvider& provider = OutlinerResourcePickerSourceProvider::shared();
    // Set on each call, so the shared provider has its registry whichever caller comes first.
    provider.setFolderRegistry(&TLController::folderRegistry());
    return provider;
}

VUIConnectedFolderResourcePickerPreviewProvider& TLTemplatePickerPreviewProvider() {
    if (TLDocumentController* controller = TLDocumentController::sharedDocumentController())
        return *controller;
    static VUIConnectedFolderResourcePickerPreviewProvider fallback;
    return fallback;
}

void TLOpenTemplateConnectedFolders() {
    TLController::openConnectedFoldersWindow(VUIConnectedFolderUse::Templates);
}

void TLEndAttachedSheet(kit::Window* window) {
    if (window)
        if (kit::Window* sheet = kit::attachedSheet(*window))
            kit::endSheet(*sheet);
}

void TLBeginTemplatePickerSheet(VUIConnectedFolderResourcePickerDelegate* delegate,
                                std::function<kit::Window*()> window, std::shared_ptr<void> keepAlive) {
    QPointer<kit::Window> picker = VUIConnectedFolderResourcePicker::getPickerWindow(delegate, true);
    if (!picker)
        return;
    // The picker may be destroyed before this block runs; the QPointer is then null and the block
    // does nothing.
    kit::runOnMainAsync([picker, window = std::move(window), keepAlive = std::move(keepAlive)] {
        if (!picker)
            return;
        kit::Window* parent = window ? window() : nullptr;
        // Without a sheet no completion handler will run, so the picker is deleted here.
        if (!parent) {
            picker->deleteLater();
            return;
        }
        // setParent replaces the window flags; Qt::Window keeps the picker a window of its own
        // rather than a widget embedded in the parent.
        picker->setParent(parent, picker->windowFlags() | Qt::Window);
        kit::beginSheet(*parent, *picker, [picker, keepAlive](int) {
            if (picker)
                picker->deleteLater();
        });
    });
}
