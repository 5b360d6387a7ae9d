#pragma once

#include "Frameworks/VeskCollaboration/CollaborationDelegate.h"
#include "Frameworks/VeskCollaboration/GroupActivitiesCoordinator.h"
#include "Platform/Foundation/Error.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class Collaboration;

// A client joining a collaboration, until its copy of the host's document is open: it writes the received bytes
// into a folder of their own, opens them as an untitled document, and hands the session to that document, which
// takes the session's calls from then on. Joined through an invitation link (handleCollaborationURL) or through a
// shared activity (never on this desktop: the watch at launch finds none).
class CollaborationClientSetup : public CollaborationDelegate {
public:
    CollaborationClientSetup(std::shared_ptr<Collaboration> collaboration, std::optional<QString> documentName);

    const std::shared_ptr<Collaboration>& collaboration() const { return m_collaboration; }
    const std::optional<QString>& documentName() const { return m_documentName; }

    // "/collaboration": the path of invitation links.
    static QString urlPathPrefix();
    // The name a received document gets when the session gives none.
    static QString defaultDocumentName();
    // Starts watching for shared activities on the coordinator's queue and returns at once.
    static void beginWatchingGroupActivities();
    static bool isWatchingGroupActivities();
    // An invitation link: its query, unchanged, is the host's address. Without a query nothing happens. Joining a
    // session this process does not host asks first, naming the host; Cancel is the default.
    static void handleCollaborationURL(const QUrl& url);

    // The received name made one file name: no separators, no control characters, not "." or "..", at most 255
    // bytes with its extension kept; the default name when nothing is left.
    static QString receivedFileName(const QString& name);

    // --- CollaborationDelegate ---
    void receivedDocument(const QByteArray& data, std::function<void()> ready) override;
    void beganEditTracking(Collaboration&) override {}
    CRDTRegistry* crdtRegistry(Collaboration&) override { return nullptr; }
    void remoteEdit(Collaboration&, const EditPath&, Changes) override {}
    void editorVectorDidChange(Collaboration&, const QList<qint64>&) override {}

private:
    void failReceipt(const kit::Error& error);

    std::shared_ptr<Collaboration> m_collaboration;
    std::optional<QString> m_documentName;
};

// Takes the sessions of shared activities that start for this user.
class GroupActivityClientStarter : public GroupActivitiesCoordinatorDelegate {
public:
    void beginGroupActivityCollaboration(std::shared_ptr<Collaboration> collaboration,
                                         const QString& documentName) override;
};

// The description of a shared document that goes with an activity: its title, under the one key "title".
struct CollaborativeDocument {
    QString title;

    QJsonObject encode() const;
    // Fails (none, with the error) when the key is missing or holds no string.
    static std::optional<CollaborativeDocument> decode(const QJsonObject& object, kit::Error* error = nullptr);
};
