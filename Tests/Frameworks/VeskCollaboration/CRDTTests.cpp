/*
 * Checks that CRDT<QChar> copies edited apart end with the same text, that a change touches only
 * what differs, and that operations with no place to go are refused. A Replica turns a random edit
 * of its whole text into operations through change(); the other replicas take these through
 * apply(). An accepted operation also passes its number to the local counter, so later local edits
 * are numbered above what has been seen.
 */
#include "Frameworks/VeskCollaboration/CRDT.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using Text = CRDT<QChar>;

QList<QChar> chars(const QString& text) {
    return QList<QChar>(text.begin(), text.end());
}

QString text(const Text& sequence) {
    QString result;
    for (QChar c : sequence.values())
        result.append(c);
    return result;
}

// One replica: its sequence, its editor number and counter, and the operations it made.
struct Replica {
    Text sequence;
    qint64 editor = 0;
    CRDTSequenceCounter counter;
    std::vector<Text::Operation> made;

    void edit(QRandomGenerator& random) {
        QString now = text(sequence);
        const int at = now.isEmpty() ? 0 : int(random.bounded(now.size() + 1));
        // About one edit in three removes. The position may equal the length, which is a place to
        // insert at but not to remove from, hence the clamp to the last character: for "abc" and
        // position 3, removal starts at 2, and a count of 2 is cut to the one character left.
        if (!now.isEmpty() && random.bounded(3) == 0)
            now.remove(std::min(at, int(now.size()) - 1), 1 + int(random.bounded(2)));
        else
            now.insert(at, QString(QChar(u'a' + int(random.bounded(26)))).repeated(1 + int(random.bounded(3))));
        // One counter number covers the whole edit, however many operations change() derives from
        // it.
        const auto operations = sequence.change(chars(now), CRDTLocation(editor, counter.next()));
        made.insert(made.end(), operations.begin(), operations.end());
    }
    void take(const Text::Operation& operation) {
        kit::Error error;
        // A failed ASSERT returns from this function only: the counter skips the refused
        // operation, and the calling test runs on.
        ASSERT_TRUE(sequence.apply(operation, &error)) << error.localizedDescription().toStdString();
        counter.see(operation.id.location.sequence);
    }
};

} // namespace

TEST(CRDTSequence, ConcurrentEditsConvergeWhateverTheOrderTheyArriveIn) {
    for (quint32 seed : {1u, 7u, 42u, 1234u, 99999u}) {
        QRandomGenerator random(seed);
        Replica base;
        base.editor = 9;
        base.sequence.change(chars(QStringLiteral("shared text")), CRDTLocation(9, base.counter.next()));
        // The copies share the character ids made by editor 9, so an operation from one can name a
        // character in another.
        std::vector<Replica> replicas(3, base);
        for (int i = 0; i < 3; ++i) {
            replicas[i].editor = i + 1;
            replicas[i].made.clear();
        }
        // Rounds of concurrent edits, then each replica takes the others' in its own interleaving.
        for (int round = 0; round < 4; ++round) {
            // Batches are complete before the first delivery, so no replica has seen the others'
            // edits of the round while making its own.
            std::vector<std::vector<Text::Operation>> batches;
            for (Replica& replica : replicas) {
                replica.made.clear();
                for (int edits = 0; edits < 5; ++edits)
                    replica.edit(random);
                batches.push_back(replica.made);
            }
            for (int i = 0; i < 3; ++i) {
                // Counts how far each sender's batch has been read. Senders mix at random, but a
                // batch is read front to back, because an operation may refer to a character made
                // by an earlier one of the same sender.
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
            EXPECT_EQ(text(replicas[0].sequence), text(replicas[1].sequence)) << "seed " << seed;
            EXPECT_EQ(text(replicas[1].sequence), text(replicas[2].sequence)) << "seed " << seed;
        }
    }
}

TEST(CRDTSequence, ChangesKeepWhatIsAroundThemAndRefuseWhatTheyCannotPlace) {
    Text sequence;
    sequence.change(chars(QStringLiteral("hello world")), CRDTLocation(1, 1));
    const QList<CRDTElementID> before = sequence.ids();
    const auto operations = sequence.change(chars(QStringLiteral("hello, world")), CRDTLocation(1, 2));
    ASSERT_EQ(operations.size(), 1u) << "only the comma is new";
    // Index 4 is the "o" of "hello", the character the comma follows.
    EXPECT_EQ(operations[0].after, before[4]);
    EXPECT_EQ(text(sequence), QStringLiteral("hello, world"));
    EXPECT_EQ(sequence.ids()[0], before[0]);

    Text::Operation orphan;
    orphan.id = CRDTElementID{CRDTLocation(2, 1), 0};
    // No character here has this id, so there is nothing to place the new one after.
    orphan.after = CRDTElementID{CRDTLocation(7, 7), 0};
    orphan.value = u'x';
    kit::Error error;
    EXPECT_FALSE(sequence.apply(orphan, &error));
    EXPECT_FALSE(error.isNull());
    Text::Operation twice = operations[0];
    EXPECT_FALSE(sequence.apply(twice, nullptr)) << "one character cannot come twice";
    Text::Operation unknownRemoval;
    unknownRemoval.kind = Text::Operation::Kind::Delete;
    // The orphan was refused above, so its id is still unknown and there is nothing to delete.
    unknownRemoval.id = orphan.id;
    EXPECT_FALSE(sequence.apply(unknownRemoval, nullptr));
    EXPECT_EQ(text(sequence), QStringLiteral("hello, world"));
}

TEST(CRDTSequence, TheCounterNeverHandsOutTheTemporaryStringsNumber) {
    CRDTSequenceCounter counter;
    counter.see(99997);
    EXPECT_EQ(counter.next(), 99998);
    EXPECT_EQ(counter.next(), 100000);
    CRDTSequenceCounter other;
    // Starting at 99998, the very first number would be 99999, so the skip must also work right
    // after see().
    other.see(99998);
    EXPECT_EQ(other.next(), 100000);
}
