// New documents from templates, themes and the template picker, through the controller and the picker's own window.
#include "App/Content/TLContentViewController.h"
#include "App/Preferences/TLGeneralPreferences.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLUI/OutlinerResourcePickerSourceProvider.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistry.h"
#include "Frameworks/VeskUI/VUIConnectedFolderRegistryView.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/TemporaryDirectory.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"
#include "Tests/App/SaveDocument.h"
#include "Tests/App/Window/BarsTestSupport.h"
#include "Tools/OutlineBuilder/OutlineBuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using Provider = OutlinerResourcePickerSourceProvider;

// Gives a test one built-in templates folder that holds a single empty template, "Blank", and no
// connected folders. The provider and the user defaults are shared by the process, so what is set
// there has to be undone in TearDown().
class Templates : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        folder = kit::TemporaryDirectory::make();
        ASSERT_TRUE(folder);
        builtIn = folder->filePath(QStringLiteral("Built-in"));
        // The folder must exist before writeTemplate() puts a file into it.
        QDir().mkpath(builtIn);
        Provider::shared().setBuiltInTemplatesFolder(builtIn);
        Provider::shared().setFolderRegistry(nullptr);
        blank = writeTemplate(builtIn, QStringLiteral("Blank"), {}, 0);
    }
    void TearDown() override {
        // The picker and the documents go first, while the controller of the base fixture still
        // exists.
        controller->resetTemplatePickerForTesting();
        for (const auto& document : controller->documents())
            document->close();
        Provider::shared().setBuiltInTemplatesFolder({});
        Provider::shared().setUsesDefaultTemplate(false);
        Provider::shared().setDefaultTemplateURL({});
        Provider::shared().setDefaultOPMLThemeURL({});
        // Choosing in the picker stores the colour scheme. Left in place, it would preselect the
        // scheme for a later test.
        kit::UserDefaults::standard().removeValue(VUIConnectedFolderResourcePicker::ColorSchemeDefaultsKey);
        DocumentWindowTest::TearDown();
    }

    // A template with a "Heading" named style of the font size (none when 0) and the rows.
    QString writeTemplate(const QString& in, const QString& name, const QStringList& rows, double headingSize,
                          const QString& type = TLUTI::tltemplate()) {
        TLBook book;
        OutlineBuilder builder(*book.outline());
        if (headingSize > 0)
            builder.namedStyle(QStringLiteral("Heading"))->setValue(headingSize, VSStyleAttribute::fontSize(), false);
        for (const QString& row : rows)
            builder.add(row);
        // The extension follows the type, so one helper makes native templates, plain outlines and
        // OPML templates.
        const QString path = QDir(in).filePath(name + u'.' + TLUTI::preferredFilenameExtension(type));
        kit::Error error;
        EXPECT_TRUE(writeOutlineBook(book, type, path, {}, &error)) << error.localizedDescription().toStdString();
        return path;
    }
    // The pointers are borrowed from the controller's documents and must not be used after a
    // document is closed.
    static QList<TLDocument*> open(const TLDocumentController& controller) {
        QList<TLDocument*> list;
        for (const auto& document : controller.documents())
            if (auto* tl = dynamic_cast<TLDocument*>(document.get()))
                list << tl;
        return list;
    }
    static QStringList topRows(const TLDocument& document) {
        QStringList topics;
        for (const auto& child : document.outline()->rootItem()->children())
            topics << child->displayStringForOutlineColumn();
        return topics;
    }
    // Returns 0 when the style is absent, so 0 reads as "not themed" in the tests below.
    static double headingSize(const TLDocument& document) {
        auto style = document.outline()->basicNamedStyleNamed(QStringLiteral("Heading"));
        return style ? style->localValueForAttribute(VSStyleAttribute::fontSize()).toDouble() : 0;
    }
    // Null until a picker has been shown, and again after resetTemplatePickerForTesting().
    kit::Window* picker() const { return controller->templatePickerWindow(); }
    template <typename T>
    T* pickerChild(const char* name) const {
        return picker() ? picker()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The grid's item of that title, selected as a click would.
    void selectInPicker(const QString& title) {
        auto* grid = pickerChild<QListView>("grid");
        ASSERT_TRUE(grid);
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data().toString() == title) {
                // visualRect() is in viewport coordinates, which is why the click goes to the
                // viewport and not to the grid.
                const QRect rect = grid->visualRect(index);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        }
        // A fatal failure leaves this helper but not the calling test, which continues with
        // nothing selected.
        FAIL() << "no item " << title.toStdString();
    }

    std::unique_ptr<kit::TemporaryDirectory> folder;
    QString builtIn;
    QString blank;
};

