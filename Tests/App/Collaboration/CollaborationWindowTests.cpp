/*
 * Runs a host document and the client document that joins it in one process, and checks that both
 * windows agree on content, selection bars and session state. The window tests act on one side and
 * poll with waitUntil for the result on the other, because changes arrive only once events have
 * been processed. The client's document is made by the application controller, so it is found by
 * taking the fixture's own documents out of the controller's list. Other tests hand received
 * bytes, names, links or JSON straight to the collaboration types, with no live server. An edit
 * needs an item map on the document it reaches, which is why the tests of shared edits wait for
 * both maps first.
 */
#include "App/Application/TLController.h"
#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Frameworks/TLModel/TLItemTreeController.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLView/TLFieldEditor.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/VeskCollaboration/Bar/CollaborationBarController.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/Frameworks/VeskCollaboration/SessionTestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

// Pairs a host with the client that joined it. The host is in the base fixture's `documents`, but
// a client's document is opened by the controller, so the fixture has to look it up and close it
// itself.
class CollaborationWindowTest : public DocumentWindowTest {
protected:
    void TearDown() override {
        // The loop runs over a vector built for this call, so a document that leaves the
        // controller's list as it closes does not upset the iteration. Clients are closed before
        // the base class takes down the documents the tests made.
        for (const auto& document : receivedDocuments())
            document->close();
        DocumentWindowTest::TearDown();
    }

    static TLContentViewController* pane(const TLDocument& document) {
        return document.windowController()->tlContentViewController();
    }
    // The documents the controller holds that these tests did not make themselves.
    std::vector<std::shared_ptr<TLDocument>> receivedDocuments() const {
        // Compares by object identity, not by name, since host and client can hold equal content.
        // The cast leaves out controller documents of another kind. The result keeps the
        // controller's order, so back() is the newest one as long as the controller appends.
        std::vector<std::shared_ptr<TLDocument>> received;
        for (const auto& each : controller->documents()) {
            auto document = std::dynamic_pointer_cast<TLDocument>(each);
            if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
                received.push_back(document);
        }
        return received;
    }
    // The session exists as soon as this returns. Edit tracking and the item map may come later,
    // so a caller that needs them has to settle or wait first.
    std::shared_ptr<TLDocument> hostServing(const QStringList& topics) {
        auto host = makeDocument(topics);
        host->windowController()->collaborationBeginServer(nullptr);
        return host;
    }
    // A host and the client that joined it, both with their item maps.
    std::pair<std::shared_ptr<TLDocument>, std::shared_ptr<TLDocument>> joined(const QStringList& topics) {
        auto host = hostServing(topics);
        host->windowController()->collaborationAddLocalClient(nullptr);
        // The size check stands before the [0] accesses, so a poll made before the client has
        // opened gives false and does not index an empty vector. Both item maps are awaited
        // because an edit that arrives at a document without one is dropped.
        EXPECT_TRUE(test::waitUntil([&] {
            return host->collaborationItemMap() && receivedDocuments().size() == 1 &&
                   receivedDocuments()[0]->collaborationItemMap() && host->collaboration() &&
                   host->collaboration()->participants().size() == 2;
        }));
        // A failed EXPECT above does not stop the function, and ASSERT cannot be used where a
        // value is returned. The null client lets each caller's ASSERT_TRUE(client) end the test.
        return {host, receivedDocuments().empty() ? nullptr : receivedDocuments()[0]};
    }
    static TLOutlineView* view(const TLDocument& document) { return document.windowController()->outlineView(); }
    // Tree nodes belong to one window. A bar in the host's view must therefore be compared with a
    // node looked up through the host, even when the client picked the row.
    static TLItemTreeNode* nodeOf(const TLDocument& document, int index) {
        return document.windowController()->treeController()->nodeForObject(row(document, index));
    }
    // Reads the outline's model and not an open field editor, so it shows what has reached the
    // document.
    static QString topic(const TLDocument& document, int index) {
        return row(document, index)->displayStringForOutlineColumn();
    }
    // Lists the direct children of the root only, which is enough for the flat outlines made here.
    static QStringList topics(const TLDocument& document) {
        QStringList result;
        for (const auto& child : document.outline()->rootItem()->children())
            result.append(child->displayStringForOutlineColumn());
        return result;
    }
    // Begins editing a row's topic with the insertion point at `at` (-1: the end), as a click would.
    static TLFieldEditor* editTopic(const TLDocument& document, int index, int at = -1) {
        TLOutlineView* outlineView = view(document);
        const QString column = outlineView->outlineTableColumns().first()->identifier();
        const int length = int(topic(document, index).size());
        // The range has zero length, so it places the insertion point and selects nothing. For
        // "Alpha", an `at` of -1 gives position 5 and an `at` of 0 puts typing before the A.
        outlineView->editNode(nodeOf(document, index), column, kit::TextRange(at < 0 ? length : at, 0));
        // The cast gives null when no field editor is open or it is of another class, so callers
        // assert the result before typing into it.
        return qobject_cast<TLFieldEditor*>(outlineView->fieldEditor());
    }
};

