#pragma once

#include "Platform/Foundation/Error.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace kit {
class Window;
}

// One file the picker offers.
struct PickerItem {
    QUrl fileURL;
    QString title;
    bool operator==(const PickerItem&) const = default;
};

// A group of items shown together: the built-in ones, or one connected folder's.
struct VUIPickerSection {
    QString title;
    QString folderPath; // empty for a group that is no folder of the user's
    QList<PickerItem> items;
};

enum class VUIPickerColorScheme { Light, Dark };

// What the user chose beside the file. No colour scheme: "Automatic", the file keeps its own theming.
struct VUIConnectedFolderResourcePickerUserSettings {
    std::optional<VUIPickerColorScheme> colorScheme;
};

enum class VUIPickerUserSetting { ColorScheme };

// The item commands; the values are the delegate's interface: keep them.
enum class VUIPickerAction { Open = 0, Duplicate = 1 };

class VUIConnectedFolderResourcePickerSourceProvider {
public:
    virtual ~VUIConnectedFolderResourcePickerSourceProvider() = default;
    // Read each time the picker shows or its folders change.
    virtual QList<VUIPickerSection> pickerSections() const = 0;
};

class VUIConnectedFolderResourcePickerPreviewProvider {
public:
    using PreviewCompletion = std::function<void(const std::optional<QImage>& image, const kit::Error& error)>;
    virtual ~VUIConnectedFolderResourcePickerPreviewProvider() = default;
    // Main thread. completion runs once, on the main thread, now or later; the picker shows the fallback picture
    // until it does. The default answers the fallback at once.
    virtual void generatePreview(const QUrl& url, const QSize& size, VUIPickerColorScheme colorScheme,
                                 PreviewCompletion completion);
};

class VUIConnectedFolderResourcePickerDelegate {
public:
    virtual ~VUIConnectedFolderResourcePickerDelegate() = default;
    virtual VUIConnectedFolderResourcePickerSourceProvider& pickerSourceProvider() = 0;
    virtual VUIConnectedFolderResourcePickerPreviewProvider& pickerPreviewProvider() = 0;
    virtual QString pickerTitle() const = 0;
    // The defaults offer no settings and no item commands.
    virtual bool canChoose(VUIPickerUserSetting) const { return false; }
    virtual bool canPerformPickerAction(VUIPickerAction, const PickerItem&) const { return false; }
    virtual void choose(const QUrl& url, const VUIConnectedFolderResourcePickerUserSettings& settings) = 0;
    virtual void performPickerAction(VUIPickerAction, const PickerItem&) {}
    virtual void openConnectedFolders() = 0;
    virtual void dismiss() = 0;
};

// The resource picker: a window with the resources by folder in a grid with their pictures, a light, dark or
// automatic choice for the new document, Open and Duplicate, Choose on double-click or Return, and a Connected
// Folders button. The delegate is not owned and must outlive the window.
class VUIConnectedFolderResourcePicker {
public:
    // Makes the picker window and shows it; the caller holds it (closing only orders it out). Null when no window
    // could be made.
    static kit::Window* showPickerController(VUIConnectedFolderResourcePickerDelegate* delegate);
    // The same window, unshown; forSheet leaves out what a sheet does not need (its own title bar use).
    static kit::Window* getPickerWindow(VUIConnectedFolderResourcePickerDelegate* delegate, bool forSheet);
    // The picture shown while no preview came: the file type's icon on a page of the size.
    static QImage generateFallbackPreview(const QUrl& url, const QSize& size, VUIPickerColorScheme colorScheme);

    // The user defaults key of the last colour scheme choice ("light", "dark", empty for automatic).
    static inline const QString ColorSchemeDefaultsKey = QStringLiteral("VUIResourcePickerColorScheme");
};
