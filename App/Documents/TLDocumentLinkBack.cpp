/*
 * Keeps attachments that are open for editing in other applications tied to the text that holds
 * them. Each link is stored under a key in m_linkBacksByItemKey, and the text storage with its
 * attachment under the same key in m_textStoragesByLinkBackItemKey. A modified storage is checked
 * at once, an outline change on a later turn of the main queue, and links whose attachment has
 * gone are closed. An edit sent back replaces the attachment in a copy of the cell's text, and the
 * link then moves to that copy. Open links can also be reviewed with the user before a waiting
 * close goes on.
 */
#include "App/Documents/TLDocument.h"

#include "App/Content/TLContentViewController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskAppKit/VAOK.h"
#include "Frameworks/VeskStyle/VSTextAttachment.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Pasteboard.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Alert.h"

#include <QSet>

// Watches the outline while links are open: a cell's text replaced (typing stores a new text) or rows removed
// may take an attachment away, which the next turn's sweep notices.
class TLDocumentLinkBackOutlineWatch : public TLOutlineObserver {
public:
    // The outline must not be null, as it is used without a check. The observer registers its own
    // address, which the destructor takes back.
    TLDocumentLinkBackOutlineWatch(TLOutline* outline, std::function<void()> changed)
        : m_outline(outline)
        , m_changed(std::move(changed)) {
        m_outline->addObserver(this);
    }
    ~TLDocumentLinkBackOutlineWatch() override {
        if (m_outline)
            m_outline->removeObserver(this);
    }
    TLOutline* outline() const { return m_outline; }
    void outlineDidChange(const TLOutlineChange& change) override {
        if (change.kind == TLOutlineChange::Kind::ValueChanged || change.kind == TLOutlineChange::Kind::ItemRemoved)
            m_changed();
    }
    // Called when the outline goes first. Clearing the pointer keeps the destructor from calling
    // into an outline that no longer exists.
    void outlineWillGoAway() override { m_outline = nullptr; }

private:
    TLOutline* m_outline;
    std::function<void()> m_changed;
};

namespace {

QString sourceApplicationOf(const kit::TextAttachment& attachment) {
    return linkBackSourceApplicationName(VSTextAttachment::linkBackDictionary(attachment));
}

} // namespace

kit::TextAttachment TLDocument::attachmentForLinkBack(const LinkBack& link) {
    // The pointer form of any_cast gives null instead of throwing, so a link whose object was
    // cleared on closing reads as a null attachment.
    if (const auto* attachment = std::any_cast<kit::TextAttachment>(&link.representedObject()))
        return *attachment;
    return {};
}

std::shared_ptr<LinkBack> TLDocument::linkBackForAttachment(const kit::TextAttachment& attachment) const {
    // Turned away before the search, because a link with a cleared object also reads as null and
    // could be taken for a match.
    if (attachment.isNull())
        return nullptr;
    for (const auto& [key, link] : m_linkBacksByItemKey)
        if (attachmentForLinkBack(*link) == attachment)
            return link;
    return nullptr;
}

// The keys come in the order in which the links were stored, oldest first.
QStringList TLDocument::linkBackItemKeys() const {
    QStringList keys;
    for (const auto& entry : m_linkBacksByItemKey)
        keys.append(entry.first);
    return keys;
}

std::shared_ptr<TLTextStorage> TLDocument::textStorageForLinkBackItemKey(const QString& key) const {
    const auto it = m_textStoragesByLinkBackItemKey.find(key);
    return it == m_textStoragesByLinkBackItemKey.end() ? nullptr : it->second;
}

std::shared_ptr<LinkBack> TLDocument::openLinkBackForAttachment(const kit::TextAttachment& attachment,
                                                                const std::shared_ptr<TLTextStorage>& storage) {
    // An attachment that is already open is revealed and its link returned, so it does not get a
    // second link. This comes before the storage check, so it works without a storage too.
    if (std::shared_ptr<LinkBack> open = linkBackForAttachment(attachment)) {
        revealLinkBack(*open);
        return open;
    }
    if (attachment.isNull() || !storage)
        return nullptr;
    const QString key = LinkBackUniqueItemKey();
    std::shared_ptr<LinkBack> link =
        LinkBack::editLinkBackData(VSTextAttachment::linkBackDictionary(attachment), displayName(), this, key);
    // No link came back, so nothing has been stored and there is nothing to undo.
    if (!link)
        return nullptr;
    // Set before the link is stored, since the searches and sweeps recognise a link by this
    // attachment.
    link->setRepresentedObject(attachment);
    storeLinkBack(key, link, storage);
    return link;
}

