/*
 * Checks the nested rule and group rows behind a predicate, first as JSON text and then through
 * the editor's controls. Reading text must either replace the rows completely or fail and leave
 * them untouched, and the limits on depth, row count and length are tested against the container's
 * own constants. In the editor test the controls write into the container at once, while the
 * widgets are rebuilt on a later turn of the event loop, so the test has to let events run before
 * it looks for new controls.
 */
#include "Frameworks/VeskUI/PerspectiveEditorView.h"
#include "Frameworks/VeskUI/PredicateContainer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Match = PredicateRow::Match;

// Chosen to strain the text form: quotes, a backslash and a non-ASCII letter in a value, empty
// values, a colon in a key, and groups three levels deep with all three kinds of match.
PredicateRow nestedRows() {
    return PredicateRow::group(
        Match::All, {PredicateRow::rule("topic", "contains", "plan \"Q1\" \\ ü"),
                     PredicateRow::group(Match::Any, {PredicateRow::rule("level", ">", "2"),
                                                      PredicateRow::group(Match::None, {PredicateRow::rule(
                                                                                           "note", "isempty", "")})}),
                     PredicateRow::rule("column:x", "==", "")});
}

// The innermost group counts as level one and the loop wraps it depth - 1 times, so nested(3)
// gives three groups, one inside the other. A depth of 1 or less gives the bare group.
QString nested(int depth) {
    QString text = QStringLiteral("{\"match\":\"all\",\"rows\":[]}");
    for (int i = 1; i < depth; ++i)
        text = QStringLiteral("{\"match\":\"any\",\"rows\":[%1]}").arg(text);
    return text;
}

} // namespace

TEST(PredicateContainer, RowsWrittenAsTextReadBackExactly) {
    PredicateContainer written;
    EXPECT_FALSE(written.json()) << "no rows, no text";
    written.setRoot(nestedRows());
    const std::optional<QString> text = written.json();
    ASSERT_TRUE(text);

    PredicateContainer read;
    kit::Error error;
    ASSERT_TRUE(read.setJson(*text, &error)) << qPrintable(error.localizedDescription());
    EXPECT_EQ(read.root(), nestedRows());
    // Writing the rows again must give the same text character for character, so saving unchanged
    // rows does not alter what is stored.
    EXPECT_EQ(read.json(), text);
}

TEST(PredicateContainer, DamagedOrOversizedTextIsRefusedAndLeavesTheRowsAsTheyWere) {
    QString manyRows = QStringLiteral("{\"match\":\"all\",\"rows\":[");
    // Runs up to and including the maximum, which makes one row more than allowed. The comma goes
    // before every row but the first, so the text stays valid JSON and can only fail on the count.
    for (int i = 0; i <= PredicateContainer::maximumRowCount; ++i)
        manyRows += QStringLiteral("%1{\"key\":\"topic\",\"operator\":\"contains\",\"value\":\"\"}").arg(i ? "," : "");
    manyRows += QStringLiteral("]}");
    // The value alone is as long as the whole text may be, so the JSON around it is what pushes
    // the text over the limit.
    const QString longText = QStringLiteral("{\"match\":\"all\",\"rows\":[{\"key\":\"topic\",\"operator\":"
                                            "\"contains\",\"value\":\"%1\"}]}")
                                 .arg(QString(PredicateContainer::maximumJsonLength, QLatin1Char('x')));
    const QList<std::pair<const char*, QString>> cases = {
        {"not JSON", "{\"match\":"},
        {"an array", "[]"},
        {"unknown match", "{\"match\":\"most\",\"rows\":[]}"},
        {"rule with a number value", "{\"match\":\"all\",\"rows\":[{\"key\":\"level\",\"operator\":\">\",\"value\":2}]}"},
        {"rule with an extra member", "{\"match\":\"all\",\"rows\":[{\"key\":\"a\",\"operator\":\"b\",\"value\":\"c\","
                                      "\"keyPath\":\"self\"}]}"},
        {"row that is no object", "{\"match\":\"all\",\"rows\":[1]}"},
        {"too deep", nested(PredicateContainer::maximumDepth + 1)},
        {"too many rows", manyRows},
        {"too long", longText},
    };
    for (const auto& [name, text] : cases) {
        PredicateContainer container;
        // Starts from rows that are not empty, since a failed read that cleared the container
        // would go unnoticed in an empty one.
        container.setRoot(nestedRows());
        kit::Error error;
        EXPECT_FALSE(container.setJson(text, &error)) << name;
        EXPECT_FALSE(error.isNull()) << name;
        EXPECT_EQ(container.root(), nestedRows()) << name;
    }
    // The other side of the depth limit: exactly the maximum is accepted, while one level more is
    // refused above.
    PredicateContainer deepest;
    EXPECT_TRUE(deepest.setJson(nested(PredicateContainer::maximumDepth)));
}

TEST(PredicateRowsView, ControlsEditTheContainerAndAddAndRemoveRows) {
    PredicateKeyTemplate topic{"topic", "Topic", PredicateKeyTemplate::ValueKind::Text,
                               {{"contains", "contains", true}, {"isempty", "is empty", false}}, {}};
    PredicateKeyTemplate status{"status", "Status", PredicateKeyTemplate::ValueKind::Choice,
                                {{"==", "is", true}}, {"checked", "unchecked"}};
    // Declared before the editor, which works on it through a pointer, so the container is
    // destroyed after the editor.
    PredicateContainer container;
    container.setRoot(PredicateRow::group(Match::All, {PredicateRow::rule("topic", "contains", "")}));
    PerspectiveEditorView editor(&container, {topic, status});
    editor.show();

    QLineEdit* value = editor.findChild<QLineEdit*>("ruleValue");
    ASSERT_NE(value, nullptr);
    QTest::keyClicks(value, "plan");
    EXPECT_EQ(container.root().rows.first().value, "plan");

    // A new rule, then a group holding one; the rows are shown again on the next turn.
    QTest::mouseClick(editor.findChild<QToolButton*>("addRule"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(editor.findChild<QToolButton*>("addGroup"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Plain event processing does not carry out deferred deletions. Without this call the replaced
    // widgets would still be children of the editor, and findChildren would count them along with
    // the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(container.root().rows.size(), 3);
    EXPECT_EQ(container.root().rows[2].kind, PredicateRow::Kind::Group);
    EXPECT_EQ(container.root().rows[2].rows.size(), 1);

    // The second rule's key becomes the status: its operator and value follow the key.
    QList<QComboBox*> keys = editor.findChildren<QComboBox*>("ruleKey");
    ASSERT_EQ(keys.size(), 3);
    keys[1]->setCurrentIndex(1);
    // Changing the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the test sends it by hand.
    emit keys[1]->activated(1);
    // Neither the old operator nor the old value fits the new key, so the rule takes the operator
    // that status offers and the first of its choices.
    EXPECT_EQ(container.root().rows[1], PredicateRow::rule("status", "==", "checked"));

    // Removing the group leaves the two rules.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QToolButton*> removes = editor.findChildren<QToolButton*>("removeRow");
    ASSERT_EQ(removes.size(), 4); // three rules and the group
    // The groups's remove button is told from those of the rules by the header it sits in. Since
    // the rows are rebuilt on a later turn, the other buttons in the list can still be used after
    // the click.
    for (QToolButton* remove : removes)
        if (remove->parentWidget()->objectName() == "groupHeader")
            QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(container.root().rows.size(), 2);
}
