#pragma once

#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/WindowController.h"

class QPushButton;
class QTreeWidget;

// The connected-folders window: the registry's folders with their uses, Add (a folder dialog; the proposed use is
// given to the new folder) and Remove. One window per process, shown again when asked again.
class VUIConnectedFolderRegistryView : public kit::WindowController {
    Q_OBJECT
public:
    // Shows the window (brought forward when open) with the proposed use for folders added from now on.
    static VUIConnectedFolderRegistryView& openWindow(VUIConnectedFolderRegistry& registry,
                                                      kit::Window* presentationContext,
                                                      VUIConnectedFolderUse proposedUseForNewFolders);
    // The open one, or null.
    static VUIConnectedFolderRegistryView* current();
    // Closes and drops the window (tests, quitting).
    static void closeWindow();

    VUIConnectedFolderRegistryView(VUIConnectedFolderRegistry& registry, VUIConnectedFolderUse proposedUse);
    ~VUIConnectedFolderRegistryView() override;

    VUIConnectedFolderUse proposedUse() const { return m_proposedUse; }
    // A folder dialog, then the chosen folder connected with the proposed use.
    void addFolder();
    // Disconnects the selected folder.
    void removeSelectedFolder();
    QTreeWidget* folderList() const { return m_list; }
    static QString titleOfUse(VUIConnectedFolderUse use);

protected:
    kit::Window* loadWindow() override;

private:
    void reload();

    VUIConnectedFolderRegistry& m_registry;
    VUIConnectedFolderUse m_proposedUse;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_removeButton = nullptr;
    kit::ObserverToken m_changes;
};
