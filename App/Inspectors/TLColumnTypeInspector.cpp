/*
 * Lets the user see and change one outline column's value type, summary, width and type-specific
 * format. Inspected objects are reduced to a single table column and a window controller, and
 * redisplay then copies the model's state into the controls. User actions go the other way: they
 * check that the column is editable where the model is concerned, write to the model or the view,
 * and usually finish with another redisplay. The scene has to be registered before it can be
 * loaded, and the controls are filled and connected only once the outlets exist. Type or format
 * changes made elsewhere come back through the outline observer.
 */
#include "App/Inspectors/TLColumnTypeInspector.h"

#include "App/Content/ContentTreeController.h"
#include "App/Content/TLContentViewController.h"
#include "App/Content/TableColumn.h"
#include "App/Inspectors/TLDateEditor.h"
#include "App/Inspectors/TLEnumerationEditor.h"
#include "App/Inspectors/TLNumberEditor.h"
#include "App/Inspectors/TLEnumerationOutlineView.h"
#include "App/Inspectors/TLInspectorView.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLDataTypes/TLNumberFormatter.h"
#include "Frameworks/TLDataTypes/TLSummary.h"
#include "Frameworks/TLDataTypes/TLTimeSpanFormatter.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLEnumeration.h"
#include "Frameworks/TLModel/TLEnumerationMember.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLView/TLOutlineView.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Alert.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/TextField.h"
#include "Platform/Kit/Window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>


namespace {
// Gives null for an object that is not a table column, so callers can run it over a mixed list and
// just test the result.
TableColumn* tableColumnOf(const std::any& object) {
    return VIObjectAs<TableColumn, TLTableColumn>(object);
}
} // namespace

// The action names, trailing colon included, must match the strings given to setAction when the
// scene is built in registerClass; the pop-ups reach these handlers by name alone. The enumeration
// editor is made here, before any scene exists, because redisplay and the destructor use it
// without a null check.
TLColumnTypeInspector::TLColumnTypeInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VIInspectorSection(dictionary, registry), m_enumerationEditor(std::make_unique<TLEnumerationEditor>()) {
    addAction(QStringLiteral("changeColumnType:"), [this](QObject* sender) { changeColumnType(sender); });
    addAction(QStringLiteral("changeSummaryType:"), [this](QObject* sender) { changeSummaryType(sender); });
    addAction(QStringLiteral("changeNumberFormat:"), [this](QObject* sender) { changeNumberFormat(sender); });
    addAction(QStringLiteral("changeDurationType:"), [this](QObject* sender) { changeDurationType(sender); });
    addAction(QStringLiteral("takeDateStyleFrom:"), [this](QObject* sender) { takeDateStyleFrom(sender); });
    addAction(QStringLiteral("takeTimeStyleFrom:"), [this](QObject* sender) { takeTimeStyleFrom(sender); });
    addAction(QStringLiteral("takeDateFormatterFrom:"), [this](QObject* sender) { takeDateFormatterFrom(sender); });
    addAction(QStringLiteral("takeDateLocaleFrom:"), [this](QObject* sender) { takeDateLocaleFrom(sender); });
    exampleDate(); // made once, when the class is first used
}

// The outline keeps this object in its observer list, so it is detached first; otherwise a later
// change would call into a destroyed inspector.
TLColumnTypeInspector::~TLColumnTypeInspector() {
    observeOutline(nullptr);
    m_enumerationEditor->invalidate();
}

// Keeps this object registered with at most one outline. Asking for the same outline again changes
// nothing, so inspecting another column of that outline does not add a second registration. Null
// just stops the observing.
void TLColumnTypeInspector::observeOutline(TLOutline* outline) {
    if (outline == m_observedOutline)
        return;
    if (m_observedOutline)
        m_observedOutline->removeObserver(this);
    m_observedOutline = outline;
    if (m_observedOutline)
        m_observedOutline->addObserver(this);
}

// Reacts only once a change is complete and only to the type or formatter of the inspected column.
// The test that change.column is set matters when no single column is inspected: column() is then
// null, and two nulls would otherwise count as a match.
void TLColumnTypeInspector::outlineDidChange(const TLOutlineChange& change) {
    if (change.kind == TLOutlineChange::Kind::ColumnChanging && !change.isBefore && change.column &&
        change.column == column() && (change.key == TLColumnTypeBinding || change.key == TLColumnFormatterBinding))
        redisplay();
}

