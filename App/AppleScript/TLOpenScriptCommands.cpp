/*
 * Implements three script commands: opening files and answering their documents, opening a URL,
 * and copying rows. Opening files suspends the command and shares one OpenResults among all the
 * opens, which resumes the command once, either at the first error that counts or when the last
 * open has reported. Opening a URL validates the text, asks the user before a link may change
 * settings, and then passes the URL to TLController. Copying only finds the tree controller that
 * belongs to the first row's document.
 */
#include "App/AppleScript/TLOpenScriptCommands.h"

#include "App/Application/TLController.h"
#include "App/Content/ContentTreeController.h"
#include "App/Documents/TLDocument.h"
#include "App/Documents/TLDocumentController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/VeskAppKit/VAController.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Frameworks/VeskFoundation/VFScriptCommandExtras.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalResponse.h"
#include "Platform/Scripting/ScriptSuiteRegistry.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcOpenCommands, "tandrel.applescript")

// What the opens of one open-with-results command share, until the command is answered.
struct OpenResults {
    kit::ScriptCommand* command = nullptr; // not touched once finished: it may be gone
    kit::ScriptValue::List documents;
    // Has to hold the full number of files before the first open starts. If it were counted up
    // along the way, an open that completes at once would bring it to zero and answer too early.
    int outstanding = 0;
    bool finished = false;
    bool skipErrors = false;

    // Called once for each file, at once or later. With three files, one of them failing and
    // skipErrors set, outstanding goes 3, 2, 1, 0 and the answer holds two documents. Without
    // skipErrors the failure answers the command, and later calls return at the top.
    void complete(const std::shared_ptr<kit::Document>& document, const kit::Error& error) {
        if (finished)
            return;
        if (document) {
            documents.append(kit::ScriptObject::of(std::dynamic_pointer_cast<TLDocument>(document)));
        } else if (!skipErrors) {
            finished = true;
            command->setScriptError(TLScriptCommand::ErrorNumber, error.localizedDescription());
            command->resumeExecutionWithResult({});
            return;
        }
        if (--outstanding > 0)
            return;
        // Set before resuming, because the command may be gone once it has its answer.
        finished = true;
        command->resumeExecutionWithResult(documents);
    }
};

const QString changePreferencePath = QStringLiteral("/change-preference");

// A script may come from another program: changing settings is the user's call.
bool userAllowsPreferenceChanges(const QList<QPair<QString, QVariant>>& changes) {
    QStringList lines;
    for (const auto& [key, value] : changes)
        lines << QStringLiteral("%1 = %2").arg(key, value.toString());
    auto alert = kit::Alert::make();
    // The order of the buttons matters: the return value is compared with the first button, so
    // adding Cancel first would turn a refusal into consent. Return and Escape are both assigned
    // to Cancel, so a stray key press does not change settings.
    alert->setAlertStyle(kit::AlertStyle::Critical);
    alert->setMessageText(kit::localized(QStringLiteral("Change settings for a script?")));
    alert->setInformativeText(
        kit::localizedFormat(QStringLiteral("A script asks to change these settings:\n%@\nChange them only if you trust "
                                            "the script and where it came from."),
                             {lines.join(QLatin1Char('\n'))}));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Change Settings")));
    kit::AlertButton* cancel = alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    cancel->keyEquivalent = QStringLiteral("\r");
    cancel->alternateKeyEquivalent = QStringLiteral("\033");
    return alert->runModal() == kit::ModalResponse::AlertFirstButton;
}

} // namespace

// --- open with results

kit::ScriptValue TLOpenWithResultsScriptCommand::performDefaultImplementation() {
    const bool skipErrors = argument(QStringLiteral("SkipErrors")).toBool();
    const kit::ScriptValue::Record properties = argument(QStringLiteral("Properties")).toRecord();
    const kit::ScriptValue visible = properties.value(QStringLiteral("visible"));
    // Documents are shown unless the script says otherwise: a missing property counts as true.
    const bool display = visible.isMissing() || visible.toBool();

    const std::optional<QList<QUrl>> urls = collectFlattenedFileURLParameters(*this);
    if (!urls)
        return {};
    // Answered before suspending, since without any open nothing would ever resume the command.
    if (urls->isEmpty())
        return kit::ScriptValue::List();
    TLDocumentController* controller = TLDocumentController::sharedDocumentController();
    if (!controller) {
        setScriptError(kit::ScriptError::Internal, kit::localized(QStringLiteral("Documents cannot be opened now.")));
        return {};
    }

    // Suspended before the first open, because an open can complete inside the loop and resume the
    // command there.
    suspendExecution();
    auto results = std::make_shared<OpenResults>();
    results->command = this;
    results->outstanding = int(urls->size());
    results->skipErrors = skipErrors;
    for (const QUrl& url : *urls) {
        // An error has already answered the command, so the remaining files are left unopened.
        // From the first open on, the loop uses locals only and no members, as this object may be
        // gone.
        if (results->finished)
            break;
        kit::Error error;
        const QString type = controller->typeForContentsOfURL(url, &error);
        if (type.isEmpty()) {
            results->complete(nullptr, error);
        } else if (TLBook::isTemplateType(type)) {
            const std::shared_ptr<TLOutlineDocument> document =
                controller->openUntitledDocumentWithContentsOfURL(url, display, &error);
            results->complete(document, error);
        } else {
            // This open may report after the method has returned; the callback's copy of the
            // shared pointer keeps OpenResults alive until then.
            controller->openDocumentWithContentsOfURL(
                url, display, [results](const std::shared_ptr<kit::Document>& document, bool, const kit::Error& failure) {
                    results->complete(document, failure);
                });
        }
    }
    // Not the answer to the script, which goes through resumeExecutionWithResult.
    return {};
}

