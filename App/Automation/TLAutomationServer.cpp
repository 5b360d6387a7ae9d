/*
 * Turns JSON requests from other processes into calls on the script runner, the action registry or
 * the script engine, and turns each outcome into a JSON reply. A request enters through the
 * handler set on the single-instance object, passes the stored preference or the consent question,
 * and is then dispatched by its "kind". The consent state and the waiting list are shared between
 * the gate and the question: requests queue while the question is open, and one answer settles
 * them all. Replies travel as copied callbacks, because commands and actions may finish after the
 * request's own data is gone. A success carries "result", a failure carries "error".
 */
#include "App/Automation/TLAutomationServer.h"

#include "Platform/Kit/Menu.h" // TLController.h holds menus by QPointer
#include "App/Application/TLController.h"
#include "App/Automation/TLAutomationValues.h"
#include "Frameworks/VeskJS/VJSRemoteScriptInvocation.h"
#include "Platform/Actions/ActionRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Scripting/ScriptClassDescription.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptRunner.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {

// Info messages are on by default, so every request served or refused leaves a line unless logging
// rules turn the category off.
Q_LOGGING_CATEGORY(lcAutomation, "tandrel.automation", QtInfoMsg)

const QString kindKey = QStringLiteral("kind");

// Falls back to the process id when the executable is unknown, for example "pid 4242".
QString senderName(const kit::SingleInstance::Peer& peer) {
    return peer.executable.isEmpty() ? QStringLiteral("pid %1").arg(peer.processId) : peer.executable;
}

// Names what was asked, never the values given: those may hold document text.
void logRequest(const QString& verb, const QJsonObject& request, const kit::SingleInstance::Peer& peer) {
    // A missing or non-string member reads as an empty string, so malformed requests can be logged
    // too.
    const QString kind = request.value(kindKey).toString();
    QString name;
    // Kinds without a name of their own, such as "describe", leave the name empty, and the quoted
    // part then drops out of the line.
    if (kind == QStringLiteral("command"))
        name = request.value(QStringLiteral("command")).toString();
    else if (kind == QStringLiteral("action"))
        name = request.value(QStringLiteral("action")).toString();
    else if (kind == QStringLiteral("javascript"))
        name = request.value(QStringLiteral("name")).toString();
    // The four texts go into one arg() call, which replaces all places in a single pass. Chained
    // calls would substitute again inside a name that itself contains "%1". A command "save" from
    // process 4242 without a known executable logs as: serving command "save" from pid 4242.
    qCInfo(lcAutomation).noquote() << QStringLiteral("%1 %2%3 from %4")
                                          .arg(verb, kind.isEmpty() ? QStringLiteral("request") : kind,
                                               name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name),
                                               senderName(peer));
}

// Tokens are short printable text; anything else is not passed into the environment.
bool isPlausibleActivationToken(const QString& token) {
    // A request without a token ends here as well, since its token reads as empty. 256 characters
    // still pass, 257 do not.
    if (token.isEmpty() || token.size() > 256)
        return false;
    // Accepts 0x21 to 0x7e: "~" passes, while a space, a line break or an accented letter fails
    // the whole token. This range also makes the later toLatin1() lossless.
    return std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

// The value must not be undefined: QJsonObject drops such a key, and the reply would then have
// neither "result" nor "error". Null is kept and means that there was nothing to return.
QJsonObject resultReply(const QJsonValue& result) {
    return {{QStringLiteral("result"), result}};
}

// Failures of script commands carry a "number", whereas the other kinds answer with "domain" and
// "code". A client can tell the two shapes apart by these keys.
QJsonObject scriptErrorReply(int number, const QString& message) {
    return {{QStringLiteral("error"),
             QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("message"), message}}}};
}

// Domain and code pass through unchanged, so the client sees the same error that the action
// reported.
QJsonObject errorReplyFor(const kit::Error& error) {
    return TLAutomationServer::errorReply(error.domain(), error.code(), error.localizedDescription());
}

