#pragma once

#include "Platform/Kit/ModalResponder.h"
#include "Platform/Kit/ModalResponse.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {

// What a test responder was shown.
struct Presentation {
    enum class Kind { Alert, OpenPanel, SavePanel, PassphrasePrompt, Sheet, ModalWindow, PrintPanel, PageLayout };
    Kind kind = Kind::Alert;
    bool asSheet = false;
    QString title; // window title (panels, prompts, custom sheets)
    QString messageText;
    QString informativeText;
    QStringList buttons;
    int alertStyle = 0;
    bool showsHelp = false;
    QString suppressionTitle;     // empty: no suppression check box
    QWidget* accessory = nullptr; // valid while shown
    QStringList allowedContentTypes;
    QString nameField;
    QUrl directory;
    QString hint;
    QStringList errorMessages;   // refusals of a passphrase prompt, in order
    std::optional<int> response; // once answered
};

// One scripted answer. A response code, a button by title or key equivalent; the files of a panel; the passphrase of a
// prompt; the suppression check box; and work to do while the thing is shown, just before the answer is given.
struct TestAnswer {
    std::optional<int> response;
    QString buttonTitle;
    QString keyEquivalent;
    QList<QUrl> urls;
    QString fileName; // save panels: a name in the panel's folder
    QString passphrase;
    QString confirmation;
    std::optional<QString> hint; // a prompt's hint field; none leaves what it shows
    std::optional<bool> suppression;
    int fromPage = 0; // print panel: 0 for all pages
    int toPage = 0;
    std::function<void()> whileShown;
    // Print and page layout panels: the user's changes to the print info shown, before the answer.
    std::function<void(PrintInfo& printInfo)> editPrintInfo;

    static TestAnswer code(int response);
    static TestAnswer button(const QString& title);
    static TestAnswer key(const QString& keyEquivalent); // "\033" is Escape, "\r" Return
    static TestAnswer ok(const QList<QUrl>& urls = {});
    static TestAnswer saveAs(const QString& fileName);
    static TestAnswer cancel();
    static TestAnswer typing(const QString& passphrase, std::optional<int> response = {});
};

// The scripted responder of tests: installed for its lifetime, it answers modal things in the order answers were
// queued and records what was shown. No test blocks on a dialog. Modal runs answer at once; sheets and begun panels
// answer on a later turn of the main queue (settle() delivers them). With no answer queued, an alert gets its
// Escape button (else its first), a panel or prompt Cancel, and the presentation counts as unscripted.
// Installing it also makes the presenter the application's error presenter (when the application object exists).
// A window begun as a sheet by the caller is recorded but never answered: the test ends it. A window run modally
// answers what stopModal was given while shown (in whileShown, say), else the scripted response, else Abort.
class TestResponder : public ModalResponder {
public:
    TestResponder();
    ~TestResponder() override;
    TestResponder(const TestResponder&) = delete;
    TestResponder& operator=(const TestResponder&) = delete;

    TestResponder& answer(TestAnswer answer);
    int pendingAnswerCount() const { return int(m_answers.size()); }

    const QList<Presentation>& presentations() const { return m_presentations; }
    const Presentation& last() const { return m_presentations.last(); }
    int unscriptedCount() const { return m_unscripted; }
    QStringList helpAnchorsShown() const { return m_helpAnchors; }
    void clear();

    // Processes events until every deferred answer has been given.
    void settle();
    int deferredCount() const { return m_deferred; }

    int runAlert(Alert& alert) override;
    void showAlertSheet(const std::shared_ptr<Alert>& alert, Window& sheet) override;
    PanelResult runPanel(SavePanel& panel) override;
    void showPanel(const std::shared_ptr<SavePanel>& panel, Window* sheet) override;
    void dismissPanel(SavePanel& panel) override;
    int runPassphrasePrompt(PassphrasePrompt& prompt) override;
    void showPassphraseSheet(const std::shared_ptr<PassphrasePrompt>& prompt, Window& sheet) override;
    void showCustomSheet(Window& sheet, Window& parent) override;
    void hideSheet(Window& sheet) override;
    int runModalWindow(Window& window) override;
    int runPrintPanel(PrintPanel& panel, PrintInfo& printInfo, QPrinter& printer) override;
    int runPageLayout(PrintInfo& printInfo) override;
    void showHelp(const QString& anchor) override;

private:
    std::optional<TestAnswer> takeAnswer();
    int record(Presentation presentation);
    int answerPrompt(PassphrasePrompt& prompt, int index);
    void defer(std::function<void()> work);

    QList<TestAnswer> m_answers;
    QList<Presentation> m_presentations;
    QStringList m_helpAnchors;
    int m_unscripted = 0;
    int m_deferred = 0;
    ModalResponder* m_previous = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kit