// Serves both a new link and one whose attachment now lives in another text. A known key keeps its
// place in the list and just its storage is changed.
void TLDocument::storeLinkBack(const QString& key, const std::shared_ptr<LinkBack>& link,
                               const std::shared_ptr<TLTextStorage>& storage) {
    const auto existing = std::find_if(m_linkBacksByItemKey.begin(), m_linkBacksByItemKey.end(),
                                       [&](const auto& entry) { return entry.first == key; });
    if (existing == m_linkBacksByItemKey.end())
        m_linkBacksByItemKey.emplace_back(key, link);
    if (textStorageForLinkBackItemKey(key) == storage)
        return;
    // The old storage is let go before the new one is entered; its observation ends here unless
    // another key still names it.
    releaseLinkBackStorage(key);
    m_textStoragesByLinkBackItemKey[key] = storage;
    // One observation serves all links in the same text. With keys A and B on one storage, the
    // second adds none, forgetting A leaves it in place and forgetting B removes it.
    if (!m_linkBackStorageObservations.count(storage.get())) {
        // The callback may outlive the document, so it touches this after the weak pointer has
        // shown that the document still exists.
        std::weak_ptr<int> alive = m_alive;
        const TLTextStorage* observed = storage.get();
        m_linkBackStorageObservations.emplace(observed, storage->observeModifications([this, alive, observed] {
            if (alive.lock())
                linkBackTextStorageWasModified(observed);
        }));
    }
    // The watch is made with the first link and dropped by forgetLinkBackKey with the last one.
    if (!m_linkBackOutlineWatch && outline()) {
        std::weak_ptr<int> alive = m_alive;
        m_linkBackOutlineWatch = std::make_shared<TLDocumentLinkBackOutlineWatch>(outline(), [this, alive] {
            if (!alive.lock() || m_linkBackSweepPending)
                return;
            // Further changes before the sweep runs find this flag set, so removing ten rows
            // queues one sweep, not ten. Waiting for the main queue also lets the sweep see the
            // outline after the whole change instead of halfway through it.
            m_linkBackSweepPending = true;
            kit::runOnMainAsync([this, alive] {
                if (alive.lock())
                    sweepLinkBacksAfterOutlineChange();
            });
        });
    }
}

void TLDocument::releaseLinkBackStorage(const QString& key) {
    const auto stored = m_textStoragesByLinkBackItemKey.find(key);
    if (stored == m_textStoragesByLinkBackItemKey.end())
        return;
    // Copied before the erase, which may drop the map's last reference; the comparison and the
    // pointer lookup below still need the storage.
    const std::shared_ptr<TLTextStorage> storage = stored->second;
    m_textStoragesByLinkBackItemKey.erase(stored);
    // The storage stays observed while another key names it.
    if (std::none_of(m_textStoragesByLinkBackItemKey.begin(), m_textStoragesByLinkBackItemKey.end(),
                     [&](const auto& entry) { return entry.second == storage; }))
        m_linkBackStorageObservations.erase(storage.get());
}

void TLDocument::forgetLinkBackKey(const QString& key) {
    m_linkBacksByItemKey.erase(std::remove_if(m_linkBacksByItemKey.begin(), m_linkBacksByItemKey.end(),
                                              [&](const auto& entry) { return entry.first == key; }),
                               m_linkBacksByItemKey.end());
    releaseLinkBackStorage(key);
    if (m_linkBacksByItemKey.empty())
        m_linkBackOutlineWatch.reset();
}

