/*
 * Joins several peers in one process, each with an outline of its own, and checks that edits made
 * on one reach the others and leave the outlines equal. The first peer serves and the rest
 * connect; a peer gets its item map only once edit tracking begins, so the tests wait for the maps
 * before touching an outline. Local changes go straight to the outline, where the map picks them
 * up. Remote ones go into the map's registry first and from there to the outline. The last test
 * skips the session and hands bad payloads to the registry directly.
 */
#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UndoManager.h"
#include "Tests/Frameworks/VeskCollaboration/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One peer: its own outline (made alike on every peer) and the item map made when tracking begins; remote edits
// are applied at once, by their path.
class OutlinePeer : public CollaborationDelegate {
public:
    // The outlines start equal only because this constructor makes the same columns and rows in
    // the same order: receivedDocument ignores the bytes it is given. No map exists yet, so
    // nothing done here is sent to other peers.
    OutlinePeer()
        : outline(&undo, &center) {
        TLSchema* schema = outline.baseSchema();
        number = TLColumn::create(TLColumnType::columnTypeForIdentifier(TLNumberColumnTypeIdentifier), schema,
                                  QStringLiteral("n"));
        schema->addColumn(number);
        check = TLColumn::create(TLColumnType::columnTypeForIdentifier(TLCheckboxColumnTypeIdentifier), schema,
                                 QStringLiteral("c"));
        schema->addColumn(check);
        for (const char* topic : {"a", "b", "c"}) {
            TLItem::Ptr row = TLItem::create(schema, QString::fromLatin1(topic));
            row->importerLoadValue(TLColumnType::richTextValue(QString::fromLatin1(topic)), schema->outlineColumn());
            outline.rootItem()->importerAppendChildItem(row);
        }
    }
    // Calls ready at once, since there is no document content to load first.
    void receivedDocument(const QByteArray&, std::function<void()> ready) override { ready(); }
    // shared_from_this needs a collaboration that is already owned by a shared_ptr, which
    // joinedPeers sees to with make_shared.
    void beganEditTracking(Collaboration& collaboration) override {
        map = std::make_unique<TLCollaborationItemMap>(collaboration.shared_from_this(), &outline);
    }
    CRDTRegistry* crdtRegistry(Collaboration&) override { return map ? &map->registry() : nullptr; }
    // The path picks the kind of change: the root path carries tree moves, the columns path column
    // moves, and other paths are taken as cells. In each branch changes() runs on the registry
    // before the outline is updated.
    void remoteEdit(Collaboration&, const EditPath& path, Changes changes) override {
        if (!map)
            return;
        // Counted after the null check, so edits that arrive before the map exists are left out.
        ++remoteEdits;
        if (path == EditPath::root())
            map->applyTreeMoves(changes(map->registry()));
        else if (path == TLCollaborationItemMap::columnsLocation())
            map->applyColumnMoves(changes(map->registry()), nullptr);
        else {
            // The returned moves are dropped, but the call is still needed: updateCell gets only
            // the path, so the new content must already be in the registry.
            changes(map->registry());
            map->updateCell(path);
        }
    }
    void editorVectorDidChange(Collaboration&, const QList<qint64>&) override {}

    // The outline as text: every row's values, indented by depth.
    QString describe() {
        // Rows are told apart by depth, order and values, not by identity, so two outlines match
        // even if equal-looking rows are different items. The root is left out because it is no
        // visible row.
        QString text;
        outline.rootItem()->apply([&](TLItem* item) {
            if (item != outline.rootItem())
                text += QString(item->level(), u' ') + item->displayStringForOutlineColumn() + u'|' +
                        item->displayStringForColumn(number.get()) + u'|' +
                        QString::number(int(item->stateInColumn(check.get()))) + u'\n';
            return true;
        });
        return text;
    }

    // Declared before the outline, which takes the addresses of both, so that they are built
    // earlier and destroyed later than it.
    kit::UndoManager undo;
    kit::NotificationCenter center;
    TLOutline outline;
    TLColumn::Ptr number;
    TLColumn::Ptr check;
    // Declared after the outline because it is given a plain pointer to it; members are destroyed
    // in reverse order, so the map goes first.
    std::unique_ptr<TLCollaborationItemMap> map;
    int remoteEdits = 0;
};

struct Peer {
    std::shared_ptr<OutlinePeer> delegate = std::make_shared<OutlinePeer>();
    std::shared_ptr<Collaboration> collaboration;
};