TEST_F(Templates, ProviderListsTemplatesOfTheBuiltInAndConnectedFoldersOnly) {
    writeTemplate(builtIn, QStringLiteral("Agenda"), {QStringLiteral("a")}, 0);
    // Its extension is that of a document, so it must stay out of the list although it lies in a
    // templates folder.
    writeTemplate(builtIn, QStringLiteral("Plain"), {}, 0, TLUTI::tloutline()); // a document, no template
    const QString mine = folder->filePath(QStringLiteral("Mine"));
    // A directory with the template extension counts as one template, a package, even when it is
    // empty.
    QDir().mkpath(mine + QStringLiteral("/Package.tltemplate"));
    writeTemplate(mine, QStringLiteral("Report"), {}, 0);
    // Points at a real template, so leaving it out is due to its being a link.
    QFile::link(blank, mine + QStringLiteral("/Linked.tltemplate"));
    const QString documentsOnly = folder->filePath(QStringLiteral("Docs"));
    QDir().mkpath(documentsOnly);
    writeTemplate(documentsOnly, QStringLiteral("Elsewhere"), {}, 0);

    VUIConnectedFolderRegistry registry(QStringLiteral("tandrel"),
                                        {VUIConnectedFolderUse::Documents, VUIConnectedFolderUse::Templates});
    ASSERT_TRUE(registry.addFolder(mine, {VUIConnectedFolderUse::Templates}));
    ASSERT_TRUE(registry.addFolder(documentsOnly, {VUIConnectedFolderUse::Documents}));
    Provider::shared().setFolderRegistry(&registry);
    const QList<VUIPickerSection> sections = Provider::shared().pickerSections();
    // The provider was given a pointer to a local object. It is taken back before the fatal checks
    // below, since a failing one would leave the test at once.
    Provider::shared().setFolderRegistry(nullptr);

    // One section for the built-in folder and one for "Mine"; the folder connected for documents
    // alone adds none.
    ASSERT_EQ(sections.size(), 2);
    auto titles = [](const VUIPickerSection& section) {
        QStringList list;
        for (const PickerItem& item : section.items)
            list << item.title;
        return list;
    };
    // Sorted by title: "Blank" was written first, in SetUp(), and still comes second.
    EXPECT_EQ(titles(sections[0]), (QStringList{"Agenda", "Blank"}));
    EXPECT_EQ(sections[1].folderPath, mine);
    EXPECT_EQ(titles(sections[1]), (QStringList{"Package", "Report"})) << "links are never followed";
}

