// The real dialogs, driven headless: sheets are window-modal and never block, so a test can press their buttons.
#include "KitFixture.h"

#include "Platform/Foundation/TypeIdentifier.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace kit::test {
namespace {

template <class T>
T* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class DialogResponderTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_FALSE(ModalPresenter::shared().isScripted());
        parent.show();
    }
    Window parent;
};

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
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Cancel"))
            cancel = button;
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    endSheet(*alert->window(), ModalResponse::Stop); // already ended: nothing
    QApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::AlertSecondButton});
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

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
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    emit dialog->directoryEntered(package); // what double-clicking the folder does
    QApplication::processEvents();
    EXPECT_EQ(responses, QList<int>{ModalResponse::OK});
    EXPECT_EQ(panel->URLs(), QList<QUrl>{QUrl::fromLocalFile(package)});
}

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

TEST_F(DialogResponderTest, ModalWindowSessionEndsWhenStopped) {
    Window panel;
    ModalPresenter& presenter = ModalPresenter::shared();
    bool wasVisible = false;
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