// These names are part of what describe() tells clients, so renaming one changes the protocol. A
// new value type needs its own case.
QString actionTypeName(kit::ActionValue::Type type) {
    switch (type) {
    case kit::ActionValue::Type::Boolean:
        return QStringLiteral("boolean");
    case kit::ActionValue::Type::Integer:
        return QStringLiteral("integer");
    case kit::ActionValue::Type::Text:
        return QStringLiteral("text");
    case kit::ActionValue::Type::RichText:
        return QStringLiteral("styled text");
    case kit::ActionValue::Type::Entity:
        return QStringLiteral("entity");
    case kit::ActionValue::Type::List:
        return QStringLiteral("list");
    }
    // Reached only for a value outside the cases above; the listing then shows an empty type.
    return {};
}

} // namespace

TLAutomationServer::TLAutomationServer(QObject* parent)
    : QObject(parent) {}

// Call this on the server that should receive the requests. The handler stored in the instance
// holds a guarded pointer, so it may outlive the server. Once the server is gone it still replies,
// which keeps the sender from waiting for an answer; errorReply is static and needs no server for
// that.
void TLAutomationServer::serveRequestsOf(kit::SingleInstance& instance) {
    QPointer<TLAutomationServer> self(this);
    instance.setAutomationHandler(
        [self](const QJsonObject& request, const kit::SingleInstance::Peer& peer, const Reply& reply) {
            if (self)
                self->handleRequest(request, peer, reply);
            else
                reply(errorReply(kit::SingleInstance::ErrorDomain, kit::SingleInstance::BadRequest,
                                 QStringLiteral("The program is quitting.")));
        });
}

QJsonObject TLAutomationServer::errorReply(const QString& domain, int code, const QString& message) {
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("domain"), domain},
                                                  {QStringLiteral("code"), code},
                                                  {QStringLiteral("message"), message}}}};
}

// The gate in front of serve(). It doesn't look at the kind, so listings and unknown kinds need
// consent too. The preference is read afresh for each request and before the refusal, so turning
// it on also lets requests through after a refusal in the same run.
void TLAutomationServer::handleRequest(const QJsonObject& request, const kit::SingleInstance::Peer& peer,
                                       const Reply& reply) {
    // Copies all three, since the work runs on a later turn, after the caller's references may
    // have ended.
    Pending pending{request, peer, reply};
    if (kit::UserDefaults::standard().boolValue(AllowPreferenceKey)) {
        // A later turn: serving may ask a question, whose loop must not run inside the socket's handler.
        QPointer<TLAutomationServer> self(this);
        // The guard covers the time between queueing and running: if the server is destroyed
        // meanwhile, the request is dropped.
        kit::runOnMainAsync([self, pending] {
            if (self)
                self->serve(pending);
        });
        return;
    }
    if (m_consent == Consent::Refused) {
        refuse(pending);
        return;
    }
    // Queued before the state is checked, so the request that triggers the question waits in the
    // same list as those that follow and is answered along with them.
    m_waiting.push_back(std::move(pending));
    if (m_consent == Consent::Asking)
        return;
    // Set before the question is scheduled, not when it opens. A second request arriving in
    // between then only joins the list instead of scheduling a second alert.
    m_consent = Consent::Asking;
    QPointer<TLAutomationServer> self(this);
    kit::runOnMainAsync([self, peer] {
        if (self)
            self->askConsent(peer);
    });
}

// Runs once per question, with the state already at Asking. The modal loop can deliver further
// requests; they land in the waiting list. The alert names the sender whose request raised the
// question, but the answer applies to the whole list.
void TLAutomationServer::askConsent(const kit::SingleInstance::Peer& peer) {
    kit::Alert alert;
    alert.setAlertStyle(kit::AlertStyle::Warning);
    alert.setMessageText(kit::localized(QStringLiteral("Allow other programs to control Tandrel?")));
    alert.setInformativeText(
        peer.executable.isEmpty()
            ? kit::localized(QStringLiteral("A program wants to run commands and actions on your open documents. "
                                            "Allow it only if you started it yourself."))
            : kit::localizedFormat(QStringLiteral("“%@” wants to run commands and actions on your open documents. "
                                                  "Allow it only if you started it yourself."),
                                   {peer.executable}));
    // The order of the two buttons matters, because the answer is recognised by position: refusing
    // is first, allowing is second. Return and Escape both refuse, so allowing takes a deliberate
    // choice.
    kit::AlertButton* refuseButton = alert.addButtonWithTitle(kit::localized(QStringLiteral("Don't Allow")));
    refuseButton->keyEquivalent = QStringLiteral("\r");
    refuseButton->alternateKeyEquivalent = QStringLiteral("\033");
    alert.addButtonWithTitle(kit::localized(QStringLiteral("Allow")));
    // Any response other than the second button counts as a refusal.
    const bool allowed = alert.runModal() == kit::ModalResponse::AlertSecondButton;

    // The list is emptied into a local before anything is served. Serving can run a nested event
    // loop in which handleRequest() appends to the member, and that would invalidate the
    // iteration.
    std::vector<Pending> waiting = std::exchange(m_waiting, {});
    if (allowed) {
        // Goes back to NotAsked because the preference now carries the permission. If the user
        // later turns it off, the next request asks again. Both are set before the loop, so
        // requests arriving while the queue is served go straight through.
        m_consent = Consent::NotAsked;
        kit::UserDefaults::standard().setValue(AllowPreferenceKey, true);
        for (const Pending& pending : waiting)
            serve(pending);
        return;
    }
    m_consent = Consent::Refused;
    for (const Pending& pending : waiting)
        refuse(pending);
}