TEST_F(Templates, DefaultTemplateIsTheChosenOneWhileItExistsElseTheBlankOne) {
    Provider& provider = Provider::shared();
    // Nothing has been chosen yet, so the blank template is the default.
    EXPECT_EQ(provider.defaultTemplateURL(), QUrl::fromLocalFile(blank));
    const QString chosen = writeTemplate(builtIn, QStringLiteral("Chosen"), {}, 0);
    provider.setDefaultTemplateURL(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(controller->defaultDocumentTemplateURL(), QUrl::fromLocalFile(chosen));
    // The choice remains set while its file is gone, and the provider has to fall back to the
    // blank one.
    QFile::remove(chosen);
    EXPECT_EQ(provider.defaultTemplateURL(), QUrl::fromLocalFile(blank));
    QFile::remove(blank);
    EXPECT_TRUE(provider.defaultTemplateURL().isEmpty());
}

TEST_F(Templates, NewOpensTheDefaultTemplateOnlyWhenAskedAndOneIsKnown) {
    const QString chosen = writeTemplate(builtIn, QStringLiteral("Chosen"), {QStringLiteral("from the template")}, 0);
    struct Case {
        bool useDefault;
        bool known;
        bool opensTemplate;
    };
    // Of the four combinations, just the one with the flag on and a template known opens a
    // document; the other three lead to the picker.
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false},
                          Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "flag " << c.useDefault << " known " << c.known);
        Provider::shared().setUsesDefaultTemplate(c.useDefault);
        Provider::shared().setDefaultTemplateURL(QUrl::fromLocalFile(chosen));
        if (!c.known) {
            // Both steps are needed to leave no default: without the first, "Blank" would still be
            // found, and without the second, the chosen file.
            Provider::shared().setBuiltInTemplatesFolder(folder->filePath(QStringLiteral("none")));
            Provider::shared().setDefaultTemplateURL({});
        }
        controller->tryToPerform(QStringLiteral("newDocument:"), nullptr);
        EXPECT_FALSE(picker()) << "the picker comes later, from the main queue";
        settle();
        const QList<TLDocument*> documents = open(*controller);
        if (c.opensTemplate) {
            ASSERT_EQ(documents.size(), 1);
            EXPECT_EQ(topRows(*documents[0]), QStringList{"from the template"});
            // The new document is untitled, so saving it cannot overwrite the template by
            // accident.
            EXPECT_TRUE(documents[0]->fileURL().isEmpty());
            EXPECT_FALSE(picker());
        } else {
            EXPECT_TRUE(documents.isEmpty());
            ASSERT_TRUE(picker());
            EXPECT_TRUE(picker()->isVisible());
        }
        // The next case expects no picker right after the command, so the window is discarded and
        // not merely hidden.
        controller->resetTemplatePickerForTesting();
        for (const auto& document : controller->documents())
            document->close();
        // Puts back the folder that an unknown-template case replaced, so the next case starts
        // with "Blank" available again.
        Provider::shared().setBuiltInTemplatesFolder(builtIn);
    }
}

TEST_F(Templates, NewTemplateKeepsTheTemplateTypeAndNewFromAMissingFileIsPresented) {
    // Takes effect before it returns, unlike the newDocument: command, so no settle() is needed.
    controller->newTemplate();
    ASSERT_EQ(open(*controller).size(), 1);
    EXPECT_EQ(open(*controller)[0]->fileType(), TLUTI::tltemplate());
    EXPECT_TRUE(open(*controller)[0]->outline()->isEditable());

    // Queued in advance, because the alert appears and has to be answered during the next call.
    responder.answer(kit::TestAnswer::code(kit::ModalResponse::AlertFirstButton));
    controller->newDocumentFromTemplate(QUrl::fromLocalFile(folder->filePath(QStringLiteral("gone.tltemplate"))));
    ASSERT_EQ(responder.presentations().size(), 1);
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Alert);
    EXPECT_EQ(open(*controller).size(), 1) << "no document for a file that cannot be read";
}

TEST_F(Templates, AThemeStoresTheOpenEditFirstAndOneUndoTakesItBack) {
    const QString theme = writeTemplate(builtIn, QStringLiteral("Theme"), {}, 22);
    auto document = makeDocument({QStringLiteral("one")});
    document->showWindows();
    TLOutlineView* view = document->windowController()->tlContentViewController()->outlineView();
    ASSERT_TRUE(view->editRow(0, view->firstEditableColumnInRow(0)));
    // Typed into the field editor but not committed, so the outline itself still says "one".
    view->fieldEditor()->setPlainText(QStringLiteral("typed"));
    kit::UndoManager* undo = document->undoManager();
    const int before = undo->undoStepCount();

    {
        kit::EventDispatchScope event;
        controller->applyTemplateForModel(QUrl::fromLocalFile(theme), *document);
    }
    EXPECT_EQ(topRows(*document), QStringList{"typed"}) << "the edit was stored before theming";
    EXPECT_EQ(headingSize(*document), 22);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Theme"));
    // With a count of n before, the result is n + 2. Had both changes shared one step, the single
    // undo below would take the typed text back too.
    EXPECT_EQ(undo->undoStepCount(), before + 2) << "the edit and the theme, one step each";
    undo->undo();
    // The undo removes the theme's style altogether, since the document had no "Heading" before.
    EXPECT_FALSE(document->outline()->basicNamedStyleNamed(QStringLiteral("Heading")));
    EXPECT_EQ(topRows(*document), QStringList{"typed"});
}