// Needs a count of at least 1, as peers[0] always becomes the server. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; after a failed join the peers
// are still returned, some perhaps without a map.
std::vector<Peer> joinedPeers(int count) {
    std::vector<Peer> peers(count);
    for (int i = 0; i < count; ++i)
        peers[i].collaboration = std::make_shared<Collaboration>(std::make_shared<Participant>(QString::number(i)));
    EXPECT_TRUE(peers[0].collaboration->beginServer("doc", peers[0].delegate));
    // Starts at 1 and comes after beginServer, since the address is asked of the running server.
    for (int i = 1; i < count; ++i)
        peers[i].collaboration->connect(peers[0].collaboration->serverAddress(), peers[i].delegate);
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(peers.begin(), peers.end(), [](const Peer& peer) { return peer.delegate->map != nullptr; });
    }));
    return peers;
}

// One random local change of the peer's outline.
void randomChange(OutlinePeer& peer, std::mt19937& random) {
    QList<TLItem*> rows = peer.outline.allItems();
    // Gives an index from 0 to size - 1. A size of 0 is raised to 1, which avoids a division by
    // zero and gives 0.
    auto pick = [&](int size) { return int(random() % quint32(std::max(size, 1))); };
    // Null when the outline has no rows. The other cases then do nothing, and only case 0 can add
    // a row again.
    TLItem* row = rows.isEmpty() ? nullptr : rows[pick(int(rows.size()))];
    switch (random() % 6) {
    case 0: {
        TLItem* parent = row && random() % 2 ? row : peer.outline.rootItem();
        // The index may equal the child count, which appends: with 3 children, pick(4) gives 0 to
        // 3.
        parent->makeChildAtIndex(pick(parent->countOfChildren() + 1),
                                 TLColumnType::richTextValue(QStringLiteral("r%1").arg(random() % 100)));
        break;
    }
    // The limit is tested before the deletion, and children go with their parent, so more than one
    // row can vanish: with 3 rows, deleting a parent of the other two empties the outline.
    case 1:
        if (row && rows.size() > 2)
            row->deleteFromParent();
        break;
    case 2:
        if (row) {
            // The picked parent may be the row itself or one of its descendants. Such moves are
            // passed on as they are, so moveExistingItem has to cope with them.
            TLItem* parent = rows[pick(int(rows.size()))];
            if (random() % 3 == 0)
                parent = peer.outline.rootItem();
            parent->moveExistingItem(row, pick(parent->countOfChildren() + 1));
        }
        break;
    // Sets the whole text again with one letter from a to z added, so several peers may extend the
    // same cell in one round.
    case 3:
        if (row)
            row->setValueFromDisplayString(row->displayStringForOutlineColumn() + QChar(char16_t(u'a' + random() % 26)),
                                           peer.outline.baseSchema()->outlineColumn());
        break;
    case 4:
        if (row)
            row->setValueFromDisplayString(QString::number(random() % 1000), peer.number.get());
        break;
    case 5:
        if (row && !row->hasChildren())
            row->setStateInColumn(random() % 2 ? TLCheckboxStateChecked : TLCheckboxStateUnchecked,
                                  peer.check.get());
        break;
    }
}

} // namespace

TEST(TLCollaborationItemMap, PathsNameEveryCellAndRowAndBackAndUntrackedStepsSendNothing) {
    auto peers = joinedPeers(2);
    TLCollaborationItemMap& map = *peers[0].delegate->map;
    TLOutline& outline = peers[0].delegate->outline;
    for (TLItem* row : outline.allItems()) {
        for (TLColumn* column : outline.baseSchema()->cellColumns()) {
            const std::optional<EditPath> path = map.editPath(row, column);
            ASSERT_TRUE(path);
            EXPECT_EQ(map.itemAndColumn(path), std::make_pair(row, column));
        }
        EXPECT_EQ(map.itemAndColumn(map.editPath(row, nullptr)), std::make_pair(row, static_cast<TLColumn*>(nullptr)));
        // A row path equal to the root path would be taken for tree moves in remoteEdit.
        EXPECT_NE(map.editPath(row, nullptr), EditPath::root());
    }
    // The same rows have the same paths on the other peer: the map is made alike everywhere.
    EXPECT_EQ(peers[1].delegate->map->editPath(peers[1].delegate->outline.allItems()[2], nullptr),
              map.editPath(outline.allItems()[2], nullptr));
    // The first two are real paths, but for tree and column moves, so they name no row. The other
    // three look like cell or row paths but have parts that do not resolve.
    for (const EditPath& bad : {EditPath::root(), TLCollaborationItemMap::columnsLocation(),
                                EditPath(QStringList{QStringLiteral("cell"), QStringLiteral("9.9"), QStringLiteral("n")}),
                                EditPath(QStringList{QStringLiteral("cell"), QStringLiteral("0.1"), QStringLiteral("?")}),
                                EditPath(QStringList{QStringLiteral("row"), QStringLiteral("x")})})
        EXPECT_EQ(map.itemAndColumn(bad).first, nullptr);

    EXPECT_TRUE(map.isEditTracking());
    map.performUntracked([&] {
        EXPECT_FALSE(map.isEditTracking());
        outline.rootItem()->makeChildAtIndex(0, TLColumnType::richTextValue(QStringLiteral("quiet")));
    });
    // The quiet row now sits at index 0 on this peer only, so index 1 here is the row at index 0
    // on the other peer.
    outline.allItems()[1]->setValueFromDisplayString(QStringLiteral("7"), peers[0].delegate->number.get());
    ASSERT_TRUE(test::waitUntil([&] { return peers[1].delegate->outline.allItems()[0]->displayStringForColumn(
                                                 peers[1].delegate->number.get()) == QStringLiteral("7"); }));
    // The sender has 4 rows by now. The edit that did arrive shows that the session was working,
    // so the missing row is not merely late.
    EXPECT_EQ(peers[1].delegate->outline.itemCount(), 3) << "the untracked row stayed on its peer";
    EXPECT_EQ(peers[1].delegate->remoteEdits, 1) << "a formatted value travels as one edit";
}

