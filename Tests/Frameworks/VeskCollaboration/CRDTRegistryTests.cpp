/*
 * Checks the registry that sends local typing and row moves to other peers and applies theirs. The
 * first test joins three peers through a running server: each edit travels through the
 * collaboration, reaches the other delegates as a function to run on their registries, and the
 * test waits until the texts agree. The second feeds broken payloads to a lone registry and
 * expects each to be refused with an error and no change.
 */
#include "Frameworks/VeskCollaboration/CRDTRegistry.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Tests/Frameworks/VeskCollaboration/SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A peer whose shared state is a real registry, made when edit tracking begins.
class RegistryPeer : public CollaborationDelegate {
public:
    // There is no document to load here, so the session may go on at once.
    void receivedDocument(const QByteArray&, std::function<void()> ready) override { ready(); }
    void beganEditTracking(Collaboration& collaboration) override {
        // The registry gets a weak pointer and so does not keep the collaboration alive. The
        // participant's editor number marks the locations this peer creates.
        registry = std::make_unique<CRDTRegistry>(collaboration.weak_from_this(),
                                                  collaboration.localParticipant()->editor());
        // Each peer sets the same text itself, which gives the edits of the others something
        // common to refer to.
        registry->setInitialText(cell, QStringLiteral("shared"));
    }
    CRDTRegistry* crdtRegistry(Collaboration&) override { return registry.get(); }
    void remoteEdit(Collaboration&, const EditPath&, Changes changes) override {
        // Before edit tracking begins there is no registry, and changes arriving then are dropped.
        if (registry)
            changes(*registry);
    }
    void editorVectorDidChange(Collaboration&, const QList<qint64>&) override {}

    const EditPath cell{QStringList{QStringLiteral("row"), QStringLiteral("topic")}};
    std::unique_ptr<CRDTRegistry> registry;
};

struct Peer {
    std::shared_ptr<Collaboration> collaboration;
    std::shared_ptr<RegistryPeer> delegate = std::make_shared<RegistryPeer>();
};

Peer makePeer(const QString& name) {
    return Peer{std::make_shared<Collaboration>(std::make_shared<Participant>(name))};
}

} // namespace

TEST(CRDTRegistry, ThreePeersTypingIntoOneCellAtOnceEndEqual) {
    Peer host = makePeer(QStringLiteral("Host"));
    ASSERT_TRUE(host.collaboration->beginServer("doc", host.delegate));
    Peer ann = makePeer(QStringLiteral("Ann")), bob = makePeer(QStringLiteral("Bob"));
    ann.collaboration->connect(host.collaboration->serverAddress(), ann.delegate);
    bob.collaboration->connect(host.collaboration->serverAddress(), bob.delegate);
    // The registries of Ann and Bob stay null until tracking begins on their side, so typing has
    // to wait for both.
    ASSERT_TRUE(test::waitUntil([&] { return ann.delegate->registry && bob.delegate->registry; }));
    const EditPath cell = host.delegate->cell;

    // Each types without having seen the others.
    host.delegate->registry->processCharacters(QStringLiteral("shared text"), 6, 5, 5, cell);
    ann.delegate->registry->processCharacters(QStringLiteral("our shared"), 0, 4, 4, cell);
    // The arguments are the whole text after the edit, the start and length of the new part, and
    // the change in length. Ann's 0, 4, 4 stands for "our " put in at the front; here 5, 0, -1
    // means that nothing new stands at 5 and one character, the "d", is gone.
    bob.delegate->registry->processCharacters(QStringLiteral("share"), 5, 0, -1, cell);
    ASSERT_TRUE(test::waitUntil([&] {
        // Read again at each poll, because the host's own text changes too as the other edits
        // arrive.
        const QString expected = host.delegate->registry->string(cell);
        return ann.delegate->registry->string(cell) == expected && bob.delegate->registry->string(cell) == expected &&
               expected.contains(QStringLiteral("our")) && expected.contains(QStringLiteral("text"));
    })) << host.delegate->registry->string(cell).toStdString() << " / "
        << ann.delegate->registry->string(cell).toStdString() << " / "
        << bob.delegate->registry->string(cell).toStdString() << " ended " << ann.collaboration->isEnded()
        << bob.collaboration->isEnded() << host.collaboration->isEnded();
    // "shared" gains "our " from Ann and " text" from the host and loses its "d" to Bob. The host
    // typed right behind that "d", so an insertion must find its place even when the character it
    // follows has been removed.
    EXPECT_EQ(host.delegate->registry->string(cell), QStringLiteral("our share text"));

    // A row moved on one peer moves everywhere.
    const CRDTLocation row = ann.delegate->registry->newLocation();
    ASSERT_TRUE(ann.delegate->registry->processMove(EditPath::root(), row, CRDTTree::root(), std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] {
        return host.delegate->registry->tree(EditPath::root())->contains(row) &&
               bob.delegate->registry->tree(EditPath::root())->contains(row);
    }));
    // The host has by now applied Ann's move, so its next number must be above hers and not just
    // above its own earlier ones.
    EXPECT_GT(host.delegate->registry->newLocation().sequence, row.sequence) << "numbers stay above all seen";
}

