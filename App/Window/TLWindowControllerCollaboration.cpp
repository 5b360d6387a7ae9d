/*
 * Shares the window's document in a live session and draws the other participants' cursors over
 * its outline. A session starts from a flat copy of the document, either offered as a group
 * activity or served from this window, and the document then holds the Collaboration that the
 * other methods look up. Once observeCollaboration has run, local selection and editing go out as
 * the local cursor, and cursor notifications come in and move highlight bars. An aborted
 * connection removes observers, bars and session, so another can begin.
 */
#include "App/Window/TLWindowController.h"

#include "App/Application/TLController.h"
#include "App/Collaboration/CollaborationClientSetup.h"
#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/UndoRegistrationDisabled.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLCollaborationItemMap.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLTableColumn.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLUTI.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/TLView/TLViewConstants.h"
#include "Frameworks/VeskCollaboration/Bar/CollaborationBarController.h"
#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileWrapper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/PasteboardItem.h"
#include "Platform/Kit/MenuItem.h"

#include <QDir>
#include <QPointer>

#include <any>
#include <QScopeGuard>

// The two commands that begin a session need a document without one; the other two need an
// invitation link, which exists just during a session. The two pairs are therefore not enabled
// together.
void TLWindowController::registerCollaborationCommands() {
    const struct {
        QString action;
        void (TLWindowController::*perform)(QObject*);
        bool (*enabled)(const TLWindowController&);
    } commands[] = {
        {QStringLiteral("beginGroupActivity:"), &TLWindowController::beginGroupActivity,
         [](const TLWindowController& window) {
             const TLDocument* document = window.document();
             return document && !document->collaboration();
         }},
        {QStringLiteral("collaborationBeginServer:"), &TLWindowController::collaborationBeginServer,
         [](const TLWindowController& window) {
             const TLDocument* document = window.document();
             return document && !document->collaboration();
         }},
        {QStringLiteral("collaborationAddLocalClient:"), &TLWindowController::collaborationAddLocalClient,
         [](const TLWindowController& window) { return !window.collaborationInvitationLink().isEmpty(); }},
        {QStringLiteral("collaborationCopyServerURL:"), &TLWindowController::collaborationCopyServerURL,
         [](const TLWindowController& window) { return !window.collaborationInvitationLink().isEmpty(); }},
    };
    for (const auto& command : commands) {
        // Copied out of the table because the registered lambdas outlive it: a captured reference
        // to command would dangle after this method returns. The same holds for enabled below.
        auto perform = command.perform;
        kit::Responder::addAction(command.action, [this, perform](QObject* sender) { (this->*perform)(sender); });
        auto enabled = command.enabled;
        addValidator(derivedValidatorName(command.action, kit::UserInterfaceItem::Kind::MenuItem),
                     [this, enabled](kit::UserInterfaceItem&) { return enabled(*this); });
    }
}

QString TLWindowController::collaborationLinkPrefix() {
    return kit::Bundle::mainBundle()->bundleIdentifier() + QStringLiteral("://") +
           CollaborationClientSetup::urlPathPrefix();
}

// An empty URL stands for no document, no session, a server without an address, or an address that
// does not parse, so callers need to test just isEmpty().
QUrl TLWindowController::collaborationInvitationLink() const {
    const TLDocument* document = this->document();
    if (!document || !document->collaboration())
        return {};
    const QString address = document->collaboration()->serverAddress();
    if (address.isEmpty())
        return {};
    // The address travels as the query. StrictMode makes Qt reject a malformed address where its
    // default mode would try to correct it, and the rejection then becomes an empty URL.
    const QUrl link(collaborationLinkPrefix() + QStringLiteral("?") + address, QUrl::StrictMode);
    return link.isValid() ? link : QUrl();
}

// Makes the bar controller on first use, so null means there is no content controller. Code that
// just clears the bar looks it up itself, as collaborationDidAbort does, to avoid creating one.
CollaborationBarController* TLWindowController::collaborationBarController() {
    TLContentViewController* content = tlContentViewController();
    if (!content)
        return nullptr;
    if (auto* bar = dynamic_cast<CollaborationBarController*>(content->collaborationBarViewController()))
        return bar;
    auto* bar = new CollaborationBarController(content);
    content->setCollaborationBarViewController(bar);
    return bar;
}

