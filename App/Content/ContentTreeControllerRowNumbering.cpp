// Row numbering: the heading menu's commands act on the styles of the selected rows and show which settings they use.
#include "App/Content/ContentTreeController.h"

#include "App/Inspectors/TLHeadingController.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"

namespace {

// Off means no style uses the setting, Mixed that it is used alongside others, and On that it is
// the only one in use. The second flag counts for nothing when the first is false.
kit::ControlState stateFor(bool utilized, bool only) {
    if (!utilized)
        return kit::ControlState::Off;
    return only ? kit::ControlState::On : kit::ControlState::Mixed;
}

} // namespace

// Selected nodes without an item or a style are skipped, so the list can be shorter than the
// selection, or empty. The heading commands below all act on this list.
VSStyleList ContentTreeController::effectiveSelectedStyles() const {
    VSStyleList styles;
    for (TLItemTreeNode* node : selectedNodes()) {
        TLItem* item = node ? node->transitivelyRepresentedObject() : nullptr;
        if (std::shared_ptr<VSStyle> style = item ? item->style() : nullptr)
            styles.append(style);
    }
    return styles;
}

// Shared by the heading and the prefix and suffix commands, both to enable their menu items and as
// a check before they run.
bool ContentTreeController::validateTakeHeadingFrom() const {
    TLOutline* o = outline();
    return o && o->supportedFeatures() && o->supportedFeatures()->supportsRowNumbering() &&
           !effectiveSelectedStyles().isEmpty();
}

void ContentTreeController::takeHeadingFrom(QObject* sender) {
    kit::MenuItem* item = TLHeadingController::senderMenuItem(sender);
    if (!item || !validateTakeHeadingFrom())
        return;
    // value() yields a null pointer if the menu item holds something other than a heading, and the
    // command then does nothing.
    const auto heading = item->representedObject().value<TLHeadingController::HeadingPtr>();
    if (heading)
        _setHeading(*heading);
}

// The check mark and the enabled state are separate: the mark is set on the item, and the return
// value says whether the command may run. An item without a heading shows Off.
bool ContentTreeController::validateTakeHeadingFromMenuItem(kit::MenuItem& item) const {
    const auto heading = item.representedObject().value<TLHeadingController::HeadingPtr>();
    bool only = false;
    const bool utilized =
        heading && TLHeadingController::headingIsUtilizedByStyles(heading.get(), effectiveSelectedStyles(), &only);
    item.setState(stateFor(utilized, only));
    return validateTakeHeadingFrom();
}

// The menu item carries the prefix and suffix as a map, in contrast to the heading pointer used by
// takeHeadingFrom.
void ContentTreeController::takePrefixAndSuffixFrom(QObject* sender) {
    kit::MenuItem* item = TLHeadingController::senderMenuItem(sender);
    if (!item || !validateTakeHeadingFrom())
        return;
    TLHeadingController::setPrefixAndSuffixOfStyles(item->representedObject().toMap(), effectiveSelectedStyles());
}

bool ContentTreeController::validateTakePrefixAndSuffixFromMenuItem(kit::MenuItem& item) const {
    bool only = false;
    const bool utilized = TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles(
        item.representedObject().toMap(), effectiveSelectedStyles(), &only);
    item.setState(stateFor(utilized, only));
    return validateTakeHeadingFrom();
}

void ContentTreeController::toggleHeadingAttribute(const VSStyleAttribute* attribute) {
    TLHeadingController::toggleHeadingAttributeOfStyles(attribute, effectiveSelectedStyles());
}

// Counts the styles in which the attribute's value is true: two of three give Mixed, three of
// three give On.
kit::ControlState ContentTreeController::headingAttributeState(const VSStyleAttribute* attribute) const {
    int on = 0;
    const VSStyleList styles = effectiveSelectedStyles();
    for (const auto& style : styles)
        on += style->valueForAttribute(attribute).toBool() ? 1 : 0;
    // Must precede the comparison with the size. With no selected styles both numbers are 0, and
    // the comparison alone would answer On.
    if (on == 0)
        return kit::ControlState::Off;
    return on == styles.size() ? kit::ControlState::On : kit::ControlState::Mixed;
}

// Takes just the numbering type and letter case from the heading; its prefix and suffix are not
// passed on.
void ContentTreeController::_setHeading(const TLHeading& heading) {
    _setHeadingTypeLowercase(heading.identifier(), heading.isLowercase());
}

void ContentTreeController::_setHeadingTypeLowercase(const QString& identifier, bool lowercase) {
    TLHeadingController::setHeadingTypeOfStyles(identifier, lowercase, effectiveSelectedStyles());
}

// Packs the two strings under the keys "prefix" and "suffix" for the same call that
// takePrefixAndSuffixFrom makes with a menu item's map.
void ContentTreeController::_setHeadingPrefixAndSuffix(const QString& prefix, const QString& suffix) {
    TLHeadingController::setPrefixAndSuffixOfStyles(
        {{QStringLiteral("prefix"), prefix}, {QStringLiteral("suffix"), suffix}}, effectiveSelectedStyles());
}