void TLColumnTypeInspector::registerClass() {
    // The initialiser of a local static runs once, so repeated calls to registerClass do not
    // register the class or the scenes again.
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLColumnTypeInspector>(
            QStringLiteral("TLColumnTypeInspector"));
        TLDateEditor::registerScene();
        TLNumberEditor::registerScene();
        // The builder runs each time the scene is loaded and fills the outlets of the inspector
        // that owns it. Except for the view itself, widgets get a parent inside the view and so
        // are destroyed with it.
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLColumnTypeInspector>();
            // An owner of another class has no outlets to fill, so an empty result is returned
            // instead of a view.
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            auto* view = new TLInspectorView;
            view->setController(inspector);
            auto* stack = new QVBoxLayout(view);
            stack->setContentsMargins(10, 4, 10, 8);
            auto* form = new QFormLayout;
            o.columnTypePopup = new kit::PopUpButton(false, view);
            o.columnTypePopup->setAction(QStringLiteral("changeColumnType:"));
            o.columnTypePopup->setTarget(inspector);
            form->addRow(kit::localized(QStringLiteral("Type:")), o.columnTypePopup);
            o.summaryTypePopup = new kit::PopUpButton(false, view);
            o.summaryTypePopup->setAction(QStringLiteral("changeSummaryType:"));
            o.summaryTypePopup->setTarget(inspector);
            form->addRow(kit::localized(QStringLiteral("Summary:")), o.summaryTypePopup);
            auto* widthBox = new QWidget(view);
            auto* widthLine = new QHBoxLayout(widthBox);
            widthLine->setContentsMargins(0, 0, 0, 0);
            // The width field, its button and the checkbox below get no action name; awakeFromNib
            // connects their Qt signals directly.
            o.columnWidthTextField = new kit::TextField(QString(), widthBox);
            o.columnWidthTextField->setFixedWidth(64);
            o.columnWidthTextField->setAlignment(Qt::AlignRight);
            o.computeWidthButton = new QPushButton(kit::localized(QStringLiteral("Size to Fit")), widthBox);
            widthLine->addWidget(o.columnWidthTextField);
            widthLine->addWidget(o.computeWidthButton);
            widthLine->addStretch();
            form->addRow(kit::localized(QStringLiteral("Width:")), widthBox);
            o.autosizeColumnCheckbox = new QCheckBox(kit::localized(QStringLiteral("Size automatically")), view);
            form->addRow(QString(), o.autosizeColumnCheckbox);
            stack->addLayout(form);

            // The blocks that depend on the column type are all built now but start hidden, and a
            // hidden widget takes no room in the layout. redisplay later shows the block that fits
            // the type.
            o.numberControls = new QWidget(view);
            auto* numberForm = new QFormLayout(o.numberControls);
            numberForm->setContentsMargins(0, 0, 0, 0);
            o.numberPopup = new kit::PopUpButton(false, o.numberControls);
            o.numberPopup->setAction(QStringLiteral("changeNumberFormat:"));
            o.numberPopup->setTarget(inspector);
            numberForm->addRow(kit::localized(QStringLiteral("Format:")), o.numberPopup);
            o.numberControls->setVisible(false);
            stack->addWidget(o.numberControls);

            o.dateControls = new QWidget(view);
            auto* dateForm = new QFormLayout(o.dateControls);
            dateForm->setContentsMargins(0, 0, 0, 0);
            o.datePopup = new kit::PopUpButton(true, o.dateControls);
            o.datePopup->setTarget(inspector);
            // A long example must not widen the pane.
            o.datePopup->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            dateForm->addRow(kit::localized(QStringLiteral("Format:")), o.datePopup);
            o.dateLocalePopup = new kit::PopUpButton(false, o.dateControls);
            o.dateLocalePopup->setAction(QStringLiteral("takeDateLocaleFrom:"));
            o.dateLocalePopup->setTarget(inspector);
            o.dateLocalePopup->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            dateForm->addRow(kit::localized(QStringLiteral("Locale:")), o.dateLocalePopup);
            o.dateControls->setVisible(false);
            stack->addWidget(o.dateControls);

            o.durationControls = new QWidget(view);
            auto* durationForm = new QFormLayout(o.durationControls);
            durationForm->setContentsMargins(0, 0, 0, 0);
            o.durationPopup = new kit::PopUpButton(false, o.durationControls);
            // The tags equal the item positions, and both are used: fillDurationControls selects
            // by index 0, 1 or 2, while changeDurationType reads the tag. Reordering the entries
            // means changing both methods.
            o.durationPopup->addItemWithTitle(kit::localized(QStringLiteral("Standard Work Time")))->setTag(0);
            o.durationPopup->addItemWithTitle(kit::localized(QStringLiteral("Standard Calendar Time")))->setTag(1);
            o.durationPopup->addItemWithTitle(kit::localized(QStringLiteral("Custom")))->setTag(2);
            o.durationPopup->setAction(QStringLiteral("changeDurationType:"));
            o.durationPopup->setTarget(inspector);
            durationForm->addRow(kit::localized(QStringLiteral("Durations:")), o.durationPopup);
            // The pairs hold the addresses of the outlets, so the loop stores each new field in
            // the inspector itself and not in a local copy.
            for (auto [title, field] : {std::pair{"Hours per day:", &o.hoursPerDayTextField},
                                        std::pair{"Hours per week:", &o.hoursPerWeekTextField},
                                        std::pair{"Hours per month:", &o.hoursPerMonthTextField}}) {
                *field = new kit::TextField(QString(), o.durationControls);
                (*field)->setFixedWidth(64);
                (*field)->setAlignment(Qt::AlignRight);
                durationForm->addRow(kit::localized(QString::fromUtf8(title)), *field);
            }
            o.verboseSwitch = new QCheckBox(kit::localized(QStringLiteral("Verbose")), o.durationControls);
            durationForm->addRow(QString(), o.verboseSwitch);
            o.durationControls->setVisible(false);
            stack->addWidget(o.durationControls);

            o.enumerationControls = new QWidget(view);
            auto* enumStack = new QVBoxLayout(o.enumerationControls);
            enumStack->setContentsMargins(0, 0, 0, 0);
            enumStack->addWidget(new QLabel(kit::localized(QStringLiteral("Pop-up list values:")), o.enumerationControls));
            o.enumerationList = new TLEnumerationOutlineView(o.enumerationControls);
            o.enumerationList->setMinimumHeight(120);
            enumStack->addWidget(o.enumerationList);
            auto* buttons = new QHBoxLayout;
            o.addValueButton = new QPushButton(QStringLiteral("+"), o.enumerationControls);
            o.removeValueButton = new QPushButton(QStringLiteral("−"), o.enumerationControls);
            buttons->addWidget(o.addValueButton);
            buttons->addWidget(o.removeValueButton);
            buttons->addStretch();
            enumStack->addLayout(buttons);
            o.enumerationControls->setVisible(false);
            stack->addWidget(o.enumerationControls);
            // std::any remembers the exact static type put into it. The cast makes that type
            // QWidget*, so a reader asking for QWidget* finds it; a stored TLInspectorView* would
            // not match.
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// Needs the outlets set by the scene builder; without the type pop-up it does nothing. It adds
// items and connections, so it is meant to run once for each loaded scene.
void TLColumnTypeInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.columnTypePopup)
        return;
    QList<const TLColumnType*> types = TLColumnType::columnTypes();
    // The list is a local copy, sorted by display name for the menu only. Each item carries the
    // type pointer itself, which redisplay compares and changeColumnType reads back, so the order
    // of the entries has no meaning elsewhere.
    std::sort(types.begin(), types.end(),
              [](const TLColumnType* a, const TLColumnType* b) { return a->compareByDisplayName(b) < 0; });
    for (const TLColumnType* type : types)
        o.columnTypePopup->addItemWithTitle(type->displayName())
            ->setRepresentedObject(QVariant::fromValue(type));
    rebuildNumberFormatPopUp();
    // Text that fails validation is never applied, and the redisplay that follows puts the
    // column's real width back: typing "abc" over 120 ends with 120 again. setText does not emit
    // editingFinished, so that refresh cannot start another round.
    QObject::connect(o.columnWidthTextField, &QLineEdit::editingFinished, o.columnWidthTextField, [this] {
        const QString text = m_outlets.columnWidthTextField->text();
        if (validateColumnWidth(text, nullptr))
            setColumnWidth(text.toDouble());
        redisplay();
    });
    // The three hour fields share one handler, because changeDurationFormatter rebuilds the
    // formatter from all of them whichever was edited.
    for (kit::TextField* field : {o.hoursPerDayTextField.data(), o.hoursPerWeekTextField.data(),
                                  o.hoursPerMonthTextField.data()})
        QObject::connect(field, &QLineEdit::editingFinished, field, [this] { changeDurationFormatter(); });
    // The clicked signal comes from the user and not from setChecked. With toggled, the setChecked
    // calls made during redisplay would write to the model or editor state and start another
    // redisplay.
    QObject::connect(o.verboseSwitch, &QCheckBox::clicked, o.verboseSwitch, [this] { changeDurationFormatter(); });
    QObject::connect(o.autosizeColumnCheckbox, &QCheckBox::clicked, o.autosizeColumnCheckbox,
                     [this](bool checked) { setAutosizingEnabled(checked); });
    QObject::connect(o.computeWidthButton, &QPushButton::clicked, o.computeWidthButton, [this] { computeWidthNow(); });
    QObject::connect(o.addValueButton, &QPushButton::clicked, o.addValueButton, [this] { addEnumerationValue(); });
    QObject::connect(o.removeValueButton, &QPushButton::clicked, o.removeValueButton,
                     [this] { deleteSelectedEnumerationValues(); });
    // The list is attached before the first redisplay, since that call already hands the editor
    // its enumeration.
    m_enumerationEditor->setOutlineView(o.enumerationList);
    redisplay();
}