void TLWindowController::presentCollaborationError(const kit::Error& error) {
    if (TLDocument* document = this->document())
        document->presentError(error);
}

// Gets the bytes by switching the book to its flat form, having the document write into a file
// wrapper, and switching back. Empty bytes mean failure; without a book, error is left as it was.
QByteArray TLWindowController::collaborationFlatCopy(kit::Error* error) {
    TLDocument* document = this->document();
    TLBook* book = document ? document->book() : nullptr;
    if (!book)
        return {};
    const int previousType = book->typeOfFileOnDisk();
    {
        // Undo registration is off in this small scope alone, so the change of type is not
        // recorded as an undo step and the write below runs with registration as usual.
        UndoRegistrationDisabled quiet(document->undoManager());
        book->setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskFlat);
    }
    // Restored however the write ends, or later saves would write the wrong form.
    auto restore = qScopeGuard([document, book, previousType] {
        UndoRegistrationDisabled quiet(document->undoManager());
        book->setTypeOfFileOnDisk(previousType);
    });
    document->_updateSavingEditorStates();
    QByteArray bytes;
    // The URL only names the copy; nothing is written to it.
    const QUrl url = QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/foo.tloutline"));
    document->withFileWrapperForURL(url, TLUTI::tloutline(), kit::SaveOperation::SaveAs, error,
                                    [&bytes](const std::shared_ptr<kit::FileWrapper>& wrapper,
                                             const QList<std::shared_ptr<TLEditorState>>&, kit::Error*) {
                                        // The flat form comes out as one regular file. A directory
                                        // wrapper has no single run of bytes to send, so it counts
                                        // as a failure.
                                        if (wrapper && wrapper->isRegularFile())
                                            bytes = wrapper->regularFileContents();
                                        return !bytes.isEmpty();
                                    });
    // An error the write has already set is kept. The general one fills in just when there are no
    // bytes and nothing else says why.
    if (bytes.isEmpty() && error && error->isNull())
        *error = kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileWriteUnknown,
                                  kit::localized(QStringLiteral("The document could not be copied for sharing.")));
    return bytes;
}

// Refuses while the document has a session or the bar is showing, since the bar also marks an
// offer in progress. The copy comes before any visible change, so a failed copy has nothing to
// undo.
void TLWindowController::beginGroupActivity(QObject*) {
    TLDocument* document = this->document();
    TLContentViewController* content = tlContentViewController();
    if (!document || document->collaboration() || !content || content->showingCollaborationBar())
        return;
    kit::Error error;
    const QByteArray bytes = collaborationFlatCopy(&error);
    if (bytes.isEmpty()) {
        presentCollaborationError(error);
        return;
    }
    // The bar shows while the offer is under way, which keeps a second offer from starting.
    content->setShowingCollaborationBar(true);
    // Reads as null once the controller is destroyed, so a callback that runs late does nothing.
    QPointer<TLWindowController> self(this);
    const QString name = document->displayName();
    GroupActivitiesCoordinator::shared().share(
        std::weak_ptr<GroupActivitiesCoordinatorDelegate>(), bytes, name, [self, name](bool started) {
            if (!self || started)
                return;
            TLContentViewController* pane = self->tlContentViewController();
            // Without a sharing sheet nothing is offered: the window is as it was.
            if (!GroupActivitySharingController::make(CollaborateGroupActivity(name)) && pane &&
                !(self->document() && self->document()->collaboration()))
                pane->setShowingCollaborationBar(false);
        });
}

// Attaches a session that already exists. The document must get it first, because
// observeCollaborationEnd reads it from there. Whether the bar is visible is left as it is.
void TLWindowController::beginGroupActivityCollaboration(std::shared_ptr<Collaboration> collaboration,
                                                         const QString&) {
    TLDocument* document = this->document();
    if (!document || !collaboration)
        return;
    document->setCollaboration(collaboration);
    if (TLOutline* outline = document->outline())
        collaboration->setStyleContext(outline->styleContext());
    collaboration->setDelegate(document->collaborationDelegate());
    if (CollaborationBarController* bar = collaborationBarController())
        bar->setCollaboration(collaboration);
    observeCollaborationEnd();
}

