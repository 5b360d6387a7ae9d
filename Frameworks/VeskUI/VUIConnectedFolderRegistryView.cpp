/*
 * Shows the connected folders of a registry in a window with buttons to add and remove them. One
 * shared view exists at a time, made by openWindow and destroyed by closeWindow. The buttons
 * change the registry, not the list: the registry posts its change notification, and reload fills
 * the list again from there, so changes made elsewhere show up the same way. The view refers to
 * the registry without owning it, so the registry must outlive the view.
 */
#include "Frameworks/VeskUI/VUIConnectedFolderRegistryView.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Empty until openWindow fills it; a function-local static is made at the first call.
std::unique_ptr<VUIConnectedFolderRegistryView>& shared() {
    static std::unique_ptr<VUIConnectedFolderRegistryView> view;
    return view;
}
} // namespace

VUIConnectedFolderRegistryView& VUIConnectedFolderRegistryView::openWindow(VUIConnectedFolderRegistry& registry,
                                                                           kit::Window*,
                                                                           VUIConnectedFolderUse proposedUse) {
    // A reference to the shared pointer, so the assignment below replaces the shared view itself.
    auto& view = shared();
    // A view stays bound to the registry it was made with, so another registry needs a new view.
    // Replacing it destroys the old one, and references to that one end.
    if (!view || &view->m_registry != &registry)
        view = std::make_unique<VUIConnectedFolderRegistryView>(registry, proposedUse);
    // A view that is used again still holds the use of the earlier call; this is the use that
    // folders added from now on get.
    view->m_proposedUse = proposedUse;
    view->showWindow(nullptr);
    return *view;
}

VUIConnectedFolderRegistryView* VUIConnectedFolderRegistryView::current() {
    return shared().get();
}

// Destroys the view, so a reference from openWindow or a pointer from current() must not be used
// afterwards. Without a view this does nothing.
void VUIConnectedFolderRegistryView::closeWindow() {
    shared().reset();
}

VUIConnectedFolderRegistryView::VUIConnectedFolderRegistryView(VUIConnectedFolderRegistry& registry,
                                                               VUIConnectedFolderUse proposedUse)
    : m_registry(registry)
    , m_proposedUse(proposedUse) {
    // Observes from construction on, so a change can arrive before loadWindow has made the list;
    // reload allows for that.
    m_changes = kit::NotificationCenter::defaultCenter().addObserver(
        VUIConnectedFolderRegistry::DidChangeNotification, &registry, [this](const kit::Notification&) { reload(); },
        this);
}

VUIConnectedFolderRegistryView::~VUIConnectedFolderRegistryView() = default;

QString VUIConnectedFolderRegistryView::titleOfUse(VUIConnectedFolderUse use) {
    switch (use) {
    case VUIConnectedFolderUse::Documents:
        return kit::localized(QStringLiteral("Linked Documents"));
    case VUIConnectedFolderUse::Templates:
        return kit::localized(QStringLiteral("Templates"));
    case VUIConnectedFolderUse::Attachments:
        return kit::localized(QStringLiteral("Attachments"));
    }
    // Reached for a value outside the enumeration. There is no default case, so the compiler can
    // warn when a new use has no title.
    return {};
}

kit::Window* VUIConnectedFolderRegistryView::loadWindow() {
    auto* window = new kit::Window();
    window->setTitle(kit::localized(QStringLiteral("Connected Folders")));
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    m_list = new QTreeWidget();
    m_list->setObjectName(QStringLiteral("ConnectedFolders"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({kit::localized(QStringLiteral("Folder")), kit::localized(QStringLiteral("Uses")),
                             kit::localized(QStringLiteral("Location"))});
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout();
    auto* add = new QPushButton(kit::localized(QStringLiteral("Add Folder…")));
    add->setObjectName(QStringLiteral("AddFolder"));
    m_removeButton = new QPushButton(kit::localized(QStringLiteral("Remove")));
    m_removeButton->setObjectName(QStringLiteral("RemoveFolder"));
    buttons->addWidget(add);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    window->setContentView(content);
    window->resize(620, 320);
    connect(add, &QPushButton::clicked, this, [this] { addFolder(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeSelectedFolder(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_removeButton->setEnabled(!m_list->selectedItems().isEmpty()); });
    // Comes after both the list and the Remove button are made, because reload uses both. It also
    // sets the button's first state.
    reload();
    return window;
}

void VUIConnectedFolderRegistryView::reload() {
    // Without a list there is nothing to refresh; loadWindow fills it when it is made.
    if (!m_list)
        return;
    m_list->clear();
    for (const VUIConnectedFolder& folder : m_registry.folders()) {
        QStringList uses;
        for (VUIConnectedFolderUse use : folder.uses)
            uses.append(titleOfUse(use));
        auto* item = new QTreeWidgetItem(m_list, {folder.name, uses.join(QStringLiteral(", ")), folder.path});
        // The row carries the identifier because names need not be unique: two folders called
        // "Docs" differ only by path and identifier.
        item->setData(0, Qt::UserRole, folder.identifier);
    }
    // Clearing the list has dropped the selection, so Remove is off after a reload until a row is
    // selected again.
    m_removeButton->setEnabled(!m_list->selectedItems().isEmpty());
}

void VUIConnectedFolderRegistryView::addFolder() {
    auto panel = kit::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setTitle(kit::localized(QStringLiteral("Connect Folder")));
    panel->setPrompt(kit::localized(QStringLiteral("Connect")));
    // Cancelling, or a panel without a URL, leaves the registry as it is.
    if (panel->runModal() != kit::ModalResponse::OK || panel->URLs().isEmpty())
        return;
    kit::Error error;
    // No identifier is passed: a new folder gets a fresh one, and one already connected gains the
    // proposed use. The list follows through the notification; a failure posts none and is
    // presented instead.
    if (!m_registry.addFolder(panel->URLs().constFirst().toLocalFile(), {m_proposedUse}, {}, &error))
        kit::Application::shared().presentError(error);
}

void VUIConnectedFolderRegistryView::removeSelectedFolder() {
    if (!m_list || m_list->selectedItems().isEmpty())
        return;
    // toString gives a string of its own, which matters because the removal reloads the list and
    // deletes the selected item while removeFolder is still running.
    m_registry.removeFolder(m_list->selectedItems().constFirst()->data(0, Qt::UserRole).toString());
}