// --- open location

QString OpenURLCommand::redactedURLText(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid())
        return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemovePassword).toString();
    // Text that does not parse strictly has no parts to remove, so it is cut at the first question
    // mark or hash sign: "go now?a#b" becomes "go now".
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? text : text.left(end);
}

kit::ScriptValue OpenURLCommand::performDefaultImplementation() {
    kit::ScriptValue::Record arguments = evaluatedArguments();
    if (!directParameter().isMissing())
        arguments.insert(QString(), directParameter());
    // The direct parameter wins; without one the last evaluated argument is taken, and with no
    // arguments at all the text is empty and fails the check below.
    const QString text = !directParameter().isMissing() ? directParameter().toText()
                                                       : (arguments.isEmpty() ? QString() : arguments.last().toText());
    const QUrl url(text, QUrl::StrictMode);
    const bool valid = !text.isEmpty() && url.isValid();

    // Logged before the validity check, so a text that is about to be refused shows up too.
    if (VFPreference::preferenceForKey(QStringLiteral("DebugOpenURL"), false)->boolValue()) {
        kit::ScriptValue::Record shown;
        for (auto it = arguments.begin(); it != arguments.end(); ++it)
            shown.insert(it.key(), it.value().type() == kit::ScriptValue::Type::Text
                                       ? kit::ScriptValue(redactedURLText(it.value().toText()))
                                       : it.value());
        qCInfo(lcOpenCommands).noquote() << kit::formatString(
            QStringLiteral("-[%@ %@]: evaluatedArguments=%@, urlString=[%@], url=[%@]"),
            {QStringLiteral("OpenURLCommand"), QStringLiteral("performDefaultImplementation"),
             kit::ScriptValue(shown).debugDescription(), redactedURLText(text),
             valid ? redactedURLText(text) : QStringLiteral("(null)")});
    }
    if (!valid) {
        setScriptError(kit::ScriptError::ArgumentsWrong, QStringLiteral("Cannot build a URL from the string \"%1\"").arg(text));
        return {};
    }

    kit::Error error;
    if (TLController::_isTandrelURLScheme(url.scheme()) && url.path(QUrl::FullyDecoded) == changePreferencePath) {
        // The parsed changes only feed the alert; the URL itself is what goes on to openURL. A
        // link that does not parse is refused without asking the user.
        const std::optional<QList<QPair<QString, QVariant>>> changes = VAController::preferenceChangesForURL(url, &error);
        // The leading colons pick the free function that takes a kit::Error, because the member of
        // the same name hides it here.
        if (!changes) {
            ::setScriptError(*this, error);
            return {};
        }
        if (!userAllowsPreferenceChanges(*changes)) {
            setScriptError(-128, kit::localized(QStringLiteral("User canceled.")));
            return {};
        }
    }
    // No sender: nothing outside the script vouches for the URL (the run and install paths always ask).
    if (!TLController::openURL(url, QString(), &error))
        ::setScriptError(*this, error);
    return {};
}

// --- copy

TLContentItemTreeController* PasteboardCopyScriptCommand::treeControllerForCopy(const QList<kit::ScriptObject>& objects) {
    // Only the first row is looked at. Each link from row to schema, outline, document, window and
    // tree may be absent, and a gap anywhere ends in the same error.
    const TLItem* row = objects.isEmpty() ? nullptr : objects.first().as<TLItem>();
    const TLSchema* schema = row ? row->schema() : nullptr;
    const std::shared_ptr<TLDocument> document = schema ? TLDocument::documentWithOutline(schema->outline()) : nullptr;
    TLWindowController* front = document ? document->windowController() : nullptr;
    if (ContentTreeController* controller = front ? front->treeController() : nullptr)
        return controller;
    setScriptError(kit::ScriptError::ArgumentsWrong, kit::localized(QStringLiteral("Don't know how to copy the given items.")));
    return nullptr;
}

void TLRegisterOpenScriptCommands() {
    kit::ScriptSuiteRegistry& registry = kit::ScriptSuiteRegistry::shared();
    registry.registerCommandClass(QStringLiteral("TLOpenWithResultsScriptCommand"), [](const kit::ScriptCommandDescription& d) {
        return std::make_unique<TLOpenWithResultsScriptCommand>(&d);
    });
    registry.registerCommandClass(QStringLiteral("OpenURLCommand"), [](const kit::ScriptCommandDescription& d) {
        return std::make_unique<OpenURLCommand>(&d);
    });
    registry.registerCommandClass(QStringLiteral("PasteboardCopyScriptCommand"), [](const kit::ScriptCommandDescription& d) {
        return std::make_unique<PasteboardCopyScriptCommand>(&d);
    });
}