// The copy is made before the document gets the session, so a failed copy changes nothing.
// Attaching and observing then come before beginServer, so that an abort during the start finds
// its observer.
void TLWindowController::collaborationBeginServer(QObject*) {
    TLDocument* document = this->document();
    if (!document || document->collaboration())
        return;
    auto collaboration = std::make_shared<Collaboration>(std::make_shared<Participant>(Participant::fullUserName()));
    collaboration->setUrlPrefix(collaborationLinkPrefix());
    kit::Error error;
    const QByteArray bytes = collaborationFlatCopy(&error);
    if (bytes.isEmpty()) {
        presentCollaborationError(error);
        return;
    }
    document->setCollaboration(collaboration);
    if (TLOutline* outline = document->outline())
        collaboration->setStyleContext(outline->styleContext());
    CollaborationBarController* bar = collaborationBarController();
    if (bar)
        bar->setCollaboration(collaboration);
    if (TLContentViewController* content = tlContentViewController())
        content->setShowingCollaborationBar(true);
    observeCollaborationEnd();
    // The observer goes first, so that taking the session apart cannot lead into
    // collaborationDidAbort. The local shared pointer keeps the Collaboration alive after the
    // document has let go of it.
    if (!collaboration->beginServer(bytes, document->collaborationDelegate(), &error)) {
        // A start that failed leaves the window as it was.
        stopObservingCollaboration();
        document->setCollaboration(nullptr);
        if (bar)
            bar->setCollaboration(nullptr);
        if (TLContentViewController* content = tlContentViewController())
            content->setShowingCollaborationBar(false);
        presentCollaborationError(error);
    }
}

// Sends the window's own link through the application's URL opening, or straight to the
// collaboration setup when there is no shared controller.
void TLWindowController::collaborationAddLocalClient(QObject*) {
    const QUrl link = collaborationInvitationLink();
    if (link.isEmpty())
        return;
    if (TLController* controller = TLController::sharedController())
        controller->openURL(link);
    else
        CollaborationClientSetup::handleCollaborationURL(link);
}

void TLWindowController::collaborationCopyServerURL(QObject*) {
    const QUrl link = collaborationInvitationLink();
    if (link.isEmpty())
        return;
    std::shared_ptr<kit::Pasteboard> pasteboard = kit::Pasteboard::generalPasteboard();
    pasteboard->declareTypes({kit::PasteboardType::URL, kit::PasteboardType::String}, nullptr);
    pasteboard->writeURL(link);
}

// Can be called again when an outline view or another tree controller has appeared: observers
// already in place are kept. Before a different collaboration is observed,
// stopObservingCollaboration must run, since the cursor observer is added just when the list is
// empty.
void TLWindowController::observeCollaboration() {
    TLDocument* document = this->document();
    if (!document || !document->collaboration())
        return;
    Collaboration* collaboration = document->collaboration().get();
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    observeCollaborationEnd();
    if (m_collaborationObservations.empty()) {
        m_collaborationObservations.push_back(center.addObserver(
            Collaboration::cursorPositionDidChange, collaboration,
            [this](const kit::Notification& notification) { collaborationCursorDidChange(&notification); }, this));
    }
    TLContentViewController* content = tlContentViewController();
    ContentTreeController* tree = content ? content->treeController() : nullptr;
    if (tree) {
        tree->setShouldAllowSortingWhileEditing(true);
        // Once per tree controller; the observation also ends when the tree controller goes.
        if (!m_collaborationSelectionObservation.isActive() || m_collaborationObservedTreeController != tree) {
            m_collaborationObservedTreeController = tree;
            m_collaborationSelectionObservation =
                kit::observe(tree, TLTreeControllerSelectedNodesBinding, {}, [this](const kit::KeyValueChange&) {
                    updateCollaborationCursor(outlineView());
                });
        }
    }
    if (TLOutlineView* view = outlineView()) {
        // The count tells how far the setup has come: 0 is nothing, 1 is the cursor observer, 3
        // includes selection and editing. A call without an outline view stops at 1 and a later
        // one continues from there. Another observer added above would break this test.
        if (m_collaborationObservations.size() == 1) {
            m_collaborationObservations.push_back(center.addObserver(
                TLOutlineViewSelectionDidChangeNotification, view,
                [this](const kit::Notification& notification) { _outlineViewSelectionDidChange(notification); },
                this));
            m_collaborationObservations.push_back(center.addObserver(
                TLOutlineViewDidBeginEditingNotification, view,
                [this](const kit::Notification& notification) { _outlineViewDidBeginEditing(notification); }, this));
        }
        // The view may ask after the controller or the map has gone, so the map is looked up at
        // that moment and null is a normal answer. The provider stays installed when observation
        // stops.
        QPointer<TLWindowController> self(this);
        view->setCollaborationItemMapProvider([self]() -> TLCollaborationItemMap* {
            TLDocument* document = self ? self->document() : nullptr;
            return document ? document->collaborationItemMap().get() : nullptr;
        });
        updateCollaborationCursor(view);
    }
    // Null asks for a refresh that follows nobody, giving bars to participants whose cursors were
    // already placed.
    collaborationCursorDidChange(nullptr);
}