TEST_F(Templates, AFailedThemeIsPresentedAndChangesNothing) {
    auto document = makeDocument({QStringLiteral("one")});
    kit::UndoManager* undo = document->undoManager();
    const int before = undo->undoStepCount();
    responder.answer(kit::TestAnswer::code(kit::ModalResponse::AlertFirstButton));
    const QString damaged = folder->filePath(QStringLiteral("Damaged.tltemplate"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not really a zip");
    // Closed here so that the bytes are on disk before the controller opens the file.
    file.close();
    EXPECT_FALSE(controller->applyTemplateForDocument(QUrl::fromLocalFile(damaged), document.get()));
    EXPECT_EQ(responder.presentations().size(), 1);
    // An unchanged count shows that the failed theme left no empty undo step behind.
    EXPECT_EQ(undo->undoStepCount(), before);
    EXPECT_TRUE(document->outline()->styleContext()->namedStyleList().styles().isEmpty());
}

TEST_F(Templates, ThemeForAModelDependsOnWhoAsks) {
    const QString theme = writeTemplate(builtIn, QStringLiteral("Theme"), {}, 18);
    const QString opmlTemplate = writeTemplate(builtIn, QStringLiteral("Outline"), {}, 30, TLUTI::opmltemplate());
    auto native = makeDocument({QStringLiteral("n")});
    auto opml = makeDocument({QStringLiteral("o")});
    // The file type alone makes this an OPML document; its content was built like that of the
    // native one.
    opml->setFileType(TLUTI::opml());
    auto secondOpml = makeDocument({QStringLiteral("p")});
    secondOpml->setFileType(TLUTI::opml());
    TLGeneralPreferences pane(QStringLiteral("General"), {}, nullptr);
    // Clears what making the documents may have recorded, so that canUndo() later speaks of
    // theming alone.
    for (const auto& document : {native, opml, secondOpml})
        document->undoManager()->removeAllActions();

    // An OPML template is no theme: nothing at all happens.
    controller->applyTemplateForModel(QUrl::fromLocalFile(opmlTemplate), pane);
    // Tried with both kinds of asker, the settings pane and a document, because each takes its own
    // path below.
    controller->applyTemplateForModel(QUrl::fromLocalFile(opmlTemplate), *native);
    EXPECT_TRUE(kit::UserDefaults::standard().stringValue(Provider::OPMLThemeTemplateKey).isEmpty());
    EXPECT_EQ(headingSize(*native), 0);

    // The settings pane: the preference, then every OPML document re-themed without undo.
    {
        kit::EventDispatchScope event;
        controller->applyTemplateForModel(QUrl::fromLocalFile(theme), pane);
    }
    // The preference holds the plain path, which defaultOPMLThemeURL() turns back into a file URL.
    EXPECT_EQ(kit::UserDefaults::standard().stringValue(Provider::OPMLThemeTemplateKey), theme);
    EXPECT_EQ(controller->defaultOPMLThemeURL(), QUrl::fromLocalFile(theme));
    EXPECT_EQ(headingSize(*opml), 18);
    EXPECT_EQ(headingSize(*secondOpml), 18);
    // The pane's choice concerns OPML documents, so the native one keeps no heading style.
    EXPECT_EQ(headingSize(*native), 0);
    EXPECT_FALSE(opml->undoManager()->canUndo());

    // A document: an OPML one without undo, any other one undoable as "Theme".
    {
        kit::EventDispatchScope event;
        controller->applyTemplateForModel(QUrl::fromLocalFile(theme), *native);
    }
    EXPECT_EQ(headingSize(*native), 18);
    EXPECT_EQ(native->undoManager()->undoActionName(), QStringLiteral("Theme"));
    // The pane has already set 18 here. Changing it to 9 makes the next theming visible, and
    // clearing the undo history afterwards keeps this edit out of the canUndo() check.
    opml->outline()->basicNamedStyleNamed(QStringLiteral("Heading"))
        ->setValue(9.0, VSStyleAttribute::fontSize(), false);
    opml->undoManager()->removeAllActions();
    controller->applyTemplateForModel(QUrl::fromLocalFile(theme), *opml);
    EXPECT_EQ(headingSize(*opml), 18);
    EXPECT_FALSE(opml->undoManager()->canUndo());
}

TEST_F(Templates, PickerIsOneWindowAndTakesTurnsWithTheOpenPanel) {
    controller->showTemplatePicker();
    kit::Window* first = picker();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), QStringLiteral("Choose a Template"));
    // Closing hides the window and keeps the object, so the pointer stays usable and can be
    // compared below.
    first->performClose(nullptr);
    EXPECT_FALSE(first->isVisible());
    controller->tryToPerform(QStringLiteral("newResourceBrowser:"), nullptr);
    settle();
    EXPECT_EQ(picker(), first);
    EXPECT_TRUE(first->isVisible());

    // The open panel closes the picker; showing the picker cancels the panel.
    std::optional<int> panelResult;
    auto panel = kit::OpenPanel::openPanel();
    // The callback writes to panelResult, which stays empty until the panel ends. That tells a
    // panel still open from one that was cancelled.
    controller->beginOpenPanel(*panel, {}, [&](int result, const QList<QUrl>&) { panelResult = result; });
    EXPECT_FALSE(first->isVisible());
    controller->showTemplatePicker();
    // The cancellation reaches the callback through the queue, hence the settling before the
    // result is read.
    responder.settle();
    ASSERT_TRUE(panelResult);
    EXPECT_EQ(*panelResult, kit::ModalResponse::Cancel);
    EXPECT_EQ(controller->openPanelInProgress(), nullptr);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(Templates, ChoosingSetsTheAppearanceAsPickedWithoutUndo) {
    struct Case {
        std::optional<VUIPickerColorScheme> scheme;
        bool autotheming;
        bool dark;
    };
    // Picking dark or light switches automatic theming off and fixes the appearance. No pick
    // leaves it on, and the outline is light here.
    for (const Case& c : {Case{VUIPickerColorScheme::Dark, false, true}, Case{VUIPickerColorScheme::Light, false, false},
                          Case{std::nullopt, true, false}}) {
        SCOPED_TRACE(c.scheme ? int(*c.scheme) : -1);
        controller->showTemplatePicker();
        controller->choose(QUrl::fromLocalFile(blank), {c.scheme});
        // The window is still there after choosing, merely hidden, so picker() may be
        // dereferenced.
        EXPECT_FALSE(picker()->isVisible());
        ASSERT_EQ(open(*controller).size(), 1);
        TLDocument* document = open(*controller)[0];
        EXPECT_EQ(document->outline()->isAutothemingEnabled(), c.autotheming);
        EXPECT_EQ(document->outline()->autothemingInDarkMode(), c.dark);
        EXPECT_FALSE(document->undoManager()->canUndo());
        TLOutlineView* view = document->windowController()->tlContentViewController()->outlineView();
        // Asks the view as well as the model, to show that the pick reaches what is drawn.
        EXPECT_EQ(view->backgroundColorIsDark(), c.dark);
        // Closed so that the next case again finds exactly one document.
        document->close();
    }
}

TEST_F(Templates, AnOutlineWithoutAutomaticThemingKeepsItsAppearanceInTheFile) {
    const QString journal = writeTemplate(builtIn, QStringLiteral("Journal"), {QStringLiteral("today")}, 0);
    // Choosing works without the picker having been shown, since the URL and the scheme are passed
    // in.
    controller->choose(QUrl::fromLocalFile(journal), {VUIPickerColorScheme::Dark});
    ASSERT_EQ(open(*controller).size(), 1);
    TLDocument* document = open(*controller)[0];
    const QString saved = folder->filePath(QStringLiteral("Dark.tloutline"));
    ASSERT_TRUE(saveDocument(*document, saved, kit::SaveOperation::SaveAs, TLUTI::tloutline()).isNull());
    // Closed before the file is opened again, so the appearance found below must come from the
    // saved file.
    document->close();

    auto reread = reopen(saved);
    EXPECT_FALSE(reread->outline()->isAutothemingEnabled());
    EXPECT_TRUE(reread->outline()->autothemingInDarkMode());
    EXPECT_TRUE(reread->windowController()->tlContentViewController()->outlineView()->backgroundColorIsDark());
    EXPECT_EQ(topRows(*reread), QStringList{"today"});
}

TEST_F(Templates, DuplicateOpensAnUntitledCopyAndLeavesTheFileAlone) {
    const QString file = writeTemplate(builtIn, QStringLiteral("Report"), {QStringLiteral("r")}, 0);
    // Opens the file anew at every call, so the two hashes compare what is on disk before and
    // after.
    auto hash = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = hash();
    controller->performPickerAction(VUIPickerAction::Duplicate, {QUrl::fromLocalFile(file), QStringLiteral("Report")});
    EXPECT_TRUE(open(*controller).isEmpty()) << "the command runs from the main queue";
    settle();
    ASSERT_EQ(open(*controller).size(), 1);
    TLDocument* copy = open(*controller)[0];
    EXPECT_TRUE(copy->fileURL().isEmpty());
    EXPECT_EQ(copy->displayName(), QStringLiteral("Report copy"));
    EXPECT_EQ(topRows(*copy), QStringList{"r"});
    // An edit followed by an autosave is the moment at which a copy still tied to the template
    // would write into it.
    copy->outline()->rootItem()->children().front()->setValueFromDisplayString(
        QStringLiteral("changed"), copy->outline()->baseSchema()->outlineColumn());
    copy->autosaveWithImplicitCancellability(false, {});
    settle();
    EXPECT_EQ(hash(), before);

    controller->performPickerAction(VUIPickerAction::Open, {QUrl::fromLocalFile(file), QStringLiteral("Report")});
    settle();
    ASSERT_EQ(open(*controller).size(), 2);
    // The second document in the list is the one just opened. Unlike the copy, it has the
    // template's own URL.
    EXPECT_EQ(open(*controller)[1]->fileURL(), QUrl::fromLocalFile(file)) << "Open edits the template itself";

    responder.answer(kit::TestAnswer::code(kit::ModalResponse::AlertFirstButton));
    controller->performPickerAction(VUIPickerAction::Duplicate,
                                    {QUrl::fromLocalFile(folder->filePath(QStringLiteral("gone.tltemplate"))), {}});
    settle();
    EXPECT_EQ(responder.presentations().size(), 1);
    // Still the copy and the opened template: a failed duplicate adds no document.
    EXPECT_EQ(open(*controller).size(), 2);
}

// The user's path: the grid, a pick of the appearance, and Return.
TEST_F(Templates, ReturnInThePickerOpensTheSelectedTemplateAsPicked) {
    writeTemplate(builtIn, QStringLiteral("Agenda"), {QStringLiteral("first item")}, 0);
    controller->showTemplatePicker();
    ASSERT_TRUE(picker());
    auto* sections = pickerChild<QListWidget>("sections");
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->item(0)->text(), QStringLiteral("Built-in Templates"));
    auto* grid = pickerChild<QListView>("grid");
    // "Agenda" and the "Blank" made in SetUp().
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull())
        << "every template has a picture";

    auto* scheme = pickerChild<QComboBox>("colorScheme");
    // The third entry is the dark one, as the outline and the stored default confirm below.
    scheme->setCurrentIndex(2);
    selectInPicker(QStringLiteral("Agenda"));
    // Return goes to the grid and acts on the item that the click before it selected.
    QTest::keyClick(grid, Qt::Key_Return);
    settle();

    ASSERT_EQ(open(*controller).size(), 1);
    TLDocument* document = open(*controller)[0];
    EXPECT_EQ(topRows(*document), QStringList{"first item"});
    EXPECT_TRUE(document->outline()->autothemingInDarkMode());
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_EQ(kit::UserDefaults::standard().stringValue(VUIConnectedFolderResourcePicker::ColorSchemeDefaultsKey),
              QStringLiteral("dark"))
        << "the picker remembers the choice";
}

