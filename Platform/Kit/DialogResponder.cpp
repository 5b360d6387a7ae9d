/*
 * Turns requests for alerts, panels, passphrase prompts, sheets and printing into Qt dialogs and
 * hands back the user's answer. Blocking calls run a dialog on the stack or in a local scope and
 * return its code; sheet calls allocate a dialog, connect its finished signal and return at once.
 * Two maps remember the dialogs being shown, so that code can later take down a sheet or a panel
 * without the user's answer. Accessory views belong to the alert or panel and are only lent to a
 * dialog, so each must be detached before that dialog is destroyed. Callbacks installed on a panel
 * or a print accessory are cleared before the dialog or preview they reach goes away.
 */
#include "Platform/Kit/DialogResponder.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/DocumentController.h"
#include "Platform/Kit/ModalPresenter.h"
#include "Platform/Kit/PassphrasePrompt.h"
#include "Platform/Kit/PrintInfo.h"
#include "Platform/Kit/PrintPanel.h"
#include "Platform/Kit/SavePanel.h"
#include "Platform/Kit/Sheets.h"
#include "Platform/Kit/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace kit {

namespace {

// Gives a borrowed widget back to its owner before the dialog holding it is deleted.
void detach(QWidget* widget, QWidget* from) {
    // Qt deletes child widgets with their parent, so a borrowed view left inside would be
    // destroyed too. The parent test makes a second call harmless and leaves alone a view that has
    // meanwhile moved into another dialog.
    if (widget && widget->parentWidget() && (widget->parentWidget() == from || from->isAncestorOf(widget))) {
        widget->hide();
        widget->setParent(nullptr);
    }
}

// A wrapping label's own size hint is a narrow column; it gets the width of its text up to a comfortable line.
QLabel* wrappingLabel(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    const QFontMetrics metrics = label->fontMetrics();
    // With an average character of 7 pixels the limit is 364: text 200 pixels wide gets a minimum
    // of 200, and text 900 pixels wide gets 364 and wraps.
    const int line = 52 * metrics.averageCharWidth();
    int widest = 0;
    // Measured after the bold font is set, since bold text is wider. Explicit line breaks are
    // measured one by one, so many short lines do not add up to a wide label.
    for (const QString& paragraph : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    label->setMinimumWidth(std::min(widest, line));
    return label;
}

// Maps a key press to the string form that key equivalents are compared in. Return and the
// keypad's Enter both become "\r", so one equivalent covers both.
QString keyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Escape:
        return QStringLiteral("\033");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    default:
        return event.text();
    }
}