// --- Inspection

bool TLColumnTypeInspector::canInspectOutline(const TLOutline* outline,
                                              const QList<std::any>& interestingObjects) const {
    // One column among the objects is enough to offer the section, but inspectObjects needs
    // exactly one to work on. With two different columns selected the section can therefore appear
    // with no column to edit.
    const bool hasColumn = std::any_of(interestingObjects.begin(), interestingObjects.end(),
                                       [](const std::any& object) { return tableColumnOf(object) != nullptr; });
    return hasColumn && outline && outline->supportedFeatures() &&
           outline->supportedFeatures()->supportsColumnInspector();
}

VIObjectPredicate TLColumnTypeInspector::inspectedObjectsPredicate() const {
    // Built on first use and shared by all inspectors, which is possible because the tests capture
    // no instance. Outlines, editor states and window controllers pass on their class alone; a
    // column passes only if its model leads through the schema to an outline that supports the
    // column inspector. Any missing link in that chain rejects it.
    static const VIObjectPredicate predicate =
        orPredicate({isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<TLEditorState>(),
                     isKindOfClassPredicate<TLWindowController>(), [](const std::any& object) {
                         TableColumn* column = tableColumnOf(object);
                         TLColumn* model = column ? column->column() : nullptr;
                         TLOutline* outline = model && model->schema() ? model->schema()->outline() : nullptr;
                         return outline && outline->supportedFeatures() &&
                                outline->supportedFeatures()->supportsColumnInspector();
                     }});
    return predicate;
}

