/*
 * Builds and maintains a menu for choosing how rows are numbered, and holds the static helpers
 * that read and write numbering on styles. The constructor lays out the fixed items and ends them
 * with a hidden placeholder; what stands behind it is temporary, added by menuNeedsUpdate for the
 * current selection and dropped again on the next opening or when a window closes. Prefix/suffix
 * pairs travel as dictionaries in the items' represented objects. The reading helpers treat a
 * missing key as empty text, while the writing helper replaces it by the attribute's default.
 */
#include "App/Inspectors/TLHeadingController.h"

#include "App/Inspectors/TLEffectiveStyleSelection.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/PopUpButton.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"

#include <algorithm>
#include <functional>

namespace {
// Pairs leave this class as represented objects of menu items, so whoever builds or reads one must
// use these same key strings.
const QString PrefixKey = QStringLiteral("prefix");
const QString SuffixKey = QStringLiteral("suffix");

// Whether some style matches, and whether all do; stops once it has seen both a match and a mismatch.
bool isUtilized(const VSStyleList& styles, bool* isOnly, const std::function<bool(const VSStyle&)>& matches) {
    // Two flags are needed to tell "some" from "all". An empty list sets neither, so it yields
    // false for both answers; a null style counts as a mismatch.
    bool someMatch = false;
    bool someMismatch = false;
    for (const auto& style : styles) {
        if (style && matches(*style))
            someMatch = true;
        else
            someMismatch = true;
        // From here no further style can change either answer: the result is true and *isOnly is
        // false.
        if (someMatch && someMismatch)
            break;
    }
    if (isOnly)
        *isOnly = someMatch && !someMismatch;
    return someMatch;
}

// A missing or non-string value counts as empty.
QString stringValue(const QVariant& value) {
    // The test is convertibility, not type: a number, for example, comes back as its text.
    return value.canConvert<QString>() ? value.toString() : QString();
}
} // namespace

const QString TakeHeadingAction = QStringLiteral("takeHeadingFrom:");
// Both the action of the pair items and the action prefixAndSuffixTarget() searches for. They must
// stay the same, so that the custom pairs listed come from the responder the command will reach.
const QString TakePrefixAndSuffixAction = QStringLiteral("takePrefixAndSuffixFrom:");

TLHeadingController::TLHeadingController(kit::Menu* headingMenu)
    : QObject(headingMenu)
    , m_headingMenu(headingMenu) {
    setupHeadingMenu();
    // No particular sender is named, so the close of any window that posts this notification
    // clears the custom items.
    m_windowCloseObservation = kit::NotificationCenter::defaultCenter().addObserver(
        TLWindowControllerWillCloseNotification, nullptr,
        [this](const kit::Notification&) { removeCustomPrefixSuffixItems(); });
}

TLHeadingController::~TLHeadingController() {
    // When the menu's destruction deletes this child, the menu is no longer a kit::Menu: it is asked through its
    // parent link, which the cast then refuses, and is left alone.
    if (auto* menu = qobject_cast<kit::Menu*>(parent()); menu && menu == m_headingMenu.get() &&
                                                        menu->delegate() == this)
        menu->setDelegate(nullptr);
}

const QList<QVariantMap>& TLHeadingController::standardPrefixSuffixPairs() {
    // The empty pair belongs here too, so a style with neither prefix nor suffix is not taken for
    // a custom one.
    static const QList<QVariantMap> pairs{
        QVariantMap{},
        QVariantMap{{SuffixKey, QStringLiteral(".")}},
        QVariantMap{{SuffixKey, QStringLiteral(")")}},
        QVariantMap{{PrefixKey, QStringLiteral("(")}, {SuffixKey, QStringLiteral(")")}},
    };
    return pairs;
}

QString TLHeadingController::titleForPrefixSuffixPair(const QVariantMap& pair) {
    const QString prefix = stringValue(pair.value(PrefixKey));
    const QString suffix = stringValue(pair.value(SuffixKey));
    // Only a pair empty on both sides gets the localized wording. With one side set, the "x"
    // stands for the number: {"suffix": "."} gives "x." and {"prefix": "[", "suffix": "]"} gives
    // "[x]".
    if (prefix.isEmpty() && suffix.isEmpty())
        return kit::localized(QStringLiteral("No Prefix or Suffix"));
    return prefix + QLatin1Char('x') + suffix;
}

QVariantMap TLHeadingController::prefixSuffixPairForStyle(const VSStyle& style) {
    return {{PrefixKey, stringValue(style.valueForAttribute(TLHeading::prefixStyleAttribute()))},
            {SuffixKey, stringValue(style.valueForAttribute(TLHeading::suffixStyleAttribute()))}};
}

