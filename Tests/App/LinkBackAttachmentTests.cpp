/*
 * Drives documents in windows against LinkBack servers living in the same process, to check how
 * open links follow the attachments they belong to. A test puts attachments into a row's topic,
 * opens links through the document, and then acts as the user, by changing text or closing, or as
 * the other program, by sending edits or closing from the server's end. Open links are counted per
 * document, and a link ends when its attachment leaves the text. Answers to alerts must be queued
 * on the responder before the call that raises them, and settle() lets deferred work finish before
 * results are read.
 */
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/LinkBack/LinkBack.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"
#include "Tests/App/Window/BarsTestSupport.h"

#include <QSet>

namespace {

// The program that made the attachments, in-process: it records what the client asks and sends edits back.
class TestServer : public LinkBackServer {
public:
    explicit TestServer(const QString& name)
        : m_name(name) {
        // Links find the server by this name, so it is registered for exactly the object's
        // lifetime and must still exist when a link is opened.
        LinkBack::registerServer(name, this);
    }
    ~TestServer() override { LinkBack::unregisterServer(m_name); }
    // A first opening is kept as a shared pointer, so the test can act on a link even after the
    // document has dropped it. Closed links are not removed from the list, so last() is the most
    // recently opened one. A reveal is only counted.
    void linkBackDidOpen(LinkBack& link, bool reveal) override {
        if (reveal)
            ++reveals;
        else
            opened.append(link.shared_from_this());
    }
    void linkBackClientDidClose(LinkBack&) override { ++closedByClient; }

    QList<std::shared_ptr<LinkBack>> opened;
    int reveals = 0;
    int closedByClient = 0;

private:
    QString m_name;
};

// The number makes attachments distinguishable: 1 gives "drawing-1.png" with the contents "picture
// 1" and item 1. An empty source leaves the program's key out of the data altogether, which
// differs from storing an empty name.
kit::TextAttachment linkBackAttachment(const QString& source, int number) {
    kit::TextAttachment attachment(QStringLiteral("drawing-%1.png").arg(number), QByteArray("picture ") + QByteArray::number(number));
    QVariantMap data{{QStringLiteral("item"), number}};
    if (!source.isEmpty())
        data.insert(LinkBackSourceApplicationNameKey, source);
    VSTextAttachment::setLinkBackDictionary(attachment, data);
    return attachment;
}

class LinkBackAttachmentTest : public DocumentWindowTest {
protected:
    // The base fixture must be set up first, since makeDocument relies on it.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        document = makeDocument({QStringLiteral("One"), QStringLiteral("Two")});
    }
    TLColumn* topic() const { return document->outline()->baseSchema()->outlineColumn(); }
    // Row's topic becomes "Text " followed by the attachments; answers its storage.
    TLTextStoragePtr putAttachments(TLItem* item, const QList<kit::TextAttachment>& attachments) {
        // The text is five characters long and each attachment adds one more, so two attachments
        // make seven.
        auto storage = std::make_shared<TLTextStorage>(QStringLiteral("Text "), nullptr);
        for (const auto& attachment : attachments)
            storage->appendAttributedString(VSTextAttachment::attributedStringWithAttachment(attachment));
        item->setValue(QVariant::fromValue(storage), topic());
        return storage;
    }
    TLTextStoragePtr storageOf(TLItem* item) const { return item->valueForColumn(topic()).value<TLTextStoragePtr>(); }
    // Counts links of the fixture's own document; other documents made by a test are not included.
    int keys() const { return document->numberOfOpenLinkBacks(); }

    // Declared before the document, so the servers are still registered when the fixture gives up
    // its reference to it.
    TestServer sketcher{QStringLiteral("Sketcher")};
    TestServer painter{QStringLiteral("Painter")};
    std::shared_ptr<TLDocument> document;
};

