/*
 * Runs alerts, sheets, file panels, error dialogs and passphrase prompts without a user, and
 * checks the responses they give. Tests queue scripted answers on a responder, start a
 * presentation and then read the responder's record of what was shown. A modal run takes its
 * answer before it returns, while a scripted sheet waits for settle(), so the attached state can
 * be checked in between. Plain sheets are ended by the test itself with endSheet(). A presentation
 * with no answer queued still ends, through a fallback that the responder counts.
 */
#include "KitFixture.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ErrorRecovery.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/PassphrasePrompt.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/TestResponder.h"
#include "Platform/Kit/Window.h"

#include <QDir>
#include <QTemporaryDir>

namespace kit::test {
namespace {

class ModalTest : public KitTest {
protected:
    // No test passes this to a presenter: constructing it is what puts it in charge of the
    // answers. As a member it is in place before the test body runs and stays until after
    // TearDown().
    TestResponder responder;
};

// The order of the buttons fixes their responses: Save is the first, Cancel the second, Don't Save
// the third. Tests compare against these positions, so a button added in between would shift them.
std::shared_ptr<Alert> threeButtonAlert() {
    auto alert = Alert::make();
    alert->setMessageText(QStringLiteral("Save changes?"));
    alert->setInformativeText(QStringLiteral("They will be lost."));
    alert->addButtonWithTitle(QStringLiteral("Save"));
    alert->addButtonWithTitle(QStringLiteral("Cancel"));
    alert->addButtonWithTitle(QStringLiteral("Don't Save"));
    return alert;
}

// --- Alerts ---

TEST_F(ModalTest, AlertButtonsAnswerInOrderAndRecordWhatWasShown) {
    struct Case {
        TestAnswer answer;
        int expected;
    };
    // Buttons can be picked by title or by key. Return takes the first button, and Escape takes
    // the one titled "Cancel" wherever it stands, here the second.
    const Case cases[] = {
        {TestAnswer::button(QStringLiteral("Save")), ModalResponse::AlertFirstButton},
        {TestAnswer::button(QStringLiteral("Don't Save")), ModalResponse::AlertThirdButton},
        {TestAnswer::key(QStringLiteral("\033")), ModalResponse::AlertSecondButton}, // Escape picks "Cancel"
        {TestAnswer::key(QStringLiteral("\r")), ModalResponse::AlertFirstButton},
    };
    for (const Case& c : cases) {
        // Each run uses up one answer, so one is queued per turn, before the alert starts.
        responder.answer(c.answer);
        EXPECT_EQ(threeButtonAlert()->runModal(), c.expected);
    }
    const Presentation& shown = responder.last();
    EXPECT_EQ(shown.kind, Presentation::Kind::Alert);
    EXPECT_FALSE(shown.asSheet);
    EXPECT_EQ(shown.messageText, QStringLiteral("Save changes?"));
    EXPECT_EQ(shown.informativeText, QStringLiteral("They will be lost."));
    EXPECT_EQ(shown.buttons, (QStringList{"Save", "Cancel", "Don't Save"}));
    // Zero means that every run found its scripted answer; a fallback could otherwise give the
    // expected code by luck.
    EXPECT_EQ(responder.unscriptedCount(), 0);
}

TEST_F(ModalTest, ExplicitKeyEquivalentWinsOverTheCancelRule) {
    auto alert = threeButtonAlert();
    // Indexes count from 0, so this is "Don't Save". Once a button claims Escape explicitly, the
    // one titled "Cancel" no longer gets it.
    alert->buttons()[2]->keyEquivalent = QStringLiteral("\033");
    EXPECT_EQ(alert->responseForKeyEquivalent(QStringLiteral("\033")), ModalResponse::AlertThirdButton);
    // An alert without buttons supplies an "OK". That button is not tied to Escape, so the lookup
    // gives no value instead of falling back to it.
    auto plain = Alert::make();
    EXPECT_EQ(plain->buttonTitles(), QStringList{"OK"});
    EXPECT_FALSE(plain->responseForKeyEquivalent(QStringLiteral("\033")).has_value());
}

TEST_F(ModalTest, UnscriptedAlertGetsItsEscapeButtonAndIsCounted) {
    // Nothing is queued, so the fallback acts like Escape and picks Cancel, the second button.
    EXPECT_EQ(threeButtonAlert()->runModal(), ModalResponse::AlertSecondButton);
    EXPECT_EQ(responder.unscriptedCount(), 1);
}

TEST_F(ModalTest, AlertSheetCompletesOnceAfterLeavingTheWindowWithSuppressionState) {
    Window window;
    auto alert = threeButtonAlert();
    alert->setShowsSuppressionButton(true);
    TestAnswer answer = TestAnswer::button(QStringLiteral("Save"));
    answer.suppression = true;
    responder.answer(answer);
    int calls = 0;
    // Starts non-null so that a null at the end proves the handler ran and saw no sheet attached.
    Window* attachedDuringCompletion = &window;
    bool suppressed = false;
    // The handler refers to locals of this test, so settle() has to run it before the test
    // returns.
    alert->beginSheetModalForWindow(&window, [&](int response) {
        ++calls;
        EXPECT_EQ(response, ModalResponse::AlertFirstButton);
        attachedDuringCompletion = attachedSheet(window);
        suppressed = alert->suppressionButtonChecked();
    });
    EXPECT_EQ(calls, 0) << "the call returns before the answer";
    // The free function and the window's own method must agree on which sheet is attached.
    EXPECT_EQ(attachedSheet(window), alert->window());
    EXPECT_EQ(window.attachedSheet(), alert->window());
    responder.settle();
    EXPECT_EQ(calls, 1);
    // The sheet leaves the window before the handler is called, which lets a handler begin another
    // sheet on the same window.
    EXPECT_EQ(attachedDuringCompletion, nullptr);
    EXPECT_TRUE(suppressed);
    EXPECT_TRUE(responder.last().asSheet);
    // No title was set for the suppression button, so the alert provides one.
    EXPECT_FALSE(responder.last().suppressionTitle.isEmpty());
}

TEST_F(ModalTest, AlertForNoWindowRunsModallyAndCompletesBeforeReturning) {
    responder.answer(TestAnswer::code(ModalResponse::AlertSecondButton));
    int got = 0;
    // Without a window there is nothing to attach to, so the call blocks like runModal(). The
    // response is in place on the next line with no settle() in between.
    threeButtonAlert()->beginSheetModalForWindow(nullptr, [&](int response) { got = response; });
    EXPECT_EQ(got, ModalResponse::AlertSecondButton);
    EXPECT_FALSE(responder.last().asSheet);
}

TEST_F(ModalTest, HelpGoesToTheDelegateFirstThenThePresenter) {
    Alert alert;
    alert.setShowsHelp(true);
    alert.setHelpAnchor(QStringLiteral("encryption"));
    bool delegateAnswers = true;
    int delegateCalls = 0;
    // True means the handler dealt with the request and the presenter is not asked; false passes
    // the request on. Two calls therefore leave one anchor shown.
    alert.setHelpHandler([&](Alert&) {
        ++delegateCalls;
        return delegateAnswers;
    });
    alert.showHelp();
    delegateAnswers = false;
    alert.showHelp();
    EXPECT_EQ(delegateCalls, 2);
    EXPECT_EQ(responder.helpAnchorsShown(), QStringList{"encryption"});
}

TEST_F(ModalTest, ModalRunDefersDefaultModeWork) {
    bool fired = false;
    // Starts true so that the test fails if the code inside the modal run is never reached.
    bool firedDuringRun = true;
    TestAnswer answer;
    answer.response = ModalResponse::AlertFirstButton;
    answer.whileShown = [&] {
        // With a delay of 0 the work is due at once, so the run loop's mode is what holds it back
        // during the alert.
        performAfterDelay(WeakTarget::unowned(this), QStringLiteral("later"), {}, Interval(0),
                          [&](const QVariant&) { fired = true; });
        // Pumps events inside the modal run, giving the deferred work a chance to fire too early.
        QCoreApplication::processEvents();
        firedDuringRun = fired;
    };
    responder.answer(answer);
    Alert().runModal();
    EXPECT_FALSE(firedDuringRun);
    // Bounded to 50 rounds, so work that is lost ends in a failed check and not in a hang.
    for (int i = 0; i < 50 && !fired; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

// --- Sheets ---

TEST_F(ModalTest, SheetCompletesExactlyOnceEvenIfEndedTwice) {
    Window parent;
    Window sheet;
    sheet.setTitle(QStringLiteral("Replace"));
    QList<int> responses;
    // With nothing else on the parent the sheet is attached before this returns, so the next lines
    // need no settle().
    beginSheet(parent, sheet, [&](int response) { responses.append(response); });
    EXPECT_EQ(attachedSheet(parent), &sheet);
    EXPECT_EQ(responder.last().kind, Presentation::Kind::Sheet);
    EXPECT_EQ(responder.last().title, QStringLiteral("Replace"));
    // The first end wins: Abort is delivered and the later Stop finds the sheet already finished,
    // leaving a single response.
    endSheet(sheet, ModalResponse::Abort);
    endSheet(sheet, ModalResponse::Stop);
    EXPECT_EQ(responses, QList<int>{ModalResponse::Abort});
    EXPECT_EQ(attachedSheet(parent), nullptr);
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

TEST_F(ModalTest, SecondSheetWaitsForTheFirst) {
    Window parent;
    Window first;
    Window second;
    QStringList log;
    beginSheet(parent, first, [&](int) { log.append(QStringLiteral("first")); });
    beginSheet(parent, second, [&](int) { log.append(QStringLiteral("second")); });
    EXPECT_EQ(attachedSheet(parent), &first);
    // The count covers waiting sheets and leaves out the attached one.
    EXPECT_EQ(queuedSheetCount(parent), 1);
    endSheet(second); // not attached yet: nothing
    EXPECT_TRUE(log.isEmpty());
    // Ending the first sheet attaches the second before endSheet() returns. The early end of the
    // second did not take it out of the queue.
    endSheet(first);
    EXPECT_EQ(attachedSheet(parent), &second);
    endSheet(second);
    EXPECT_EQ(log, (QStringList{"first", "second"}));
    EXPECT_EQ(attachedSheet(parent), nullptr);
}

TEST_F(ModalTest, CompletionBeginningASheetSeesNoneAttachedAndTheNewOneShows) {
    Window parent;
    Window first;
    Window next;
    // Set to a real window first, so null can come from the handler alone.
    Window* seen = &first;
    // By the time the handler runs the parent is free, so the new sheet attaches directly and is
    // still there after endSheet() returns. Detaching after the handler would lose it or queue it.
    beginSheet(parent, first, [&](int) {
        seen = attachedSheet(parent);
        beginSheet(parent, next);
    });
    endSheet(first);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(attachedSheet(parent), &next);
    endSheet(next);
}

TEST_F(ModalTest, SheetDestroyedWhileAttachedCompletesAsAborted) {
    Window parent;
    // On the heap because the test deletes it while it is attached.
    auto* sheet = new Window();
    QList<int> responses;
    beginSheet(parent, *sheet, [&](int response) { responses.append(response); });
    // Whoever began the sheet still gets its completion, with Abort, so no caller is left waiting
    // for a window that is gone.
    delete sheet;
    responder.settle();
    // The completion may need a few turns of the event loop; 10 is the limit, so a missing one
    // fails the check below.
    for (int i = 0; i < 10 && responses.isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::Abort});
    EXPECT_EQ(attachedSheet(parent), nullptr);
}

TEST_F(ModalTest, ModalWindowRunsUntilStopModalAndAnswersItsCode) {
    ModalPresenter& presenter = ModalPresenter::shared();
    Window panel;
    panel.setTitle(QStringLiteral("Edit Token"));
    TestAnswer answer;
    Window* modalDuringRun = nullptr;
    // Runs while the window is modal and stands in for the panel's own code. The session ends with
    // OK from the first stop; the Abort after it does not overwrite the code.
    answer.whileShown = [&] {
        modalDuringRun = presenter.modalWindow();
        presenter.stopModalWithCode(ModalResponse::OK);    // the panel's OK button
        presenter.stopModalWithCode(ModalResponse::Abort); // a second stop changes nothing
    };
    responder.answer(answer);
    EXPECT_EQ(presenter.runModalForWindow(panel), ModalResponse::OK);
    EXPECT_EQ(modalDuringRun, &panel);
    // The session is over, so no window may remain registered as modal.
    EXPECT_EQ(presenter.modalWindow(), nullptr);
    EXPECT_EQ(responder.last().kind, Presentation::Kind::ModalWindow);
    EXPECT_EQ(responder.last().title, QStringLiteral("Edit Token"));
    presenter.stopModal(); // no session: nothing
    // The same window can be run again. The script is used up by now, so the run ends with Abort
    // instead of waiting.
    EXPECT_EQ(presenter.runModalForWindow(panel), ModalResponse::Abort) << "unscripted";
}

// --- Panels ---

TEST_F(ModalTest, SavePanelSheetAnswersAndTheURLCarriesTheExtension) {
    Window window;
    QTemporaryDir folder;
    auto panel = SavePanel::savePanel();
    // The order counts: the first type, HTML, gives the extension to a name that has none.
    panel->setAllowedContentTypes({TypeIdentifiers::HTML, TypeIdentifiers::RTF});
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    panel->setNameFieldStringValue(QStringLiteral("Notes"));
    // Replaces the suggested "Notes" when the answer is delivered. Until settle() the record still
    // holds the name the panel opened with.
    responder.answer(TestAnswer::saveAs(QStringLiteral("Report")));
    int calls = 0;
    int got = -1;
    panel->beginSheetModalForWindow(&window, [&](int response) {
        ++calls;
        got = response;
    });
    EXPECT_EQ(window.attachedSheet(), panel->window());
    EXPECT_EQ(responder.last().kind, Presentation::Kind::SavePanel);
    EXPECT_EQ(responder.last().nameField, QStringLiteral("Notes"));
    EXPECT_EQ(responder.last().allowedContentTypes, (QStringList{TypeIdentifiers::HTML, TypeIdentifiers::RTF}));
    responder.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, ModalResponse::OK);
    // "Report" has no extension and HTML comes first, so ".html" is added and the result is placed
    // in the chosen folder.
    EXPECT_EQ(panel->URL(), QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("Report.html"))));
    EXPECT_EQ(window.attachedSheet(), nullptr);
}

TEST_F(ModalTest, ChangingTheContentTypeWhileShownChangesTheExtension) {
    QTemporaryDir folder;
    auto panel = SavePanel::savePanel();
    panel->setAllowedContentTypes({TypeIdentifiers::HTML, TypeIdentifiers::RTF});
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    panel->setNameFieldStringValue(QStringLiteral("Notes"));
    TestAnswer answer = TestAnswer::ok();
    // Switches the type during the run, as a format menu in the panel would. The name field itself
    // becomes "Notes.rtf", so the field and the URL agree.
    answer.whileShown = [&] { panel->setCurrentContentType(TypeIdentifiers::RTF); };
    responder.answer(answer);
    ASSERT_EQ(panel->runModal(), ModalResponse::OK);
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Notes.rtf"));
    EXPECT_EQ(panel->URL().fileName(), QStringLiteral("Notes.rtf"));
}

TEST_F(ModalTest, URLKeepsAnAllowedExtensionAndAddsOneOtherwise) {
    QTemporaryDir folder;
    SavePanel panel;
    panel.setAllowedContentTypes({TypeIdentifiers::HTML});
    panel.setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    // ".htm" also belongs to HTML and is kept. "page.txt" gets ".html" added behind its own
    // ending, not in its place, unless other types are allowed. A bare "page" gets the extension
    // even then.
    const struct {
        QString name;
        bool allowsOther;
        QString expected;
    } cases[] = {
        {"page.htm", false, "page.htm"},
        {"page.txt", false, "page.txt.html"},
        {"page.txt", true, "page.txt"},
        {"page", true, "page.html"},
    };
    for (const auto& c : cases) {
        // The panel is reused without being run: URL() works from the current settings, so both
        // are set for every row.
        panel.setAllowsOtherFileTypes(c.allowsOther);
        panel.setNameFieldStringValue(c.name);
        EXPECT_EQ(panel.URL().fileName(), c.expected) << c.name.toStdString();
    }
}

TEST_F(ModalTest, CancellingABegunOpenPanelCompletesOnceWithCancel) {
    auto panel = OpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    // Queued before begin() but not delivered until settle(), which leaves room to cancel first.
    responder.answer(TestAnswer::ok({QUrl::fromLocalFile(QStringLiteral("/tmp/a.tdl"))}));
    QList<int> responses;
    panel->begin([&](int response) { responses.append(response); });
    EXPECT_TRUE(panel->isRunning());
    panel->cancel();
    responder.settle(); // the scripted OK arrives too late and is dropped
    EXPECT_EQ(responses, QList<int>{ModalResponse::Cancel});
    // The files of the late answer must not reach the panel; a caller reading them after Cancel
    // would act on a choice that was withdrawn.
    EXPECT_TRUE(panel->URLs().isEmpty());
    EXPECT_EQ(responder.last().response, ModalResponse::Cancel);
}

TEST_F(ModalTest, OpenPanelReturnsEveryChosenFile) {
    auto panel = OpenPanel::openPanel();
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a.tdl"), QUrl::fromLocalFile("/tmp/b.tdl")};
    responder.answer(TestAnswer::ok(files));
    EXPECT_EQ(panel->runModal(), ModalResponse::OK);
    // Comparing the lists checks the order of the files as well as their number.
    EXPECT_EQ(panel->URLs(), files);
    EXPECT_EQ(responder.last().kind, Presentation::Kind::OpenPanel);
}

// --- Errors ---

TEST_F(ModalTest, UserCancelledErrorShowsNothing) {
    ModalPresenter& presenter = ModalPresenter::shared();
    const Error cancelled(FoundationErrorDomain, ErrorCode::UserCancelled);
    // False means that nothing was recovered. The user already knows about a cancellation, so
    // there is no alert, and no answer has to be queued.
    EXPECT_FALSE(presenter.presentErrorModally(cancelled));
    Window window;
    int calls = 0;
    // The completion still runs, and before presentError() returns, since there is nothing to wait
    // for. Callers can rely on it to continue.
    presenter.presentError(cancelled, &window, [&](bool recovered) {
        ++calls;
        EXPECT_FALSE(recovered);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(responder.presentations().isEmpty());
}

TEST_F(ModalTest, RecoveryOptionCallsTheAttempterWithItsIndex) {
    Error error = Error::make(FoundationErrorDomain, ErrorCode::FileWriteUnknown, QStringLiteral("Could not save."),
                              QStringLiteral("Try another folder."));
    // The options become the alert's buttons in this order, and the attempter gets the position
    // counted from 0: "Save Elsewhere" is 1 and "Cancel" is 2.
    error.setUserInfoValue(LocalizedRecoveryOptionsKey, QStringList{"Retry", "Save Elsewhere", "Cancel"});
    QList<int> attempts;
    // The value returned here becomes the result of the presentation, so option 1 alone counts as
    // a recovery.
    setRecoveryAttempter(error, [&](const Error&, int index) {
        attempts.append(index);
        return index == 1;
    });
    responder.answer(TestAnswer::button(QStringLiteral("Save Elsewhere")));
    EXPECT_TRUE(ModalPresenter::shared().presentErrorModally(error));
    EXPECT_EQ(attempts, QList<int>{1});
    EXPECT_EQ(responder.last().messageText, QStringLiteral("Could not save."));
    EXPECT_EQ(responder.last().informativeText, QStringLiteral("Try another folder."));

    Window window;
    // Starts true so that false has to come from the completion.
    bool recovered = true;
    // Escape picks "Cancel", which is an option like the others: the attempter is called with 2
    // and its false is passed on.
    responder.answer(TestAnswer::key(QStringLiteral("\033")));
    ModalPresenter::shared().presentError(error, &window, [&](bool r) { recovered = r; });
    responder.settle();
    EXPECT_EQ(attempts, (QList<int>{1, 2}));
    EXPECT_FALSE(recovered);
}

TEST_F(ModalTest, ApplicationPresentsErrorsThroughThePresenter) {
    // Routes the application's presentError() to the presenter. It has to come before that call,
    // or the responder would have nothing to record.
    ModalPresenter::shared().installAsErrorPresenter();
    responder.answer(TestAnswer::button(QStringLiteral("OK")));
    Application::shared().presentError(Error::make(FoundationErrorDomain, ErrorCode::FileNoSuchFile, "Gone."));
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().messageText, QStringLiteral("Gone."));
    // An error without recovery options gets a single "OK".
    EXPECT_EQ(responder.last().buttons, QStringList{"OK"});
}

// --- Passphrase prompts ---

TEST_F(ModalTest, PassphrasePromptStaysOpenOnARefusalAndNeverRecordsTheSecret) {
    auto prompt = PassphrasePrompt::make();
    prompt->setMessageText(QStringLiteral("Enter the document password to make changes."));
    // Each button carries a response code chosen by the caller, and that code is what the
    // completion receives.
    prompt->setOKButton(QStringLiteral("Change Password..."), 1000);
    prompt->setCancelButton(QStringLiteral("Cancel"), 1001);
    prompt->setAuxiliaryButton(QStringLiteral("Remove Password"), 1002);
    prompt->setHint(QStringLiteral("the usual"));
    // An empty string accepts the passphrase; other text is the reason for refusing and keeps the
    // prompt open. The first argument, unused here, lets a check depend on the response.
    prompt->setAcceptCheck([](int, const QString& passphrase) {
        return passphrase == QLatin1String("s3cret") ? QString() : QStringLiteral("Incorrect password");
    });
    // Both answers go to the same prompt. The first is refused and adds one error message; the
    // second passes the check and closes the prompt with 1002.
    responder.answer(TestAnswer::typing(QStringLiteral("wrong"), 1002));
    responder.answer(TestAnswer::typing(QStringLiteral("s3cret"), 1002));
    Window window;
    int got = 0;
    prompt->beginSheetModalForWindow(&window, [&](int response) { got = response; });
    responder.settle();
    EXPECT_EQ(got, 1002);
    EXPECT_EQ(prompt->passphrase(), QStringLiteral("s3cret"));
    const Presentation& shown = responder.last();
    EXPECT_EQ(shown.kind, Presentation::Kind::PassphrasePrompt);
    // Buttons are recorded as OK, Cancel, auxiliary.
    EXPECT_EQ(shown.buttons, (QStringList{"Change Password...", "Cancel", "Remove Password"}));
    EXPECT_EQ(shown.hint, QStringLiteral("the usual"));
    EXPECT_EQ(shown.errorMessages, QStringList{"Incorrect password"});
    // The prompt holds the passphrase after it closes so that the caller can read it; clearing it
    // is a separate step.
    prompt->clearPassphrase();
    EXPECT_TRUE(prompt->passphrase().isEmpty());
}

TEST_F(ModalTest, PassphraseConfirmationMustMatchAndCancelGivesNoPassphrase) {
    // No accept check is set, so the refusal comes from the confirmation rule alone.
    PassphrasePrompt prompt;
    prompt.setAsksForConfirmation(true);
    TestAnswer mismatch = TestAnswer::typing(QStringLiteral("one"));
    mismatch.confirmation = QStringLiteral("two");
    responder.answer(mismatch); // refused, then no more answers: cancelled
    EXPECT_EQ(prompt.runModal(), ModalResponse::Cancel);
    // The text typed before the cancellation must not be left behind for a caller to read.
    EXPECT_TRUE(prompt.passphrase().isEmpty());
    EXPECT_EQ(responder.last().errorMessages.size(), 1);
}

} // namespace
} // namespace kit::test