// Keeps the participants' order, so comparing the lists of two sessions checks the order as well
// as the names.
QStringList participantNames(const Collaboration& collaboration) {
    QStringList names;
    for (const auto& participant : collaboration.participants())
        names.append(participant->name());
    return names;
}

} // namespace

TEST_F(CollaborationWindowTest, AServerBegunInOneWindowIsJoinedByASecondWindowAndEndedFromTheBar) {
    auto host = hostServing({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    ASSERT_TRUE(host->collaboration());
    EXPECT_TRUE(pane(*host)->showingCollaborationBar());
    settle();
    EXPECT_TRUE(host->windowController()->isObservingCollaborationSelection()) << "the host tracks edits at once";

    host->windowController()->collaborationAddLocalClient(nullptr);
    EXPECT_TRUE(responder.presentations().isEmpty()) << "joining one's own server asks nothing";
    // Waits for selection tracking on the client and not just for its document, since the window
    // and its observers are set up after the document is in the list. The notification count taken
    // later depends on both windows observing by now.
    ASSERT_TRUE(test::waitUntil([&] {
        return receivedDocuments().size() == 1 && host->collaboration()->participants().size() == 2 &&
               receivedDocuments()[0]->windowController() &&
               receivedDocuments()[0]->windowController()->isObservingCollaborationSelection();
    }));
    std::shared_ptr<TLDocument> client = receivedDocuments()[0];
    EXPECT_EQ(client->displayName(), QStringLiteral("Collaboration.tloutline"));
    EXPECT_TRUE(client->fileURL().isEmpty()) << "the copy is untitled";
    ASSERT_EQ(client->rootItem()->children().size(), 2);
    EXPECT_EQ(client->rootItem()->children().at(1)->displayStringForOutlineColumn(),
              QStringLiteral("Beta"));
    ASSERT_TRUE(client->collaboration());
    // The document has become the session's delegate. The cast converts to the delegate base
    // first, because that base may lie at a different address inside the document than the
    // document pointer itself.
    EXPECT_EQ(client->collaboration()->delegate().get(), static_cast<CollaborationDelegate*>(client.get()));
    EXPECT_TRUE(pane(*client)->showingCollaborationBar());
    EXPECT_EQ(participantNames(*client->collaboration()), participantNames(*host->collaboration()));

    // Both bars list both participants; the client's Leave is a click on its bar.
    auto* hostBar = host->windowController()->collaborationBarController();
    auto* clientBar = client->windowController()->collaborationBarController();
    EXPECT_EQ(hostBar->participantButtons().size(), 2);
    EXPECT_EQ(clientBar->participantButtons().size(), 2);
    // Index 1 is the client itself and index 0 the host, so the click below has to make the client
    // follow the host's participant.
    EXPECT_FALSE(clientBar->participantButtons()[1]->isCheckable()) << "one does not follow oneself";
    QTest::mouseClick(clientBar->participantButtons()[0], Qt::LeftButton);
    EXPECT_EQ(client->collaboration()->followedParticipantID(), host->collaboration()->localParticipant()->uuid());

    // The host ends the session: both windows let go of it and hide their bars.
    const int observersBefore = kit::NotificationCenter::defaultCenter().observerCount();
    QTest::mouseClick(hostBar->leaveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !client->collaboration() && !host->collaboration(); }));
    EXPECT_FALSE(pane(*client)->showingCollaborationBar());
    EXPECT_FALSE(pane(*host)->showingCollaborationBar());
    EXPECT_FALSE(client->windowController()->isObservingCollaboration());
    EXPECT_FALSE(client->windowController()->isObservingCollaborationSelection());
    EXPECT_FALSE(host->windowController()->isObservingCollaboration());
    EXPECT_LE(kit::NotificationCenter::defaultCenter().observerCount(), observersBefore - 8)
        << "each window removed the four observations it added";
    EXPECT_TRUE(client->isOutlineEditable()) << "the copy stays, on its own";

    // A later start works again.
    host->windowController()->collaborationBeginServer(nullptr);
    EXPECT_TRUE(host->collaboration());
}