// Starts afresh on each call, so no column or window from the previous selection remains. If
// several window controllers are given, the last one is kept.
void TLColumnTypeInspector::inspectObjects(const QList<std::any>& objects) {
    VIInspectorSection::inspectObjects(objects);
    QList<TableColumn*> columns;
    m_windowController = nullptr;
    for (const std::any& object : objects) {
        // A column listed twice is counted once, so [A, A] still inspects A, whereas [A, B] leaves
        // no column.
        if (TableColumn* column = tableColumnOf(object); column && !columns.contains(column))
            columns.append(column);
        if (auto* controller = VIObjectAs<TLWindowController>(object))
            m_windowController = controller;
    }
    m_tableColumn = columns.size() == 1 ? columns.first() : nullptr;
    TLColumn* model = column();
    // Must follow the assignment of m_tableColumn, from which column() gets the model. With no
    // column the observer is removed.
    observeOutline(model && model->schema() ? model->schema()->outline() : nullptr);
    redisplay();
}

// Null unless exactly one table column is inspected. Handlers that find a model here can therefore
// rely on m_tableColumn being set too.
TLColumn* TLColumnTypeInspector::column() const {
    return m_tableColumn ? m_tableColumn->column() : nullptr;
}

// The note column is refused outright. Otherwise the outline must be editable and must support
// columns that are not rich text; a column without a schema or outline counts as read-only. The
// action handlers repeat this test because disabling the controls is only the visible half of the
// rule.
bool TLColumnTypeInspector::isEditable() const {
    TLColumn* model = column();
    if (!model || model->isNoteColumn())
        return false;
    TLOutline* outline = model->schema() ? model->schema()->outline() : nullptr;
    return outline && outline->isEditable() && outline->supportedFeatures() &&
           outline->supportedFeatures()->supportsNonRichTextColumns();
}

// --- Redisplay