// Shows one alert and finishes with the tag of the chosen button as its dialog code. Clicks, key
// equivalents and closing the window all meet in finishWith().
class AlertDialog : public QDialog {
public:
    // Holds the alert: the dialog may outlive the sheet run that showed it (it is deleted later).
    AlertDialog(std::shared_ptr<Alert> held, QWidget* parent)
        : QDialog(parent)
        , m_held(std::move(held))
        , m_alert(*m_held) {
        Alert& alert = m_alert;
        auto* grid = new QGridLayout(this);
        auto* icon = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        if (!alert.icon().isNull()) {
            icon->setPixmap(
                QPixmap::fromImage(alert.icon().scaled(extent, extent, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } else {
            const QStyle::StandardPixmap kind =
                alert.alertStyle() == AlertStyle::Critical        ? QStyle::SP_MessageBoxCritical
                : alert.alertStyle() == AlertStyle::Informational ? QStyle::SP_MessageBoxInformation
                                                                  : QStyle::SP_MessageBoxWarning;
            icon->setPixmap(style()->standardIcon(kind).pixmap(extent, extent));
        }
        grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);

        auto* message = wrappingLabel(alert.messageText(), this, true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(message, 0, 1);
        int row = 1;
        if (!alert.informativeText().isEmpty()) {
            auto* informative = wrappingLabel(alert.informativeText(), this);
            informative->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(informative, row++, 1);
        }
        if (QWidget* accessory = alert.accessoryView()) {
            grid->addWidget(accessory, row++, 1);
            accessory->show();
        }
        if (alert.showsSuppressionButton()) {
            m_suppression = new QCheckBox(alert.suppressionButtonTitle(), this);
            m_suppression->setChecked(alert.suppressionButtonChecked());
            grid->addWidget(m_suppression, row++, 1);
        }

        auto* buttons = new QHBoxLayout();
        if (alert.showsHelp()) {
            auto* help = new QPushButton(QStringLiteral("?"), this);
            help->setAutoDefault(false);
            // The help button has no tag and does not call finishWith(), so the dialog keeps
            // waiting for an answer.
            connect(help, &QPushButton::clicked, this, [this] { m_alert.showHelp(); });
            buttons->addWidget(help);
        }
        buttons->addStretch();
        const std::vector<AlertButton> shown = alert.shownButtons();
        // The first button sits rightmost.
        for (int i = int(shown.size()) - 1; i >= 0; --i) {
            auto* button = new QPushButton(shown[size_t(i)].title, this);
            // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
            // would then take over Return. Only the button whose key equivalent is "\r" is made
            // the default.
            button->setAutoDefault(false);
            button->setDefault(alert.effectiveKeyEquivalent(i) == QStringLiteral("\r"));
            // The tag is copied because the list of buttons is local to this constructor, while
            // the click comes later.
            const int tag = shown[size_t(i)].tag;
            connect(button, &QPushButton::clicked, this, [this, tag] { finishWith(tag); });
            buttons->addWidget(button);
        }
        grid->addLayout(buttons, row, 0, 1, 2);
    }

    // Covers a dialog deleted without an answer, as when hideSheet() takes it down. After
    // finishWith() the view has already left and this does nothing.
    ~AlertDialog() override { detach(m_alert.accessoryView(), this); }

    // Writes the checkbox state back and returns the accessory before done(), so whoever handles
    // the finished signal finds the alert up to date and its view free for another dialog.
    void finishWith(int tag) {
        if (m_suppression)
            m_alert.setSuppressionButtonChecked(m_suppression->isChecked());
        detach(m_alert.accessoryView(), this);
        done(tag);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The alert decides first which button a key stands for, ahead of Qt's own default-button
        // handling.
        if (auto response = m_alert.responseForKeyEquivalent(keyText(*event))) {
            finishWith(*response);
            return;
        }
        // An unmatched Escape stops here. QDialog would turn it into reject(), which asks the
        // alert the same question again.
        if (event->key() != Qt::Key_Escape)
            QDialog::keyPressEvent(event);
    }
    void reject() override {
        // Closing the window counts as Escape; without an Escape button the alert stays.
        if (auto response = m_alert.responseForKeyEquivalent(QStringLiteral("\033")))
            finishWith(*response);
    }

private:
    std::shared_ptr<Alert> m_held;
    // Must stay declared after m_held: members are initialised in declaration order, and this
    // reference is taken from the object m_held points to.
    Alert& m_alert;
    // Null when the alert shows no suppression button; finishWith() then leaves the alert's stored
    // state alone.
    QCheckBox* m_suppression = nullptr;
};

// Asks for a passphrase and stays open until the prompt accepts a choice. The tag of the accepted
// button becomes the dialog code.
class PassphraseDialog : public QDialog {
public:
    PassphraseDialog(std::shared_ptr<PassphrasePrompt> held, QWidget* parent)
        : QDialog(parent)
        , m_held(std::move(held))
        , m_prompt(*m_held) {
        PassphrasePrompt& prompt = m_prompt;
        setWindowTitle(prompt.title());
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(wrappingLabel(prompt.messageText(), this));
        if (!prompt.informativeText().isEmpty()) {
            layout->addWidget(wrappingLabel(prompt.informativeText(), this));
        }
        m_field = new QLineEdit(this);
        m_field->setEchoMode(QLineEdit::Password);
        layout->addWidget(m_field);
        // The placeholders appear only when there are two password fields to tell apart.
        if (prompt.asksForConfirmation()) {
            m_confirmation = new QLineEdit(this);
            m_confirmation->setEchoMode(QLineEdit::Password);
            m_confirmation->setPlaceholderText(localized(QStringLiteral("Verify")));
            m_field->setPlaceholderText(localized(QStringLiteral("Password")));
            layout->addWidget(m_confirmation);
        }
        if (prompt.asksForHint()) {
            m_hintField = new QLineEdit(prompt.enteredHint(), this);
            m_hintField->setPlaceholderText(localized(QStringLiteral("Hint (optional)")));
            m_hintField->setObjectName(QStringLiteral("passwordHintField"));
            layout->addWidget(m_hintField);
        }
        if (!prompt.hint().isEmpty())
            layout->addWidget(new QLabel(localizedFormat(QStringLiteral("Hint: %@"), {prompt.hint()}), this));
        // Created hidden so that it takes no room until choose() has a message to show.
        m_error = new QLabel(this);
        m_error->setStyleSheet(QStringLiteral("color: palette(highlight)"));
        m_error->hide();
        layout->addWidget(m_error);

        auto* buttons = new QHBoxLayout();
        if (!prompt.auxiliaryButton().title.isEmpty())
            addButton(buttons, prompt.auxiliaryButton(), false);
        buttons->addStretch();
        addButton(buttons, prompt.cancelButton(), false);
        addButton(buttons, prompt.okButton(), true);
        layout->addLayout(buttons);
    }

    // Clears the password fields also when the dialog is deleted without an accepted choice.
    ~PassphraseDialog() override { wipe(); }

protected:
    // Escape and closing the window count as the cancel button, and so pass through the same
    // acceptance test as a click.
    void reject() override { choose(m_prompt.cancelButton().tag); }

private:
    void addButton(QHBoxLayout* row, const PassphrasePrompt::Button& choice, bool isDefault) {
        auto* button = new QPushButton(choice.title, this);
        button->setDefault(isDefault);
        button->setAutoDefault(false);
        const int tag = choice.tag;
        connect(button, &QPushButton::clicked, this, [this, tag] { choose(tag); });
        row->addWidget(button);
    }
    // Offers the entered text to the prompt together with the button's tag. On acceptance the
    // dialog ends; on refusal it shows the prompt's message and lets the user try again.
    void choose(int tag) {
        // An absent value means no hint was asked for, while an empty string means the hint field
        // was left blank. The prompt can tell the two apart.
        const std::optional<QString> hint =
            m_hintField ? std::optional<QString>(m_hintField->text()) : std::optional<QString>();
        if (m_prompt.tryAccept(tag, m_field->text(), m_confirmation ? m_confirmation->text() : QString(), hint)) {
            // Cleared before done(), so the password fields are already empty when handlers of the
            // finished signal run.
            wipe();
            done(tag);
            return;
        }
        m_error->setText(m_prompt.errorMessage());
        m_error->show();
        // The error label was hidden and had no space in the layout, so the dialog must grow to
        // fit it.
        adjustSize();
        // With the old text selected, the next typed character replaces it.
        m_field->selectAll();
        m_field->setFocus();
    }
    void wipe() {
        m_field->clear();
        if (m_confirmation)
            m_confirmation->clear();
    }

    std::shared_ptr<PassphrasePrompt> m_held;
    PassphrasePrompt& m_prompt;
    QLineEdit* m_field = nullptr;
    // Null unless the prompt asks for confirmation; choose() then passes an empty string in its
    // place.
    QLineEdit* m_confirmation = nullptr;
    QLineEdit* m_hintField = nullptr;
    QLabel* m_error = nullptr;
};

// Builds an entry in the form QFileDialog parses, such as "Text (*.txt *.text)". A filter without
// patterns matches everything: the title "All Files" gives "All Files (*)".
QString filterText(const FileTypeFilter& filter) {
    const QStringList patterns = filter.patterns.isEmpty() ? QStringList{QStringLiteral("*")} : filter.patterns;
    return QStringLiteral("%1 (%2)").arg(filter.title, patterns.join(QLatin1Char(' ')));
}

// A declared extension "txt" becomes the pattern "*.txt". A type with no declaration or no
// extensions keeps an empty pattern list, which filterText() turns into "*".
FileTypeFilter filterForType(const QString& type) {
    const TypeIdentifierRegistry& registry = TypeIdentifierRegistry::shared();
    FileTypeFilter filter;
    if (const auto declaration = registry.declaration(type)) {
        for (const QString& extension : declaration->filenameExtensions)
            filter.patterns.append(QStringLiteral("*.") + extension);
    }
    // The name the user knows the type by (the application's own), else the type registry's.
    filter.title = DocumentController::exists() ? DocumentController::shared().displayNameForType(type)
                                                : registry.localizedDescription(type);
    // The bare identifier is the last resort, so the entry has some label unless the type is empty
    // as well.
    if (filter.title.isEmpty())
        filter.title = type;
    return filter;
}

// The folder must be its own enclosing package: one whose enclosing package is another path does
// not count, and neither does a symbolic link.
bool isPackageFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && enclosingPackagePath(path) == info.absoluteFilePath();
}

// The file dialog of a panel. Linux has no packages: a folder of a package type is chosen as one file (Open with it
// selected opens it, entering it chooses it) instead of being a place to go into.
class PanelFileDialog : public QFileDialog {
public:
    PanelFileDialog(QWidget* parent, const QString& title, bool packagesAreFiles, std::shared_ptr<QList<QUrl>> chosen)
        : QFileDialog(parent, title)
        , m_packagesAreFiles(packagesAreFiles)
        , m_chosen(std::move(chosen)) {}

    // QFileDialog would enter a selected folder instead of returning it. When a package is
    // selected and no plain folder is, this stores the whole selection in *m_chosen and finishes
    // directly; otherwise the base class decides.
    void accept() override {
        if (!m_packagesAreFiles) {
            QList<QUrl> urls;
            bool anyPackage = false;
            bool anyPlainFolder = false;
            for (const QString& path : selectedFiles()) {
                const QFileInfo info(path);
                if (isPackageFolder(path))
                    anyPackage = true;
                else if (info.isDir())
                    anyPlainFolder = true;
                // Ordinary files are collected too, so an open selection of one package and one
                // file returns both.
                urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
            }
            // A plain folder among them: go into it as usual.
            if (anyPackage && !anyPlainFolder) {
                // Finishing through done() skips the base class's accept() and with it the
                // overwrite question, so a save asks here. Declining returns with the dialog still
                // open.
                if (acceptMode() == AcceptSave && !confirmsReplacing(urls.first().toLocalFile()))
                    return;
                *m_chosen = urls;
                done(QDialog::Accepted);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool confirmsReplacing(const QString& path) {
        auto alert = Alert::make();
        alert->setMessageText(localizedFormat(QStringLiteral("“%@” already exists. Do you want to replace it?"),
                                              {QFileInfo(path).fileName()}));
        // The order matters: the result is compared with the first button's response, so Replace
        // has to be added first.
        alert->addButtonWithTitle(localized(QStringLiteral("Replace")));
        alert->addButtonWithTitle(localized(QStringLiteral("Cancel")));
        return alert->runModal() == ModalResponse::AlertFirstButton;
    }

    // Holds the panel's treatsFilePackagesAsDirectories(). When true, accept() leaves package
    // folders to the base class; when false, it chooses them as files.
    bool m_packagesAreFiles;
    // Shared with the code that reads the result. While it is empty, resultOf() uses the dialog's
    // own selection.
    std::shared_ptr<QList<QUrl>> m_chosen;
};

// A non-native file dialog set up from the panel. The chosen files land in *chosen when a package folder is picked.
QFileDialog* makeFileDialog(SavePanel& panel, QWidget* parent, std::shared_ptr<QList<QUrl>> chosen) {
    auto* dialog = new PanelFileDialog(parent, panel.title(), panel.treatsFilePackagesAsDirectories(), chosen);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Read-only mode takes away creating folders, along with renaming and deleting in the dialog.
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories());
    if (panel.showsHiddenFiles())
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (panel.isOpenPanel()) {
        auto& open = static_cast<OpenPanel&>(panel);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (open.canChooseDirectories() && !open.canChooseFiles()) {
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog->setFileMode(open.allowsMultipleSelection() ? QFileDialog::ExistingFiles
                                                               : QFileDialog::ExistingFile);
        }
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    }

    // The panel's own list, else one entry per allowed type; a save panel whose accessory chooses the format shows
    // the current type's alone, so that the dialog holds one format choice, not two.
    const QStringList types = panel.allowedContentTypes();
    const bool accessoryChoosesType =
        !panel.isOpenPanel() && panel.accessoryView() && panel.fileTypeFilters().isEmpty();
    QStringList filters;
    // Runs parallel to filters from index 0 but may be shorter: "All Files" comes last without a
    // type, and the panel's own filters have none at all.
    QStringList filterTypes; // the type of each entry, where it has one
    if (!panel.fileTypeFilters().isEmpty()) {
        for (const FileTypeFilter& filter : panel.fileTypeFilters())
            filters.append(filterText(filter));
    } else if (accessoryChoosesType) {
        filters.append(filterText(filterForType(panel.currentContentType())));
        filterTypes.append(panel.currentContentType());
    } else {
        for (const QString& type : types) {
            filters.append(filterText(filterForType(type)));
            filterTypes.append(type);
        }
        if (types.isEmpty() || panel.allowsOtherFileTypes())
            filters.append(filterText({localized(QStringLiteral("All Files")), {}}));
    }
    dialog->setNameFilters(filters);
    // Gives -1 when the current type has no entry, and the dialog then keeps its initial filter.
    const int current = int(filterTypes.indexOf(panel.currentContentType()));
    if (current >= 0)
        dialog->selectNameFilter(filters.value(current));

    if (panel.directoryURL().isLocalFile())
        dialog->setDirectory(panel.directoryURL().toLocalFile());
    if (!panel.isOpenPanel()) {
        // QFileDialog appends this suffix to a typed name that has none.
        dialog->setDefaultSuffix(
            TypeIdentifierRegistry::shared().preferredFilenameExtension(panel.currentContentType()));
        if (!panel.nameFieldStringValue().isEmpty())
            dialog->selectFile(panel.nameFieldStringValue());
        // The sinks are stored in the panel, which can outlive the dialog, so they hold a guarded
        // pointer that becomes null with it.
        QPointer<QFileDialog> guarded(dialog);
        panel.setVisibleNameFieldSink([guarded](const QString& name) {
            if (guarded)
                guarded->selectFile(name);
        });
        panel.setVisibleContentTypeSink([guarded, accessoryChoosesType](const QString& type) {
            if (!guarded)
                return;
            guarded->setDefaultSuffix(TypeIdentifierRegistry::shared().preferredFilenameExtension(type));
            if (accessoryChoosesType) {
                // The name is read before the filter list is replaced and put back afterwards.
                // selectedFiles() yields full paths, so only the last component is selected again.
                const QString name = guarded->selectedFiles().value(0);
                guarded->setNameFilters({filterText(filterForType(type))});
                if (!name.isEmpty())
                    guarded->selectFile(QFileInfo(name).fileName());
            }
        });
        if (!accessoryChoosesType) {
            // The panel is captured by reference, so this connection must end before the panel
            // does. runPanel() destroys the dialog before it returns; the other paths disconnect
            // the signal.
            QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                             [&panel, filters, filterTypes](const QString& f) {
                                 // With two types and "All Files" there are three filters but two
                                 // types: choosing the last gives index 2, which fails the size
                                 // test and leaves the content type unchanged.
                                 const int index = int(filters.indexOf(f));
                                 if (index >= 0 && index < filterTypes.size())
                                     panel.setCurrentContentType(filterTypes[index]);
                             });
        }
    }
    if (!panel.prompt().isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.prompt());
    if (!panel.nameFieldLabel().isEmpty())
        dialog->setLabelText(QFileDialog::FileName, panel.nameFieldLabel());

    // The message and accessory are appended below the existing rows of Qt's own layout, spanning
    // to its last column. If the layout is not a grid, neither is added.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        if (!panel.message().isEmpty()) {
            auto* message = new QLabel(panel.message(), dialog);
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, -1);
        }
        if (QWidget* accessory = panel.accessoryView()) {
            grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);
            accessory->show();
        }
    }

    if (!panel.treatsFilePackagesAsDirectories()) {
        // Entering a package folder (a double click) chooses it as a file instead.
        const bool isOpen = panel.isOpenPanel();
        QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog, chosen, isOpen](const QString& path) {
            if (!isPackageFolder(path))
                return;
            const QFileInfo info(path);
            // Steps back out to the folder containing the package, since the dialog has already
            // moved into it.
            dialog->setDirectory(info.absolutePath());
            if (isOpen) {
                *chosen = {QUrl::fromLocalFile(info.absoluteFilePath())};
                // Called through QDialog because done() is protected in QFileDialog; the virtual
                // call still reaches the override.
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            } else {
                // A save only fills in the name here, so pressing Save still goes through accept()
                // and its question about replacing.
                dialog->selectFile(info.fileName());
            }
        });
    }
    return dialog;
}