// Kept apart from the other observers because it has to work before any outline view exists.
// Repeated calls for the same collaboration do nothing; a different one replaces the old
// observation.
void TLWindowController::observeCollaborationEnd() {
    TLDocument* document = this->document();
    Collaboration* collaboration = document ? document->collaboration().get() : nullptr;
    if (!collaboration || (m_collaborationEndObservation.isActive() && m_collaborationEndObserved == collaboration))
        return;
    m_collaborationEndObserved = collaboration;
    m_collaborationEndObservation = kit::NotificationCenter::defaultCenter().addObserver(
        Collaboration::connectionDidAbort, collaboration,
        [this](const kit::Notification& notification) { collaborationDidAbort(notification); }, this);
}

// Observing a next session depends on this: the emptied list takes the count back to 0, and the
// null pointers let the same addresses register again. Bars, item map and document are left to the
// caller.
void TLWindowController::stopObservingCollaboration() {
    m_collaborationEndObservation.reset();
    m_collaborationEndObserved = nullptr;
    m_collaborationObservations.clear();
    m_collaborationSelectionObservation.reset();
    m_collaborationObservedTreeController = nullptr;
}

// Observers go first, so the changes below send no cursor updates through them. Once the
// document's collaboration is null, the two begin commands are enabled again.
void TLWindowController::collaborationDidAbort(const kit::Notification&) {
    stopObservingCollaboration();
    if (TLOutlineView* view = outlineView()) {
        for (const auto& bar : view->barHighlights())
            view->removeHighlight(bar);
    }
    if (TLDocument* document = this->document()) {
        document->setCollaboration(nullptr);
        document->setCollaborationItemMap(nullptr);
    }
    if (TLContentViewController* content = tlContentViewController()) {
        if (auto* bar = dynamic_cast<CollaborationBarController*>(content->collaborationBarViewController()))
            bar->setCollaboration(nullptr);
        content->setShowingCollaborationBar(false);
    }
}

// Turns the selected row and the edited column into an edit path through the item map. Without a
// selected row, map or outline nothing is sent, and the previous local cursor stands.
void TLWindowController::updateCollaborationCursor(TLOutlineView* view) {
    TLItemTreeNode* node = view ? view->selectedNode() : nullptr;
    TLItem* row = node ? node->transitivelyRepresentedObject() : nullptr;
    TLDocument* document = this->document();
    const std::shared_ptr<TLCollaborationItemMap> map = document ? document->collaborationItemMap() : nullptr;
    TLOutline* outline = document ? document->outline() : nullptr;
    if (!row || !map || !outline)
        return;
    TLColumn* column = nullptr;
    // A column being edited is matched by identifier in the base schema, and stays null if its
    // identifier is empty or unmatched. With no editing, the outline column is taken. The map
    // decides what a null column means, and no path means no cursor is sent.
    if (TLTableColumn* editing = view->editingColumn()) {
        if (!editing->identifier().isEmpty()) {
            for (const TLColumn::Ptr& each : outline->baseSchema()->columns())
                if (each->identifier() == editing->identifier()) {
                    column = each.get();
                    break;
                }
        }
    } else {
        column = outline->baseSchema()->outlineColumn();
    }
    const std::optional<EditPath> path = map->editPath(row, column);
    if (!path)
        return;
    if (const std::shared_ptr<Collaboration>& collaboration = document->collaboration())
        collaboration->setLocalCursor(*path);
}

void TLWindowController::_outlineViewSelectionDidChange(const kit::Notification& notification) {
    updateCollaborationCursor(notification.objectAs<TLOutlineView>());
}

