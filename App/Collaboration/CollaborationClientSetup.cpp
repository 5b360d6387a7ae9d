/*
 * Turns an invitation link or a shared activity into an open document tied to a session. A link is
 * parsed, confirmed by the user unless the address is local, and given a session whose delegate is
 * a set-up object; an activity brings its own session and gets the same kind of delegate. When the
 * session delivers the document's bytes, the set-up writes them to a temporary file, opens it, and
 * passes the delegate role to the document before any window is made. A failure to receive or open
 * the document ends the session.
 */
#include "App/Collaboration/CollaborationClientSetup.h"

#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskCollaboration/Bar/CollaborationBarController.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Kit/Window.h"

#include <QFile>
#include <QJsonValue>
#include <QSaveFile>

#include <cstdio>

namespace {

// Counted in UTF-8 bytes, not characters: 200 letters of two bytes each make 400 bytes and have to
// be cut.
constexpr int maxFileNameBytes = 255;

// Joining sends this user's name to the host and opens what it sends: the user says yes first.
bool userAgreesToJoin(const CollaborationWire::Address& address) {
    auto alert = kit::Alert::make();
    alert->setMessageText(kit::localizedFormat(QStringLiteral("Join the collaboration hosted at %@?"),
                                               {QStringLiteral("%1:%2").arg(address.host).arg(address.port)}));
    alert->setInformativeText(kit::localized(
        QStringLiteral("The host sees your name and sends you a copy of its document; everyone in the session sees "
                       "your edits. Join only a host you know.")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Join")));
    kit::AlertButton* cancel = alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    // Cancel answers to Return as well as Escape, so a key pressed before the text is read does
    // not join.
    cancel->keyEquivalent = QStringLiteral("\r");
    cancel->alternateKeyEquivalent = QStringLiteral("\033");
    // Join is the first button because it was added first; swapping the two addButtonWithTitle
    // calls would make Cancel count as consent.
    return alert->runModal() == kit::ModalResponse::AlertFirstButton;
}

} // namespace

CollaborationClientSetup::CollaborationClientSetup(std::shared_ptr<Collaboration> collaboration,
                                                   std::optional<QString> documentName)
    : m_collaboration(std::move(collaboration))
    , m_documentName(std::move(documentName)) {}

QString CollaborationClientSetup::urlPathPrefix() {
    return QStringLiteral("/collaboration");
}

QString CollaborationClientSetup::defaultDocumentName() {
    return QStringLiteral("Collaboration.tloutline");
}

void CollaborationClientSetup::beginWatchingGroupActivities() {
    GroupActivitiesCoordinator& coordinator = GroupActivitiesCoordinator::shared();
    // The block captures the shared coordinator, not a local object, so it can run after this
    // function has returned.
    coordinator.perform([&coordinator] {
        coordinator.watch(std::make_shared<GroupActivityClientStarter>(),
                          std::make_shared<Participant>(Participant::fullUserName()));
    });
}

bool CollaborationClientSetup::isWatchingGroupActivities() {
    return GroupActivitiesCoordinator::shared().isWatching();
}

void CollaborationClientSetup::handleCollaborationURL(const QUrl& url) {
    if (!url.hasQuery())
        return;
    // FullyEncoded leaves percent escapes undecoded. The same string is parsed, tested for being
    // local and connected to, so the host the user is asked about comes from the text that is
    // used.
    const QString address = url.query(QUrl::FullyEncoded);
    const std::optional<CollaborationWire::Address> parsed = CollaborationWire::Address::parse(address);
    if (!parsed) {
        kit::Error error = kit::Error::make(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported,
                                            kit::localized(QStringLiteral("The collaboration link is not valid.")),
                                            kit::localized(QStringLiteral("It names no collaboration to join.")));
        kit::Alert::alertWithError(error)->runModal();
        return;
    }
    // The local test comes first, so a session hosted here raises no question. A refusal returns
    // before a session is made, which leaves nothing to end.
    if (!Collaboration::isLocalServerAddress(address) && !userAgreesToJoin(*parsed))
        return;
    auto collaboration = std::make_shared<Collaboration>(std::make_shared<Participant>(Participant::fullUserName()));
    auto setup = std::make_shared<CollaborationClientSetup>(collaboration, std::nullopt);
    // The delegate is in place before connect, so a document that arrives early finds its
    // receiver. The set-up has no document name, so receivedDocument falls back on the default
    // one.
    collaboration->setDelegate(setup);
    collaboration->connect(address, setup);
}

// Cleans first, then shortens only if the UTF-8 form is too long. "a/b.tloutline" becomes
// "a-b.tloutline", and a name of control characters alone becomes the default name.
QString CollaborationClientSetup::receivedFileName(const QString& name) {
    QString cleaned;
    cleaned.reserve(name.size());
    // The loop sees UTF-16 units. The halves of a surrogate pair are in neither dropped category,
    // so characters outside the basic plane pass through whole.
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            cleaned.append(u'-');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            cleaned.append(c);
    }
    // Trimmed after the loop, since dropping a control character can leave a space at either end,
    // and before the dot tests, so that " .. " is caught too.
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty() || cleaned == QStringLiteral(".") || cleaned == QStringLiteral(".."))
        return defaultDocumentName();
    if (cleaned.toUtf8().size() <= maxFileNameBytes)
        return cleaned;
    const qsizetype dot = cleaned.lastIndexOf(u'.');
    // An extension counts only up to 16 units, dot included, which is at most 48 bytes and leaves
    // 207 or more for the base. A dot at index 0 starts no extension, so ".name" is all base.
    const QString extension = dot > 0 && cleaned.size() - dot <= 16 ? cleaned.mid(dot) : QString();
    QString base = cleaned.left(cleaned.size() - extension.size());
    // Cuts from the end of the base until the whole fits: 300 letters "a" before ".tloutline" (10
    // bytes) shrink to 245. A surrogate pair goes as two units, because half a pair is not valid
    // text.
    while (!base.isEmpty() && (base + extension).toUtf8().size() > maxFileNameBytes)
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    return base.isEmpty() ? defaultDocumentName() : base + extension;
}