TEST_F(Templates, TheWindowsThemeSheetAppliesThePickAndCancelChangesNothing) {
    writeTemplate(builtIn, QStringLiteral("Bold Heads"), {}, 26);
    auto document = makeDocument({QStringLiteral("one")});
    document->showWindows();
    kit::Window* window = document->windowController()->window();
    // Cancel comes first, while the heading size is still 0. After a successful choice it would be
    // 26, and a cancel that changed nothing could not be told apart.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "choose");
        document->windowController()->tryToPerform(QStringLiteral("chooseTemplateThemeForDocument:"), nullptr);
        settle();
        kit::Window* sheet = kit::attachedSheet(*window);
        ASSERT_TRUE(sheet);
        auto* grid = sheet->findChild<QListView*>(QStringLiteral("grid"));
        ASSERT_TRUE(grid);
        // isVisibleTo() asks whether the button would show with its sheet, whatever is on the
        // screen. Choosing a theme offers no way to open the template.
        EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("open"))->isVisibleTo(sheet));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == QStringLiteral("Bold Heads"))
                grid->setCurrentIndex(grid->model()->index(row, 0));
        {
            // Wraps the click like one user event, so the changes it causes are finished when the
            // scope ends.
            kit::EventDispatchScope event;
            QTest::mouseClick(sheet->findChild<QPushButton*>(QString::fromLatin1(cancel ? "cancel" : "choose")),
                              Qt::LeftButton);
        }
        // The sheet ends through queued work, so the checks wait for the queue.
        settle();
        EXPECT_FALSE(kit::attachedSheet(*window));
        EXPECT_EQ(headingSize(*document), cancel ? 0 : 26);
    }
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Theme"));
}