void TLColumnTypeInspector::redisplay() {
    // Rebuilds what is shown from the model instead of patching single controls, so it also undoes
    // a choice that was refused. It can be called before the scene is loaded, when there are no
    // outlets and nothing to do.
    Outlets& o = m_outlets;
    if (!o.columnTypePopup)
        return;
    TLColumn* model = column();
    const TLColumnType* type = model ? model->type() : nullptr;
    const bool isEnumeration = type && type->identifier() == TLEnumerationColumnTypeIdentifier;
    o.enumerationControls->setVisible(isEnumeration);
    const bool isNumber = type && type->identifier() == TLNumberColumnTypeIdentifier;
    o.numberControls->setVisible(isNumber);
    if (isNumber)
        setFormatPopup();
    // Dates are recognised by value class, while enumerations, numbers and durations go by type
    // identifier. A different type whose values are dates would thus get the same controls.
    const bool isDate = type && type->valueClass() == TLValueClass::Date;
    o.dateControls->setVisible(isDate);
    if (isDate) {
        updateDatePopupTitle();
        rebuildLocalePopup();
        rebuildDateFormatPopUp();
    }
    const bool isDuration = type && type->identifier() == TLDurationColumnTypeIdentifier;
    o.durationControls->setVisible(isDuration);
    if (isDuration)
        fillDurationControls();
    // Null is passed for other types and for no column, so the editor does not go on working with
    // the enumeration of a column inspected earlier.
    m_enumerationEditor->setEnumeration(isEnumeration && model ? model->enumeration() : nullptr);

    // The valid summaries depend on the value class, so the menu is made anew each time. "None"
    // stays at index 0 and carries no represented object.
    o.summaryTypePopup->removeAllItems();
    o.summaryTypePopup->addItemWithTitle(kit::localized(QStringLiteral("None")));
    if (type)
        for (TLSummary::Kind kind : TLSummary::validSummariesForValueClass(type->valueClass()))
            o.summaryTypePopup->addItemWithTitle(TLSummary::humanReadableName(kind))
                ->setRepresentedObject(int(kind));
    const std::shared_ptr<TLSummary> summary = m_tableColumn ? m_tableColumn->summary() : nullptr;
    // Selecting "None" first covers a column without a summary and one whose summary is not in the
    // list. The search starts at 1 because the empty object of "None" converts to 0 and could be
    // mistaken for a summary kind with the value 0.
    o.summaryTypePopup->selectItemAtIndex(0);
    for (int i = 1; summary && i < o.summaryTypePopup->numberOfItems(); ++i)
        if (o.summaryTypePopup->itemAtIndex(i)->representedObject().toInt() == int(summary->kind()))
            o.summaryTypePopup->selectItemAtIndex(i);

    // The width is shown in whole units, rounded to the nearest: 119.6 appears as 120. Without a
    // column the field is empty.
    o.columnWidthTextField->setText(m_tableColumn ? QString::number(qRound(m_tableColumn->width())) : QString());
    // Types are matched by pointer. With no column the type is null, no entry matches and the old
    // selection stays, but the controls are disabled below.
    for (int i = 0; i < o.columnTypePopup->numberOfItems(); ++i)
        if (o.columnTypePopup->itemAtIndex(i)->representedObject().value<const TLColumnType*>() == type)
            o.columnTypePopup->selectItemAtIndex(i);
    setControlsEnabled(isEditable());
    // Linux has no split-view full screen: only plain full screen keeps the outline column's size fixed.
    const kit::Window* window = m_windowController ? m_windowController->window() : nullptr;
    const bool fullScreen = window && window->isFullScreen();
    // Comes after the general enabling so that these narrower conditions decide: the checkbox
    // needs an editable outline column in a window that is not full screen.
    o.autosizeColumnCheckbox->setEnabled(isEditable() && model && model->isOutlineColumn() && !fullScreen);
    o.autosizeColumnCheckbox->setChecked(autosizingEnabled());
}

// The setting lives in the window's editor state, not in the column, so the answer is the same
// whichever column is inspected, and false without a window.
bool TLColumnTypeInspector::autosizingEnabled() const {
    return m_windowController && m_windowController->editorState() &&
           m_windowController->editorState()->outlineColumnShouldAutosize();
}

void TLColumnTypeInspector::setAutosizingEnabled(bool enabled) {
    if (!m_windowController || !m_windowController->editorState())
        return;
    m_windowController->editorState()->setOutlineColumnShouldAutosize(enabled);
    // As the Autosize command does: the view fills from the editor state when it sizes itself; spanning the
    // width directly would report a finished column resize, which turns autosizing off again.
    if (m_windowController->outlineView())
        m_windowController->outlineView()->sizeToFit();
    redisplay();
}

// Fills the menu with example numbers, each written in the format it stands for, and keeps the
// formatter in the item. An unchanged list returns early and leaves the menu and its selection
// alone.
void TLColumnTypeInspector::rebuildNumberFormatPopUp() {
    kit::PopUpButton* popUp = m_outlets.numberPopup;
    const auto list = TLNumberFormatter::standardNumberFormattersAndExampleNumbers();
    if (!popUp || !list || list == m_previousFormattersAndExampleNumbers)
        return;
    m_previousFormattersAndExampleNumbers = list;
    popUp->removeAllItems();
    for (const auto& [formatter, example] : *list)
        popUp->addItemWithTitle(formatter->stringForObjectValue(example))
            ->setRepresentedObject(QVariant::fromValue(TLFormatterPtr(formatter)));
    // Clearing the menu also removed the selection and a possible "Custom" entry, so both are
    // worked out again for the current column.
    if (column())
        setFormatPopup();
}

