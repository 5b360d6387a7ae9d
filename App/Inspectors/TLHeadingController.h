#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class TLHeading;
class VSStyleAttribute;

// The row-numbering menu's controller. Its class operations are shared: the content tree controller checks the
// menu items with them and the row inspector fills its numbering pop-up.
//
// A prefix/suffix pair is a dictionary with the optional string keys "prefix" and "suffix"; a missing key counts
// as the empty string.
//
// An instance builds and keeps the row-numbering menu: the heading types, the four built-in pairs, then (while the
// menu is open) the custom pairs in use among the effective selected styles of the pair command's target. The
// custom items go again when the menu next opens and whenever a document window closes.
class TLHeadingController : public QObject, public kit::MenuDelegate {
    Q_OBJECT
public:
    using HeadingPtr = std::shared_ptr<const TLHeading>;

    // Builds the menu into headingMenu and becomes its delegate; a child of the menu.
    explicit TLHeadingController(kit::Menu* headingMenu);
    ~TLHeadingController() override;

    kit::Menu* headingMenu() const { return m_headingMenu.data(); }
    kit::MenuItem* customPrefixSuffixMenuItemsPlaceholder() const { return m_placeholder.data(); }
    void menuNeedsUpdate(kit::Menu& menu) override;
    void removeCustomPrefixSuffixItems();

    // One item per heading type: titled by its sample string (its type's name when that is empty), the sample
    // string as tool tip, the heading as represented object.
    static void addHeadingsToMenu(kit::Menu& menu, kit::Responder* target, const QString& action);
    // The built-in pairs in menu order: {}, {"suffix": "."}, {"suffix": ")"}, {"prefix": "(", "suffix": ")"}.
    static const QList<QVariantMap>& standardPrefixSuffixPairs();
    // "No Prefix or Suffix" for an empty pair, else prefix + "x" + suffix.
    static QString titleForPrefixSuffixPair(const QVariantMap& pair);
    // The pair of a style's prefix and suffix values (both keys present).
    static QVariantMap prefixSuffixPairForStyle(const VSStyle& style);
    static bool isCustomPrefixSuffixPair(const QVariantMap& pair);

    // The heading types, in menu order.
    static const QList<HeadingPtr>& headings();
    // The first heading of the type whose case matches (for types that have one); none for an unknown or empty
    // identifier.
    static HeadingPtr headingForType(const QString& identifier, bool lowercase);
    // The heading a style numbers its rows with; none when its type is not a listed heading.
    static HeadingPtr headingForStyle(const VSStyle& style);

    // Whether some style's heading is this very heading; *isOnlyHeading tells whether every style's is (NO for
    // no style).
    static bool headingIsUtilizedByStyles(const TLHeading* heading, const VSStyleList& styles,
                                          bool* isOnlyHeading = nullptr);
    // Whether some style's prefix and suffix are the pair's; *isOnlyPair tells whether every style's are (NO for
    // no style).
    static bool headingPrefixSuffixPairIsUtilizedByStyles(const QVariantMap& pair, const VSStyleList& styles,
                                                          bool* isOnlyPair = nullptr);

    // --- Writing the numbering of styles, as explicit user actions named on the last style's undo manager
    // The item a command came from: a menu item, or a pop-up button's selected item.
    static kit::MenuItem* senderMenuItem(QObject* sender);
    // Heading type and lower case; "Change Heading Type".
    static void setHeadingTypeOfStyles(const QString& identifier, bool lowercase, const VSStyleList& styles);
    // The pair's prefix and suffix, a missing one replaced by its attribute's default; "Change Heading Format".
    static void setPrefixAndSuffixOfStyles(const QVariantMap& pair, const VSStyleList& styles);
    // Each style flips its own value: a mixed selection stays mixed, inverted; "Change Heading Type".
    static void toggleHeadingAttributeOfStyles(const VSStyleAttribute* attribute, const VSStyleList& styles);

protected:
    // The responder that would receive takePrefixAndSuffixFrom: (the application's target search).
    virtual kit::Responder* prefixAndSuffixTarget() const;

private:
    void setupHeadingMenu();

    QPointer<kit::Menu> m_headingMenu;
    QPointer<kit::MenuItem> m_placeholder;
    kit::ObserverToken m_windowCloseObservation;
};

Q_DECLARE_METATYPE(std::shared_ptr<const TLHeading>)
