/*
 * Checks that CRDTTree replicas given the same moves in different orders end with the same rows in
 * the same sibling order. Creating, moving and removing a row are all a Move: a new row's id is
 * its own timestamp, and a removal has no parent. A TreeReplica applies its own moves through the
 * same take() as the moves of others, which keeps its counter and its list of known rows up to
 * date. Fixed cases then cover rings, removals and refused moves.
 */
#include "Frameworks/VeskCollaboration/CRDT.h"
#include "Frameworks/VeskCollaboration/CRDTTree.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Move = CRDTTree::Move;

// Writes the rows below a node depth first, in sibling order, so equal strings mean equal shape
// and order. A row without children adds nothing after its name: 1.1 alone under 1.2 gives
// "(1.2(1.1))", and an empty tree gives an empty string.
QString dump(const CRDTTree& tree, const CRDTLocation& node = CRDTTree::root()) {
    QStringList parts;
    for (const CRDTLocation& child : tree.children(node))
        parts.append(QStringLiteral("%1.%2").arg(child.editor).arg(child.sequence) + dump(tree, child));
    return parts.isEmpty() ? QString() : QStringLiteral("(") + parts.join(u' ') + QStringLiteral(")");
}

struct TreeReplica {
    CRDTTree tree;
    qint64 editor = 0;
    CRDTSequenceCounter counter;
    QList<CRDTLocation> nodes; // every node this replica knows of
    std::vector<Move> made;

    void act(QRandomGenerator& random) {
        Move move;
        move.timestamp = CRDTLocation(editor, counter.next());
        // Below three known rows it creates one, so there is something to move. After that 0 and 1
        // create, 2 and 3 move a known row, and 4 removes one.
        const int kind = nodes.size() < 3 ? 0 : int(random.bounded(5));
        if (kind <= 1) {
            move.location = move.timestamp; // a new row
        } else {
            move.location = nodes[random.bounded(int(nodes.size()))];
        }
        if (kind == 4) {
            move.parent.reset();
        } else {
            // The extra value, equal to the size, stands for the root. Nothing is ruled out: the
            // parent may be the moved row itself, a row below it or a removed one, and apply() has
            // to accept all of these. A new row cannot pick itself, as it joins the list only in
            // take().
            const int parent = int(random.bounded(int(nodes.size()) + 1));
            move.parent = parent == nodes.size() ? CRDTTree::root() : nodes[parent];
            const QList<CRDTLocation> siblings = tree.children(*move.parent);
            if (!siblings.isEmpty() && random.bounded(2))
                move.after = siblings[random.bounded(int(siblings.size()))];
        }
        take(move);
        made.push_back(move);
    }
    void take(const Move& move) {
        kit::Error error;
        ASSERT_TRUE(tree.apply(move, &error)) << error.localizedRecoverySuggestion().toStdString();
        counter.see(move.timestamp.sequence);
        // Removed rows stay in the list, so later moves may bring them back or aim into them.
        if (!nodes.contains(move.location))
            nodes.append(move.location);
    }
};

} // namespace

TEST(CRDTTree, ConcurrentMovesConvergeWhateverTheOrderTheyArriveIn) {
    for (quint32 seed : {3u, 11u, 2024u, 31337u}) {
        QRandomGenerator random(seed);
        std::vector<TreeReplica> replicas(3);
        for (int i = 0; i < 3; ++i)
            replicas[i].editor = i + 1;
        for (int round = 0; round < 6; ++round) {
            std::vector<std::vector<Move>> batches;
            for (TreeReplica& replica : replicas) {
                replica.made.clear();
                for (int moves = 0; moves < 6; ++moves)
                    replica.act(random);
                batches.push_back(replica.made);
            }
            for (int i = 0; i < 3; ++i) {
                // Reading each batch in order is enough: a move names only rows from earlier
                // rounds or rows its own sender made before it, so its parent is known on arrival.
                std::vector<size_t> next(3, 0);
                for (;;) {
                    std::vector<int> open;
                    for (int j = 0; j < 3; ++j) {
                        if (j != i && next[j] < batches[j].size())
                            open.push_back(j);
                    }
                    if (open.empty())
                        break;
                    const int j = open[random.bounded(int(open.size()))];
                    replicas[i].take(batches[j][next[j]++]);
                }
            }
            // Checked after every round, since the next one builds on these trees and a failure
            // then names the round where they parted.
            const QString first = dump(replicas[0].tree);
            EXPECT_EQ(dump(replicas[1].tree), first) << "seed " << seed << " round " << round;
            EXPECT_EQ(dump(replicas[2].tree), first) << "seed " << seed << " round " << round;
        }
    }
}