TEST(CRDTRegistry, MalformedPayloadsAreRefusedWithoutChangingAnything) {
    CRDTRegistry registry({}, 1);
    const EditPath cell(QStringList{QStringLiteral("r"), QStringLiteral("c")});
    registry.setInitialText(cell, QStringLiteral("abc"));
    CRDTRegistry::Text::Operation good;
    // Names no element to follow, so it goes to the front: applied to "abc" it gives "xabc".
    good.id = CRDTElementID{CRDTLocation(2, 1), 0};
    good.value = u'x';
    CRDTRegistry::Text::Operation orphan = good;
    orphan.id.offset = 1;
    // Follows an element the registry does not hold, so this operation can be encoded but not
    // applied.
    orphan.after = CRDTElementID{CRDTLocation(5, 5), 0};
    // The good operation comes first, so the unchanged text checked after the loop shows that a
    // payload is applied as a whole or not at all.
    const QByteArray mixed = CRDTRegistry::encodeTextOperations({good, orphan});
    const struct {
        const char* what;
        EditPath path;
        QByteArray payload;
    } cases[] = {
        {"empty", cell, QByteArray()},
        {"unknown kind", cell, QByteArray("\x07", 1)},
        {"a count beyond the payload", cell, QByteArray("\x01\xff\xff\xff\xff", 5)},
        {"cut short", cell, mixed.left(mixed.size() - 3)},
        {"bytes after the end", cell, mixed + "x"},
        {"one good operation beside one naming a missing character", cell, mixed},
        {"a move into a missing parent", EditPath::root(),
         CRDTRegistry::encodeMove({CRDTLocation(2, 2), CRDTLocation(9, 9), std::nullopt, CRDTLocation(2, 2)})},
        {"a move of a tree that does not exist", cell,
         CRDTRegistry::encodeMove({CRDTLocation(2, 2), CRDTTree::root(), std::nullopt, CRDTLocation(2, 2)})},
        {"text into the row tree", EditPath::root(), CRDTRegistry::encodeTextOperations({good})},
    };
    // All cases run against the same registry, so a change left behind by one of them would show
    // in the checks after the loop.
    for (const auto& c : cases) {
        kit::Error error;
        std::vector<CRDTTree::Move> moves;
        EXPECT_FALSE(registry.applyRemoteEdit(c.path, c.payload, &moves, &error)) << c.what;
        EXPECT_FALSE(error.isNull()) << c.what;
        EXPECT_TRUE(moves.empty()) << c.what;
    }
    EXPECT_EQ(registry.string(cell), QStringLiteral("abc"));
    EXPECT_TRUE(registry.tree(EditPath::root())->children(CRDTTree::root()).isEmpty());
    // The same operation was part of the refused `mixed` payload. That it still goes in shows that
    // a refusal leaves no trace of its id, which might otherwise make it count as already applied.
    EXPECT_TRUE(registry.applyRemoteEdit(cell, CRDTRegistry::encodeTextOperations({good}), nullptr, nullptr));
    EXPECT_EQ(registry.string(cell), QStringLiteral("xabc"));
}