// Selects the standard entry equivalent to the column's format, or adds a "Custom" entry at the
// top when there is none.
void TLColumnTypeInspector::setFormatPopup() {
    kit::PopUpButton* popUp = m_outlets.numberPopup;
    TLColumn* model = column();
    if (!popUp || !model)
        return;
    // Tag -1 marks the "Custom" entry left by an earlier call. Once it is removed from index 0 its
    // separator has moved up to index 0, so the same index is tested again. Without this step each
    // refresh could add another pair.
    if (const int custom = popUp->menu()->indexOfItemWithTag(-1); custom >= 0) {
        popUp->menu()->removeItemAtIndex(custom);
        if (custom < popUp->numberOfItems() && popUp->itemAtIndex(custom)->isSeparatorItem())
            popUp->menu()->removeItemAtIndex(custom);
    }
    // Equivalence is asked of the column and not tested by pointer, because changeNumberFormat
    // gives the column a copy of the menu's formatter.
    for (int i = 0; i < popUp->numberOfItems(); ++i)
        if (model->isFormatterEquivalentToFormatter(popUp->itemAtIndex(i)->representedObject())) {
            popUp->selectItemAtIndex(i);
            return;
        }
    // A column without a formatter shows numbers in the plain decimal style.
    TLFormatterPtr formatter = model->formatterObject();
    if (!formatter)
        formatter = std::make_shared<TLNumberFormatter>();
    const QString example = model->type() && model->type()->valueClass() == TLValueClass::Number
                                ? formatter->stringForObjectValue(1234.56)
                                : QStringLiteral("???");
    auto* item = new kit::MenuItem(kit::localizedFormat(QStringLiteral("Custom (%@)"), {example}));
    item->setTag(-1);
    // This is the column's formatter as stored, not the fallback used for the title. For a column
    // without one it stays empty, and changeNumberFormat takes that as the sign to open the number
    // editor.
    item->setRepresentedObject(model->formatter());
    popUp->menu()->insertItem(item, 0);
    popUp->menu()->insertItem(kit::MenuItem::separatorItem(), 1);
    popUp->selectItemAtIndex(0);
}

// The sender may be the pop-up, whose selected item is used, or a menu item itself. Any other
// sender gives no item and is ignored.
void TLColumnTypeInspector::changeNumberFormat(QObject* sender) {
    auto* popUp = qobject_cast<kit::PopUpButton*>(sender);
    kit::MenuItem* item = popUp ? popUp->selectedItem() : qobject_cast<kit::MenuItem*>(sender);
    TLColumn* model = column();
    if (!item || !model || !isEditable())
        return;
    const TLFormatterPtr chosen = item->representedObject().value<TLFormatterPtr>();
    if (!chosen) {
        // The custom entry of a column without a formatter: a format of the user's own.
        numberEditor()->displayPanel(this);
        return;
    }
    // The menu keeps its formatter for later use, so the column gets a copy. The currency change
    // below then affects this column and not the menu entry.
    TLFormatterPtr copy = chosen->copy();
    // The currency code comes from the default locale in its ISO form, for example USD under
    // en_US, so it follows the user's settings at the moment of choosing.
    if (auto* number = dynamic_cast<TLNumberFormatter*>(copy.get()); number && number->standardFormatterTag() == 5)
        number->setCurrencyCode(QLocale().currencySymbol(QLocale::CurrencyIsoCode));
    setColumnFormatter(copy);
}

// Loaded on first use and kept for later calls. A failed load throws instead of returning null, so
// callers may use the result unchecked.
TLNumberEditor* TLColumnTypeInspector::numberEditor() {
    if (!m_numberEditor) {
        m_numberEditor = TLNumberEditor::load();
        if (!m_numberEditor)
            throw std::invalid_argument("Could not load TLNumberEditor");
    }
    return m_numberEditor.get();
}

// The common last step for number and duration formats. It does not test isEditable, so callers
// must have done that. The undo action is named after the change has been made, and a column
// without an undo manager simply gets no name.
void TLColumnTypeInspector::setColumnFormatter(const TLFormatterPtr& formatter) {
    TLColumn* model = column();
    if (!model)
        return;
    model->setFormatter(QVariant::fromValue(formatter));
    if (kit::UndoManager* undo = model->undoManager())
        setActionNameIfGrouped(*undo, kit::localized(QStringLiteral("Column Format Change")));
    redisplay();
}

