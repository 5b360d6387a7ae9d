/*
 * Runs the row numbering commands through the content pane as a menu would: an item carries its
 * value as a represented object, the pane validates it, then performs the action by name. The
 * results are read back from the styles of the selected rows, and the item's state sums them up as
 * off, mixed or on. The state is refreshed only by validateItem(), so it has to be called again
 * after a change or a new selection.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Inspectors/TLHeadingController.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

namespace {

class RowNumberingCommandsTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("A"), QStringLiteral("B")});
        pane = document->windowController()->tlContentViewController();
        tree = pane->treeController();
    }
    void select(std::initializer_list<int> indexes) {
        QList<TLItemTreeNode*> nodes;
        // The tree selects nodes and not rows, so each index is turned into its row and then into
        // the node that stands for it.
        for (int index : indexes)
            nodes << tree->nodeForObject(row(*document, index));
        tree->setSelectedNodes(nodes);
        settle();
    }
    // Reads the attribute's value through the row's style, so a row with no heading of its own
    // still gives an answer.
    QString type(int index) const {
        return row(*document, index)->style()->valueForAttribute(TLHeading::typeStyleAttribute()).toString();
    }
    // A menu item as the heading menu makes it, chosen and validated through the content pane.
    std::unique_ptr<kit::MenuItem> headingItem(const QString& identifier) {
        auto item = std::make_unique<kit::MenuItem>(QStringLiteral("heading"), QStringLiteral("takeHeadingFrom:"));
        item->setRepresentedObject(QVariant::fromValue(TLHeadingController::headingForType(identifier, false)));
        return item;
    }

    std::shared_ptr<TLDocument> document;
    TLContentViewController* pane = nullptr;
    ContentTreeController* tree = nullptr;
};

TEST_F(RowNumberingCommandsTest, HeadingsAndPairsActOnTheSelectedRowsAsOneNamedStep) {
    const QString numeric = TLHeadingController::headings().at(1)->identifier();
    auto item = headingItem(numeric);
    EXPECT_FALSE(pane->validateItem(*item)) << "no selected row";
    EXPECT_EQ(item->state(), kit::ControlState::Off);

    select({0});
    ASSERT_TRUE(pane->tryToPerform(QStringLiteral("takeHeadingFrom:"), item.get()));
    EXPECT_EQ(type(0), numeric);
    EXPECT_NE(type(1), numeric);
    kit::UndoManager* undo = document->undoManager();
    // Ends the run loop's event, which closes the undo step before its name is read.
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(undo->undoActionName(), "Change Heading Type");

    select({0, 1});
    EXPECT_TRUE(pane->validateItem(*item));
    // Row 0 already has the heading and row 1 does not, so the item is mixed. Choosing it gives
    // the heading to both, and the next validation turns it on.
    EXPECT_EQ(item->state(), kit::ControlState::Mixed);
    pane->tryToPerform(QStringLiteral("takeHeadingFrom:"), item.get());
    EXPECT_EQ(type(1), numeric);
    pane->validateItem(*item);
    EXPECT_EQ(item->state(), kit::ControlState::On);

    kit::MenuItem pair(QStringLiteral("(x)"), QStringLiteral("takePrefixAndSuffixFrom:"));
    // Only the prefix is given. The missing suffix must end up as the attribute's default and not
    // as a leftover or an error.
    pair.setRepresentedObject(QVariantMap{{"prefix", "("}});
    pane->tryToPerform(QStringLiteral("takePrefixAndSuffixFrom:"), &pair);
    kit::RunLoop::main().endOfEvent();
    EXPECT_EQ(undo->undoActionName(), "Change Heading Format");
    for (int index : {0, 1}) {
        EXPECT_EQ(row(*document, index)->style()->valueForAttribute(TLHeading::prefixStyleAttribute()), "(");
        EXPECT_EQ(row(*document, index)->style()->valueForAttribute(TLHeading::suffixStyleAttribute()),
                  TLHeading::suffixStyleAttribute()->defaultValue());
    }
    undo->undo();
    EXPECT_EQ(row(*document, 0)->style()->valueForAttribute(TLHeading::prefixStyleAttribute()),
              TLHeading::prefixStyleAttribute()->defaultValue());
}

TEST_F(RowNumberingCommandsTest, TogglesFlipEachRowOnItsOwn) {
    const VSStyleAttribute* continues = TLHeading::continuesAcrossParentsStyleAttribute();
    kit::MenuItem toggle(QStringLiteral("continues"), QStringLiteral("toggleContinuesAcrossParentsHeading:"));
    // Nothing is selected yet, which disables a heading item but not this toggle.
    EXPECT_TRUE(pane->validateItem(toggle)) << "always enabled";
    EXPECT_EQ(toggle.state(), kit::ControlState::Off);
    row(*document, 0)->style()->setValue(true, continues, true);
    select({0, 1});
    pane->validateItem(toggle);
    EXPECT_EQ(toggle.state(), kit::ControlState::Mixed);
    // Each row is inverted by its own value: on and off become off and on. Setting both rows alike
    // from the mixed state would fail one of the two checks.
    pane->tryToPerform(QStringLiteral("toggleContinuesAcrossParentsHeading:"), &toggle);
    EXPECT_FALSE(row(*document, 0)->style()->valueForAttribute(continues).toBool());
    EXPECT_TRUE(row(*document, 1)->style()->valueForAttribute(continues).toBool());
}

} // namespace
