/*
 * Checks the actions that read an outline's rows from outside the app. The tests build documents
 * through the window fixture, run an action by name with performOnWorker and compare the entities
 * that come back with the live rows. Row arguments travel the other way, from a live item to an
 * entity to an action value under one shared key. The first test reads a single front document;
 * the second hands in entities whose row is in another document, deleted or retitled. Actions are
 * named only by string, so SetUp has to register the package before any is performed.
 */
#include "AppIntentsTestSupport.h"

#include "App/Content/ContentTreeController.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Tests/App/Window/BarsTestSupport.h"

namespace {

// The row actions read their optional row under this name, and the stale-row check below takes the
// entity back out by it.
const QString rowKey = QStringLiteral("row");

class RowNavigationAppIntentsTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        kit::ActionRegistry::shared().registerPackage(TandrelMainExecutableAppIntentsPackage());
    }
    // a (a1, a2 (a2x)), b
    std::shared_ptr<TLDocument> makeSample() {
        auto document = makeDocument({QStringLiteral("a"), QStringLiteral("b")});
        TLItem* a = row(*document, 0);
        a->makeChildAtIndex(0, QStringLiteral("a1"));
        // makeChildAtIndex gives back the row it made, so the chained call puts a2x under a2 and
        // not under a.
        a->makeChildAtIndex(1, QStringLiteral("a2"))->makeChildAtIndex(0, QStringLiteral("a2x"));
        return document;
    }
    // Reduces an outcome to titles in result order, so one comparison checks both which rows came
    // back and their sequence. An error is recorded as a failed expectation without stopping the
    // test. A missing value gives the same empty list as a value without rows.
    static QStringList titles(const kit::ActionRegistry::Outcome& outcome) {
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.localizedDescription().toStdString();
        QStringList result;
        if (outcome.result.value())
            for (const kit::ActionValue& value : outcome.result.value()->toList())
                result.append(value.toEntity().displayTitle);
        return result;
    }
    // The entity is taken from the row at the time of the call, so the parameters can be kept and
    // used after the row has been deleted.
    static kit::ActionParameters rowParameter(const TLItem* item) {
        return {{rowKey, TLRowAppEntity::forItem(*item).actionValue()}};
    }
};

} // namespace

TEST_F(RowNavigationAppIntentsTest, ReadTheFrontOutlinesRows) {
    auto document = makeSample();
    TLItem* a = row(*document, 0);
    TLItem* b = row(*document, 1);
    // b is selected before a1, against outline order, so that the expected b, a1 tells selection
    // order from outline order.
    document->windowController()->treeController()->selectAndRevealItems({b, a->childAtIndex(0)});

    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetSelectedRowsAppIntent"), {})),
              (QStringList{QStringLiteral("b"), QStringLiteral("a1")}));
    const auto root = performOnWorker(QStringLiteral("GetOutlineRootAppIntent"), {});
    ASSERT_TRUE(root.result.value());
    EXPECT_EQ(root.result.value()->toEntity(), TLRowAppEntity::forItem(*document->rootItem()).entity());
    // The document field of an entity is its outline's automation key; it ties a row to one
    // outline when identifiers alone would not.
    EXPECT_EQ(root.result.value()->toEntity().document, document->outline()->automationKey());

    // Without a row parameter the action starts at the root, so the top-level rows come back and
    // not an error.
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetChildrenForRowAppIntent"), {})),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetChildrenForRowAppIntent"), rowParameter(a))),
              (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    // b has no children: a leaf is a normal case that gives no rows and no error.
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetChildrenForRowAppIntent"), rowParameter(b))), QStringList());
    // Descendants come depth first, each parent before its children, so a2x stands between a2 and
    // b.
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetAllDescendantsForRowAppIntent"), {})),
              (QStringList{QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a2x"),
                           QStringLiteral("b")}));
    // The starting row is not among its own descendants: a gives 3 of the 5 rows.
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetAllDescendantsForRowAppIntent"), rowParameter(a))),
              (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a2x")}));
    // The root's entity reads the whole outline, as no row does.
    EXPECT_EQ(titles(performOnWorker(QStringLiteral("GetAllDescendantsForRowAppIntent"),
                                     rowParameter(document->rootItem())))
                  .size(),
              5);

    const auto identifier = [](const QString& text) {
        return kit::ActionParameters{{QStringLiteral("identifier"), kit::ActionValue::text(text)}};
    };
    const auto found = performOnWorker(QStringLiteral("GetOutlineRowWithIdentifierAppIntent"), identifier(b->identifier()));
    ASSERT_TRUE(found.result.value());
    EXPECT_EQ(found.result.value()->toEntity(), TLRowAppEntity::forItem(*b).entity());
    // An unknown identifier and a null one are both ordinary misses: no error, a result that is
    // present, and no row in it. Leaving the parameter out altogether is an error instead.
    for (const QString& unknown : {QStringLiteral("no-such-row"), QString()}) {
        const auto missing = performOnWorker(QStringLiteral("GetOutlineRowWithIdentifierAppIntent"), identifier(unknown));
        EXPECT_TRUE(missing.error.isNull());
        EXPECT_TRUE(missing.result.hasValue());
        EXPECT_FALSE(missing.result.value());
    }
    // The identifier is required.
    EXPECT_EQ(performOnWorker(QStringLiteral("GetOutlineRowWithIdentifierAppIntent"), {}).error.code(),
              int(kit::ActionErrorCode::MissingValue));
}