void TLColumnTypeInspector::fillDurationControls() {
    Outlets& o = m_outlets;
    // A missing formatter or one of another kind is replaced by a default one for display only;
    // the column is not changed by looking at it.
    auto formatter = std::dynamic_pointer_cast<TLTimeSpanFormatter>(column() ? column()->formatterObject() : nullptr);
    if (!formatter)
        formatter = std::make_shared<TLTimeSpanFormatter>();
    // Whole hours: fractions are cut off.
    o.hoursPerDayTextField->setText(QString::number(int(formatter->hoursPerDay())));
    o.hoursPerWeekTextField->setText(QString::number(int(formatter->hoursPerWeek())));
    o.hoursPerMonthTextField->setText(QString::number(int(formatter->hoursPerMonth())));
    o.verboseSwitch->setChecked(formatter->shouldUseVerboseFormat());
    // Work time is tested before calendar time, and hours that fit neither select "Custom" at
    // index 2.
    o.durationPopup->selectItemAtIndex(formatter->isStandardWorkTime() ? 0 : formatter->isStandardCalendarTime() ? 1 : 2);
}

void TLColumnTypeInspector::changeDurationType(QObject* sender) {
    auto* popUp = qobject_cast<kit::PopUpButton*>(sender);
    kit::MenuItem* item = popUp ? popUp->selectedItem() : qobject_cast<kit::MenuItem*>(sender);
    TLColumn* model = column();
    // "Custom" has tag 2 and sets nothing by itself; a custom format comes from editing the hour
    // fields. The redisplay moves the pop-up back to the entry that describes the present
    // formatter.
    if (!item || !model || !isEditable() || (item->tag() != 0 && item->tag() != 1)) {
        redisplay();
        return;
    }
    auto current = std::dynamic_pointer_cast<TLTimeSpanFormatter>(model->formatterObject());
    // Choosing the standard already in use stops here, so it neither replaces the formatter nor
    // adds an undo step.
    if (current && (item->tag() == 0 ? current->isStandardWorkTime() : current->isStandardCalendarTime()))
        return;
    auto formatter = std::make_shared<TLTimeSpanFormatter>();
    // A new formatter replaces the old one whole, so the verbose setting has to be carried over
    // from the switch.
    formatter->setUseVerboseFormat(m_outlets.verboseSwitch->isChecked());
    if (item->tag() == 0)
        formatter->setStandardWorkTime();
    else
        formatter->setStandardCalendarTime();
    setColumnFormatter(formatter);
}

// Builds a complete formatter from the switch and all three fields, so an edit to one value keeps
// what the others show. The redisplay at the end then finds which duration entry fits: editing a
// standard set of hours can turn the pop-up to "Custom", and restoring them turns it back.
void TLColumnTypeInspector::changeDurationFormatter() {
    Outlets& o = m_outlets;
    if (!column() || !isEditable())
        return;
    auto formatter = std::make_shared<TLTimeSpanFormatter>();
    formatter->setUseVerboseFormat(o.verboseSwitch->isChecked());
    formatter->setHoursPerDay(float(o.hoursPerDayTextField->text().toInt()));
    formatter->setHoursPerWeek(float(o.hoursPerWeekTextField->text().toInt()));
    formatter->setHoursPerMonth(float(o.hoursPerMonthTextField->text().toInt()));
    setColumnFormatter(formatter);
}

// --- Actions