// Needs no server state. The sender gets the user-cancelled code, the same one as for a script the
// user declines.
void TLAutomationServer::refuse(const Pending& pending) {
    logRequest(QStringLiteral("refused"), pending.request, pending.peer);
    pending.reply(errorReply(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled,
                             kit::localized(QStringLiteral("Tandrel does not allow other programs to control it."))));
}

// Expects consent to be settled already and checks none itself. Each branch hands the request on
// to code that replies on every path, and an unknown or missing kind gets an error reply.
void TLAutomationServer::serve(const Pending& pending) {
    const QString kind = pending.request.value(kindKey).toString();
    logRequest(QStringLiteral("serving"), pending.request, pending.peer);
    // An action that brings the program to the front may use the sender's activation token (Wayland).
    const QString token = pending.request.value(QStringLiteral("activationToken")).toString();
    // The variable is set before dispatch so that it is in place when the command or action runs.
    // An implausible token is ignored without failing the request.
    if (isPlausibleActivationToken(token))
        qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    if (kind == QStringLiteral("command"))
        serveCommand(pending);
    else if (kind == QStringLiteral("action"))
        serveAction(pending);
    else if (kind == QStringLiteral("javascript"))
        serveJavaScript(pending);
    else if (kind == QStringLiteral("describe"))
        pending.reply(resultReply(describe()));
    else
        pending.reply(errorReply(kit::SingleInstance::ErrorDomain, kit::SingleInstance::BadRequest,
                                 QStringLiteral("Unknown request kind \"%1\".").arg(kind)));
}

// Converts the whole request before running anything: a fault in the last argument means that the
// command doesn't start. Every early return sends its own reply, otherwise the sender would get
// none.
void TLAutomationServer::serveCommand(const Pending& pending) {
    const QJsonObject& request = pending.request;
    kit::ScriptRequest command;
    command.command = request.value(QStringLiteral("command")).toString();
    if (command.command.isEmpty()) {
        pending.reply(scriptErrorReply(kit::ScriptError::CannotCreateScriptCommand,
                                       QStringLiteral("The request names no command.")));
        return;
    }
    QString fault;
    // Tests for the key, not the value, so an explicit null goes through the conversion while a
    // missing key leaves the direct parameter unset.
    if (request.contains(QStringLiteral("direct"))) {
        command.directParameter = TLAutomationValues::scriptValueFromJSON(request.value(QStringLiteral("direct")), &fault);
        if (!command.directParameter) {
            pending.reply(scriptErrorReply(kit::ScriptError::ArgumentsWrong, fault));
            return;
        }
    }
    const QJsonValue arguments = request.value(QStringLiteral("arguments"));
    // Leaving "arguments" out is fine and gives an empty object below. An explicit null is neither
    // undefined nor an object, so it is rejected.
    if (!arguments.isUndefined() && !arguments.isObject()) {
        pending.reply(scriptErrorReply(kit::ScriptError::ArgumentsWrong,
                                       QStringLiteral("The arguments must be an object.")));
        return;
    }
    const QJsonObject argumentObject = arguments.toObject();
    for (auto it = argumentObject.constBegin(); it != argumentObject.constEnd(); ++it) {
        std::optional<kit::ScriptValue> value = TLAutomationValues::scriptValueFromJSON(it.value(), &fault);
        if (!value) {
            pending.reply(scriptErrorReply(kit::ScriptError::ArgumentsWrong, fault));
            return;
        }
        command.arguments.insert(it.key(), *value);
    }
    // The callback takes its own copy of the reply, so it doesn't depend on how long the pending
    // request lives.
    const Reply reply = pending.reply;
    kit::ScriptRunner::shared().run(command, [reply](const kit::ScriptReply& answer) {
        if (answer.succeeded())
            reply(resultReply(TLAutomationValues::jsonFromScriptValue(answer.result)));
        else
            reply(scriptErrorReply(answer.errorNumber, answer.errorString));
    });
}