TEST_F(LinkBackAttachmentTest, LinksAreKeptOncePerAttachmentAndCloseWithTheirAttachments) {
    const auto first = linkBackAttachment(QStringLiteral("Sketcher"), 1);
    const auto second = linkBackAttachment(QStringLiteral("Sketcher"), 2);
    const TLTextStoragePtr storage = putAttachments(row(*document, 0), {first, second});

    // Opening twice makes one entry and reveals.
    const auto link = document->openLinkBackForAttachment(first, storage);
    ASSERT_TRUE(link);
    // The same link object comes back, and the server hears of the second call as a reveal instead
    // of another opening.
    EXPECT_EQ(document->openLinkBackForAttachment(first, storage), link);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(sketcher.reveals, 1);
    EXPECT_EQ(link->sourceName(), document->displayName());
    EXPECT_EQ(TLDocument::attachmentForLinkBack(*link), first);

    // Two links in one storage observe it once; closing one keeps the observation, closing both ends it.
    ASSERT_TRUE(document->openLinkBackForAttachment(second, storage));
    // Keys are listed in the order the links were opened, so index 1 is the second attachment's.
    EXPECT_EQ(document->textStorageForLinkBackItemKey(document->linkBackItemKeys().at(1)), storage);
    EXPECT_TRUE(storage->isObservedForModifications());
    document->closeLinkBackForAttachment(first);
    EXPECT_EQ(keys(), 1);
    EXPECT_TRUE(storage->isObservedForModifications());
    EXPECT_EQ(sketcher.closedByClient, 1);
    // Closing also empties the link's represented object, so a link still held by the server no
    // longer leads to the attachment.
    EXPECT_FALSE(link->representedObject().has_value());
    document->closeLinkBackForAttachment(second);
    EXPECT_EQ(keys(), 0);
    EXPECT_FALSE(storage->isObservedForModifications());

    // Other edits keep a link; deleting its attachment's character closes it at the notice.
    ASSERT_TRUE(document->openLinkBackForAttachment(first, storage));
    ASSERT_TRUE(document->openLinkBackForAttachment(second, storage));
    // Replacing "Text" with "Words" moves both attachments one character along. The links hold
    // because they go by attachment, not by position.
    storage->replaceCharacters(kit::TextRange(0, 4), QStringLiteral("Words"));
    EXPECT_EQ(keys(), 2);
    // The count is read without settle(): the link closes while the storage reports the change.
    storage->deleteCharacters(storage->rangeOfAttachment(first));
    EXPECT_EQ(keys(), 1);
    EXPECT_TRUE(document->linkBackForAttachment(second));

    // The style framework's notice closes the attachment's link.
    kit::NotificationCenter::defaultCenter().post(
        VSTextAttachmentCloseLinkBackNotification, document->book(),
        {{VSTextAttachmentNotificationAttachmentKey, QVariant::fromValue(second)}});
    EXPECT_EQ(keys(), 0);

    // The other program closing a link ends it here too.
    ASSERT_TRUE(document->openLinkBackForAttachment(second, storage));
    sketcher.opened.last()->remoteCloseLink();
    EXPECT_EQ(keys(), 0);

    // A document that goes without closing ends its links: later edits and closes from the program reach nothing.
    {
        // This document does not own the storage, and the first attachment was deleted from it
        // earlier, yet the link opens: opening does not depend on finding the attachment in the
        // text.
        auto dropped = std::make_shared<TLDocument>();
        ASSERT_TRUE(dropped->initWithType(TLUTI::tloutline()));
        ASSERT_TRUE(dropped->openLinkBackForAttachment(first, storage));
        // This reference keeps the link alive past its document, so that the calls after the reset
        // exercise a link whose client is gone.
        const std::shared_ptr<LinkBack> kept = sketcher.opened.last();
        dropped.reset();
        EXPECT_FALSE(kept->isOpen());
        kept->sendEdit();
        kept->remoteCloseLink();
    }

    // An attachment whose program is not here opens nothing.
    EXPECT_FALSE(document->openLinkBackForAttachment(linkBackAttachment(QStringLiteral("Elsewhere"), 3), storage));
    EXPECT_EQ(keys(), 0);
}