TEST_F(Templates, EachThemeCommandMakesANewPickerAfterReturningAndDismissingChangesNothing) {
    auto document = makeDocument({QStringLiteral("one")});
    document->showWindows();
    TLWindowController* windowController = document->windowController();
    kit::Window* window = windowController->window();
    settle();
    const int stepsBefore = document->undoManager()->undoStepCount();
    // Objects released with deleteLater() are not reliably freed by processing events outside a
    // running event loop. Sending the deferred deletions explicitly lets the QPointer checks below
    // see them gone.
    const auto settleAndFree = [] {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    windowController->chooseTemplateThemeForDocument(nullptr);
    // Asked for a second time before the first picker is up, so two pickers exist: one attached
    // and one waiting.
    windowController->chooseTemplateThemeForDocument(nullptr);
    EXPECT_FALSE(kit::attachedSheet(*window)) << "the command returns before anything is shown";
    settle();
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<kit::Window> first = kit::attachedSheet(*window);
    ASSERT_TRUE(first);
    EXPECT_EQ(kit::queuedSheetCount(*window), 1) << "the second command made a picker of its own";
    ASSERT_FALSE(responder.presentations().isEmpty());
    EXPECT_EQ(responder.last().kind, kit::Presentation::Kind::Sheet);

    // Ends the attached sheet, upon which the waiting one takes its place; the second dismissal
    // then leaves the window without a sheet.
    windowController->dismiss();
    settleAndFree();
    QPointer<kit::Window> second = kit::attachedSheet(*window);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first) << "a picker is gone once its sheet ended";
    windowController->dismiss();
    settleAndFree();
    EXPECT_FALSE(second);
    EXPECT_FALSE(kit::attachedSheet(*window));
    EXPECT_EQ(headingSize(*document), 0);
    // Two pickers came and went without adding an undo step.
    EXPECT_EQ(document->undoManager()->undoStepCount(), stepsBefore);
}

