#pragma once

#include "Platform/Kit/SingleInstance.h"

#include <QJsonObject>
#include <QObject>

#include <vector>

// Serves the automation requests of other programs (docs/automation.md) on the main thread: script commands through
// the scripting runner, actions through the action registry, JavaScript through the remote script invocation against
// the main document, and listings of both. Until the user allows it (the preference below), the first request of a
// run asks; a refusal holds for the rest of the run. JavaScript asks every time, whatever the preference.
class TLAutomationServer : public QObject {
    Q_OBJECT
public:
    static inline const QString AllowPreferenceKey = QStringLiteral("TLAllowAutomationFromOtherPrograms");
    using Reply = kit::SingleInstance::AutomationReply;

    explicit TLAutomationServer(QObject* parent = nullptr);
    // Takes the instance's automation requests.
    void serveRequestsOf(kit::SingleInstance& instance);

    // One request; the reply comes on a later turn at the earliest.
    void handleRequest(const QJsonObject& request, const kit::SingleInstance::Peer& peer, const Reply& reply);

    static QJsonObject errorReply(const QString& domain, int code, const QString& message);
    // The dictionary's commands and classes and the registry's actions with their parameters.
    static QJsonObject describe();

private:
    struct Pending {
        QJsonObject request;
        kit::SingleInstance::Peer peer;
        Reply reply;
    };
    enum class Consent { NotAsked, Asking, Refused };

    void askConsent(const kit::SingleInstance::Peer& peer);
    void serve(const Pending& pending);
    void serveCommand(const Pending& pending);
    void serveAction(const Pending& pending);
    void serveJavaScript(const Pending& pending);
    static void refuse(const Pending& pending);

    Consent m_consent = Consent::NotAsked;
    std::vector<Pending> m_waiting;
};