TEST_F(LinkBackAttachmentTest, TypingAndDeletingRowsCloseOnlyTheLinksWhoseAttachmentWent) {
    const auto first = linkBackAttachment(QStringLiteral("Sketcher"), 1);
    const auto second = linkBackAttachment(QStringLiteral("Sketcher"), 2);
    // Each row holds one attachment with its own link, so an event in one row can be told apart
    // from its effect on the other.
    ASSERT_TRUE(document->openLinkBackForAttachment(first, putAttachments(row(*document, 0), {first})));
    ASSERT_TRUE(document->openLinkBackForAttachment(second, putAttachments(row(*document, 1), {second})));

    // Typing stores a new text: one still holding the attachment takes over the link.
    auto typed = std::make_shared<TLTextStorage>(*storageOf(row(*document, 0)));
    typed->replaceCharacters(kit::TextRange(0, 0), QStringLiteral("More "));
    row(*document, 0)->setValue(QVariant::fromValue(typed), topic());
    settle();
    EXPECT_EQ(keys(), 2);
    // The link must now point at the new storage, or later changes to the cell's text would go
    // unnoticed.
    EXPECT_EQ(document->textStorageForLinkBackItemKey(document->linkBackItemKeys().at(0)), typed);
    // Deleting from the new storage closes the link, which shows that it is being observed after
    // the takeover.
    typed->deleteCharacters(typed->rangeOfAttachment(first));
    EXPECT_EQ(keys(), 1);

    // Deleting the row holding the other one.
    document->outline()->rootItem()->removeChildAtIndex(1);
    settle();
    EXPECT_EQ(keys(), 0);
    // One close came from the deleted character and one from the removed row; the takeover itself
    // closed nothing.
    EXPECT_EQ(sketcher.closedByClient, 2);
}

TEST_F(LinkBackAttachmentTest, TheCloseReviewNamesTheProgramsAndAnswersThePendingCloseOnce) {
    const struct {
        const char* name;
        QStringList sources;
        const char* message;
        const char* closeButton;
        const char* revealButton;
    } cases[] = {
        {"one link", {"Sketcher"}, "You have a LinkBack attachment open in Sketcher. Do you want to close the attachment?",
         "Close LinkBack", "Reveal LinkBack"},
        {"two of one program", {"Sketcher", "Sketcher"},
         "You have LinkBack attachments open in Sketcher. Do you want to close these attachments?", "Close LinkBacks",
         "Reveal LinkBacks"},
        {"two programs", {"Sketcher", "Painter"},
         "You have LinkBack attachments open in multiple applications. Do you want to close these attachments?",
         "Close LinkBacks", "Reveal LinkBacks"},
        {"a missing name skipped", {"", "Painter"},
         "You have LinkBack attachments open in Painter. Do you want to close these attachments?", "Close LinkBacks",
         "Reveal LinkBacks"},
    };
    // The program without a name is served under the empty name.
    TestServer unnamed{QStringLiteral("Unnamed")};
    // Each case replaces the topic of the first row. The previous case ended with its links
    // closed, so the count starts from zero.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QList<kit::TextAttachment> attachments;
        for (int i = 0; i < test.sources.size(); ++i)
            attachments.append(linkBackAttachment(test.sources[i], i));
        const TLTextStoragePtr storage = putAttachments(row(*document, 0), attachments);
        // Attachments without a program name are passed over here, as there is no server to look
        // up; they are dealt with just below.
        for (const auto& attachment : attachments)
            if (VSTextAttachment::linkBackDictionary(attachment).contains(LinkBackSourceApplicationNameKey))
                ASSERT_TRUE(document->openLinkBackForAttachment(attachment, storage));
        // True for the case with an empty name: two sources, but one link opened so far.
        if (keys() < test.sources.size()) {
            // A link to an item with no source name comes from a server that names none in the data.
            auto data = VSTextAttachment::linkBackDictionary(attachments[0]);
            data.insert(LinkBackSourceApplicationNameKey, QStringLiteral("Unnamed"));
            // A copy gets the name, so the original in the list keeps its nameless data and can be
            // put back into the link afterwards.
            auto named = attachments[0];
            VSTextAttachment::setLinkBackDictionary(named, data);
            ASSERT_TRUE(document->openLinkBackForAttachment(named, storage));
            // The link keeps the item's own data, which names no program.
            unnamed.opened.last()->setRepresentedObject(attachments[0]);
        }
        ASSERT_EQ(keys(), test.sources.size());

        // The closing answer comes last because it ends the links. Cancel and Reveal leave them
        // open, so the same set serves all three rounds.
        const QList<std::pair<QString, bool>> answers = {
            {QStringLiteral("Cancel"), false}, {QString::fromLatin1(test.revealButton), false},
            {QString::fromLatin1(test.closeButton), true}};
        for (const auto& [button, closes] : answers) {
            SCOPED_TRACE(button.toStdString());
            responder.clear();
            // Queued before the question is raised. When closing, a second answer is queued for
            // the save question that follows.
            responder.answer(kit::TestAnswer::button(button));
            // The edited document then asks about its changes as any close does.
            if (closes)
                responder.answer(kit::TestAnswer::button(QStringLiteral("Delete")));
            const int revealsBefore = sketcher.reveals + painter.reveals + unnamed.reveals;
            int answered = 0;
            // Starts as the opposite of what is expected, so the check fails unless the callback
            // really delivers the answer.
            bool shouldClose = !closes;
            document->canCloseDocument([&](bool answer) {
                ++answered;
                shouldClose = answer;
            });
            settle();
            ASSERT_EQ(responder.presentations().size(), closes ? 2 : 1);
            EXPECT_EQ(responder.presentations().first().messageText, QString::fromLatin1(test.message));
            if (closes)
                EXPECT_TRUE(responder.last().messageText.startsWith(QStringLiteral("Do you want to save")));
            EXPECT_EQ(responder.presentations().first().buttons,
                      (QStringList{QString::fromLatin1(test.closeButton), QStringLiteral("Cancel"),
                                   QString::fromLatin1(test.revealButton)}));
            // The callback must come exactly once, also on the closing path, where two questions
            // are asked before the answer is known.
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(shouldClose, closes);
            EXPECT_EQ(keys(), closes ? 0 : test.sources.size());
            // Revealing touches each link once, wherever its server is: two links of one program
            // give 2, and one link in each of two programs also gives 2. The earlier count is
            // subtracted because the servers keep their totals across rounds.
            EXPECT_EQ(sketcher.reveals + painter.reveals + unnamed.reveals - revealsBefore,
                      button.startsWith(QStringLiteral("Reveal")) ? test.sources.size() : 0);
        }
    }
}