TEST_F(CollaborationWindowTest, ClosingTheHostsDocumentEndsTheSessionForItsClients) {
    auto host = hostServing({QStringLiteral("Row")});
    host->windowController()->collaborationAddLocalClient(nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        return receivedDocuments().size() == 1 && receivedDocuments()[0]->windowController() &&
               receivedDocuments()[0]->windowController()->isObservingCollaborationSelection();
    }));
    std::shared_ptr<TLDocument> client = receivedDocuments()[0];
    // A weak pointer does not keep the session alive, so it can show at the end whether the last
    // owner has let go.
    std::weak_ptr<Collaboration> session = host->collaboration();
    host->close();
    // The fixture's list and the local variable both own the document. Both references must go, or
    // the test itself would keep the document and its session alive and the expiry check could not
    // pass.
    documents.erase(std::find(documents.begin(), documents.end(), host));
    host.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !client->collaboration(); }));
    EXPECT_FALSE(pane(*client)->showingCollaborationBar());
    // Gives work still queued for the closed document a chance to run and drop its references
    // before the weak pointer is read.
    settle();
    EXPECT_TRUE(session.expired()) << "the closed document and its session let go of each other";
}

TEST_F(CollaborationWindowTest, TheInvitationLinkGoesOnThePasteboardAsURLAndText) {
    auto document = makeDocument({QStringLiteral("Row")});
    auto pasteboard = kit::Pasteboard::generalPasteboard();
    // Puts known text on the pasteboard first, so that a copy made without a session can be seen
    // to leave the old content alone.
    pasteboard->declareTypes({kit::PasteboardType::String}, nullptr);
    pasteboard->setString(QStringLiteral("before"), kit::PasteboardType::String);
    TLWindowController* window = document->windowController();
    window->collaborationCopyServerURL(nullptr);
    EXPECT_EQ(pasteboard->stringForType(kit::PasteboardType::String), QStringLiteral("before"))
        << "no session, no link";
    EXPECT_TRUE(window->collaborationInvitationLink().isEmpty());

    window->collaborationBeginServer(nullptr);
    const QString address = document->collaboration()->serverAddress();
    ASSERT_FALSE(address.isEmpty());
    EXPECT_EQ(kit::Bundle::mainBundle()->bundleIdentifier(), QStringLiteral("org.tandrel.Tandrel"));
    EXPECT_EQ(document->collaboration()->urlPrefix(), QStringLiteral("org.tandrel.Tandrel:///collaboration"));
    window->collaborationCopyServerURL(nullptr);
    const QUrl link(QStringLiteral("org.tandrel.Tandrel:///collaboration?") + address);
    EXPECT_EQ(pasteboard->types(), (QStringList{kit::PasteboardType::URL, kit::PasteboardType::String}));
    // Both strings are compared as parsed URLs, so a difference in the letter case of the scheme
    // does not matter.
    EXPECT_EQ(QUrl(pasteboard->stringForType(kit::PasteboardType::URL)), link);
    EXPECT_EQ(QUrl(pasteboard->stringForType(kit::PasteboardType::String)), link);
    // The three slashes leave the host empty, so "/collaboration" is parsed as the path and
    // everything after the question mark as the query.
    EXPECT_EQ(link.path(), CollaborationClientSetup::urlPathPrefix());
    EXPECT_EQ(link.query(QUrl::FullyEncoded), address) << "the query is the address unchanged";
    // QUrl turns the scheme to lower case when it parses, so the dispatcher is asked about
    // "org.tandrel.tandrel" here and has to accept that form.
    EXPECT_TRUE(TLController::_isTandrelURLScheme(link.scheme())) << "the dispatcher takes the link as its own";
}

TEST_F(CollaborationWindowTest, StartingTwiceOrOnAClientDoesNothingAndTheFlatCopyKeepsTheOnDiskForm) {
    auto document = makeDocument({QStringLiteral("Row")});
    TLWindowController* window = document->windowController();
    // Sets the form that differs from the flat copy. The copy must come out as a zip, and the
    // document's own setting must still be the package form afterwards.
    document->book()->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    const QByteArray copy = window->collaborationFlatCopy();
    // A zip archive that holds entries begins with the bytes "PK".
    EXPECT_TRUE(copy.startsWith("PK")) << "one flat zip file, whatever the document's own form";
    EXPECT_EQ(document->book()->typeOfFileOnDisk(), TLBookTypeOfFileOnDiskPackage);
    EXPECT_FALSE(document->isDocumentEdited()) << "copying is no edit";

    // Collaborate: the bar holds off a second offer, and with no shared activities the window ends as it was.
    window->beginGroupActivity(nullptr);
    EXPECT_TRUE(pane(*document)->showingCollaborationBar());
    window->beginGroupActivity(nullptr);
    settle();
    EXPECT_FALSE(pane(*document)->showingCollaborationBar());
    EXPECT_FALSE(document->collaboration());

    // A document that joined as a client keeps its session.
    auto session = std::make_shared<Collaboration>(std::make_shared<Participant>(QStringLiteral("Me")));
    document->setCollaboration(session);
    window->collaborationBeginServer(nullptr);
    window->beginGroupActivity(nullptr);
    EXPECT_EQ(document->collaboration(), session);
    EXPECT_TRUE(session->serverAddress().isEmpty());
    EXPECT_FALSE(pane(*document)->showingCollaborationBar());
    document->setCollaboration(nullptr);
}