TEST_F(RowNavigationAppIntentsTest, AnEntityResolvesOnlyInItsOwnDocument) {
    auto front = makeSample();
    // A copy of the document: the same row identifiers in another outline.
    auto copy = makeDocument({});
    TLOutline* copyOutline = copy->outline();
    const TLItem* original = row(*front, 0);
    // The new item takes over the original's identifier, so only the outline tells the two apart.
    // A lookup by identifier alone would match row a of the other document.
    copyOutline->rootItem()->importerAppendChildItem(TLItem::create(copyOutline->baseSchema(), original->identifier()));
    TLItem* twin = row(*copy, 0);
    twin->makeChildAtIndex(0, QStringLiteral("twin child"));
    ASSERT_EQ(twin->identifier(), original->identifier());

    for (const char* action : {"GetChildrenForRowAppIntent", "GetAllDescendantsForRowAppIntent"}) {
        const auto outcome = performOnWorker(QString::fromUtf8(action), rowParameter(twin));
        EXPECT_EQ(outcome.error, TLMakeAppIntentError(TLAppIntentErrorCode::entityOfAnotherDocument)) << action;
        EXPECT_EQ(outcome.error.localizedDescription(), QStringLiteral("The row belongs to another document."));
    }

    // A row deleted since it was handed out resolves to nothing.
    TLItem* gone = row(*front, 1);
    // Has to be made before the deletion, because gone is not to be read once the row has left its
    // outline.
    const kit::ActionParameters stale = rowParameter(gone);
    gone->deleteFromParent();
    EXPECT_EQ(performOnWorker(QStringLiteral("GetChildrenForRowAppIntent"), stale).error,
              TLMakeAppIntentError(TLAppIntentErrorCode::rowNotFound));

    // The query of other programs keeps entities still there and refreshes their titles.
    kit::ActionEntity renamed = TLRowAppEntity::forItem(*row(*front, 0)).entity();
    // Only the title is altered, so the query has to find the row by the rest of the entity and
    // answer with the row's present title.
    renamed.displayTitle = QStringLiteral("old title");
    const auto resolved = kit::ActionRegistry::shared().resolveEntities(TLRowAppEntity::kind, {renamed,
                                                                         stale.value(rowKey).toEntity()});
    // Two entities go in and one comes out, as the one for the deleted b is dropped. The size is
    // asserted because front() needs an element.
    ASSERT_EQ(resolved.size(), 1);
    EXPECT_EQ(resolved.front().displayTitle, QStringLiteral("a"));
}
