#include "App/Application/TLController.h"
#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Content/TLContentViewController.h"
#include "Frameworks/VeskCollaboration/Bar/CollaborationBarController.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tests/Frameworks/VeskCollaboration/SessionTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

namespace {

class CollaborationWindowTest : public DocumentWindowTest {
protected:
    void TearDown() override {
        for (const auto& document : receivedDocuments())
            document->close();
        DocumentWindowTest::TearDown();
    }

    static TLContentViewController* pane(const TLDocument& document) {
        return document.windowController()->tlContentViewController();
    }
    // The documents the controller holds that these tests did not make themselves.
    std::vector<std::shared_ptr<TLDocument>> receivedDocuments() const {
        std::vector<std::shared_ptr<TLDocument>> received;
        for (const auto& each : controller->documents()) {
            auto document = std::dynamic_pointer_cast<TLDocument>(each);
            if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
                received.push_back(document);
        }
        return received;
    }
    std::shared_ptr<TLDocument> hostServing(const QStringList& topics) {
        auto host = makeDocument(topics);
        host->windowController()->collaborationBeginServer(nullptr);
        return host;
    }
};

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
    EXPECT_EQ(client->collaboration()->delegate().get(), static_cast<CollaborationDelegate*>(client.get()));
    EXPECT_TRUE(pane(*client)->showingCollaborationBar());
    EXPECT_EQ(participantNames(*client->collaboration()), participantNames(*host->collaboration()));

    // Both bars list both participants; the client's Leave is a click on its bar.
    auto* hostBar = host->windowController()->collaborationBarController();
    auto* clientBar = client->windowController()->collaborationBarController();
    EXPECT_EQ(hostBar->participantButtons().size(), 2);
    EXPECT_EQ(clientBar->participantButtons().size(), 2);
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
    std::weak_ptr<Collaboration> session = host->collaboration();
    host->close();
    documents.erase(std::find(documents.begin(), documents.end(), host));
    host.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !client->collaboration(); }));
    EXPECT_FALSE(pane(*client)->showingCollaborationBar());
    settle();
    EXPECT_TRUE(session.expired()) << "the closed document and its session let go of each other";
}

TEST_F(CollaborationWindowTest, TheInvitationLinkGoesOnThePasteboardAsURLAndText) {
    auto document = makeDocument({QStringLiteral("Row")});
    auto pasteboard = kit::Pasteboard::generalPasteboard();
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
    EXPECT_EQ(QUrl(pasteboard->stringForType(kit::PasteboardType::URL)), link);
    EXPECT_EQ(QUrl(pasteboard->stringForType(kit::PasteboardType::String)), link);
    EXPECT_EQ(link.path(), CollaborationClientSetup::urlPathPrefix());
    EXPECT_EQ(link.query(QUrl::FullyEncoded), address) << "the query is the address unchanged";
    EXPECT_TRUE(TLController::_isTandrelURLScheme(link.scheme())) << "the dispatcher takes the link as its own";
}

TEST_F(CollaborationWindowTest, StartingTwiceOrOnAClientDoesNothingAndTheFlatCopyKeepsTheOnDiskForm) {
    auto document = makeDocument({QStringLiteral("Row")});
    TLWindowController* window = document->windowController();
    document->book()->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    const QByteArray copy = window->collaborationFlatCopy();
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
    auto host = makeDocument({QStringLiteral("Shared")});
    const QByteArray bytes = host->windowController()->collaborationFlatCopy();
    ASSERT_FALSE(bytes.isEmpty());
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
    auto one = receive(QStringLiteral("../../Notes/Plan.tloutline"), &first);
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
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("Collaboration-*")}, QDir::Dirs).size(), 0)
        << "the received files are removed once read";
}

TEST_F(CollaborationWindowTest, AReceiptThatCannotOpenPrintsItsErrorAndNeverCallsReady) {
    auto session = std::make_shared<Collaboration>(std::make_shared<Participant>(QStringLiteral("Me")));
    auto setup = std::make_shared<CollaborationClientSetup>(session, std::nullopt);
    session->setDelegate(setup);
    bool ready = false;
    testing::internal::CaptureStdout();
    setup->receivedDocument(QByteArray("not an outline at all"), [&] { ready = true; });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Open document error: ", 0), 0u) << printed;
    EXPECT_FALSE(ready);
    EXPECT_TRUE(receivedDocuments().empty());
    EXPECT_TRUE(session->isEnded()) << "the session is not left half joined";
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
}

TEST(CollaborationClientSetup, AReceivedNameBecomesOneFileName) {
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
    const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".tloutline");
    const QString shortened = CollaborationClientSetup::receivedFileName(longName);
    EXPECT_LE(shortened.toUtf8().size(), 255);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".tloutline")));
    EXPECT_EQ(CollaborationClientSetup::defaultDocumentName(), QStringLiteral("Collaboration.tloutline"));
}

TEST_F(CollaborationWindowTest, LinksJoinOnlyWithAQueryAndAskBeforeJoiningAnotherHost) {
    const QUrl noQuery(QStringLiteral("org.tandrel.Tandrel:///collaboration"));
    CollaborationClientSetup::handleCollaborationURL(noQuery);
    EXPECT_TRUE(responder.presentations().isEmpty());

    const QString foreign = QStringLiteral("127.0.0.1:9/") + QString(64, u'a');
    responder.answer(kit::TestAnswer::key(QStringLiteral("\r")));
    CollaborationClientSetup::handleCollaborationURL(QUrl(QStringLiteral("tandrel:///collaboration?") + foreign));
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_TRUE(responder.last().messageText.contains(QStringLiteral("127.0.0.1:9")));
    EXPECT_EQ(responder.last().response, kit::ModalResponse::AlertSecondButton) << "Return is Cancel";

    CollaborationClientSetup::handleCollaborationURL(QUrl(QStringLiteral("tandrel:///collaboration?nonsense")));
    ASSERT_EQ(responder.presentations().size(), 2);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("The collaboration link is not valid."));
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
    EXPECT_FALSE(CollaborativeDocument::decode(QJsonObject{{QStringLiteral("name"), QStringLiteral("abc")}}, &error));
    EXPECT_FALSE(error.isNull());
}
