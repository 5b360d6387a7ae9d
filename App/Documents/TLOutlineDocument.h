#pragma once

#include "Frameworks/VeskUI/VUIDocument.h"

#include <QString>

// What the document controller and the application delegate ask of the application's document class (TLDocument
// derives from this). Documents of other classes are not outline documents.
class TLOutlineDocument : public VUIDocument {
public:
    // No file, the given type, and the template flag the type implies.
    virtual void becomeUntitledWithType(const QString& type) = 0;
    virtual bool isOutlineEditable() const = 0;
    virtual void setOutlineEditable(bool editable) = 0;
    // Puts the first row's text into editing.
    virtual void editFirstRow() = 0;
    // The front window counts as showing no unsaved metadata changes.
    virtual void clearMetadataChanges() = 0;
    // A document made by a script: automatic column headers and no status column in its front window.
    virtual void prepareForScripting() = 0;
    // The outline's supported-features type (1: the restricted set of OPML documents).
    virtual int supportedFeaturesType() const = 0;
    // Open links to attachments being edited in other applications (none here; documents keep their own); the
    // review asks about them.
    virtual int numberOfOpenLinkBacks() const;
    bool hasOpenLinkBacks() const { return numberOfOpenLinkBacks() > 0; }
    virtual void reviewOpenLinkBackAttachments() {}
};