TEST_F(CollaborationWindowTest, AReceivedDocumentOpensInItsOwnFolderReadyBeforeItsWindow) {
    // A temporary folder of this test's own: other test programs receive documents at the same time.
    QTemporaryDir ownTemp;
    ASSERT_TRUE(ownTemp.isValid());
    // qgetenv gives a null array when the variable is unset and an empty one when it is set to
    // nothing. The guard uses that difference to unset the variable or to put the old value back.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    // Declared after the temporary folder and so destroyed before it: TMPDIR is restored before
    // the folder it names is removed, even when an assertion ends the test early.
    const auto restoreTemp = qScopeGuard([&] {
        if (previousTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTemp);
    });
    // Confirms that Qt has taken up the new TMPDIR. Otherwise the leftover count at the end would
    // look at a folder shared with other programs.
    ASSERT_EQ(QDir::tempPath(), QDir(ownTemp.path()).absolutePath());
    auto host = makeDocument({QStringLiteral("Shared")});
    const QByteArray bytes = host->windowController()->collaborationFlatCopy();
    ASSERT_FALSE(bytes.isEmpty());
    // Plays a client's receipt without a network. The ready callback records the state at the
    // moment it runs: one more document than before, carrying this session but still without a
    // window. `before` is 0 for the first receipt and 1 for the second.
    auto receive = [&](const std::optional<QString>& name, bool* readyBeforeWindow) {
        auto session = std::make_shared<Collaboration>(std::make_shared<Participant>(QStringLiteral("Me")));
        auto setup = std::make_shared<CollaborationClientSetup>(session, name);
        session->setDelegate(setup);
        const size_t before = receivedDocuments().size();
        setup->receivedDocument(bytes, [&] {
            const auto received = receivedDocuments();
            *readyBeforeWindow = received.size() == before + 1 && !received.back()->windowController() &&
                                 received.back()->collaboration() == session;
        });
        return session;
    };
    bool first = false, second = false;
    // The name tries to climb out of its folder. Each slash becomes a hyphen, so
    // "../../Notes/Plan.tloutline" ends as the single file name "..-..-Notes-Plan.tloutline".
    auto one = receive(QStringLiteral("../../Notes/Plan.tloutline"), &first);
    // The same name a second time: the first receipt's file must not get in the way of this one.
    auto two = receive(QStringLiteral("../../Notes/Plan.tloutline"), &second);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    const auto received = receivedDocuments();
    ASSERT_EQ(received.size(), 2u) << "both receipts of one name open";
    for (const auto& document : received) {
        EXPECT_EQ(document->displayName(), QStringLiteral("..-..-Notes-Plan.tloutline"));
        EXPECT_TRUE(pane(*document)->showingCollaborationBar());
        EXPECT_TRUE(document->windowController()->window()->isVisible());
        EXPECT_TRUE(document->autosavedContentsFileURL().isEmpty()) << "the received file is gone, not used";
    }
    EXPECT_EQ(received[0]->collaboration(), one);
    EXPECT_EQ(one->delegate().get(), static_cast<CollaborationDelegate*>(received[0].get()));
    // A session that ends before edit tracking began still takes its bar away.
    one->endSession();
    ASSERT_TRUE(test::waitUntil([&] { return !received[0]->collaboration(); }));
    EXPECT_FALSE(pane(*received[0])->showingCollaborationBar());
    EXPECT_FALSE(received[0]->windowController()->isObservingCollaboration());
    EXPECT_TRUE(pane(*received[1])->showingCollaborationBar()) << "the other session goes on";
    EXPECT_EQ(received[1]->collaboration(), two);
    // Counts only folders whose name begins with "Collaboration-", inside this test's own
    // temporary folder, so receipts in other programs cannot change the result.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("Collaboration-*")}, QDir::Dirs).size(), 0)
        << "the received files are removed once read";
}