// A quit asks one question covering all documents, while a review puts one sheet on each document
// that has links. The wording depends on how many documents and links there are.
TEST_F(LinkBackAttachmentTest, QuittingAsksOnceAndReviewingShowsOneSheetPerDocument) {
    auto other = makeDocument({QStringLiteral("Other")});
    // Numbers are spread by count, so one attachment gets 10 and three get 30, 31 and 32. A failed
    // ASSERT in here leaves the lambda, not the test.
    const auto attach = [&](TLDocument& target, int count) {
        QList<kit::TextAttachment> attachments;
        for (int i = 0; i < count; ++i)
            attachments.append(linkBackAttachment(QStringLiteral("Sketcher"), 10 * count + i));
        const auto storage = putAttachments(target.outline()->rootItem()->children().at(0).get(), attachments);
        for (const auto& attachment : attachments)
            ASSERT_TRUE(target.openLinkBackForAttachment(attachment, storage));
    };
    const struct {
        const char* name;
        int first;
        int second;
        QString message;
        const char* review;
    } cases[] = {
        {"one document, one link", 1, 0,
         QStringLiteral("\"%1\" has a LinkBack attachment open in another application. Do you want to review this "
                        "document?"),
         "Review Document..."},
        {"one document, three links", 3, 0,
         QStringLiteral("\"%1\" has 3 LinkBack attachments open in other applications. Do you want to review this "
                        "document?"),
         "Review Document..."},
        {"two documents", 1, 1,
         QStringLiteral("There are 2 documents with LinkBack attachments open in other applications. Do you want to "
                        "review these documents?"),
         "Review Documents..."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Links outlive the Quit Anyway and Cancel rounds, so both documents are emptied before
        // each case to get the exact counts its message names.
        document->closeAllLinkBackAttachments();
        other->closeAllLinkBackAttachments();
        if (test.first)
            attach(*document, test.first);
        if (test.second) {
            auto storage = std::make_shared<TLTextStorage>(QStringLiteral("x"), nullptr);
            const auto attachment = linkBackAttachment(QStringLiteral("Sketcher"), 99);
            storage->appendAttributedString(VSTextAttachment::attributedStringWithAttachment(attachment));
            TLItem* item = other->outline()->rootItem()->children().at(0).get();
            item->setValue(QVariant::fromValue(storage), other->outline()->baseSchema()->outlineColumn());
            ASSERT_TRUE(other->openLinkBackForAttachment(attachment, storage));
        }
        // The two-document message names no document. Calling arg() on a string without a
        // placeholder would log a warning, so it is used as it stands.
        const QString message = test.message.contains(QStringLiteral("%1"))
                                    ? test.message.arg(document->displayName())
                                    : test.message;
        // Each entry gives the button, the value the review call returns and the number of sheets
        // that follow. Choosing to review returns false: the quit stops so that the sheets can be
        // answered.
        for (const auto& [button, quits, sheets] :
             QList<std::tuple<QString, bool, int>>{{QStringLiteral("Quit Anyway"), true, 0},
                                                   {QStringLiteral("Cancel"), false, 0},
                                                   {QString::fromLatin1(test.review), false, test.second ? 2 : 1}}) {
            SCOPED_TRACE(button.toStdString());
            responder.clear();
            responder.answer(kit::TestAnswer::button(button));
            // The decision is returned directly, but the sheets are counted after settle().
            EXPECT_EQ(controller->reviewOpenLinkBacks(), quits);
            settle();
            // The first presentation is the question itself, so reviewing two documents makes
            // three in all.
            ASSERT_EQ(responder.presentations().size(), 1 + sheets);
            EXPECT_EQ(responder.presentations().first().messageText, message);
            EXPECT_EQ(responder.presentations().first().buttons,
                      (QStringList{QString::fromLatin1(test.review), QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")}));
        }
    }
}

TEST_F(LinkBackAttachmentTest, EditsComeBackAsOneUndoableStepAndNeverTouchOtherText) {
    const auto old = linkBackAttachment(QStringLiteral("Sketcher"), 1);
    putAttachments(row(*document, 0), {old});
    const auto link = document->openLinkBackForAttachment(old, storageOf(row(*document, 0)));
    ASSERT_TRUE(link);
    kit::UndoManager* undo = document->undoManager();
    // Starting from an empty undo stack lets the canUndo checks below speak for the edits alone.
    undo->removeAllActions();
    const QString before = storageOf(row(*document, 0))->string();

    // Read-only: the sheet, and nothing changes.
    QVariantMap editedData{{LinkBackSourceApplicationNameKey, QStringLiteral("Sketcher")}, {QStringLiteral("item"), 2}};
    // The other program delivers an edit through the link's pasteboard: the types are declared
    // first, then the picture and the LinkBack data are stored under them.
    link->pasteboard().declareTypes({QStringLiteral("public.png"), LinkBackPboardType}, nullptr);
    link->pasteboard().setData(QByteArray("new picture"), QStringLiteral("public.png"));
    link->pasteboard().setPropertyList(editedData, LinkBackPboardType);
    document->outline()->setIsEditable(false);
    responder.clear();
    link->sendEdit();
    settle();
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("This document is read-only."));
    EXPECT_EQ(responder.last().informativeText,
              QStringLiteral("The LinkBack changes made in Sketcher have not been applied."));
    // A refused edit leaves the old attachment in the link, so the other program can send again
    // once the document is editable.
    EXPECT_EQ(TLDocument::attachmentForLinkBack(*link), old);
    EXPECT_FALSE(undo->canUndo());
    document->outline()->setIsEditable(true);

    // An edit replaces the attachment under its old name, as one step named for the item; undo brings it back.
    link->sendEdit();
    settle();
    const kit::TextAttachment replaced = TLDocument::attachmentForLinkBack(*link);
    EXPECT_EQ(replaced.contents(), QByteArray("new picture"));
    EXPECT_EQ(replaced.name(), old.name());
    EXPECT_EQ(storageOf(row(*document, 0))->rangeOfAttachment(replaced).length, 1);
    // The string is unchanged because both attachments occupy one character at the same place;
    // only what the character stands for differs.
    EXPECT_EQ(storageOf(row(*document, 0))->string(), before);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Edit Sketcher Item"));
    ContentTreeController* tree = document->windowController()->tlContentViewController()->treeController();
    // Selecting the other row first makes the selection check meaningful: undo has to move it back
    // to the edited row.
    tree->setSelectedNodes({tree->nodeForObject(row(*document, 1))});
    undo->undo();
    settle();
    EXPECT_EQ(storageOf(row(*document, 0))->rangeOfAttachment(old).length, 1);
    ASSERT_EQ(tree->selectedNodes().size(), 1); // undoing shows where the edit was
    EXPECT_EQ(tree->selectedNodes().first(), tree->nodeForObject(row(*document, 0)));
    // A single undo empties the stack, so the whole edit was one step.
    EXPECT_FALSE(undo->canUndo());

    // Nothing usable on the pasteboard deletes the attachment.
    const auto again = document->openLinkBackForAttachment(old, storageOf(row(*document, 0)));
    ASSERT_TRUE(again);
    // Declaring the LinkBack type alone leaves no picture to insert. The attachment's character
    // goes, leaving "Text ", and its link closes with it.
    again->pasteboard().declareTypes({LinkBackPboardType}, nullptr);
    again->pasteboard().setPropertyList(editedData, LinkBackPboardType);
    again->sendEdit();
    settle();
    EXPECT_EQ(storageOf(row(*document, 0))->string(), QStringLiteral("Text "));
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete LinkBack Attachment"));
    EXPECT_EQ(keys(), 0);

    // An edit for an attachment no cell holds any more changes nothing.
    putAttachments(row(*document, 1), {old});
    const auto gone = document->openLinkBackForAttachment(old, storageOf(row(*document, 1)));
    ASSERT_TRUE(gone);
    row(*document, 1)->setValue(QVariant::fromValue(std::make_shared<TLTextStorage>(QStringLiteral("Plain"), nullptr)),
                                topic());
    gone->pasteboard().declareTypes({QStringLiteral("public.png")}, nullptr);
    gone->pasteboard().setData(QByteArray("new picture"), QStringLiteral("public.png"));
    // Sent right after the cell's text was replaced, without settle() between, so the edit arrives
    // while the link still carries the old attachment.
    gone->sendEdit();
    EXPECT_EQ(storageOf(row(*document, 1))->string(), QStringLiteral("Plain"));
    EXPECT_EQ(storageOf(row(*document, 0))->string(), QStringLiteral("Text "));
    EXPECT_EQ(TLDocument::attachmentForLinkBack(*gone), old);
}

TEST_F(LinkBackAttachmentTest, DocumentsInZOrderListEachWindowsDocumentFrontFirst) {
    auto other = makeDocument({QStringLiteral("Other")});
    // Both orders are tried, so the result cannot come from the order in which the documents were
    // made.
    for (const auto& front : {document, other}) {
        front->windowController()->window()->makeKeyAndOrderFront(nullptr);
        settle();
        const auto listed = controller->documentsInZOrder();
        ASSERT_EQ(listed.size(), 2);
        EXPECT_EQ(listed.first(), front);
        // Comparing addresses in a set rules out the front document being listed twice in place of
        // the other.
        EXPECT_EQ(QSet<const void*>({listed[0].get(), listed[1].get()}).size(), 2);
    }
    // A second window of one document lists it twice.
    ASSERT_TRUE(other->windowController()->newWindow());
    settle();
    const auto listed = controller->documentsInZOrder();
    EXPECT_EQ(listed.size(), 3);
    // The list has one entry per window, so callers that want each document once must drop repeats
    // themselves.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), other), 2);
}

} // namespace