// The type is looked up first because the JSON parameters are converted according to its
// declaration. Unlike a command, an action is performed asynchronously, so this returns before the
// reply is sent.
void TLAutomationServer::serveAction(const Pending& pending) {
    const QString name = pending.request.value(QStringLiteral("action")).toString();
    kit::ActionRegistry& registry = kit::ActionRegistry::shared();
    const std::shared_ptr<const kit::ActionType> type = registry.action(name);
    if (!type) {
        pending.reply(errorReply(kit::ActionErrorDomain, int(kit::ActionErrorCode::UnknownAction),
                                 QStringLiteral("There is no action \"%1\".").arg(name)));
        return;
    }
    const QJsonValue given = pending.request.value(QStringLiteral("parameters"));
    if (!given.isUndefined() && !given.isObject()) {
        pending.reply(errorReply(kit::ActionErrorDomain, int(kit::ActionErrorCode::WrongType),
                                 QStringLiteral("The parameters must be an object.")));
        return;
    }
    // The conversion fills this text when it fails, and it becomes the message of the reply.
    QString fault;
    const std::optional<kit::ActionParameters> parameters =
        TLAutomationValues::actionParametersFromJSON(*type, given.toObject(), &fault);
    if (!parameters) {
        pending.reply(errorReply(kit::ActionErrorDomain, int(kit::ActionErrorCode::WrongType), fault));
        return;
    }
    const Reply reply = pending.reply;
    registry.performAsync(name, *parameters, [reply](const kit::ActionRegistry::Outcome& outcome) {
        // The outcome comes on a worker thread; replies go from the main one.
        kit::runOnMainAsync([reply, outcome] {
            // The error decides first; the result is used only without one. An action that answers
            // nothing yields {"result": null}, which still tells the client that it succeeded.
            if (!outcome.error.isNull()) {
                reply(errorReplyFor(outcome.error));
                return;
            }
            const std::optional<kit::ActionValue>& value = outcome.result.value();
            reply(resultReply(outcome.result.hasValue() && value ? TLAutomationValues::jsonFromActionValue(*value)
                                                                 : QJsonValue(QJsonValue::Null)));
        });
    });
}

// Runs the script synchronously: begin() must come first, and the result or the reason for failure
// is read from the same invocation afterwards.
void TLAutomationServer::serveJavaScript(const Pending& pending) {
    const QString source = pending.request.value(QStringLiteral("source")).toString();
    // A script of spaces and line breaks alone counts as empty and is turned away before an
    // invocation is made.
    if (source.trimmed().isEmpty()) {
        pending.reply(errorReply(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                 QStringLiteral("The script is empty.")));
        return;
    }
    TLController* controller = TLController::sharedController();
    // The sender's executable and the given name go along with the source. Without a controller
    // the environment is null.
    VJSRemoteScriptInvocation invocation = VJSRemoteScriptInvocation::fromProgram(
        source, pending.request.value(QStringLiteral("name")).toString(), pending.peer.executable,
        controller ? controller->defaultScriptingEnvironmentForRemoteScript() : nullptr);
    if (invocation.begin()) {
        pending.reply(resultReply(QJsonValue::fromVariant(invocation.result())));
        return;
    }
    // Asked before the failure is reported, so the client can tell a user's refusal from a script
    // that ran into an error.
    if (invocation.wasDeclined()) {
        pending.reply(errorReply(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled,
                                 kit::localized(QStringLiteral("The script was not run."))));
        return;
    }
    pending.reply(errorReply(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                             QStringLiteral("The script failed: %1").arg(invocation.failure())));
}

