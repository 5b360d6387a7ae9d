/*
 * Checks three models without needing a real Touch Bar, dock or share menu: touch bar items made
 * on demand by a callback, a menu turned into desktop entry actions, and sharing services picked
 * by the items they accept. Each test builds a small model, drives it through its public calls and
 * compares the outcome. The sharing part works on a registry and a menu switch held by the classes
 * themselves, so it empties the registry before and after use.
 */
#include "KitFixture.h"

#include "Platform/Kit/DockMenu.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SharingService.h"
#include "Platform/Kit/SharingServicePicker.h"
#include "Platform/Kit/TouchBar.h"

namespace kit::test {
namespace {

class PlatformModelTest : public KitTest {};

TEST_F(PlatformModelTest, TouchBarMakesEachItemOnceAndSendsItsAction) {
    RecordingResponder target(QStringLiteral("document"), {QStringLiteral("printDocument:")});
    TouchBar bar(QStringLiteral("general"));
    int made = 0;
    bar.setItemMaker([&](TouchBar&, const QString& identifier) -> std::shared_ptr<TouchBarItem> {
        // Returning null means that no item exists for this identifier. Of the two default
        // identifiers only Print yields one, so items() has size 1.
        if (identifier != QLatin1String("touchBar.Print"))
            return nullptr;
        ++made;
        auto item = std::make_shared<TouchBarItem>(identifier);
        item->setCustomizationLabel(QStringLiteral("Print"));
        item->setAction(QStringLiteral("printDocument:"));
        item->setTarget(&target);
        return item;
    });
    bar.setDefaultItemIdentifiers({QStringLiteral("touchBar.Print"), QStringLiteral("touchBar.Unknown")});
    ASSERT_EQ(bar.items().size(), 1);
    EXPECT_EQ(bar.itemForIdentifier(QStringLiteral("touchBar.Print")), bar.items().first());
    // Both items() and itemForIdentifier() have run by now, so a count of one shows that the made
    // item is kept and reused.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(bar.items().first()->performAction());
    EXPECT_EQ(target.performed, QStringList{"printDocument:"});

    TouchBarItem* item = bar.items().first();
    QList<QVariant> seen;
    ObserverToken token = observe(item, QStringLiteral("visible"), {}, [&](const KeyValueChange&) {
        // Reads the value back through the item, which shows that the new value is already in
        // place when observers are called.
        seen.append(item->valueForKey(QStringLiteral("visible")));
    });
    item->setVisible(false);
    EXPECT_EQ(seen, QList<QVariant>{false});
}

TEST_F(PlatformModelTest, DockMenuBecomesDesktopActions) {
    Menu menu;
    menu.addItem(QStringLiteral("New Outline"), QStringLiteral("newDocument:"));
    menu.addSeparatorItem();
    menu.addItem(QStringLiteral("Open…"), QStringLiteral("openDocument:"));
    MenuItem* hidden = menu.addItem(QStringLiteral("Hidden"), QStringLiteral("hidden:"));
    hidden->setHidden(true);
    const QList<DesktopAction> actions = DockMenu::desktopActions(menu);
    // Four entries go in and two come out: the separator and the hidden item are dropped.
    ASSERT_EQ(actions.size(), 2);
    // The identifier is the action without its colon, while the Exec line below keeps the full
    // "newDocument:" for the --action argument.
    EXPECT_EQ(actions[0].identifier, QStringLiteral("newDocument"));
    EXPECT_EQ(actions[1].name, QStringLiteral("Open…"));
    EXPECT_EQ(DockMenu::desktopEntryText(actions, QStringLiteral("/usr/bin/tandrel")),
              QStringLiteral("Actions=newDocument;openDocument;\n"
                             "\n[Desktop Action newDocument]\nName=New Outline\n"
                             "Exec=\"/usr/bin/tandrel\" --action \"newDocument:\"\n"
                             "\n[Desktop Action openDocument]\nName=Open…\n"
                             "Exec=\"/usr/bin/tandrel\" --action \"openDocument:\"\n"));
}

TEST_F(PlatformModelTest, SharingServicesAreOfferedForItemsTheyAccept) {
    SharingService::unregisterAllServices();
    // The filter looks at items.first(), so it must not be called with an empty list; the empty
    // query below has to return nothing without reaching it.
    auto textOnly = std::make_shared<SharingService>(
        QStringLiteral("notes"), QStringLiteral("Notes"),
        [](const QVariantList& items) { return items.first().typeId() == QMetaType::QString; }, nullptr);
    auto anything = std::make_shared<SharingService>(QStringLiteral("any"), QStringLiteral("Any"), nullptr, nullptr);
    SharingService::registerService(textOnly);
    SharingService::registerService(anything);
    EXPECT_EQ(SharingService::sharingServicesForItems({QStringLiteral("row")}).size(), 2);
    // A number fails the text filter, and the service with a null filter accepts it, which leaves
    // one.
    EXPECT_EQ(SharingService::sharingServicesForItems({QVariant(3)}).size(), 1);
    EXPECT_TRUE(SharingService::sharingServicesForItems({}).isEmpty());

    // No menu opens, so nothing waits for a click; the picker still records the view and edge, and
    // choose() stands in for the selection.
    SharingServicePicker::setPopsUpMenus(false);
    QWidget button;
    SharingServicePicker picker({QStringLiteral("row")});
    picker.showRelativeToRect(QRect(0, 0, 20, 10), &button, 1);
    EXPECT_TRUE(picker.wasShown());
    EXPECT_EQ(picker.shownView(), &button);
    EXPECT_EQ(picker.shownEdge(), 1);
    EXPECT_TRUE(picker.choose(*textOnly));
    // The service was built with a null handler, yet the call is counted and its items are kept.
    EXPECT_EQ(textOnly->performCount(), 1);
    EXPECT_EQ(textOnly->lastItems(), QVariantList{QStringLiteral("row")});
    SharingService::unregisterAllServices();
}

} // namespace
} // namespace kit::test