TEST_F(Templates, ChoosingAThemeAppliesItOnceAndConnectedFoldersLeaveThePickerUp) {
    const QString theme = writeTemplate(builtIn, QStringLiteral("Bold Heads"), {}, 26);
    auto document = makeDocument({QStringLiteral("one")});
    document->showWindows();
    TLWindowController* windowController = document->windowController();
    kit::Window* window = windowController->window();
    windowController->chooseTemplateThemeForDocument(nullptr);
    settle();
    ASSERT_TRUE(kit::attachedSheet(*window));
    // The window controller answers for the picker, so the title, the choice and the dismissal can
    // be driven through it directly.
    EXPECT_EQ(windowController->pickerTitle(), QStringLiteral("Choose a Theme"));

    windowController->openConnectedFolders();
    ASSERT_TRUE(VUIConnectedFolderRegistryView::current());
    EXPECT_EQ(VUIConnectedFolderRegistryView::current()->proposedUse(), VUIConnectedFolderUse::Templates);
    EXPECT_TRUE(kit::attachedSheet(*window)) << "the picker stays up";
    // This window is separate from the sheet and is closed here so that it does not stay open for
    // later tests.
    VUIConnectedFolderRegistryView::closeWindow();

    const int stepsBefore = document->undoManager()->undoStepCount();
    {
        kit::EventDispatchScope event;
        windowController->choose(QUrl::fromLocalFile(theme), {});
    }
    settle();
    EXPECT_EQ(headingSize(*document), 26);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Theme"));
    // One step more than before shows that the theme was applied once and not again when the sheet
    // ended.
    EXPECT_EQ(document->undoManager()->undoStepCount(), stepsBefore + 1);
    EXPECT_FALSE(kit::attachedSheet(*window));
}

