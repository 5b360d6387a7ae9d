/*
 * Answers modal alerts, panels, prompts and windows from a queue of scripted answers and keeps a
 * record of what was shown. The usual path is to record the presentation, take an answer, run its
 * whileShown work, work out the response and write it into the record by index. Blocking runs do
 * all of this at once, while sheets and begun panels leave the answering to defer(), which runs it
 * on a later turn and skips it when the responder is gone. A panel that is dismissed or shown
 * again is told apart by its index in a shared table.
 */
#include "Platform/Kit/TestResponder.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/PassphrasePrompt.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintPanel.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace kit {

TestAnswer TestAnswer::code(int response) {
    TestAnswer answer;
    answer.response = response;
    return answer;
}

TestAnswer TestAnswer::button(const QString& title) {
    TestAnswer answer;
    answer.buttonTitle = title;
    return answer;
}

TestAnswer TestAnswer::key(const QString& keyEquivalent) {
    TestAnswer answer;
    answer.keyEquivalent = keyEquivalent;
    return answer;
}

TestAnswer TestAnswer::ok(const QList<QUrl>& urls) {
    TestAnswer answer;
    answer.response = ModalResponse::OK;
    answer.urls = urls;
    return answer;
}

TestAnswer TestAnswer::saveAs(const QString& fileName) {
    TestAnswer answer;
    answer.response = ModalResponse::OK;
    answer.fileName = fileName;
    return answer;
}

TestAnswer TestAnswer::cancel() {
    return code(ModalResponse::Cancel);
}

TestAnswer TestAnswer::typing(const QString& passphrase, std::optional<int> response) {
    TestAnswer answer;
    answer.passphrase = passphrase;
    // The same text serves as the confirmation, so a prompt that asks twice sees a match. With no
    // response given, answerPrompt presses the OK button.
    answer.confirmation = passphrase;
    answer.response = response;
    return answer;
}

namespace {

Presentation describe(const Alert& alert, bool asSheet) {
    Presentation p;
    p.kind = Presentation::Kind::Alert;
    p.asSheet = asSheet;
    p.messageText = alert.messageText();
    p.informativeText = alert.informativeText();
    p.buttons = alert.buttonTitles();
    p.alertStyle = int(alert.alertStyle());
    p.showsHelp = alert.showsHelp();
    if (alert.showsSuppressionButton())
        p.suppressionTitle = alert.suppressionButtonTitle();
    p.accessory = alert.accessoryView();
    return p;
}

Presentation describe(const SavePanel& panel, bool asSheet) {
    Presentation p;
    p.kind = panel.isOpenPanel() ? Presentation::Kind::OpenPanel : Presentation::Kind::SavePanel;
    p.asSheet = asSheet;
    p.title = panel.title();
    p.messageText = panel.message();
    if (!panel.prompt().isEmpty())
        p.buttons = {panel.prompt()};
    p.accessory = panel.accessoryView();
    p.allowedContentTypes = panel.allowedContentTypes();
    p.nameField = panel.nameFieldStringValue();
    p.directory = panel.directoryURL();
    return p;
}

Presentation describe(const PassphrasePrompt& prompt, bool asSheet) {
    Presentation p;
    p.kind = Presentation::Kind::PassphrasePrompt;
    p.asSheet = asSheet;
    p.title = prompt.title();
    p.messageText = prompt.messageText();
    p.informativeText = prompt.informativeText();
    p.buttons = prompt.buttonTitles();
    p.hint = prompt.hint();
    return p;
}

// Tries the explicit response first, then the key equivalent, then the button title. If none fits,
// the result is the fallback and unscripted is set.
int alertResponse(Alert& alert, const std::optional<TestAnswer>& answer, bool& unscripted) {
    const std::vector<AlertButton> buttons = alert.shownButtons();
    // The argument of value_or is evaluated even when a button takes Escape, so the alert must
    // have at least one shown button.
    const int fallback = alert.responseForKeyEquivalent(QStringLiteral("\033")).value_or(buttons.front().tag);
    if (!answer) {
        unscripted = true;
        return fallback;
    }
    // Done before the first return that uses the answer, so the check box can be combined with a
    // response, a key or a title.
    if (answer->suppression)
        alert.setSuppressionButtonChecked(*answer->suppression);
    if (answer->response)
        return *answer->response;
    if (!answer->keyEquivalent.isEmpty()) {
        // A key that no button takes is not final: the title is still tried.
        if (auto response = alert.responseForKeyEquivalent(answer->keyEquivalent))
            return *response;
    }
    for (const AlertButton& button : buttons) {
        if (!answer->buttonTitle.isEmpty() && button.title == answer->buttonTitle)
            return button.tag;
    }
    unscripted = true; // the test named a button the alert does not have
    return fallback;
}

PanelResult panelResult(SavePanel& panel, const std::optional<TestAnswer>& answer) {
    if (!answer)
        return {ModalResponse::Cancel, {}};
    PanelResult result;
    // An answer without a response means OK, so a test that only names files need not give a code.
    result.response = answer->response.value_or(ModalResponse::OK);
    if (result.response != ModalResponse::OK)
        return result;
    result.urls = answer->urls;
    // A save panel without scripted URLs gets one built from its folder and a name: folder /tmp
    // and name a.txt give /tmp/a.txt. The scripted name wins over the name field, and with both
    // empty the list stays empty although the response is OK.
    if (result.urls.isEmpty() && !panel.isOpenPanel()) {
        const QString folder =
            panel.directoryURL().isLocalFile() ? panel.directoryURL().toLocalFile() : QDir::currentPath();
        const QString name = answer->fileName.isEmpty() ? panel.nameFieldStringValue() : answer->fileName;
        if (!name.isEmpty())
            result.urls = {QUrl::fromLocalFile(QDir(folder).filePath(name))};
    }
    return result;
}

// Which run of a panel a deferred answer belongs to.
QHash<const SavePanel*, int>& shownPanels() {
    // Shared by all responders and keyed by the panel's address. The value is the index of the
    // panel's latest presentation, which serves as the number of that run.
    static QHash<const SavePanel*, int> table;
    return table;
}

} // namespace