TEST_F(CollaborationWindowTest, AReceiptThatCannotOpenPrintsItsErrorAndNeverCallsReady) {
    auto session = std::make_shared<Collaboration>(std::make_shared<Participant>(QStringLiteral("Me")));
    auto setup = std::make_shared<CollaborationClientSetup>(session, std::nullopt);
    session->setDelegate(setup);
    bool ready = false;
    // Capture has to begin before the receipt and end right after it, so that only the output of
    // this call is read.
    testing::internal::CaptureStdout();
    setup->receivedDocument(QByteArray("not an outline at all"), [&] { ready = true; });
    const std::string printed = testing::internal::GetCapturedStdout();
    // rfind with a start position of 0 can only match at the very beginning, which makes this a
    // test for the prefix.
    EXPECT_EQ(printed.rfind("Open document error: ", 0), 0u) << printed;
    EXPECT_FALSE(ready);
    EXPECT_TRUE(receivedDocuments().empty());
    EXPECT_TRUE(session->isEnded()) << "the session is not left half joined";
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
}

TEST(CollaborationClientSetup, AReceivedNameBecomesOneFileName) {
    // Three rules show in the table. Slashes turn into hyphens, as in "a/b" to "a-b". Control
    // characters, here NUL and newline, are dropped without a replacement. A name that is empty,
    // only blanks or just ".." gives way to the default name.
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {QStringLiteral("doc.tloutline"), QStringLiteral("doc.tloutline")},
        {QStringLiteral("a/b"), QStringLiteral("a-b")},
        {QStringLiteral("../../x"), QStringLiteral("..-..-x")},
        {QStringLiteral(".."), QStringLiteral("Collaboration.tloutline")},
        {QString(), QStringLiteral("Collaboration.tloutline")},
        {QStringLiteral("  "), QStringLiteral("Collaboration.tloutline")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("line\nbreak"), QStringLiteral("linebreak")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollaborationClientSetup::receivedFileName(c.given), c.expected) << c.given.toStdString();
    // The limit counts UTF-8 bytes, not characters. Each of the 300 letters takes two bytes, which
    // with the ten of the extension makes 610. To fit 255 and keep the extension, at most 122
    // letters can stay, for 254 bytes.
    const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".tloutline");
    const QString shortened = CollaborationClientSetup::receivedFileName(longName);
    EXPECT_LE(shortened.toUtf8().size(), 255);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".tloutline")));
    EXPECT_EQ(CollaborationClientSetup::defaultDocumentName(), QStringLiteral("Collaboration.tloutline"));
}

TEST_F(CollaborationWindowTest, LinksJoinOnlyWithAQueryAndAskBeforeJoiningAnotherHost) {
    // A link without a query names no server, so it is ignored without an alert.
    const QUrl noQuery(QStringLiteral("org.tandrel.Tandrel:///collaboration"));
    CollaborationClientSetup::handleCollaborationURL(noQuery);
    EXPECT_TRUE(responder.presentations().isEmpty());

    const QString foreign = QStringLiteral("127.0.0.1:9/") + QString(64, u'a');
    // The answer is queued before the link is handled because the alert takes it when it is
    // presented. Pressing Return has to pick the second button, so a hasty keystroke does not join
    // another host.
    responder.answer(kit::TestAnswer::key(QStringLiteral("\r")));
    CollaborationClientSetup::handleCollaborationURL(QUrl(QStringLiteral("tandrel:///collaboration?") + foreign));
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().messageText.contains(QStringLiteral("127.0.0.1:9")));
    EXPECT_EQ(responder.last().response, kit::ModalResponse::AlertSecondButton) << "Return is Cancel";

    // This query does not have the form of an address, so it brings up the error alert and no
    // question about joining.
    CollaborationClientSetup::handleCollaborationURL(QUrl(QStringLiteral("tandrel:///collaboration?nonsense")));
    ASSERT_EQ(responder.presentations().size(), 2);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The collaboration link is not valid."));
    // A join started by mistake would open its document only later, so events are processed before
    // the list is checked for being empty.
    settle();
    EXPECT_TRUE(receivedDocuments().empty());
}