bool TLHeadingController::isCustomPrefixSuffixPair(const QVariantMap& pair) {
    const QString prefix = stringValue(pair.value(PrefixKey));
    const QString suffix = stringValue(pair.value(SuffixKey));
    // Compares the texts, not the dictionaries: a pair read from a style has both keys, so
    // {"prefix": "", "suffix": "."} would differ from the built-in {"suffix": "."} although both
    // mean the same.
    return std::none_of(
        standardPrefixSuffixPairs().cbegin(), standardPrefixSuffixPairs().cend(), [&](const QVariantMap& standard) {
            return stringValue(standard.value(PrefixKey)) == prefix && stringValue(standard.value(SuffixKey)) == suffix;
        });
}

void TLHeadingController::addHeadingsToMenu(kit::Menu& menu, kit::Responder* target, const QString& action) {
    for (const HeadingPtr& heading : headings()) {
        const QString sample = heading->sampleString();
        kit::MenuItem* item = menu.addItem(sample.isEmpty() ? heading->localizedName() : sample, action);
        item->setTarget(target);
        // The item holds a shared pointer, so the heading lives at least as long as the item.
        // Storing it in a QVariant relies on the metatype declared in the header.
        item->setRepresentedObject(QVariant::fromValue(heading));
        item->setToolTip(sample);
    }
}

void TLHeadingController::setupHeadingMenu() {
    kit::Menu* menu = m_headingMenu.data();
    if (!menu)
        return;
    // Anything the menu held before is dropped; the order of the additions below is the order of
    // the finished menu.
    menu->removeAllItems();
    addHeadingsToMenu(*menu, nullptr, TakeHeadingAction);
    menu->addSeparatorItem();
    // Kept for the responders that answer them, but never shown.
    const QList<kit::MenuItem*> hidden{menu->addItem(QStringLiteral("Count continues across parents"),
                                                     QStringLiteral("toggleContinuesAcrossParentsHeading:")),
                                       menu->addItem(QStringLiteral("Count skips other heading types"),
                                                     QStringLiteral("toggleSkipsNonmatchingHeading:")),
                                       menu->addSeparatorItem()};
    for (kit::MenuItem* item : hidden)
        item->setHidden(true);
    for (const QVariantMap& pair : standardPrefixSuffixPairs()) {
        kit::MenuItem* item = menu->addItem(titleForPrefixSuffixPair(pair), TakePrefixAndSuffixAction);
        item->setRepresentedObject(pair);
    }
    // Must be the last fixed item: removeCustomPrefixSuffixItems() takes everything behind it for
    // custom. A permanent item added after this one would vanish at the next opening.
    kit::MenuItem* placeholder = menu->addItem(titleForPrefixSuffixPair({}), QString());
    placeholder->setHidden(true);
    m_placeholder = placeholder;
    menu->setDelegate(this);
}

void TLHeadingController::removeCustomPrefixSuffixItems() {
    kit::Menu* menu = m_headingMenu.data();
    if (!menu)
        return;
    // Runs from the end so that a removal does not shift the indexes still to be visited. With the
    // placeholder at index 12 and custom items at 13 and 14, it removes 14, then 13, and stops at
    // 12.
    for (int index = menu->numberOfItems() - 1; index >= 0; --index) {
        kit::MenuItem* item = menu->itemAtIndex(index);
        if (item == m_placeholder.data())
            break;
        menu->removeItem(item);
    }
}

kit::Responder* TLHeadingController::prefixAndSuffixTarget() const {
    // Without an application object there is no target, and menuNeedsUpdate() then adds no custom
    // items.
    return kit::Application::exists() ? kit::Application::shared().targetForAction(TakePrefixAndSuffixAction) : nullptr;
}

void TLHeadingController::menuNeedsUpdate(kit::Menu& menu) {
    if (&menu != m_headingMenu.data())
        return;
    // Comes before the early return below, so a selection that offers no styles also clears the
    // items of the previous one.
    removeCustomPrefixSuffixItems();
    // The cast gives null both for no target and for a target that has no effective style
    // selection.
    const auto* selection = dynamic_cast<const TLEffectiveStyleSelection*>(prefixAndSuffixTarget());
    if (!selection)
        return;
    // Sorted by title, so the menu reads the same each time it opens.
    QMap<QString, QVariantMap> custom;
    for (const auto& style : selection->effectiveSelectedStyles()) {
        if (!style)
            continue;
        const QVariantMap pair = prefixSuffixPairForStyle(*style);
        // Keyed by title, so ten styles that share the pair "[" and "]" produce a single "[x]"
        // item.
        if (isCustomPrefixSuffixPair(pair))
            custom.insert(titleForPrefixSuffixPair(pair), pair);
    }
    // Items are appended, which puts them behind the placeholder, where the next removal finds
    // them.
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        kit::MenuItem* item = menu.addItem(it.key(), TakePrefixAndSuffixAction);
        item->setRepresentedObject(it.value());
    }
}

const QList<TLHeadingController::HeadingPtr>& TLHeadingController::headings() {
    return TLHeading::availableHeadings();
}