// Reveals by repeating the edit request under the key the link already has, so no new entry is
// made. A link that is closed or not stored is passed over.
void TLDocument::revealLinkBack(LinkBack& link) {
    const kit::TextAttachment attachment = attachmentForLinkBack(link);
    if (attachment.isNull())
        return;
    // The last key the link is stored under.
    QString key;
    for (const auto& [stored, candidate] : m_linkBacksByItemKey)
        if (candidate.get() == &link)
            key = stored;
    if (key.isEmpty())
        return;
    // The book's attachment host receives the callbacks if it can act as a delegate; otherwise the
    // document does.
    LinkBackDelegate* delegate = this;
    if (TLBook* holder = book())
        if (auto* host = dynamic_cast<LinkBackDelegate*>(holder->attachmentHost()))
            delegate = host;
    LinkBack::editLinkBackData(VSTextAttachment::linkBackDictionary(attachment), displayName(), delegate, key);
}

void TLDocument::revealAllOpenLinkBackAttachments() {
    // Runs over a copy, so links that open or close during a reveal do not upset the loop.
    const auto links = m_linkBacksByItemKey;
    for (const auto& entry : links)
        revealLinkBack(*entry.second);
}

void TLDocument::closeLinkBack(const std::shared_ptr<LinkBack>& link) {
    if (!link)
        return;
    // If closing the link already reports back to linkBackDidClose, the call below finds no key
    // left and changes nothing more.
    link->closeLink();
    linkBackDidClose(*link);
}

void TLDocument::closeLinkBackForAttachment(const kit::TextAttachment& attachment) {
    closeLinkBack(linkBackForAttachment(attachment));
}

void TLDocument::closeAllLinkBackAttachments() {
    // Closing removes entries from the member list, so the loop walks a copy. It goes backwards to
    // close the newest link first.
    const auto links = m_linkBacksByItemKey;
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        closeLinkBack(it->second);
}

void TLDocument::closeLinkBacksForTextStorages(const QList<const TLTextStorage*>& storages) {
    // Links are gathered first and closed afterwards, because closing erases from the list that is
    // being searched.
    std::vector<std::shared_ptr<LinkBack>> closing;
    for (const auto& [key, link] : m_linkBacksByItemKey)
        if (const auto storage = textStorageForLinkBackItemKey(key); storage && storages.contains(storage.get()))
            closing.push_back(link);
    for (const auto& link : closing)
        closeLinkBack(link);
}

void TLDocument::linkBackDidClose(LinkBack& link) {
    // The stored entries may hold the last references to the link, so this one keeps it alive
    // until the loop is done.
    std::shared_ptr<LinkBack> keep = link.shared_from_this();
    link.setRepresentedObject({});
    // The copy is needed twice over: forgetLinkBackKey erases from the member list, and the key it
    // is given must stay valid while it does so.
    for (const auto& [key, candidate] : std::vector(m_linkBacksByItemKey))
        if (candidate.get() == &link)
            forgetLinkBackKey(key);
}

void TLDocument::linkBackTextStorageWasModified(const TLTextStorage* storage) {
    std::vector<std::shared_ptr<LinkBack>> closing;
    for (const auto& [key, link] : m_linkBacksByItemKey) {
        const auto stored = textStorageForLinkBackItemKey(key);
        // A length of zero means that the text no longer contains the attachment. The pointer
        // comparison comes first, so a key without a storage is not dereferenced.
        if (stored.get() == storage && stored->rangeOfAttachment(attachmentForLinkBack(*link)).length == 0)
            closing.push_back(link);
    }
    for (const auto& link : closing)
        closeLinkBack(link);
}

void TLDocument::sweepLinkBacksAfterOutlineChange() {
    // Cleared before the early return, so later outline changes can queue a sweep even if this one
    // has nothing to look at.
    m_linkBackSweepPending = false;
    TLOutline* current = outline();
    if (!current)
        return;
    std::vector<std::shared_ptr<LinkBack>> closing;
    for (const auto& [key, link] : std::vector(m_linkBacksByItemKey)) {
        const TLCell cell = current->cellContainingAttachment(attachmentForLinkBack(*link));
        // Three outcomes follow. With no cell holding the attachment the link is closed, with the
        // same storage nothing happens, and with another storage the key moves to it. If typing
        // turns text S1 into S2 and the attachment is still there, the link then watches S2.
        const auto held = cell.item() ? cell.item()->valueForColumn(cell.column()).value<TLTextStoragePtr>() : nullptr;
        if (!held)
            closing.push_back(link);
        else if (held != textStorageForLinkBackItemKey(key))
            storeLinkBack(key, link, held); // the cell's text was replaced with one still holding the attachment
    }
    for (const auto& link : closing)
        closeLinkBack(link);
}

