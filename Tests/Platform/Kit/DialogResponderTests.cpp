// The real dialogs, driven headless: sheets are window-modal and never block, so a test can press their buttons.
#include "KitFixture.h"

#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace kit::test {
namespace {

// Gives the first visible top-level widget that is a T, or null when none is showing. A dialog
// that is closed but not yet destroyed is skipped, so null means nothing on screen, not nothing in
// memory. Qt promises no order for its top-level widgets, so a test should have one dialog of the
// wanted kind open when it asks.
template <class T>
T* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Members outlive the locals of a test body, so the parent window is still there when a test's
// alerts and panels are destroyed.
class DialogResponderTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // These tests look for real widgets, so the presenter must not be scripted. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_FALSE(ModalPresenter::shared().isScripted());
        parent.show();
    }
    Window parent;
};

// Cancel is the second button added, so clicking it must report AlertSecondButton. Responses are
// collected in a list rather than a single variable, so a repeated callback fails the test as
// surely as a wrong code.
TEST_F(DialogResponderTest, AlertSheetIsAWindowModalDialogWhoseButtonEndsItOnce) {
    auto alert = Alert::make();
    alert->setMessageText(QStringLiteral("Replace?"));
    alert->addButtonWithTitle(QStringLiteral("Replace"));
    alert->addButtonWithTitle(QStringLiteral("Cancel"));
    QList<int> responses;
    alert->beginSheetModalForWindow(&parent, [&](int response) { responses.append(response); });
    auto* dialog = shownDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(parent.attachedSheet(), alert->window());
    QPushButton* cancel = nullptr;
    // The search is recursive, so it does not depend on how the dialog nests its layout; the
    // button is recognised by its title alone.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Cancel"))
            cancel = button;
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // A different code is used on purpose: a second callback would leave two entries,
    // AlertSecondButton and Stop, and the comparison below would fail.
    endSheet(*alert->window(), ModalResponse::Stop); // already ended: nothing
    QApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::AlertSecondButton});
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

// Entering a folder named Story.rtfd must end the panel with that folder as its one URL, where an
// ordinary folder would just be browsed.
TEST_F(DialogResponderTest, OpenPanelChoosesAPackageFolderAsAFile) {
    QTemporaryDir folder;
    const QString package = QDir(folder.path()).filePath(QStringLiteral("Story.rtfd"));
    ASSERT_TRUE(QDir().mkpath(package));
    auto panel = OpenPanel::openPanel();
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    QList<int> responses;
    panel->beginSheetModalForWindow(&parent, [&](int response) { responses.append(response); });
    auto* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // The steps below drive Qt's own file dialog through its signals, which needs the non-native
    // one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Emitting the signal does not move the dialog itself; it only runs whatever is connected to
    // it, so the OK response comes from the panel's own handling.
    emit dialog->directoryEntered(package); // what double-clicking the folder does
    QApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::OK});
    EXPECT_EQ(panel->URLs(), QList<QUrl>{QUrl::fromLocalFile(package)});
}

// Changing the type while the sheet is up turns the name Notes into Notes.rtf, and the new name
// can still be read after the panel was cancelled. Cancelling must call the handler once, hide the
// dialog and detach the sheet.
TEST_F(DialogResponderTest, SavePanelDialogFollowsTheContentTypeWhileShown) {
    QTemporaryDir folder;
    auto panel = SavePanel::savePanel();
    panel->setAllowedContentTypes({TypeIdentifiers::HTML, TypeIdentifiers::RTF});
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    panel->setNameFieldStringValue(QStringLiteral("Notes"));
    int calls = 0;
    panel->beginSheetModalForWindow(&parent, [&](int) { ++calls; });
    auto* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    panel->setCurrentContentType(TypeIdentifiers::RTF);
    panel->cancel();
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(panel->nameFieldStringValue(), QStringLiteral("Notes.rtf"));
    EXPECT_EQ(shownDialog<QFileDialog>(), nullptr);
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

TEST_F(DialogResponderTest, OpenWithAPackageFolderSelectedOpensItAndAPlainFolderIsEntered) {
    QTemporaryDir folder;
    const QString package = QDir(folder.path()).filePath(QStringLiteral("Story.rtfd"));
    const QString plain = QDir(folder.path()).filePath(QStringLiteral("Drafts"));
    ASSERT_TRUE(QDir().mkpath(package) && QDir().mkpath(plain));
    // This file is what the last part of the test passes to finish() as a choice made inside the
    // package.
    QFile inner(package + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    auto panel = OpenPanel::openPanel();
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    // Each filter becomes one Qt name filter, with its patterns joined by spaces in brackets. An
    // empty pattern list stands for everything and comes out as (*).
    panel->setFileTypeFilters({{QStringLiteral("Rich Text"), {QStringLiteral("*.rtf"), QStringLiteral("*.rtfd")}},
                               {QStringLiteral("All Files"), {}}});
    QList<int> responses;
    panel->beginSheetModalForWindow(&parent, [&](int response) { responses.append(response); });
    auto* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Rich Text (*.rtf *.rtfd)"), QStringLiteral("All Files (*)")}));

    dialog->selectFile(package);
    // QFileDialog declares accept() protected, so it is called by name through the meta-object.
    // Both objects live on this thread, so the call has run by the time invokeMethod returns.
    QMetaObject::invokeMethod(dialog, "accept"); // Open pressed with the package selected
    QApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::OK});
    EXPECT_EQ(panel->URLs(), QList<QUrl>{QUrl::fromLocalFile(package)});

    auto another = OpenPanel::openPanel();
    another->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    // Both panels append to the same list, which already holds the first panel's OK. A second
    // entry would mean that the plain folder had been chosen.
    another->beginSheetModalForWindow(&parent, [&](int response) { responses.append(response); });
    // The first dialog must be hidden by now, or this lookup could return it again.
    dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(plain);
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();
    EXPECT_EQ(responses.size(), 1) << "a plain folder is a place to go into";
    // The dialog is still open and has moved into Drafts.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(plain).absolutePath());
    // Ends the sheet while the list its handler refers to still exists; the list is not checked
    // again after this.
    another->cancel();
    QApplication::processEvents();

    // A file chosen inside the package stands for the package; a link to a package is no package.
    auto inside = OpenPanel::openPanel();
    // finish() is called on a panel that was never shown, so this covers the mapping of URLs
    // alone: Story.rtfd/TXT.rtf comes back as Story.rtfd.
    inside->finish(ModalResponse::OK, {QUrl::fromLocalFile(inner.fileName())});
    EXPECT_EQ(inside->URLs(), QList<QUrl>{QUrl::fromLocalFile(package)});
    const QString link = QDir(folder.path()).filePath(QStringLiteral("Link.rtfd"));
    ASSERT_TRUE(QFile::link(package, link));
    EXPECT_TRUE(enclosingPackagePath(link).isEmpty());
}