// Shared by the folder, write and open failures of receivedDocument. The alert is modal, so the
// session ends only after the user has dismissed it.
void CollaborationClientSetup::failReceipt(const kit::Error& error) {
    kit::Alert::alertWithError(error)->runModal();
    // Nobody takes the session's calls now: it ends, so the host sees this client go.
    m_collaboration->endSession();
}

void CollaborationClientSetup::receivedDocument(const QByteArray& data, std::function<void()> ready) {
    // Held while the document opens: the session lets go of this set-up once the document is its delegate.
    auto keep = m_collaboration->delegate();
    const QString name = receivedFileName(m_documentName.value_or(defaultDocumentName()));
    kit::Error error;
    // This call owns the folder, so the path inside it can be relied on only until the call
    // returns.
    std::unique_ptr<kit::TemporaryDirectory> folder =
        kit::TemporaryDirectory::make(QString(), QStringLiteral("Collaboration-XXXXXX"), &error);
    if (!folder)
        return failReceipt(error);
    const QString path = folder->filePath(name);
    QSaveFile file(path);
    // QSaveFile puts the file at its path only on commit, so a partly written document is never
    // opened. A short write counts as a failure, like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        return failReceipt(kit::Error::make(
            kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
            kit::localized(QStringLiteral("The shared document could not be received.")), file.errorString()));
    }
    std::shared_ptr<Collaboration> collaboration = m_collaboration;
    // The callback captures by reference, the name and ready included, so it has to run before
    // this function returns.
    kit::DocumentController::shared().reopenDocumentForURL(
        QUrl(), QUrl::fromLocalFile(path), false,
        [&](const std::shared_ptr<kit::Document>& opened, bool, const kit::Error& openError) {
            if (!openError.isNull()) {
                std::fprintf(stdout, "Open document error: %s\n", qPrintable(openError.localizedDescription()));
                std::fflush(stdout);
                failReceipt(openError);
                return;
            }
            // The cast also gives null for a null document. Either way the session ends without an
            // alert, as there is no error to show.
            auto document = std::dynamic_pointer_cast<TLDocument>(opened);
            if (!document) {
                collaboration->endSession();
                return;
            }
            // The copy lives in the document from here on, not in the file, which goes with its folder.
            document->setAutosavedContentsFileURL(QUrl());
            if (document->book())
                document->book()->setFileURL(QUrl());
            document->setCollaboration(collaboration);
            document->setDisplayName(name);
            if (TLOutline* outline = document->outline())
                collaboration->setStyleContext(outline->styleContext());
            collaboration->setDelegate(document->collaborationDelegate());
            // Called once the document is the delegate, so whatever the session sends from here on
            // reaches the document and not this set-up. The windows come after it.
            if (ready)
                ready();
            document->makeWindowControllers();
            TLWindowController* window = document->windowController();
            // Without a window the document stays joined to the session; only the bar and the
            // watch for the session's end are left out.
            if (!window)
                return;
            if (CollaborationBarController* bar = window->collaborationBarController())
                bar->setCollaboration(collaboration);
            window->observeCollaborationEnd();
            if (TLContentViewController* content = window->tlContentViewController())
                content->setShowingCollaborationBar(true);
            if (window->window())
                window->window()->makeKeyAndOrderFront(nullptr);
        });
}

// The session arrives already made, so nothing is asked or connected here. The activity's document
// name is kept for receivedDocument, which cleans it before use.
void GroupActivityClientStarter::beginGroupActivityCollaboration(std::shared_ptr<Collaboration> collaboration,
                                                                 const QString& documentName) {
    auto setup = std::make_shared<CollaborationClientSetup>(collaboration, documentName);
    collaboration->setDelegate(setup);
}

QJsonObject CollaborativeDocument::encode() const {
    return QJsonObject{{QStringLiteral("title"), title}};
}

std::optional<CollaborativeDocument> CollaborativeDocument::decode(const QJsonObject& object, kit::Error* error) {
    // A missing key gives an undefined value, while a JSON null is defined but no string, so the
    // two get different messages. An empty string is accepted as a title.
    const QJsonValue value = object.value(QStringLiteral("title"));
    if (!value.isString()) {
        kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile,
                                                   value.isUndefined()
                                                       ? QStringLiteral("No value for the key \"title\".")
                                                       : QStringLiteral("The value for \"title\" is not a string.")));
        return std::nullopt;
    }
    return CollaborativeDocument{value.toString()};
}