TestResponder::TestResponder() {
    // The responder in place before is kept for the destructor to put back, so nested responders
    // must be destroyed in reverse order.
    m_previous = ModalPresenter::shared().setResponder(this);
    if (Application::exists())
        ModalPresenter::shared().installAsErrorPresenter();
}

TestResponder::~TestResponder() {
    ModalPresenter::shared().setResponder(m_previous);
    shownPanels().clear();
    resetSheetsForTesting(); // a test that left a sheet up must not reach the next one
}

TestResponder& TestResponder::answer(TestAnswer answer) {
    m_answers.append(std::move(answer));
    return *this;
}

// m_deferred keeps its value, because work already queued still counts itself down. That work also
// writes to its old index in m_presentations, so settle() has to come before clear().
void TestResponder::clear() {
    m_answers.clear();
    m_presentations.clear();
    m_helpAnchors.clear();
    m_unscripted = 0;
}

std::optional<TestAnswer> TestResponder::takeAnswer() {
    if (m_answers.isEmpty()) {
        // A missing answer is counted here, so callers add to the count only when an answer was
        // there but did not fit.
        ++m_unscripted;
        return std::nullopt;
    }
    return m_answers.takeFirst();
}

int TestResponder::record(Presentation presentation) {
    m_presentations.append(std::move(presentation));
    // An index is handed out rather than a reference, because whileShown may present something
    // else and make the list move its elements.
    return int(m_presentations.size()) - 1;
}

void TestResponder::defer(std::function<void()> work) {
    ++m_deferred;
    // The weak pointer expires together with the responder, and the queued work tests it before it
    // touches any member.
    std::weak_ptr<int> alive = m_alive;
    runOnMainAsync([this, alive, work = std::move(work)] {
        if (alive.expired())
            return;
        // Counted down before the work runs, so a settle() called from inside that work does not
        // wait for itself.
        --m_deferred;
        work();
    });
}