// Although two types are allowed, the dialog lists one filter, since the accessory is where the
// type is picked. It starts with HTML, the first allowed type, and must follow a later change
// while shown.
TEST_F(DialogResponderTest, ASavePanelWithAnAccessoryShowsTheCurrentTypeOnly) {
    QTemporaryDir folder;
    auto panel = SavePanel::savePanel();
    panel->setAllowedContentTypes({TypeIdentifiers::HTML, TypeIdentifiers::RTF});
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    panel->setNameFieldStringValue(QStringLiteral("Notes"));
    panel->setAccessoryView(new QWidget());
    panel->beginSheetModalForWindow(&parent, [](int) {});
    auto* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // The size is asserted first because first() may not be called on an empty list.
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().first().contains(QStringLiteral("*.html")));
    panel->setCurrentContentType(TypeIdentifiers::RTF); // the accessory's choice
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().first().contains(QStringLiteral("*.rtf")));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("rtf"));
    panel->cancel();
    QApplication::processEvents();
}

// Five types go in and three rows come out between the two general ones. UTF8PlainText, PlainText
// and the notes type registered here share txt and text, so they make one Plain text document row,
// and the description "notes" gets no row of its own. All Documents lists each pattern once, in
// the order of the types given.
TEST_F(DialogResponderTest, OpenPanelFiltersNameEachTypeOnceBetweenAllDocumentsAndAllFiles) {
    TypeDeclaration notes;
    notes.identifier = QStringLiteral("org.example.notes");
    notes.conformsTo = {TypeIdentifiers::Data};
    notes.filenameExtensions = {QStringLiteral("txt"), QStringLiteral("text")};
    notes.description = QStringLiteral("notes");
    TypeIdentifierRegistry::shared().registerType(notes);
    const QList<FileTypeFilter> filters = DocumentController::shared().openPanelFiltersForTypes(
        {TypeIdentifiers::HTML, TypeIdentifiers::UTF8PlainText, TypeIdentifiers::PlainText, notes.identifier,
         TypeIdentifiers::RTF});
    const QList<FileTypeFilter> expected = {
        {QStringLiteral("All Documents"),
         {QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.txt"), QStringLiteral("*.text"),
          QStringLiteral("*.rtf")}},
        {QStringLiteral("HTML document"), {QStringLiteral("*.html"), QStringLiteral("*.htm")}},
        {QStringLiteral("Plain text document"), {QStringLiteral("*.txt"), QStringLiteral("*.text")}},
        {QStringLiteral("Rich text document"), {QStringLiteral("*.rtf")}},
        {QStringLiteral("All Files"), {}},
    };
    // The loop indexes both lists by the same counter, so unequal sizes must stop the test here.
    ASSERT_EQ(filters.size(), expected.size());
    for (int i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(filters[i].title, expected[i].title);
        EXPECT_EQ(filters[i].patterns, expected[i].patterns) << expected[i].title.toStdString();
    }
}

TEST_F(DialogResponderTest, ModalWindowSessionEndsWhenStopped) {
    Window panel;
    ModalPresenter& presenter = ModalPresenter::shared();
    bool wasVisible = false;
    // Queued before the session starts, because runModalForWindow does not return until the
    // session is stopped. The timer fires once the modal loop handles events, so visibility is
    // sampled during the session, and the code passed to stop is the one returned.
    QTimer::singleShot(0, [&] {
        wasVisible = panel.isVisible();
        presenter.stopModalWithCode(ModalResponse::OK);
    });
    EXPECT_EQ(presenter.runModalForWindow(panel), ModalResponse::OK);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace kit::test
