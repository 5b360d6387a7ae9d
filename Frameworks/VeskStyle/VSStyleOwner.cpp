/*
 * Supplies the defaults for owners and listeners: no undo manager, every style editable, and
 * change notices that do nothing.
 */
#include "Frameworks/VeskStyle/VSStyleOwner.h"

#include "Frameworks/VeskStyle/VSStyleListener.h"

kit::UndoManager* VSStyleOwner::undoManagerForStyle(const VSStyle*) const {
    return nullptr;
}

bool VSStyleOwner::isStyleEditable(const VSStyle*) const {
    return true;
}

void VSStyleListener::styleWillChange(VSStyle*, const VSStyleChange&) {}

void VSStyleListener::styleDidChange(VSStyle*, const VSStyleChange&) {}