TEST(CRDTTree, MovesThatWouldMakeACycleEndTheSameEverywhere) {
    const CRDTLocation x(1, 1), y(1, 2);
    const std::vector<Move> setup{{x, CRDTTree::root(), std::nullopt, CRDTLocation(1, 1)},
                                  {y, CRDTTree::root(), x, CRDTLocation(1, 2)}};
    // This move and the next share sequence 5, so the editor decides and 2 comes before 3. Replica
    // b gets them the other way round, so a move that arrives late but has the earlier timestamp
    // must still win.
    const Move xUnderY{x, y, std::nullopt, CRDTLocation(2, 5)};
    const Move yUnderX{y, x, std::nullopt, CRDTLocation(3, 5)};
    const Move removeX{x, std::nullopt, std::nullopt, CRDTLocation(2, 6)};
    CRDTTree a, b;
    for (const Move& move : setup) {
        ASSERT_TRUE(a.apply(move));
        ASSERT_TRUE(b.apply(move));
    }
    ASSERT_TRUE(a.apply(xUnderY));
    ASSERT_TRUE(a.apply(yUnderX));
    ASSERT_TRUE(b.apply(yUnderX));
    ASSERT_TRUE(b.apply(xUnderY));
    EXPECT_EQ(dump(a), dump(b));
    EXPECT_EQ(dump(a), QStringLiteral("(1.2(1.1))")) << "the earlier move holds, the later one would close a ring";
    EXPECT_TRUE(a.contains(x));
    EXPECT_TRUE(a.contains(y));

    // A removal beside a concurrent move into the removed row: both peers lose both rows alike.
    ASSERT_TRUE(a.apply(removeX));
    // By timestamp the removal (2, 6) comes first and this move (3, 6) second, so y ends inside a
    // row already removed. The move is still accepted: a removed row is a known parent, unlike one
    // never seen.
    const Move yBackUnderX{y, x, std::nullopt, CRDTLocation(3, 6)};
    ASSERT_TRUE(a.apply(yBackUnderX));
    ASSERT_TRUE(b.apply(yBackUnderX));
    ASSERT_TRUE(b.apply(removeX));
    EXPECT_EQ(dump(a), dump(b));
    EXPECT_FALSE(a.contains(x));
    EXPECT_FALSE(a.contains(y)) << "a row inside a removed row is gone with it";
}

TEST(CRDTTree, MovesThatCannotBeTakenAreRefused) {
    CRDTTree tree;
    const CRDTLocation row(1, 1);
    ASSERT_TRUE(tree.apply({row, CRDTTree::root(), std::nullopt, CRDTLocation(1, 1)}));
    // Each case breaks one rule. The last has an unused location, (1, 4), but the timestamp (1, 1)
    // that created the row above. The dump at the end shows that a refused move leaves the tree as
    // it was.
    const struct {
        const char* what;
        Move move;
    } cases[] = {
        {"into a missing parent", {CRDTLocation(1, 2), CRDTLocation(9, 9), std::nullopt, CRDTLocation(1, 2)}},
        {"the root", {CRDTTree::root(), row, std::nullopt, CRDTLocation(1, 3)}},
        {"a timestamp twice", {CRDTLocation(1, 4), CRDTTree::root(), std::nullopt, CRDTLocation(1, 1)}},
    };
    for (const auto& c : cases) {
        kit::Error error;
        EXPECT_FALSE(tree.apply(c.move, &error)) << c.what;
        EXPECT_FALSE(error.isNull()) << c.what;
    }
    EXPECT_EQ(dump(tree), QStringLiteral("(1.1)"));
}
