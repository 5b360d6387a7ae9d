#pragma once

#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"
#include "Platform/Kit/Document.h"

#include <QList>

#include <functional>

// The code of a save refused because the place cannot be written.
inline constexpr int VUIFileWriteNoPermissionError = 513;

// The maker's document base on the platform's: the save check, window controllers in window order, and the
// document's encryption settings with the panel that sets, changes or shows them.
class VUIDocument : public kit::Document {
public:
    VUIDocument();
    ~VUIDocument() override;

    // --- Save check ---
    // Whether a save to url may go ahead: the folder (and an existing file) must be writable, else NO with error 513.
    // For a save (or autosave in place) over the document's own file that another program changed since the
    // document last read or wrote it: an autosave is refused with a user-cancelled error; a save asks
    // "Save Anyway" / "Revert" / "Cancel" (Revert reads the file again; it and Cancel answer NO, user-cancelled).
    virtual bool canSaveToURL(const QUrl& url, kit::Error* error = nullptr,
                              kit::SaveOperation operation = kit::SaveOperation::Save);
    // Whether the file changed on disk since the document last read or wrote it.
    bool fileWasChangedByAnotherProgram() const;

    // --- Windows ---
    // The window controllers, their windows front to back (windows not shown last, in adding order).
    QList<kit::WindowController*> orderedWindowControllers() const;
    template <class T>
    QList<T*> orderedWindowControllersOfClass() const {
        QList<T*> found;
        for (kit::WindowController* controller : orderedWindowControllers()) {
            if (auto* typed = dynamic_cast<T*>(controller))
                found.append(typed);
        }
        return found;
    }
    template <class T>
    T* frontWindowControllerOfClass() const {
        const QList<T*> found = orderedWindowControllersOfClass<T>();
        return found.isEmpty() ? nullptr : found.first();
    }

    // --- Encryption ---
    virtual bool supportsEncryption() const { return false; }
    virtual VFDocumentEncryptionSettings::Ptr encryptionSettings() const { return m_encryptionSettings; }
    // Takes effect on the next save; null removes the encryption.
    virtual void setEncryptionSettings(const VFDocumentEncryptionSettings::Ptr& settings);
    bool isEncrypted() const { return encryptionSettings() != nullptr; }
    // Without edits: tells whether the document is encrypted. With edits: asks for a new password (twice) and, when
    // given, makes new settings with it (an edit of the document). completion runs once, after the panel.
    virtual void showEncryptionPanelAllowingEdits(bool allowEdits, std::function<void()> completion);
    // "encryptDocument:" (the encryption panel with edits allowed) is enabled for types that can be encrypted.
    bool validateUserInterfaceItem(kit::UserInterfaceItem& item) override;

private:
    VFDocumentEncryptionSettings::Ptr m_encryptionSettings;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // held weakly by the panel's completion
};