void TLDocument::reviewOpenLinkBackAttachments() {
    const int count = numberOfOpenLinkBacks();
    if (count == 0)
        return;
    QSet<QString> names;
    // Holds the last source seen, which is enough when the set has one entry. Two links into the
    // same application still show its name, while two different applications give the general
    // wording.
    QString name;
    for (const auto& entry : m_linkBacksByItemKey) {
        const QString source = sourceApplicationOf(attachmentForLinkBack(*entry.second));
        if (source.isEmpty())
            continue;
        names.insert(source);
        name = source;
    }
    if (names.size() > 1)
        name = kit::localized(QStringLiteral("multiple applications"));
    auto alert = kit::Alert::make();
    alert->setMessageText(
        count == 1 ? kit::localizedFormat(
                         QStringLiteral("You have a LinkBack attachment open in %@. Do you want to close the attachment?"),
                         {name})
                   : kit::localizedFormat(QStringLiteral("You have LinkBack attachments open in %@. Do you want to close "
                                                         "these attachments?"),
                                          {name}));
    alert->setInformativeText(kit::localized(
        QStringLiteral("Tandrel can not determine if LinkBack attachments open in other applications have been "
                       "modified. If these attachments have unsaved changes and you close them the changes will be "
                       "lost.")));
    // The order of the buttons fixes the responses tested below: the first is 1000, Cancel is 1001
    // and Reveal is 1002.
    alert->addButtonWithTitle(kit::localized(count == 1 ? QStringLiteral("Close LinkBack") : QStringLiteral("Close LinkBacks")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    alert->addButtonWithTitle(
        kit::localized(count == 1 ? QStringLiteral("Reveal LinkBack") : QStringLiteral("Reveal LinkBacks")));
    std::weak_ptr<int> alive = m_alive;
    // The handler holds the alert so that it lasts as long as the sheet, and checks that the
    // document still exists before it acts.
    alert->beginSheetModalForWindow(windowForSheet(), [this, alive, alert](int response) {
        if (!alive.lock())
            return;
        if (response == 1000)
            closeAllLinkBackAttachments();
        else if (response == 1002)
            revealAllOpenLinkBackAttachments();
        // With no close waiting, the answer ends here. Otherwise Cancel and Reveal both refuse the
        // waiting requests, so the document stays open.
        if (m_canCloseCompletions.isEmpty())
            return;
        // With the links closed the close goes on as any other, so unsaved changes are still asked about.
        if (response == 1000)
            decideClose();
        else
            answerCloseRequests(false);
    });
}

void TLDocument::linkBackServerDidSendEdit(LinkBack& link) {
    TLOutline* current = outline();
    if (!current)
        return;
    kit::Pasteboard& pasteboard = link.pasteboard();
    // A read-only document is left unchanged and the user is told which application's edit was not
    // applied.
    if (!current->isEditable()) {
        const QVariantMap data = pasteboard.propertyListForType(LinkBackPboardType).toMap();
        auto alert = kit::Alert::make();
        alert->setMessageText(kit::localized(QStringLiteral("This document is read-only.")));
        alert->setInformativeText(kit::localizedFormat(
            QStringLiteral("The LinkBack changes made in %@ have not been applied."), {linkBackSourceApplicationName(data)}));
        alert->addButtonWithTitle(VAOK());
        alert->beginSheetModalForWindow(windowForSheet(), [alert](int) {});
        return;
    }
    // Text being typed is stored first, so the edit applies to what the cell holds and typing does not undo it.
    if (TLWindowController* front = windowController())
        if (TLContentViewController* content = front->tlContentViewController())
            if (TLOutlineView* view = content->outlineView(); view && !view->commitEditing())
                return;
    // An attachment that no cell holds any more is not looked for in whatever text happens to be edited.
    const kit::TextAttachment old = attachmentForLinkBack(link);
    // Searched after the commit above, which may have put a new text into the cell. A storage or
    // range taken earlier could then be out of date.
    const TLCell cell = current->cellContainingAttachment(old);
    const TLTextStoragePtr storage =
        cell.item() ? cell.item()->valueForColumn(cell.column()).value<TLTextStoragePtr>() : nullptr;
    const kit::TextRange range = storage ? storage->rangeOfAttachment(old) : kit::TextRange();
    if (!storage || range.length == 0)
        return;
    // Takes the first type that has data, apart from the link's own type. If there is none the
    // name stays empty, no replacement is made and the edit counts as a removal of the attachment.
    QString type;
    for (const QString& candidate : pasteboard.types())
        if (candidate != LinkBackPboardType && !pasteboard.dataForType(candidate).isNull()) {
            type = candidate;
            break;
        }
    TLBookAttachmentHost* host = book() ? book()->attachmentHost() : nullptr;
    kit::UndoManager* undo = undoManager();
    // Opens a group so that the reveal and the new text are undone in one step. It is closed near
    // the end of the method, so no return may be added in between.
    if (undo)
        undo->beginUndoGrouping();
    // Undoing the edit shows where it happened (registered first, so it runs after the text is restored).
    if (undo) {
        std::weak_ptr<int> alive = m_alive;
        undo->registerUndo(this, [this, alive, old] {
            if (alive.lock() && book() && book()->attachmentHost())
                book()->attachmentHost()->revealAndSelectAttachment(old);
        });
    }
    // The edit is made on a copy. Changing the stored text in place could set off its observer
    // while the link still names the old attachment, and linkBackTextStorageWasModified would then
    // close the link. Positions in the copy are the same, so the range found above still fits.
    auto edited = std::make_shared<TLTextStorage>(*storage);
    kit::TextAttachment replacement = type.isEmpty() ? kit::TextAttachment()
                                                     : VSTextAttachment::attachmentWithPasteboard(pasteboard, type);
    QString actionName;
    if (!replacement.isNull()) {
        const QVariantMap data = pasteboard.propertyListForType(LinkBackPboardType).toMap();
        // The data sent with the edit is kept on the new attachment, so the next edit starts from
        // it. Empty data leaves the attachment as the pasteboard made it.
        if (!data.isEmpty())
            VSTextAttachment::setLinkBackDictionary(replacement, data);
        replacement.setName(old.name());
        edited->replaceAttachment(range.location, replacement);
        // Must follow the attachment into the new text; otherwise the sweep after the value change
        // would look for the old one, find it in no cell and close the link.
        link.setRepresentedObject(replacement);
        actionName = linkBackEditMenuTitle(VSTextAttachment::linkBackDictionary(replacement));
    } else {
        // The link keeps naming the deleted attachment, so the next sweep finds it in no cell and
        // closes the link.
        edited->deleteCharacters(range);
        actionName = kit::localized(QStringLiteral("Delete LinkBack Attachment"));
    }
    cell.item()->setValue(QVariant::fromValue(edited), cell.column());
    // Moves the link to the new text at once, so that text is observed without waiting for the
    // sweep. The loop uses a copy of the list, and a removal skips this step.
    if (!replacement.isNull())
        for (const auto& [key, candidate] : std::vector(m_linkBacksByItemKey))
            if (candidate.get() == &link)
                storeLinkBack(key, candidate, edited);
    if (undo) {
        undo->setActionName(actionName);
        undo->endUndoGrouping();
    }
    // Done after the undo group is closed, so showing the result is not part of the step that Undo
    // takes back.
    if (host && !replacement.isNull())
        host->revealAndSelectAttachment(replacement);
}

QUrl TLDocument::provideSecurityScopedURLForFileURL(const QUrl& fileURL) const {
    TLBookAttachmentHost* host = book() ? book()->attachmentHost() : nullptr;
    // Gives an empty URL when the document has no book or the book has no host. Error details are
    // not asked for.
    return host ? host->securityScopedURLForFileURL(fileURL, nullptr) : QUrl();
}