void TestResponder::settle() {
    // Work that defers more work raises the count again and keeps the loop going. The limit on
    // turns ends the wait if some work is never delivered.
    for (int turn = 0; m_deferred > 0 && turn < 10000; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// --- Alerts ---

int TestResponder::runAlert(Alert& alert) {
    const int index = record(describe(alert, false));
    // The answer leaves the queue before whileShown runs, so anything presented from there gets
    // the answers after it.
    std::optional<TestAnswer> answer = takeAnswer();
    if (answer && answer->whileShown)
        answer->whileShown();
    bool unscripted = false;
    const int response = alertResponse(alert, answer, unscripted);
    if (unscripted && answer)
        ++m_unscripted;
    m_presentations[index].response = response;
    return response;
}

void TestResponder::showAlertSheet(const std::shared_ptr<Alert>& alert, Window& sheet) {
    const int index = record(describe(*alert, true));
    // Taken when the sheet is shown, not when it is answered, so that answers go to alert sheets
    // in the order of showing.
    std::optional<TestAnswer> answer = takeAnswer();
    // The alert is kept alive by the captured shared pointer, but the sheet may be deleted before
    // the deferred turn. The response is then still recorded, and only endSheet is left out.
    QPointer<Window> guardedSheet(&sheet);
    defer([this, alert, guardedSheet, answer, index] {
        if (answer && answer->whileShown)
            answer->whileShown();
        bool unscripted = false;
        const int response = alertResponse(*alert, answer, unscripted);
        if (unscripted && answer)
            ++m_unscripted;
        m_presentations[index].response = response;
        if (guardedSheet)
            endSheet(*guardedSheet, response);
    });
}

// --- Panels ---

PanelResult TestResponder::runPanel(SavePanel& panel) {
    const int index = record(describe(panel, false));
    std::optional<TestAnswer> answer = takeAnswer();
    if (answer && answer->whileShown)
        answer->whileShown();
    const PanelResult result = panelResult(panel, answer);
    m_presentations[index].response = result.response;
    return result;
}

void TestResponder::showPanel(const std::shared_ptr<SavePanel>& panel, Window* sheet) {
    const int index = record(describe(*panel, sheet != nullptr));
    // Showing the same panel again replaces its entry. If run 3 was dismissed and run 5 has begun,
    // the work of run 3 finds 5 in the table and does nothing.
    shownPanels().insert(panel.get(), index);
    std::optional<TestAnswer> answer = takeAnswer();
    defer([this, panel, answer, index] {
        if (!panel->isRunning() || shownPanels().value(panel.get(), -1) != index)
            return; // cancelled meanwhile
        // Removed before whileShown and finish, so a dismissPanel call made during either finds no
        // entry and records no Cancel.
        shownPanels().remove(panel.get());
        if (answer && answer->whileShown)
            answer->whileShown();
        const PanelResult result = panelResult(*panel, answer);
        m_presentations[index].response = result.response;
        panel->finish(result.response, result.urls);
    });
}

// Removing the entry is what cancels the answer: the deferred work stays queued but no longer
// finds its run. A panel without an entry is ignored.
void TestResponder::dismissPanel(SavePanel& panel) {
    auto it = shownPanels().find(&panel);
    if (it == shownPanels().end())
        return;
    m_presentations[*it].response = ModalResponse::Cancel;
    shownPanels().erase(it);
}

// --- Passphrase prompts ---

int TestResponder::answerPrompt(PassphrasePrompt& prompt, int index) {
    // Goes through the queue until the prompt accepts. With a refused passphrase followed by a
    // good one, the first adds an error message to the record and the second gives the response.
    std::optional<TestAnswer> answer = takeAnswer();
    while (answer) {
        if (answer->whileShown)
            answer->whileShown();
        const int tag = answer->response.value_or(prompt.okButton().tag);
        if (prompt.tryAccept(tag, answer->passphrase, answer->confirmation, answer->hint)) {
            m_presentations[index].response = tag;
            return tag;
        }
        m_presentations[index].errorMessages.append(prompt.errorMessage());
        answer = takeAnswer(); // the prompt stays open for the next answer
    }
    // The queue ran out, which takeAnswer has already counted as unscripted, so the prompt is
    // closed through its Cancel button.
    const int tag = prompt.cancelButton().tag;
    prompt.tryAccept(tag, {});
    m_presentations[index].response = tag;
    return tag;
}

int TestResponder::runPassphrasePrompt(PassphrasePrompt& prompt) {
    return answerPrompt(prompt, record(describe(prompt, false)));
}

void TestResponder::showPassphraseSheet(const std::shared_ptr<PassphrasePrompt>& prompt, Window& sheet) {
    const int index = record(describe(*prompt, true));
    QPointer<Window> guardedSheet(&sheet);
    // Answers are taken inside the deferred work here, since refusals decide how many are needed.
    // Something shown before that turn therefore takes its answer from the queue first.
    defer([this, prompt, guardedSheet, index] {
        const int response = answerPrompt(*prompt, index);
        if (guardedSheet)
            endSheet(*guardedSheet, response);
    });
}

// --- Custom sheets ---

void TestResponder::showCustomSheet(Window& sheet, Window& parent) {
    (void)parent;
    Presentation p;
    p.kind = Presentation::Kind::Sheet;
    p.asSheet = true;
    p.title = sheet.title();
    // No answer is taken, so the queue stays in step for the presentations that do need one.
    record(std::move(p));
}

void TestResponder::hideSheet(Window& sheet) {
    (void)sheet;
}

int TestResponder::runModalWindow(Window& window) {
    Presentation p;
    p.kind = Presentation::Kind::ModalWindow;
    p.title = window.title();
    const int index = record(std::move(p));
    std::optional<TestAnswer> answer = takeAnswer();
    if (answer && answer->whileShown)
        answer->whileShown();
    // Read after whileShown, because a response set on the session from there takes precedence
    // over the scripted one.
    ModalPresenter::ModalSession* session = ModalPresenter::shared().currentModalSession();
    int response = ModalResponse::Abort;
    if (session && session->response)
        response = *session->response;
    else if (answer && answer->response)
        response = *answer->response;
    // The outcome is written back so that the session and the returned value agree, also when it
    // came from the script or is Abort.
    if (session)
        session->response = response;
    m_presentations[index].response = response;
    return response;
}

// --- Printing ---

int TestResponder::runPrintPanel(PrintPanel& panel, PrintInfo& printInfo, QPrinter& printer) {
    (void)printer;
    Presentation p;
    p.kind = Presentation::Kind::PrintPanel;
    // Accessories get the print info before their view is asked for and before whileShown, so both
    // can rely on it.
    for (PrintPanelAccessory* accessory : panel.accessoryControllers())
        accessory->setRepresentedPrintInfo(&printInfo);
    if (!panel.accessoryControllers().isEmpty())
        p.accessory = panel.accessoryControllers().first()->accessoryView();
    const int index = record(std::move(p));
    std::optional<TestAnswer> answer = takeAnswer();
    if (answer && answer->whileShown)
        answer->whileShown();
    if (answer && answer->editPrintInfo)
        answer->editPrintInfo(printInfo);
    const int response = answer ? answer->response.value_or(ModalResponse::OK) : ModalResponse::Cancel;
    // OK can only come from an answer, so it is there to be read. The page range is set after
    // editPrintInfo and overrides a range chosen there; a fromPage of 0 leaves the range alone.
    if (response == ModalResponse::OK && answer->fromPage > 0)
        printInfo.setPageRange(answer->fromPage, answer->toPage);
    m_presentations[index].response = response;
    return response;
}

int TestResponder::runPageLayout(PrintInfo& printInfo) {
    Presentation p;
    p.kind = Presentation::Kind::PageLayout;
    const int index = record(std::move(p));
    std::optional<TestAnswer> answer = takeAnswer();
    if (answer && answer->whileShown)
        answer->whileShown();
    if (answer && answer->editPrintInfo)
        answer->editPrintInfo(printInfo);
    const int response = answer ? answer->response.value_or(ModalResponse::OK) : ModalResponse::Cancel;
    m_presentations[index].response = response;
    return response;
}

void TestResponder::showHelp(const QString& anchor) {
    m_helpAnchors.append(anchor);
}

} // namespace kit