TEST(CollaborativeDocument, CodesItsTitleUnderOneKey) {
    const QJsonObject encoded = CollaborativeDocument{QStringLiteral("abc")}.encode();
    EXPECT_EQ(QJsonDocument(encoded).toJson(QJsonDocument::Compact), QByteArray(R"({"title":"abc"})"));
    const auto decoded = CollaborativeDocument::decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title, QStringLiteral("abc"));
    kit::Error error;
    // An object without the "title" key gives no value and fills in the error, rather than
    // decoding to an empty title.
    EXPECT_FALSE(CollaborativeDocument::decode(QJsonObject{{QStringLiteral("name"), QStringLiteral("abc")}}, &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(CollaborationWindowTest, TypingInOneWindowReachesTheOthersOutlineAndTheCellItEdits) {
    auto [host, client] = joined({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    ASSERT_TRUE(client);
    client->windowController()->window()->show();

    // Typed keys in the client's editor reach the host's outline as they are typed.
    const bool hostCouldUndo = host->undoManager()->canUndo();
    const QString hostUndoName = host->undoManager()->undoActionName();
    // The insertion point starts at 5, the end of "Alpha", and stands at 9 once " one" is typed.
    TLFieldEditor* clientEditor = editTopic(*client, 0);
    ASSERT_TRUE(clientEditor && clientEditor->textStorage());
    QTest::keyClicks(clientEditor, QStringLiteral(" one"));
    ASSERT_TRUE(test::waitUntil([&] { return topic(*host, 0) == QStringLiteral("Alpha one"); }))
        << topic(*host, 0).toStdString();
    EXPECT_EQ(host->undoManager()->canUndo(), hostCouldUndo) << "another's typing is not the host's to undo";
    EXPECT_EQ(host->undoManager()->undoActionName(), hostUndoName);

    // The host types into the same cell while the client is still in it: the client's editor shows both, with
    // its insertion point still after the client's own text.
    TLFieldEditor* hostEditor = editTopic(*host, 0, 0);
    ASSERT_TRUE(hostEditor);
    QTest::keyClicks(hostEditor, QStringLiteral("My "));
    ASSERT_TRUE(test::waitUntil([&] { return clientEditor->toPlainText() == QStringLiteral("My Alpha one"); }))
        << clientEditor->toPlainText().toStdString();
    // The client's insertion point was at 9, and the host's three characters went in before it, so
    // it moves to 12. Left at 9, the next key would land in the middle of "one".
    EXPECT_EQ(clientEditor->textCursor().position(), 12);
    QTest::keyClicks(clientEditor, QStringLiteral("!"));
    ASSERT_TRUE(test::waitUntil([&] { return hostEditor->toPlainText() == QStringLiteral("My Alpha one!"); }))
        << hostEditor->toPlainText().toStdString();
    // The "!" went in at 12, behind the host's insertion point, so that one stays at 3, where "My
    // " left it.
    EXPECT_EQ(hostEditor->textCursor().position(), 3) << "the host's place stays after its own typing";

    // Both end their edits: one outline everywhere.
    view(*host)->commitEditing();
    view(*client)->commitEditing();
    settle();
    EXPECT_EQ(topic(*host, 0), QStringLiteral("My Alpha one!"));
    EXPECT_EQ(topic(*client, 0), QStringLiteral("My Alpha one!"));
    EXPECT_EQ(topic(*client, 1), QStringLiteral("Beta"));
}

TEST_F(CollaborationWindowTest, RowsInsertedMovedAndDeletedOnEitherSideEndTheSameEverywhere) {
    auto [host, client] = joined({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    ASSERT_TRUE(client);
    TLOutline* outline = host->outline();
    // The host now has One, New, Two, Three. The client must have all four before the next step,
    // because row 3 is looked up there.
    outline->rootItem()->makeChildAtIndex(1, QStringLiteral("New"));
    ASSERT_TRUE(test::waitUntil([&] { return topics(*client).size() == 4 && topic(*client, 1) == QStringLiteral("New"); }))
        << topics(*client).join(u',').toStdString();
    // A move on the client, a delete on the host, at the same time.
    client->outline()->rootItem()->moveExistingItem(row(*client, 3), 0);
    host->outline()->rootItem()->removeChildAtIndex(0);
    ASSERT_TRUE(test::waitUntil([&] { return topics(*client) == topics(*host) && topics(*host).size() == 3; }))
        << topics(*client).join(u',').toStdString() << " / " << topics(*host).join(u',').toStdString();
    EXPECT_EQ(topics(*host), (QStringList{QStringLiteral("Three"), QStringLiteral("New"), QStringLiteral("Two")}));
    // A value set outside any editor travels too.
    row(*client, 2)->setValueFromDisplayString(QStringLiteral("Two!"), client->outline()->baseSchema()->outlineColumn());
    ASSERT_TRUE(test::waitUntil([&] { return topic(*host, 2) == QStringLiteral("Two!"); }));
}

TEST_F(CollaborationWindowTest, EachWindowShowsTheOthersBarOnTheirRowAndFollowingScrollsToIt) {
    auto [host, client] = joined({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    ASSERT_TRUE(client);
    const auto clientParticipant = client->collaboration()->localParticipant();
    auto bars = [](const TLDocument& document) { return view(document)->barHighlights(); };

    // Selecting a row sends its topic cell; the host draws the client's bar there, in the client's colour.
    client->windowController()->treeController()->setSelectedNodes({nodeOf(*client, 1)});
    ASSERT_TRUE(test::waitUntil([&] { return bars(*host).size() == 1 && bars(*host)[0]->node == nodeOf(*host, 1); }));
    // The client's participant is asked for its colour within the host's session, so this also
    // checks that both sides work out the same colour for one person.
    EXPECT_EQ(bars(*host)[0]->layer->barColor(), clientParticipant->color(*host->collaboration()));
    EXPECT_EQ(bars(*host)[0]->column, view(*host)->outlineTableColumns().first());
    // Kept for comparison further down, where the bar must be this same object moved to another
    // row and not a new one.
    const auto first = bars(*host)[0];
    EXPECT_TRUE(bars(*client).isEmpty()) << "no bar for oneself, and the host is nowhere yet";
    host->windowController()->treeController()->setSelectedNodes({nodeOf(*host, 0)});
    ASSERT_TRUE(test::waitUntil([&] { return bars(*client).size() == 1 && bars(*client)[0]->node == nodeOf(*client, 0); }))
        << "the client shows the host's bar";
    EXPECT_EQ(bars(*client)[0]->layer->barColor(),
              host->collaboration()->localParticipant()->color(*client->collaboration()));
    EXPECT_EQ(bars(*host).size(), 1) << "the host shows only the client's";

    // Moving on: the same bar follows; a remote move of its row keeps it on the row.
    client->windowController()->treeController()->setSelectedNodes({nodeOf(*client, 2)});
    ASSERT_TRUE(test::waitUntil([&] { return bars(*host).size() == 1 && bars(*host)[0]->node == nodeOf(*host, 2); }));
    EXPECT_EQ(bars(*host)[0], first);
    client->outline()->rootItem()->moveExistingItem(row(*client, 2), 0);
    // Waits for the row itself first. Until the move arrives, the host's row 0 is still Alpha, and
    // the bar would be compared with the wrong node.
    ASSERT_TRUE(test::waitUntil([&] { return topic(*host, 0) == QStringLiteral("Gamma"); }));
    ASSERT_TRUE(test::waitUntil([&] { return bars(*host).size() == 1 && bars(*host)[0]->node == nodeOf(*host, 0); }));

    // Following the client: its next move scrolls the host to it.
    host->collaboration()->setFollowedParticipantID(clientParticipant->uuid());
    // Gamma was moved to the top, so row 1 is now Alpha on both sides.
    client->windowController()->treeController()->setSelectedNodes({nodeOf(*client, 1)});
    ASSERT_TRUE(test::waitUntil([&] { return bars(*host)[0]->node == nodeOf(*host, 1); }));

    // The client leaves: its bar goes from the host's window.
    client->collaboration()->endSession();
    ASSERT_TRUE(test::waitUntil([&] { return bars(*host).isEmpty(); }));
}

TEST_F(CollaborationWindowTest, ARemoteEditBeforeTheItemMapOrForAClosedDocumentChangesNothing) {
    auto document = makeDocument({QStringLiteral("Row")});
    auto collaboration = std::make_shared<Collaboration>(std::make_shared<Participant>(QStringLiteral("Me")));
    document->setCollaboration(collaboration);
    bool called = false;
    // The document has a session but no item map yet. The step must be dropped for good and not
    // held back until a map is set, which the check after the map and the second edit would also
    // catch.
    document->remoteEdit(*collaboration, EditPath::root(), [&called](CRDTRegistry&) {
        called = true;
        return std::vector<CRDTTree::Move>();
    });
    settle();
    EXPECT_FALSE(called) << "without an item map the edit is dropped";
    EXPECT_EQ(document->crdtRegistry(*collaboration), nullptr);
    document->setCollaborationItemMap(std::make_shared<TLCollaborationItemMap>(collaboration, document->outline()));
    // Compares addresses: the document hands out the item map's own registry, not a copy that
    // could drift away from it.
    EXPECT_EQ(document->crdtRegistry(*collaboration), &document->collaborationItemMap()->registry());
    // This time there is an item map, so the step is queued. The document closes before events are
    // processed, and settle then gives the queued step its chance to run.
    document->remoteEdit(*collaboration, EditPath::root(), [&called](CRDTRegistry&) {
        called = true;
        return std::vector<CRDTTree::Move>();
    });
    document->close();
    settle();
    EXPECT_FALSE(called) << "a step queued for a closed document is dropped";
    EXPECT_TRUE(collaboration->isEnded()) << "closing ended the session";
    // The document is already closed, so it is taken off the fixture's list before teardown.
    documents.clear();
}

TEST_F(CollaborationWindowTest, ColumnsReorderedInOneWindowTakeTheSameOrderInTheOther) {
    // `joined` is not used because it starts the server at once. The columns have to exist before
    // that, so that they are part of the copy the client receives and both sides start with the
    // same three.
    auto host = makeDocument({QStringLiteral("Row")});
    TLSchema* schema = host->outline()->baseSchema();
    TLEditorState* hostState = host->windowController()->editorState();
    TLColumn* first =
        schema->makeUntitledColumnWithTypeIdentifier(TLRichTextColumnTypeIdentifier, true, schema->outlineColumn(), hostState);
    schema->makeUntitledColumnWithTypeIdentifier(TLNumberColumnTypeIdentifier, true, first, hostState);
    host->windowController()->collaborationBeginServer(nullptr);
    host->windowController()->collaborationAddLocalClient(nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        return host->collaborationItemMap() && receivedDocuments().size() == 1 &&
               receivedDocuments()[0]->collaborationItemMap();
    }));
    std::shared_ptr<TLDocument> client = receivedDocuments()[0];
    // The order is read by rank through each window's own editor state. Identifiers are compared
    // because the two documents have separate column objects.
    auto order = [](const TLDocument& document) {
        QStringList identifiers;
        for (const TLColumn* column : document.outline()->baseSchema()->columnsSortedByRankInEditorState(
                 document.windowController()->editorState(), false))
            identifiers.append(column->identifier());
        return identifiers;
    };
    ASSERT_EQ(order(*client), order(*host));
    const QStringList before = order(*host);

    // The client puts the last column first.
    TLSchema* clientSchema = client->outline()->baseSchema();
    clientSchema->moveColumns({clientSchema->columnForIdentifier(before.last())}, false,
                              clientSchema->columnForIdentifier(before.first()), client->windowController()->editorState());
    // The last of three columns goes to the front, so a, b, c becomes c, a, b.
    const QStringList moved{before[2], before[0], before[1]};
    ASSERT_EQ(order(*client), moved);
    ASSERT_TRUE(test::waitUntil([&] { return order(*host) == moved; })) << order(*host).join(u',').toStdString();
    // The host has the new order by now. Processing events once more would bring any echo back to
    // the client, where a repeated move could change the order again.
    settle();
    EXPECT_EQ(order(*client), moved) << "taking the move back sends nothing new";
}

TEST_F(CollaborationWindowTest, FormattingTypedInOneEditorReachesTheOthersCellAndKeepsItsText) {
    auto [host, client] = joined({QStringLiteral("Alpha beta")});
    ASSERT_TRUE(client);
    TLFieldEditor* editor = editTopic(*client, 0);
    ASSERT_TRUE(editor);
    // Bold over the first word, as a style command applies it.
    QTextCursor cursor(editor->document());
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    // Reads the weight from the stored rich text in the document and not from an editor. Without
    // rich text it gives 0, which is below Bold and keeps the wait going.
    auto weightAt = [](const TLDocument& document, int index) {
        const auto storage = row(document, 0)->valueForColumn(document.outline()->baseSchema()->outlineColumn())
                                 .value<TLTextStoragePtr>();
        return storage ? storage->attributedString().attribute(kit::TextAttribute::FontWeight, index).toInt() : 0;
    };
    ASSERT_TRUE(test::waitUntil([&] { return weightAt(*host, 0) >= QFont::Bold; }));
    // Index 7 is the "e" of "beta", well past the bold range of 0 to 5.
    EXPECT_LT(weightAt(*host, 7), QFont::Bold) << "only the formatted word";
    EXPECT_EQ(topic(*host, 0), QStringLiteral("Alpha beta"));
}

TEST_F(CollaborationWindowTest, ARemoteChangeToAFormattedCellBeingEditedKeepsTheLocalUnsentTyping) {
    auto [host, client] = joined({QStringLiteral("12")});
    ASSERT_TRUE(client);
    // A text column with a formatter: its typing is not shared until the value is set.
    for (const auto& document : {host, client})
        document->outline()->baseSchema()->outlineColumn()->setFormatter(
            QVariant::fromValue(TLFormatterPtr(std::make_shared<TLNumberFormatter>())));
    TLFieldEditor* editor = editTopic(*client, 0);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("3"));
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("123"));
    // The host still has "12", as the client's 3 has not been sent, so it sets "912". The client
    // has to merge this as a 9 put in front and not as a replacement, which turns its "123" into
    // "9123" and moves the insertion point from 3 to 4.
    row(*host, 0)->setValueFromDisplayString(QStringLiteral("9") + topic(*host, 0),
                                             host->outline()->baseSchema()->outlineColumn());
    ASSERT_TRUE(test::waitUntil([&] { return editor->toPlainText() == QStringLiteral("9123"); }))
        << editor->toPlainText().toStdString();
    EXPECT_EQ(editor->textCursor().position(), 4) << "still after the typed 3";
    EXPECT_EQ(client->collaborationItemMap()->registry().temporaryString(), nullptr) << "the stand-in is gone";
    EXPECT_EQ(topic(*host, 0), QStringLiteral("912")) << "the unsent typing stayed on its peer";
}