TEST(TLCollaborationItemMap, ConcurrentRandomEditsOfThreeOutlinesEndEqual) {
    // Fixed seeds let a failing run be repeated; the seed is printed with the failure.
    for (const unsigned seed : {1u, 5u, 7u, 14u, 42u, 2024u}) {
        auto peers = joinedPeers(3);
        std::mt19937 random(seed);
        // Each round makes 15 changes, 5 on each of 3 peers, so a seed covers 60. Later rounds
        // start from the merged result of earlier ones.
        for (int round = 0; round < 4; ++round) {
            // Every peer changes its outline before seeing the others' changes.
            for (Peer& peer : peers)
                for (int i = 0; i < 5; ++i)
                    randomChange(*peer.delegate, random);
            const bool converged = test::waitUntil([&] {
                const QString expected = peers[0].delegate->describe();
                return std::all_of(peers.begin(), peers.end(),
                                   [&](const Peer& peer) { return peer.delegate->describe() == expected; });
            });
            ASSERT_TRUE(converged) << "seed " << seed << " round " << round << "\n"
                                   << peers[0].delegate->describe().toStdString() << "--\n"
                                   << peers[1].delegate->describe().toStdString() << "--\n"
                                   << peers[2].delegate->describe().toStdString();
            // Equal outlines are not enough: a peer that dropped out of the session must fail the
            // test too.
            for (const Peer& peer : peers)
                ASSERT_FALSE(peer.collaboration->isEnded()) << "seed " << seed;
        }
        for (Peer& peer : peers)
            peer.collaboration->endSession();
    }
}

// One peer is enough, because the payloads are given to its registry without passing through a
// connection.
TEST(TLCollaborationItemMap, AMalformedOrUnknownEditIsRefusedWithoutTouchingTheOutline) {
    auto peers = joinedPeers(1);
    OutlinePeer& peer = *peers[0].delegate;
    const QString before = peer.describe();
    const EditPath cell = *peer.map->editPath(peer.outline.allItems()[0], peer.outline.baseSchema()->outlineColumn());
    CRDTAttributedString::Style style{QByteArray(), CRDTLocation(2, 5)};
    const struct {
        const char* what;
        EditPath path;
        QByteArray payload;
    } cases[] = {
        {"a move into a missing parent", EditPath::root(),
         CRDTRegistry::encodeMove({CRDTLocation(2, 2), CRDTLocation(9, 9), std::nullopt, CRDTLocation(2, 2)})},
        {"formatting of a character never held", cell, CRDTRegistry::encodeStyles({{{CRDTLocation(7, 7), 0}, style}})},
        {"a formatting in no known form", cell,
         CRDTRegistry::encodeStyles({{{CRDTLocation(0, 0), 0}, {QByteArray("\x63\x01", 2), CRDTLocation(2, 5)}}})},
        {"formatting cut short", cell, CRDTRegistry::encodeStyles({{{CRDTLocation(0, 0), 0}, style}}).chopped(1)},
    };
    // After the refusal the outline is still updated as remoteEdit would do it. If a refused
    // payload had left moves behind or changed the registry's text, that would show up in the
    // outline.
    for (const auto& c : cases) {
        kit::Error error;
        std::vector<CRDTTree::Move> moves;
        EXPECT_FALSE(peer.map->registry().applyRemoteEdit(c.path, c.payload, &moves, &error)) << c.what;
        peer.map->applyTreeMoves(moves);
        peer.map->updateCell(c.path);
    }
    EXPECT_EQ(peer.describe(), before);
}
