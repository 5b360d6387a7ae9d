/*
 * Provides the print panel's "Content" tab, whose controls read and write the options of a print
 * info it does not own. The view is built once per controller from a registered scene, and a table
 * of options ties each check box, found by its object name, to a getter and a setter. A click
 * writes the option, then changed() re-reads all controls from the print info and reports a
 * preview change. The print info is thus the only place where values are kept, and while it is
 * null the check boxes are cleared and disabled.
 */
#include "App/Interface/Printing/TLPrintingAccessoryController.h"

#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/SceneRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString sceneName = QStringLiteral("TLPrintingAccessoryController");

QString tr(const char* text) {
    return kit::localized(QString::fromUtf8(text));
}

// The tab, built in code; the owner's outlets and actions are wired by the builder.
void registerScene() {
    // The static initialiser runs once per process, however many controllers are created, so the
    // scene is registered a single time.
    static const bool registered = [] {
        kit::SceneRegistry::shared().registerScene(sceneName, [](const kit::SceneContext& context) -> std::any {
            auto* owner = context.ownerAs<TLPrintingAccessoryController>();
            auto* view = new QWidget;
            view->setObjectName(sceneName);
            auto* layout = new QVBoxLayout(view);
            // The object name is the link to the table in options(): loadView and refreshControls
            // look the box up by it, and a name that differs leaves the box unconnected.
            auto check = [&](const char* title, const char* name) {
                auto* box = new QCheckBox(tr(title), view);
                box->setObjectName(QString::fromLatin1(name));
                layout->addWidget(box);
                return box;
            };
            check("Print selected rows only", "printSelectedRowsOnly");
            check("Print column titles", "printColumnTitles");
            check("Expand all rows", "expandAll");
            check("Include notes", "includeNotes");
            // The notes buttons and the status buttons each need a group of their own. Radio
            // buttons with the same parent exclude each other by default, so without groups
            // choosing "Checked" would clear "All notes expanded".
            auto* notes = new QButtonGroup(view);
            auto* notesAsShown = new QRadioButton(tr("Notes as shown in the document"), view);
            notesAsShown->setObjectName(QStringLiteral("includeNotesAsShownInDocument"));
            auto* allNotes = new QRadioButton(tr("All notes expanded"), view);
            allNotes->setObjectName(QStringLiteral("includeAllNotes"));
            notes->addButton(notesAsShown);
            notes->addButton(allNotes);
            layout->addWidget(notesAsShown);
            layout->addWidget(allNotes);
            check("Only rows with status", "filterRowsByStatus");
            auto* status = new QButtonGroup(view);
            auto* checked = new QRadioButton(tr("Checked"), view);
            checked->setObjectName(QStringLiteral("includeChecked"));
            auto* unchecked = new QRadioButton(tr("Unchecked"), view);
            unchecked->setObjectName(QStringLiteral("includeUnchecked"));
            status->addButton(checked);
            status->addButton(unchecked);
            layout->addWidget(checked);
            layout->addWidget(unchecked);
            check("Standard headers and footers", "standardPrintHeadersAndFooters");
            check("Scale to fit page width", "scaleDocumentToFitPageWidth");
            check("Hide handles", "hideHandles");
            check("Flatten row indentation", "flattenRowIndentation");
            check("Alternate row colors", "printAlternateRowColors");
            check("Other background colors", "printOtherBackgroundColors");
            layout->addStretch();
            // With no owner the view is still built, but its radio buttons do nothing. An owner
            // gets one button of each pair and works out the other choice from it.
            if (owner) {
                owner->setIncludeCheckedRadioButton(checked);
                owner->setIncludeNotesAsShownInDocumentRadioButton(notesAsShown);
                // The signal comes from clicks and not from setChecked, so refreshing the buttons
                // does not call back into the owner. The groups are children of the view, so these
                // connections end when the owner deletes it.
                QObject::connect(status, &QButtonGroup::buttonClicked,
                                 [owner](QAbstractButton* sender) { owner->includeCheckedUnchecked(sender); });
                QObject::connect(notes, &QButtonGroup::buttonClicked,
                                 [owner](QAbstractButton* sender) { owner->includeNotesRadioButtonClicked(sender); });
            }
            return view;
        });
        return true;
    }();
    (void)registered;
}