void TLWindowController::_outlineViewDidBeginEditing(const kit::Notification& notification) {
    updateCollaborationCursor(notification.objectAs<TLOutlineView>());
}

// Goes through all the other participants on each call, not just the one that moved; the
// notification only decides whom to scroll to. Each bar is kept in its participant's highlight,
// which is how a later call knows to move it instead of adding a second.
void TLWindowController::collaborationCursorDidChange(const kit::Notification* notification) {
    TLDocument* document = this->document();
    const std::shared_ptr<TLCollaborationItemMap> map = document ? document->collaborationItemMap() : nullptr;
    TLContentViewController* content = tlContentViewController();
    TLOutlineView* view = content ? content->outlineView() : nullptr;
    const std::shared_ptr<Collaboration> collaboration = document ? document->collaboration() : nullptr;
    if (!map || !view || !collaboration)
        return;
    const QList<TLTableColumn*> columns = view->outlineTableColumns();
    using Bar = std::shared_ptr<TLOutlineViewAdditionalBarHighlight>;
    auto barOf = [](const Participant& participant) -> Bar {
        const Bar* bar = std::any_cast<Bar>(&participant.highlight);
        return bar ? *bar : nullptr;
    };
    for (const std::shared_ptr<Participant>& departed : collaboration->departedParticipants())
        if (Bar bar = barOf(*departed))
            view->removeHighlight(bar);
    // Emptied once the bars are gone, so the next call does not handle the same departures again.
    collaboration->setDepartedParticipants({});
    std::optional<QUuid> moved;
    if (notification) {
        const QVariant value = notification->userInfo().value(QStringLiteral("participant"));
        if (value.metaType() == QMetaType::fromType<QUuid>())
            moved = value.toUuid();
    }
    const QUuid local = collaboration->localParticipant() ? collaboration->localParticipant()->uuid() : QUuid();
    ContentTreeController* tree = treeController();
    for (const std::shared_ptr<Participant>& participant : collaboration->participants()) {
        if (participant->uuid() == local)
            continue;
        // Needs both conditions: while following A, a move by A scrolls to its row, but a move by
        // B just updates B's bar. With moved unset nothing scrolls.
        const bool reveal = collaboration->followedParticipantID() == participant->uuid() && moved == participant->uuid();
        Bar bar = barOf(*participant);
        const auto [row, column] = map->itemAndColumn(participant->cursorPath());
        if (!row) {
            // Without a row there is no place for a bar. Clearing the highlight as well makes a
            // later call add a new bar, rather than move one the view no longer has.
            if (bar) {
                view->removeHighlight(bar);
                participant->highlight = std::any();
            }
            continue;
        }
        const bool made = !bar;
        if (made) {
            bar = std::make_shared<TLOutlineViewAdditionalBarHighlight>();
            bar->layer = std::make_shared<TLBarHighlightLayer>(nullptr);
            bar->layer->setBarColor(participant->color(*collaboration));
            participant->highlight = bar;
        }
        TLItemTreeNode* node = tree ? tree->nodeForObject(row) : nullptr;
        // A cursor without a column uses the outline column of the row's schema. Model and view
        // columns are matched by identifier, and viewColumn stays null when the view has no match.
        const TLColumn* modelColumn = column ? column : row->schema()->outlineColumn();
        TLTableColumn* viewColumn = nullptr;
        for (TLTableColumn* each : columns)
            if (modelColumn && !each->identifier().isEmpty() && each->identifier() == modelColumn->identifier()) {
                viewColumn = each;
                break;
            }
        // Compared before the bar is overwritten. A new bar is added with its node and column
        // already set; an existing one is reported as moved just when either differs.
        const bool changed = node != bar->node || viewColumn != bar->column;
        bar->node = node;
        bar->column = viewColumn;
        if (made)
            view->addHighlight(bar);
        else if (changed)
            view->movedHighlight(bar);
        if (reveal && node) {
            view->revealNode(node);
            // Asked after revealNode, since revealing can change row numbers. A negative answer
            // means there is no row to scroll to.
            const int at = view->rowForNode(node);
            if (at >= 0) {
                view->scrollRowToVisible(at);
                view->scrollColumnToVisible(viewColumn);
            }
        }
    }
}