TEST_F(Templates, WithoutAWindowNoPickerShowsAndWithoutADocumentChoosingDoesNothing) {
    const QString theme = writeTemplate(builtIn, QStringLiteral("Bold Heads"), {}, 26);
    {
        // Nothing asks this controller for its window, so it has none to carry a sheet.
        TLWindowController unloaded;
        unloaded.chooseTemplateThemeForDocument(nullptr);
        settle();
        // The command must not load a window merely to show the picker on it.
        EXPECT_FALSE(unloaded.isWindowLoaded());
        EXPECT_TRUE(responder.presentations().isEmpty());
    }
    TLWindowController alone;
    // Asking for the window loads it, which makes this the opposite case: a window but no
    // document.
    kit::Window* window = alone.window();
    window->show();
    alone.chooseTemplateThemeForDocument(nullptr);
    settle();
    ASSERT_TRUE(kit::attachedSheet(*window));
    alone.choose(QUrl::fromLocalFile(theme), {});
    settle();
    EXPECT_TRUE(kit::attachedSheet(*window)) << "nothing to theme: the picker stays until dismissed";
    // The choice left the sheet attached, so it takes an explicit dismissal to end it.
    alone.dismiss();
    settle();
    EXPECT_FALSE(kit::attachedSheet(*window));
}

TEST_F(Templates, TheThemeMenuItemIsEnabledAsTheDocumentEnablesIt) {
    auto document = makeDocument({QStringLiteral("one")});
    document->showWindows();
    TLWindowController* windowController = document->windowController();
    // The item is validated through its action name, with the window controller as its target.
    kit::MenuItem item(QStringLiteral("Apply a New Theme…"), QStringLiteral("chooseTemplateThemeForDocument:"));
    item.setTarget(windowController);
    EXPECT_TRUE(kit::Application::shared().validateUserInterfaceItemAtTarget(item, windowController));
    // A theme changes the outline's styles, so the command must be off while the outline cannot be
    // edited.
    document->outline()->setIsEditable(false);
    EXPECT_FALSE(kit::Application::shared().validateUserInterfaceItemAtTarget(item, windowController));
}

TEST(FallbackPreview, IsAPageOfTheAskedSizeInTheScheme) {
    // The path need not exist: the fallback is drawn without reading the template.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nowhere/Report.tltemplate"));
    const QImage light = VUIConnectedFolderResourcePicker::generateFallbackPreview(url, QSize(96, 96),
                                                                                  VUIPickerColorScheme::Light);
    const QImage dark =
        VUIConnectedFolderResourcePicker::generateFallbackPreview(url, QSize(96, 96), VUIPickerColorScheme::Dark);
    EXPECT_EQ(light.size(), QSize(96, 96));
    // Samples one point in the lower left part of the 96-pixel page. The thresholds 200 and 100
    // lie far enough apart to tell a light page from a dark one without fixing exact colours.
    EXPECT_GT(qGray(light.pixel(30, 80)), 200);
    EXPECT_LT(qGray(dark.pixel(30, 80)), 100);
}

} // namespace