void TLColumnTypeInspector::changeColumnType(QObject* sender) {
    // Choosing the type the column already has ends here, before any editing is committed or a
    // question asked.
    kit::MenuItem* item = qobject_cast<kit::MenuItem*>(sender);
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        item = popUp->selectedItem();
    const auto* type = item ? item->representedObject().value<const TLColumnType*>() : nullptr;
    TLColumn* model = column();
    if (!type || !model || !m_windowController || !isEditable() || type == model->type())
        return;
    // Text still being typed is written to the model first, so that both the emptiness test and
    // the conversion see it.
    if (TLOutlineView* view = m_windowController->outlineView())
        view->commitEditing();
    // The conversion may run much later, when the sheet is answered. QPointer turns null if the
    // window controller is destroyed meanwhile, and convert then does nothing.
    QPointer<TLWindowController> controller = m_windowController;
    TLTableColumn* viewColumn = m_tableColumn;
    auto convert = [controller, model, type, viewColumn] {
        if (!controller || !controller->tlContentViewController())
            return;
        controller->tlContentViewController()->changeColumnTypeForModelColumns(type, {model});
        // The column is selected again after the conversion, through the table column remembered
        // before the question was asked.
        if (TLOutlineView* view = controller->outlineView())
            view->selectColumn(viewColumn, false);
    };
    TLOutline* outline = model->schema() ? model->schema()->outline() : nullptr;
    // Without an outline or a root item there are no values to lose, so that counts as empty as
    // well. Otherwise the root answers for all its descendants in this column.
    const bool empty = !outline || !outline->rootItem() || outline->rootItem()->recursiveIsEmptyEnoughToDeleteInColumn(model);
    // No question is asked when the column is empty or when the new type holds text storage
    // values; the warning about deleted data is kept for the remaining conversions.
    if (empty || type->valuesInheritFromClass(TLValueClass::TextStorage)) {
        convert();
        redisplay();
        return;
    }
    auto alert = kit::Alert::make();
    alert->setAlertStyle(kit::AlertStyle::Warning);
    alert->setMessageText(kit::localizedFormat(QStringLiteral("Convert column from %@ to %@?"),
                                               {model->type() ? model->type()->displayName() : QString(),
                                                type->displayName()}));
    alert->setInformativeText(kit::localized(
        QStringLiteral("Data that cannot be displayed using the new column type may be deleted. Undo can restore the data.")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Convert Column")));
    alert->addButtonWithTitle(kit::localized(QStringLiteral("Cancel")));
    // The method returns while the sheet is still open, so the work goes on in this callback. The
    // redisplay is needed after a cancel too: the pop-up already shows the type the user picked
    // and has to go back to the column's real one.
    alert->beginSheetModalForWindow(m_windowController->window(), [this, alert, convert](int response) {
        // Only the explicit answer converts: a sheet stopped any other way leaves the column.
        if (response == kit::ModalResponse::AlertFirstButton)
            convert();
        redisplay();
    });
}

void TLColumnTypeInspector::changeSummaryType(QObject* sender) {
    auto* popUp = qobject_cast<kit::PopUpButton*>(sender);
    kit::MenuItem* item = popUp ? popUp->selectedItem() : qobject_cast<kit::MenuItem*>(sender);
    TLColumn* model = column();
    if (!item || !model || !isEditable())
        return;
    // The represented object is the summary kind as an int, or empty for "None". The table column
    // needs no test of its own, because column() can give a model only when it is set.
    TLContentViewController::setSummaryClassForTableColumns(item->representedObject(), {m_tableColumn},
                                                            model->undoManager());
    redisplay();
}

bool TLColumnTypeInspector::validateColumnWidth(const QString& text, kit::Error* error) const {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    if (ok)
        return true;
    kit::Error::assign(error, kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::KeyValueValidation,
                                               kit::localized(QStringLiteral("Can’t set column width to nothing."))));
    return false;
}

void TLColumnTypeInspector::setColumnWidth(double width) {
    if (!m_tableColumn)
        return;
    m_tableColumn->setWidth(width);
    // The width is read back from the column and not taken from the argument, so the editor state
    // records what the column really accepted.
    if (TLColumnEditorState* state = m_tableColumn->editorState())
        state->setWidth(m_tableColumn->width());
    const kit::Window* window = m_windowController ? m_windowController->window() : nullptr;
    // A width typed for the outline column turns autosizing off, and must do so before sizeToFit
    // below, which would otherwise fill the width again and discard the number. In full screen the
    // setting is left as it was.
    if (TLColumn* model = column(); model && model->isOutlineColumn() && m_windowController &&
                                    m_windowController->editorState() && !(window && window->isFullScreen()))
        m_windowController->editorState()->setOutlineColumnShouldAutosize(false);
    if (m_windowController && m_windowController->outlineView())
        m_windowController->outlineView()->sizeToFit();
}

// The fitting is left to the content tree controller, and the redisplay then brings the new width
// into the text field. Without a column or an open content view there is nothing to measure, so it
// returns.
void TLColumnTypeInspector::computeWidthNow() {
    if (!m_tableColumn || !m_windowController || !m_windowController->tlContentViewController())
        return;
    if (ContentTreeController* tree = m_windowController->tlContentViewController()->treeController())
        tree->resizeColumnToFit(m_tableColumn);
    redisplay();
}

void TLColumnTypeInspector::addEnumerationValue() {
    // The button is connected straight to this method, so the editable test is made here again
    // before the enumeration is changed.
    if (isEditable())
        m_enumerationEditor->addNewValue();
}

void TLColumnTypeInspector::deleteSelectedEnumerationValues() {
    // The list decides which members go, from its own selection; this method only adds the
    // editable test and the check that the scene has supplied a list.
    if (isEditable() && m_outlets.enumerationList)
        m_outlets.enumerationList->deleteSelection();
}