// A cancelled dialog returns no URLs whatever was selected. An accepted one prefers the package
// choice, because a dialog finished that way did not go through its usual accept().
PanelResult resultOf(QFileDialog& dialog, int code, const QList<QUrl>& chosen) {
    if (code != QDialog::Accepted)
        return {ModalResponse::Cancel, {}};
    return {ModalResponse::OK, chosen.isEmpty() ? dialog.selectedUrls() : chosen};
}

} // namespace

// The constructor and destructor are defined here because the header only forward-declares the
// dialog classes its guarded pointers refer to.
DialogResponder::DialogResponder() = default;
DialogResponder::~DialogResponder() = default;

int DialogResponder::runAlert(Alert& alert) {
    AlertDialog dialog(retainedOrBorrowed(&alert), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

// Returns at once; the answer arrives through endSheet() when the dialog finishes.
void DialogResponder::showAlertSheet(const std::shared_ptr<Alert>& alert, Window& sheet) {
    auto* dialog = new AlertDialog(alert, sheetParent(sheet));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<Window> guardedSheet(&sheet);
    QObject::connect(dialog, &QDialog::finished, dialog, [alert, guardedSheet, dialog](int response) {
        // The dialog is still emitting its signal at this point, so it must not be deleted
        // directly.
        dialog->deleteLater();
        if (guardedSheet)
            endSheet(*guardedSheet, response);
    });
    // Lets hideSheet() find the dialog if the sheet is ended from code.
    m_sheetDialogs.insert(&sheet, dialog);
    dialog->show();
}

PanelResult DialogResponder::runPanel(SavePanel& panel) {
    auto chosen = std::make_shared<QList<QUrl>>();
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(panel, QApplication::activeWindow(), chosen));
    dialog->setWindowModality(Qt::ApplicationModal);
    const int code = dialog->exec();
    // The result is copied out while the dialog still exists. The sinks and the accessory are then
    // released before the dialog is destroyed on return.
    const PanelResult result = resultOf(*dialog, code, *chosen);
    panel.setVisibleNameFieldSink({});
    panel.setVisibleContentTypeSink({});
    detach(panel.accessoryView(), dialog.get());
    return result;
}

// With a sheet window the dialog is modal to the sheet's parent; with none it is a free, non-modal
// window. The connection holds the panel, keeping it alive until the dialog is gone.
void DialogResponder::showPanel(const std::shared_ptr<SavePanel>& panel, Window* sheet) {
    auto chosen = std::make_shared<QList<QUrl>>();
    QFileDialog* dialog = makeFileDialog(*panel, sheet ? sheetParent(*sheet) : nullptr, chosen);
    dialog->setWindowModality(sheet ? Qt::WindowModal : Qt::NonModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [this, panel, dialog, chosen](int code) {
        // The dialog is deleted later; nothing it emits meanwhile may reach the panel.
        QObject::disconnect(dialog, &QFileDialog::filterSelected, nullptr, nullptr);
        panel->setVisibleNameFieldSink({});
        panel->setVisibleContentTypeSink({});
        const PanelResult result = resultOf(*dialog, code, *chosen);
        detach(panel->accessoryView(), dialog);
        // Removed before finish(), so a completion that shows the same panel again does not have
        // its new entry erased.
        m_panelDialogs.remove(panel.get());
        dialog->deleteLater();
        panel->finish(result.response, result.urls);
    });
    m_panelDialogs.insert(panel.get(), dialog);
    if (sheet)
        m_sheetDialogs.insert(sheet, dialog);
    dialog->show();
}

// Takes the panel down without reporting a result. A panel with no dialog on record is ignored.
void DialogResponder::dismissPanel(SavePanel& panel) {
    QPointer<QFileDialog> dialog = m_panelDialogs.take(&panel);
    if (!dialog)
        return;
    // Disconnected before the dialog is hidden, so the handler that would call finish() cannot
    // run.
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    QObject::disconnect(dialog, &QFileDialog::filterSelected, nullptr, nullptr);
    panel.setVisibleNameFieldSink({});
    panel.setVisibleContentTypeSink({});
    detach(panel.accessoryView(), dialog);
    dialog->hide();
    dialog->deleteLater();
}

int DialogResponder::runPassphrasePrompt(PassphrasePrompt& prompt) {
    PassphraseDialog dialog(retainedOrBorrowed(&prompt), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

// Works as showAlertSheet() does, but the finished code is the tag the prompt accepted.
void DialogResponder::showPassphraseSheet(const std::shared_ptr<PassphrasePrompt>& prompt, Window& sheet) {
    auto* dialog = new PassphraseDialog(prompt, sheetParent(sheet));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<Window> guardedSheet(&sheet);
    QObject::connect(dialog, &QDialog::finished, dialog, [prompt, guardedSheet, dialog](int response) {
        dialog->deleteLater();
        if (guardedSheet)
            endSheet(*guardedSheet, response);
    });
    m_sheetDialogs.insert(&sheet, dialog);
    dialog->show();
}

void DialogResponder::showCustomSheet(Window& sheet, Window& parent) {
    // Changing window flags hides the widget and can recreate its native window, so this comes
    // before the handle is requested and before show().
    sheet.setWindowFlag(Qt::Dialog, true);
    sheet.setWindowModality(Qt::WindowModal);
    // Asking for the id forces the native window into existence; without it windowHandle() could
    // be null and the transient parent would not be set.
    sheet.winId();
    if (parent.windowHandle() && sheet.windowHandle())
        sheet.windowHandle()->setTransientParent(parent.windowHandle());
    sheet.show();
}

void DialogResponder::hideSheet(Window& sheet) {
    // A missing or already deleted dialog leaves this null, and the sheet window itself is hidden
    // instead, as a custom sheet needs.
    QPointer<QDialog> dialog = m_sheetDialogs.take(&sheet);
    if (dialog) {
        // Ended from code while its dialog is still up.
        if (dialog->isVisible()) {
            // Otherwise the finished handler could end the same sheet a second time.
            QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
            dialog->hide();
            dialog->deleteLater();
        }
        // A dialog the user has answered is already hidden and scheduled for deletion by its own
        // handler, so nothing remains to be done.
        return;
    }
    sheet.hide();
}

// Shows the window and blocks in a local event loop until the current modal session has a
// response. Without one the result is Abort.
int DialogResponder::runModalWindow(Window& window) {
    ModalPresenter::ModalSession* session = ModalPresenter::shared().currentModalSession();
    // Modality takes effect only when a window is shown, so it is changed before show() and
    // restored after hide().
    const Qt::WindowModality modality = window.windowModality();
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QEventLoop loop;
    session->wake = [&loop] { loop.quit(); };
    // A response may already be set while the window is being shown. Entering the loop then could
    // block for good, because the wake-up call would already have passed.
    if (!session->response)
        loop.exec(QEventLoop::DialogExec);
    // The callback refers to the loop on this stack frame and must not survive it.
    session->wake = nullptr;
    window.hide();
    window.setWindowModality(modality);
    return session->response.value_or(ModalResponse::Abort);
}

// Runs Qt's print dialog with extra tabs for the accessories and an optional preview. The print
// info is updated from the printer only on acceptance.
int DialogResponder::runPrintPanel(PrintPanel& panel, PrintInfo& printInfo, QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    const unsigned options = panel.options();
    // Saved before the dialog can change it, for the case below where the panel does not offer the
    // paper.
    const QPageLayout layout = printer.pageLayout();
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options & PrintPanel::ShowsPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, options & PrintPanel::ShowsCopies);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, options & PrintPanel::ShowsPrintSelection);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, options & PrintPanel::ShowsPaperSize);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    QList<QWidget*> tabs;
    // Qt's dialog has no preview: a tab of its own shows the job's pages, drawn as they will print.
    QPrintPreviewWidget* preview = nullptr;
    // The preview widget only borrows this printer, so the printer has to outlive it; the preview
    // is deleted explicitly further down.
    QPrinter previewPrinter;
    if ((options & PrintPanel::ShowsPreview) && panel.previewPainter()) {
        preview = new QPrintPreviewWidget(&previewPrinter);
        preview->setWindowTitle(localized(QStringLiteral("Preview")));
        preview->setMinimumSize(360, 420);
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
        QObject::connect(preview, &QPrintPreviewWidget::paintRequested,
                         [&panel](QPrinter* previewPrinter) { panel.previewPainter()(*previewPrinter); });
    }
    for (PrintPanelAccessory* accessory : panel.accessoryControllers()) {
        // Set before the view is requested, so an accessory that builds its view on demand already
        // knows the print info.
        accessory->setRepresentedPrintInfo(&printInfo);
        if (preview)
            accessory->setPreviewChangeHandler([preview] { preview->updatePreview(); });
        if (QWidget* view = accessory->accessoryView()) {
            if (!accessory->title().isEmpty())
                view->setWindowTitle(accessory->title());
            tabs.append(view);
        }
    }
    if (preview)
        tabs.append(preview);
    if (!tabs.isEmpty())
        dialog.setOptionTabs(tabs);
    const int code = dialog.exec();
    // These handlers capture the preview pointer and have to go before the preview is deleted.
    for (PrintPanelAccessory* accessory : panel.accessoryControllers())
        accessory->setPreviewChangeHandler({});
    // Accessory views return to their owners before the dialog is destroyed. The preview was
    // created here and is deleted instead.
    for (QWidget* view : tabs)
        if (view != preview)
            detach(view, &dialog);
    delete preview;
    if (code != QDialog::Accepted)
        return ModalResponse::Cancel;
    // A panel that does not offer the paper keeps the paper chosen in Page Setup (Qt's dialog may put its own
    // default there when the output changes to a file).
    if (!(options & PrintPanel::ShowsPaperSize))
        printer.setPageLayout(layout);
    printInfo.takeFromPrinter(printer);
    return ModalResponse::OK;
}

// Uses a temporary printer as a carrier: the print info is copied in, edited by the dialog and
// copied back only on acceptance, so cancelling leaves it as it was.
int DialogResponder::runPageLayout(PrintInfo& printInfo) {
    QPrinter printer;
    printInfo.applyToPrinter(printer);
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return ModalResponse::Cancel;
    printInfo.takeFromPrinter(printer);
    return ModalResponse::OK;
}

void DialogResponder::showHelp(const QString& anchor) {
    // No help viewer exists on this platform layer; the anchor is only recorded by test responders.
    (void)anchor;
}

} // namespace kit