// Ties one check box to its value. The name is the box's object name; get and set receive both the
// controller and the print info and use whichever holds the logic.
struct Option {
    const char* name;
    std::function<bool(const TLPrintingAccessoryController&, const kit::PrintInfo&)> get;
    std::function<void(TLPrintingAccessoryController&, kit::PrintInfo&, bool)> set;
};

// The check boxes: the derived properties, then the options that have none.
const QList<Option>& options() {
    using C = TLPrintingAccessoryController;
    // Static because the click handlers in loadView keep references to its entries, which must
    // stay valid as long as a view exists. Options stored as a number or an inverted value go
    // through the controller's properties, while plain booleans can use the print info functions
    // directly.
    static const QList<Option> list = {
        {"printSelectedRowsOnly", [](const C& c, const kit::PrintInfo&) { return c.printSelectedRowsOnly(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setPrintSelectedRowsOnly(v); }},
        {"printColumnTitles", [](const C& c, const kit::PrintInfo&) { return c.printColumnTitles(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setPrintColumnTitles(v); }},
        {"expandAll", [](const C& c, const kit::PrintInfo&) { return c.expandAll(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setExpandAll(v); }},
        {"includeNotes", [](const C& c, const kit::PrintInfo&) { return c.includeNotes(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setIncludeNotes(v); }},
        {"filterRowsByStatus", [](const C& c, const kit::PrintInfo&) { return c.filterRowsByStatus(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setFilterRowsByStatus(v); }},
        {"standardPrintHeadersAndFooters",
         [](const C& c, const kit::PrintInfo&) { return c.standardPrintHeadersAndFooters(); },
         [](C& c, kit::PrintInfo&, bool v) { c.setStandardPrintHeadersAndFooters(v); }},
        {"scaleDocumentToFitPageWidth", [](const C&, const kit::PrintInfo& p) { return scaleDocumentToFitPageWidth(p); },
         [](C&, kit::PrintInfo& p, bool v) { setScaleDocumentToFitPageWidth(p, v); }},
        {"hideHandles", [](const C&, const kit::PrintInfo& p) { return hideHandles(p); },
         [](C&, kit::PrintInfo& p, bool v) { setHideHandles(p, v); }},
        {"flattenRowIndentation", [](const C&, const kit::PrintInfo& p) { return flattenRowIndentation(p); },
         [](C&, kit::PrintInfo& p, bool v) { setFlattenRowIndentation(p, v); }},
        {"printAlternateRowColors", [](const C&, const kit::PrintInfo& p) { return printAlternateRowColors(p); },
         [](C&, kit::PrintInfo& p, bool v) { setPrintAlternateRowColors(p, v); }},
        {"printOtherBackgroundColors", [](const C&, const kit::PrintInfo& p) { return printOtherBackgroundColors(p); },
         [](C&, kit::PrintInfo& p, bool v) { setPrintOtherBackgroundColors(p, v); }},
    };
    return list;
}

} // namespace

// The print info is borrowed: it has to outlive the controller or be replaced through
// setRepresentedPrintInfo. The scene must be registered before loadView asks for it.
TLPrintingAccessoryController::TLPrintingAccessoryController(kit::PrintInfo* representedObject, bool hasSelectedRows)
    : m_printInfo(representedObject)
    , m_hasSelectedRows(hasSelectedRows) {
    registerScene();
    loadView();
}

// Deleting the view also removes its controls and their connections, whose handlers hold a pointer
// to this controller. If the view is already gone the pointer is null and the delete does nothing.
TLPrintingAccessoryController::~TLPrintingAccessoryController() {
    delete m_view.data();
}

// Builds the view with this controller as owner, connects each check box to its table entry and
// shows the current values.
void TLPrintingAccessoryController::loadView() {
    kit::SceneContext context;
    context.owner = this;
    m_view = kit::SceneRegistry::shared().loadSceneAs<QWidget*>(sceneName, context);
    if (!m_view)
        return;
    for (const Option& option : options()) {
        auto* box = m_view->findChild<QCheckBox*>(QString::fromLatin1(option.name));
        if (!box)
            continue;
        // Reacts to clicked rather than toggled: setChecked in refreshControls emits toggled as
        // well, which would write values back while they are being shown. The print info is
        // checked at each click because it can be replaced after loading.
        QObject::connect(box, &QCheckBox::clicked, [this, &option](bool on) {
            if (!m_printInfo)
                return;
            option.set(*this, *m_printInfo, on);
            changed();
        });
    }
    refreshControls();
}

// Brings every control in line with the print info. It only reads, so it can be called at any
// time, also before a view exists.
void TLPrintingAccessoryController::refreshControls() {
    if (!m_view)
        return;
    const bool enabled = m_printInfo != nullptr;
    for (const Option& option : options())
        if (auto* box = m_view->findChild<QCheckBox*>(QString::fromLatin1(option.name))) {
            // The enabled test comes first because the getters that take the print info directly
            // need one to dereference.
            box->setChecked(enabled && option.get(*this, *m_printInfo));
            box->setEnabled(enabled);
        }
    // Has to follow the loop, which enables every box. Printing the selection is offered only if
    // rows were selected when the controller was created.
    if (auto* box = m_view->findChild<QCheckBox*>(QStringLiteral("printSelectedRowsOnly")))
        box->setEnabled(enabled && m_hasSelectedRows);
    if (m_includeCheckedRadioButton) {
        m_includeCheckedRadioButton->setChecked(enabled && includeChecked());
        // Both buttons of a pair are set. Qt ignores setChecked(false) on the checked button of an
        // exclusive group, so it is checking the other one that moves the mark.
        if (auto* other = m_view->findChild<QRadioButton*>(QStringLiteral("includeUnchecked")))
            other->setChecked(enabled && !includeChecked());
    }
    if (m_includeNotesAsShownRadioButton) {
        m_includeNotesAsShownRadioButton->setChecked(enabled && includeNotesAsShownInDocument());
        if (auto* other = m_view->findChild<QRadioButton*>(QStringLiteral("includeAllNotes")))
            other->setChecked(enabled && !includeNotesAsShownInDocument());
    }
}

// Ends every user action. The setters do not call it, so code that uses them directly has to
// refresh the controls and the preview itself.
void TLPrintingAccessoryController::changed() {
    refreshControls();
    previewDidChange();
}

QWidget* TLPrintingAccessoryController::accessoryView() {
    return m_view;
}

QString TLPrintingAccessoryController::title() const {
    return kit::localized(QStringLiteral("Content"));
}

// Switches the tab to another print info and shows its values. Null clears and disables the check
// boxes; whether rows are selected stays as given at construction.
void TLPrintingAccessoryController::setRepresentedPrintInfo(kit::PrintInfo* printInfo) {
    m_printInfo = printInfo;
    refreshControls();
}

// Lists every option the setters below and the table can write. A control added for a new option
// needs its path here too.
QStringList TLPrintingAccessoryController::keyPathsForValuesAffectingPreview() const {
    return {QStringLiteral("representedObject.noteExpansion"),
            QStringLiteral("representedObject.includeNotes"),
            QStringLiteral("representedObject.printScope"),
            QStringLiteral("representedObject.columnHeaderPrintBehavior"),
            QStringLiteral("representedObject.itemExpansion"),
            QStringLiteral("representedObject.filterRowsByStatus"),
            QStringLiteral("representedObject.statusFilterMask"),
            QStringLiteral("representedObject.scaleDocumentToFitPageWidth"),
            QStringLiteral("representedObject.hideHandles"),
            QStringLiteral("representedObject.flattenRowIndentation"),
            QStringLiteral("representedObject.printAlternateRowColors"),
            QStringLiteral("representedObject.printOtherBackgroundColors"),
            QStringLiteral("representedObject.standardPrintHeadersAndFooters")};
}

// --- Derived properties

bool TLPrintingAccessoryController::includeNotes() const {
    // The leading :: reaches the print info function of the same name; without it the member hides
    // that function and the call does not compile. With no print info the answer is false.
    return m_printInfo && ::includeNotes(*m_printInfo);
}
void TLPrintingAccessoryController::setIncludeNotes(bool value) {
    if (m_printInfo)
        ::setIncludeNotes(*m_printInfo, value);
}
bool TLPrintingAccessoryController::includeNotesAsShownInDocument() const {
    // Expansion 0, also the value of an absent key, follows the document. Any other value shows as
    // "All notes expanded".
    return m_printInfo && noteExpansion(*m_printInfo) == 0;
}
void TLPrintingAccessoryController::setIncludeNotesAsShownInDocument(bool value) {
    if (m_printInfo)
        setNoteExpansion(*m_printInfo, value ? 0 : 1);
}
bool TLPrintingAccessoryController::printSelectedRowsOnly() const {
    // Only scope 1 limits printing to the selection; an absent key reads as 0 and prints all rows.
    return m_printInfo && printScope(*m_printInfo) == 1;
}
void TLPrintingAccessoryController::setPrintSelectedRowsOnly(bool value) {
    if (m_printInfo)
        setPrintScope(*m_printInfo, value ? 1 : 0);
}
bool TLPrintingAccessoryController::printColumnTitles() const {
    // The stored value runs the other way round: 0 prints the titles. An absent key therefore
    // shows the box as checked.
    return m_printInfo && columnHeaderPrintBehavior(*m_printInfo) == 0;
}
void TLPrintingAccessoryController::setPrintColumnTitles(bool value) {
    // Writing the option puts its key into the dictionary, so the user's choice takes precedence
    // over the value TLDocument::writePrintInfo would derive from the window.
    if (m_printInfo)
        setColumnHeaderPrintBehavior(*m_printInfo, value ? 0 : 1);
}
bool TLPrintingAccessoryController::expandAll() const {
    // Only 1 expands all rows. Clearing the box writes 0, the same value an absent key gives.
    return m_printInfo && itemExpansion(*m_printInfo) == 1;
}
void TLPrintingAccessoryController::setExpandAll(bool value) {
    if (m_printInfo)
        setItemExpansion(*m_printInfo, value ? 1 : 0);
}
bool TLPrintingAccessoryController::filterRowsByStatus() const {
    return m_printInfo && ::filterRowsByStatus(*m_printInfo);
}
void TLPrintingAccessoryController::setFilterRowsByStatus(bool value) {
    if (m_printInfo)
        ::setFilterRowsByStatus(*m_printInfo, value);
}
bool TLPrintingAccessoryController::includeChecked() const {
    // Exactly 2 means checked rows. An absent mask reads as 0 and so selects "Unchecked", just as
    // the written 8 does.
    return m_printInfo && statusFilterMask(*m_printInfo) == 2;
}
void TLPrintingAccessoryController::setIncludeChecked(bool value) {
    // Sets only which rows would be kept; the mask takes effect together with the separate
    // filterRowsByStatus option, which this leaves alone.
    if (m_printInfo)
        setStatusFilterMask(*m_printInfo, value ? 2 : 8);
}
bool TLPrintingAccessoryController::standardPrintHeadersAndFooters() const {
    return m_printInfo && ::standardPrintHeadersAndFooters(*m_printInfo);
}
void TLPrintingAccessoryController::setStandardPrintHeadersAndFooters(bool value) {
    if (m_printInfo)
        ::setStandardPrintHeadersAndFooters(*m_printInfo, value);
}

void TLPrintingAccessoryController::includeCheckedUnchecked(QAbstractButton* sender) {
    // The choice follows from which button was clicked: the stored "Checked" button gives true,
    // while the other button or a null sender gives false.
    setIncludeChecked(sender && sender == m_includeCheckedRadioButton);
    changed();
}

void TLPrintingAccessoryController::includeNotesRadioButtonClicked(QAbstractButton* sender) {
    // Works like the status pair: the stored button writes expansion 0, and the other button or a
    // null sender writes 1.
    setIncludeNotesAsShownInDocument(sender && sender == m_includeNotesAsShownRadioButton);
    changed();
}