TLHeadingController::HeadingPtr TLHeadingController::headingForType(const QString& identifier, bool lowercase) {
    if (identifier.isEmpty())
        return nullptr;
    // The lowercase flag counts only for headings that come in two cases. For the others the
    // identifier alone decides, so a flag left on a style from an earlier type does not hide its
    // heading.
    for (const HeadingPtr& heading : headings())
        if (heading->identifier() == identifier &&
            (!heading->supportsLowercase() || heading->isLowercase() == lowercase))
            return heading;
    return nullptr;
}

TLHeadingController::HeadingPtr TLHeadingController::headingForStyle(const VSStyle& style) {
    // A style without a type gives an empty identifier and so no heading; a missing lower-case
    // value reads as false.
    return headingForType(stringValue(style.valueForAttribute(TLHeading::typeStyleAttribute())),
                          style.valueForAttribute(TLHeading::lowerCaseStyleAttribute()).toBool());
}

bool TLHeadingController::headingIsUtilizedByStyles(const TLHeading* heading, const VSStyleList& styles,
                                                    bool* isOnlyHeading) {
    // Headings are compared by address, so the pointer must come from headings(), not be a copy. A
    // null heading matches no style, not even one that has no heading itself.
    return isUtilized(styles, isOnlyHeading,
                      [heading](const VSStyle& style) { return heading && headingForStyle(style).get() == heading; });
}

bool TLHeadingController::headingPrefixSuffixPairIsUtilizedByStyles(const QVariantMap& pair, const VSStyleList& styles,
                                                                    bool* isOnlyPair) {
    const QString prefix = stringValue(pair.value(PrefixKey));
    const QString suffix = stringValue(pair.value(SuffixKey));
    // A missing key in the pair matches an empty or unset value: {"suffix": ")"} matches a style
    // with no prefix and the suffix ")".
    return isUtilized(styles, isOnlyPair, [&](const VSStyle& style) {
        return stringValue(style.valueForAttribute(TLHeading::prefixStyleAttribute())) == prefix &&
               stringValue(style.valueForAttribute(TLHeading::suffixStyleAttribute())) == suffix;
    });
}

// --- Writing the numbering of styles

namespace {
// Names the undo step through the last style written, as each style registers its own change.
void nameHeadingUndo(const VSStyleList& styles, const QString& name) {
    // The step stays unnamed when there is no last style or its undo is disabled. The writing
    // methods call this after their loop, when the changes are already made.
    if (styles.isEmpty() || !styles.last())
        return;
    if (kit::UndoManager* undo = styles.last()->undoManagerIfUndoIsEnabled())
        setActionNameIfGrouped(*undo, kit::localized(name));
}
} // namespace

kit::MenuItem* TLHeadingController::senderMenuItem(QObject* sender) {
    if (auto* item = qobject_cast<kit::MenuItem*>(sender))
        return item;
    if (auto* popUp = dynamic_cast<kit::PopUpButton*>(sender))
        return popUp->selectedItem();
    // Any other sender, or none, has no item; callers must be ready for null.
    return nullptr;
}

void TLHeadingController::setHeadingTypeOfStyles(const QString& identifier, bool lowercase,
                                                 const VSStyleList& styles) {
    for (const auto& style : styles) {
        // Type and case are written together because headingForStyle() needs both to find the
        // heading.
        style->setValue(identifier, TLHeading::typeStyleAttribute(), true);
        style->setValue(lowercase, TLHeading::lowerCaseStyleAttribute(), true);
    }
    nameHeadingUndo(styles, QStringLiteral("Change Heading Type"));
}

void TLHeadingController::setPrefixAndSuffixOfStyles(const QVariantMap& pair, const VSStyleList& styles) {
    const QVariant prefix = pair.value(PrefixKey);
    const QVariant suffix = pair.value(SuffixKey);
    // A key that is absent and one that holds "" differ here: {"suffix": ")"} writes the prefix
    // attribute's default, whereas {"prefix": "", "suffix": ")"} writes an empty prefix. Pairs
    // from prefixSuffixPairForStyle() have both keys and are written as they are.
    const QString prefixText =
        prefix.isValid() ? prefix.toString() : TLHeading::prefixStyleAttribute()->defaultValue().toString();
    const QString suffixText =
        suffix.isValid() ? suffix.toString() : TLHeading::suffixStyleAttribute()->defaultValue().toString();
    for (const auto& style : styles) {
        style->setValue(prefixText, TLHeading::prefixStyleAttribute(), true);
        style->setValue(suffixText, TLHeading::suffixStyleAttribute(), true);
    }
    nameHeadingUndo(styles, QStringLiteral("Change Heading Format"));
}

void TLHeadingController::toggleHeadingAttributeOfStyles(const VSStyleAttribute* attribute,
                                                         const VSStyleList& styles) {
    // An unset value reads as false and so becomes true. Values of true, false, true turn into
    // false, true, false.
    for (const auto& style : styles)
        style->setValue(!style->valueForAttribute(attribute).toBool(), attribute, true);
    nameHeadingUndo(styles, QStringLiteral("Change Heading Type"));
}
