#include "App/Documents/TLOutlineDocument.h"

#include "Frameworks/LinkBack/LinkBack.h"

int TLOutlineDocument::numberOfOpenLinkBacks() const {
    return LinkBack::numberOfOpenLinks(this);
}