// Builds the listing anew on each call, so it shows the registries as they are at that moment.
// Members that would be empty, such as a command's result type or a parameter's title, are left
// out, so clients must treat them as optional.
QJsonObject TLAutomationServer::describe() {
    kit::ScriptSuiteRegistry& dictionary = kit::ScriptSuiteRegistry::shared();
    // Has to precede the two loops below, which read the descriptions from this registry.
    dictionary.loadMainBundleDictionary();
    QJsonArray commands;
    for (const kit::ScriptCommandDescription* command : dictionary.commandDescriptions()) {
        QJsonObject entry{{QStringLiteral("name"), command->commandName()}};
        if (command->hasDirectParameter())
            entry.insert(QStringLiteral("direct"),
                         QJsonObject{{QStringLiteral("type"), command->directParameterType()},
                                     {QStringLiteral("optional"), command->isDirectParameterOptional()}});
        QJsonArray arguments;
        for (const kit::ScriptArgumentDescription& argument : command->arguments())
            arguments.append(QJsonObject{{QStringLiteral("term"), argument.term},
                                         {QStringLiteral("type"), argument.type},
                                         {QStringLiteral("optional"), argument.optional}});
        entry.insert(QStringLiteral("arguments"), arguments);
        if (!command->resultType().isEmpty())
            entry.insert(QStringLiteral("result"), command->resultType());
        commands.append(entry);
    }
    QJsonArray classes;
    for (const kit::ScriptClassDescription* description : dictionary.classDescriptions()) {
        QJsonObject entry{{QStringLiteral("name"), description->className()},
                          {QStringLiteral("plural"), description->pluralName()}};
        // Only a class's own properties and elements are listed, so a client collects the
        // inherited ones by following "inherits" upwards.
        if (const kit::ScriptClassDescription* superclass = description->superclassDescription())
            entry.insert(QStringLiteral("inherits"), superclass->className());
        QJsonArray properties;
        for (const kit::ScriptPropertyDescription& property : description->ownProperties())
            properties.append(QJsonObject{{QStringLiteral("term"), property.term},
                                          {QStringLiteral("type"), property.type},
                                          {QStringLiteral("readOnly"), property.readOnly}});
        entry.insert(QStringLiteral("properties"), properties);
        QJsonArray elements;
        // An element without a term of its own is listed under its class name.
        for (const kit::ScriptElementDescription& element : description->ownElements())
            elements.append(element.term.isEmpty() ? element.className : element.term);
        entry.insert(QStringLiteral("elements"), elements);
        classes.append(entry);
    }
    QJsonArray actions;
    const kit::ActionRegistry& registry = kit::ActionRegistry::shared();
    for (const QString& name : registry.actionNames()) {
        const std::shared_ptr<const kit::ActionType> type = registry.action(name);
        // Names and types come from separate lookups, so a name without a type is skipped.
        if (!type)
            continue;
        QJsonArray parameters;
        for (const kit::ActionParameterDescriptor& parameter : type->parameters) {
            // A parameter with a default counts as optional even when it isn't declared so,
            // because a client may leave it out: optional false with a default present lists as
            // true.
            QJsonObject entry{{QStringLiteral("name"), parameter.name},
                              {QStringLiteral("type"), actionTypeName(parameter.type)},
                              {QStringLiteral("optional"), parameter.optional || parameter.defaultValue.has_value()}};
            if (!parameter.entityKind.isEmpty())
                entry.insert(QStringLiteral("entity"), parameter.entityKind);
            if (!parameter.enumType.isEmpty())
                entry.insert(QStringLiteral("enumeration"), parameter.enumType);
            const QString title = parameter.title ? parameter.title->localized() : QString();
            if (!title.isEmpty())
                entry.insert(QStringLiteral("title"), title);
            const QString description = parameter.description.localized();
            if (!description.isEmpty())
                entry.insert(QStringLiteral("description"), description);
            parameters.append(entry);
        }
        actions.append(QJsonObject{{QStringLiteral("name"), name},
                                   {QStringLiteral("title"), type->title.localized()},
                                   {QStringLiteral("parameters"), parameters}});
    }
    return {{QStringLiteral("commands"), commands}, {QStringLiteral("classes"), classes},
            {QStringLiteral("actions"), actions}};
}
