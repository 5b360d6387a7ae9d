/*
 * Finds the style attributes that govern a row's layout and works out its child indentation from
 * two of them. Each accessor looks its key up on the first call and keeps the pointer in a
 * function-local static, so the registry must be ready by then. A later change in the registry
 * would not be seen.
 */
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

#include <QColor>

namespace {

// The attributes are built into the style attribute registry (see VSStyleAttribute.cpp).
const VSStyleAttribute* layoutAttribute(const char* key) {
    const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(QString::fromLatin1(key));
    // The keys must match the registry's spelling: this check stops debug builds only, and a null
    // would stay cached in the caller's static.
    Q_ASSERT(attribute);
    return attribute;
}

} // namespace

const VSStyleAttribute* TLLayoutStyles::itemGutterColor() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/gutter-color");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemHandleDrawingModeAttribute() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/handle-drawing-mode");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::rowPadding() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/padding");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemToNoteSpace() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/note-space");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/pre-child-space");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/post-child-space");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemForcePageBreak() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/force-page-break");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemChildIndentationAllowed() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/child-indentation-allowed");
    return attribute;
}

const VSStyleAttribute* TLLayoutStyles::itemChildIndentation() {
    static const VSStyleAttribute* attribute = layoutAttribute("item/child-indentation");
    return attribute;
}

double TLLayoutStyles::effectiveChildIndentation(const VSStyle& style) {
    // The switch wins over the amount: with an indentation of 20 the result is 0 while it is off
    // and 20 while it is on.
    if (!style.valueForAttribute(itemChildIndentationAllowed()).toBool())
        return 0;
    // A negative amount counts as none, so -5 gives 0 and children are not shifted left of their
    // parent.
    return std::max(0.0, style.valueForAttribute(itemChildIndentation()).toDouble());
}
