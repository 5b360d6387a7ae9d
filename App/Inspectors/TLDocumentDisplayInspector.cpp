/*
 * Shows and edits how an outline document looks: stripe, line and margin colours, column titles,
 * note span, level indentation, status column and theme. registerClass() supplies the scene that
 * builds the controls into the outlets, and awakeFromNib() wires them to action names which the
 * constructor has already tied to handlers. An action changes the outline, its base style or the
 * editor state, and redisplay() reads the values back into the controls, so the model stays the
 * only source of what is shown. When the outline or editor state is replaced, the didChange
 * methods attach new observations, and changes made elsewhere then reach redisplay() as well.
 */
#include "App/Inspectors/TLDocumentDisplayInspector.h"

#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLColumnEditorState.h"
#include "Frameworks/TLModel/TLEditorState.h"
#include "Frameworks/TLModel/TLModelConstants.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskStyle/VSStyle.h"
#include "Frameworks/VeskStyle/VSStyleContext.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// The mode number is also the pop-up item's tag: awakeFromNib() puts it on "Automatic",
// redisplay() selects by it and the tool tip is chosen by it, so the three must agree.
constexpr int AutomaticColumnHeaderMode = 2;

// One formatter both reads what is typed into the indentation box and writes what redisplay()
// shows there, so the two agree on fractions, with at most two digits after the decimal separator.
VFNumberFormatter& decimalFormatter() {
    // Made on first use and never deleted, so it stays usable until the process ends, whatever the
    // order in which statics are destroyed.
    static VFNumberFormatter* formatter = [] {
        auto* made = new VFNumberFormatter;
        made->setAllowsFloats(true);
        made->setMaximumFractionDigits(2);
        return made;
    }();
    return *formatter;
}

// A purpose without suggestions gives an empty list instead of an empty optional, so callers can
// hand the result straight to a pop-up.
QVariantList suggested(const char* purpose) {
    return suggestedColorsForPurpose(QString::fromUtf8(purpose), true).value_or(QVariantList());
}
} // namespace

// Ties action names to handlers. The strings must match those awakeFromNib() sets on the controls
// and menu items exactly, since the name is what joins a control to its handler.
TLDocumentDisplayInspector::TLDocumentDisplayInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLDocumentInspector(dictionary, registry) {
    addAction(QStringLiteral("takeColumnHeaderDisplayModeFrom:"),
              [this](QObject* sender) { takeColumnHeaderDisplayModeFrom(sender); });
    addAction(QStringLiteral("takeLevelIndentationSpacingFrom:"),
              [this](QObject* sender) { takeLevelIndentationSpacingFrom(sender); });
    // The segment's tag, not its position, carries the meaning: "Automatic" is the first segment
    // but has tag 1, and "Fixed" is the second with tag 0.
    addAction(QStringLiteral("takeAutothemingEnabledFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            setAutothemingEnabled(control->selectedTag() != 0);
    });
    addAction(QStringLiteral("invertColors:"), [this](QObject*) {
        if (!canEdit())
            return;
        outline()->invertColors();
        if (kit::UndoManager* manager = outline()->undoManager())
            setActionNameIfGrouped(*manager, kit::localized(QStringLiteral("Swap Palettes")));
        redisplay();
    });
    // The menu item's check mark is not set here; validateMenuItem() reads the setting from the
    // style context.
    addAction(QStringLiteral("_toggleAllowIndependentColors"), [this](QObject*) {
        if (!canEdit())
            return;
        outline()->toggleAllowIndependentColors();
        if (kit::UndoManager* manager = outline()->undoManager())
            setActionNameIfGrouped(*manager, TLOutline::localizedAllowAlternateColorCustomization());
    });
    // The menu opens at the button's lower left corner: the point (0, height) is in the button's
    // own coordinates and has to be mapped to the screen first.
    addAction(QStringLiteral("_showAppearanceMenu"), [this](QObject*) {
        if (kit::Button* button = m_outlets.dynamicThemeMenuButton)
            m_themeMenu->popUpContextMenu(button->mapToGlobal(QPoint(0, button->height())));
    });
    addAction(QStringLiteral("takeInlineNotesSpanDocumentFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            setTagForInlineNotesSpanDocument(control->selectedTag());
    });
    addAction(QStringLiteral("takeStatusColumnVisibleFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            setTagForStatusColumnVisible(control->selectedTag());
    });
    // No sender is given at registration; the handler compares the sender with the current outline
    // instead, so the observation stays valid when the inspector moves to another outline. The
    // test for a null sender comes first because a missing outline is null too and would otherwise
    // match. Other outline changes are ignored here, as only the status column's editor state has
    // to be looked up again.
    m_outlineChangeObservation = kit::NotificationCenter::defaultCenter().addObserver(
        TLOutlineDidChangeNotification, nullptr, [this](const kit::Notification& notification) {
            if (notification.object() && notification.object() == static_cast<const void*>(outline()) &&
                notification.userInfo().value(TLOutlineChangeOperationKey).toString() == TLOutlineChangeStatusColumn)
                updateStatusColumnEditorState();
        });
}

// The style context and the combo box both hold this object as listener, data source or target and
// may outlive it, so the ties are cut before the members go.
TLDocumentDisplayInspector::~TLDocumentDisplayInspector() {
    listenToStyleContext(nullptr);
    if (m_outlets.levelIndentationSpacingComboBox) {
        m_outlets.levelIndentationSpacingComboBox->setDataSource(nullptr);
        m_outlets.levelIndentationSpacingComboBox->setTarget(nullptr);
    }
}

// The work sits in the initialiser of a local static, so it runs once, on the first call; later
// calls do nothing.
void TLDocumentDisplayInspector::registerClass() {
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLDocumentDisplayInspector>(
            QStringLiteral("TLDocumentDisplayInspector"));
        // The builder runs for a scene's owner and fills that owner's outlets. An owner of another
        // type gets an empty result and no controls are made.
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLDocumentDisplayInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector);
            TLInspectorView* view = form.view;
            QGridLayout* grid = form.grid;
            int& row = form.row;
            // Puts a label and its control on one grid row. The row variable refers to the form's
            // own counter, so the increment after the control carries over to the next label.
            auto add = [&](const char* text, QWidget* control) {
                form.addLabel(text);
                // Colour pop-ups take the column's width, so the colour's name fits as far as the pane allows.
                if (qobject_cast<VUIColorWellPopUpButton*>(control))
                    grid->addWidget(control, row++, 1);
                else
                    grid->addWidget(control, row++, 1, Qt::AlignLeft);
            };
            // Builds a two-part control whose tags are given apart from the positions. For
            // "Show"/"Hide" the tags are 1 and 0, for "Column"/"All" 0 and 1, so code must select
            // and read by tag; a segment index would swap the meaning for some of these controls.
            auto yesNo = [&](const char* first, int firstTag, const char* second, int secondTag) {
                auto* control = new kit::SegmentedControl(view);
                control->setSegmentCount(2);
                control->setLabel(kit::localized(QString::fromUtf8(first)), 0);
                control->setTagForSegment(firstTag, 0);
                control->setLabel(kit::localized(QString::fromUtf8(second)), 1);
                control->setTagForSegment(secondTag, 1);
                return control;
            };
            o.alternateColorPopUpButton = new VUIColorWellPopUpButton(view);
            add("Row stripes:", o.alternateColorPopUpButton);
            o.horizontalGridColorPopUpButton = new VUIColorWellPopUpButton(view);
            add("Row lines:", o.horizontalGridColorPopUpButton);
            o.verticalGridColorPopUpButton = new VUIColorWellPopUpButton(view);
            add("Column lines:", o.verticalGridColorPopUpButton);
            o.marginColorPopUpButton = new VUIColorWellPopUpButton(view);
            add("Margins:", o.marginColorPopUpButton);
            o.columnHeaderDisplayModePopUpButton = new VUIPopUpButton(false, view);
            add("Column titles:", o.columnHeaderDisplayModePopUpButton);
            // Short texts: the pane has a fixed width; the tool tips say it in full.
            o.inlineNotesDisplayModeSegmentedCell = yesNo("Column", 0, "All", 1);
            add("Notes span:", o.inlineNotesDisplayModeSegmentedCell);
            o.levelIndentationSpacingComboBox = new kit::ComboBox(view);
            o.levelIndentationSpacingComboBox->setMinimumWidth(72);
            add("Indentation:", o.levelIndentationSpacingComboBox);
            o.statusColumnSegmentedControl = yesNo("Show", 1, "Hide", 0);
            add("Status:", o.statusColumnSegmentedControl);
            o.dynamicThemeEnabledSegmentedControl = yesNo("Automatic", 1, "Fixed", 0);
            add("Theme:", o.dynamicThemeEnabledSegmentedControl);
            // The pane is narrow: the theme's menu has a row of its own.
            o.dynamicThemeMenuButton = new kit::Button(kit::localized(QStringLiteral("Palettes\u2026")),
                                                       kit::Button::ButtonType::MomentaryPushIn, view);
            add("", o.dynamicThemeMenuButton);
            form.column->addStretch();
            // The cast decides the type stored in the std::any: std::any_cast matches the exact
            // type only, so a TLInspectorView pointer stored as such could not be read as a
            // QWidget pointer.
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// Only suggestions for the combo box list; takeLevelIndentationSpacingFrom() also accepts other
// numbers, such as 12.
const QStringList& TLDocumentDisplayInspector::levelIndentationChoices() {
    static const QStringList choices = {QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("16"),
                                        QStringLiteral("24")};
    return choices;
}
// Looked up on the first call and kept for the process, an empty result included. The returned
// reference therefore stays valid, which the table in awakeFromNib() relies on; the two lists
// below work the same way.
const QVariantList& TLDocumentDisplayInspector::suggestedAlternateRowColorsAndNames() {
    static const QVariantList colors = suggested("AlternateRows");
    return colors;
}
const QVariantList& TLDocumentDisplayInspector::suggestedMarginColorsAndNames() {
    static const QVariantList colors = suggested("Margin");
    return colors;
}
const QVariantList& TLDocumentDisplayInspector::suggestedGridColorsAndNames() {
    static const QVariantList colors = suggested("Grid");
    return colors;
}

// Only the automatic mode needs explaining; the other modes, and -1 for no editor state, give an
// empty string, which clears the tip left from an earlier mode.
QString TLDocumentDisplayInspector::toolTipForColumnHeaderDisplayMode(int mode) {
    if (mode == AutomaticColumnHeaderMode)
        return kit::localized(QStringLiteral("In automatic mode, if there is only one column then its header is hidden"));
    return {};
}

// Connects the built controls to this inspector and fills them for the first time. One outlet
// stands for the whole scene: without the stripe colour pop-up nothing is wired, and with it the
// other outlets are used unchecked, so the scene has to set them together.
void TLDocumentDisplayInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.alternateColorPopUpButton)
        return;
    using Setter = void (TLOutline::*)(const QColor&);
    // The four colour pop-ups differ only in these values, so one loop can set them up; the setter
    // is a member pointer called on whichever outline is current when a colour is chosen.
    struct ColorRow {
        VUIColorWellPopUpButton* popUp;
        const QVariantList& colors;
        Setter setter;
        const char* toolTip;
    };
    const ColorRow colors[] = {
        {o.alternateColorPopUpButton, suggestedAlternateRowColorsAndNames(), &TLOutline::setAlternateColor,
         "Alternate row color"},
        {o.horizontalGridColorPopUpButton, suggestedGridColorsAndNames(), &TLOutline::setHorizontalGridColor,
         "Horizontal grid color"},
        {o.verticalGridColorPopUpButton, suggestedGridColorsAndNames(), &TLOutline::setVerticalGridColor,
         "Vertical grid color"},
        {o.marginColorPopUpButton, suggestedMarginColorsAndNames(), &TLOutline::setMarginColor, "Margin color"},
    };
    for (const ColorRow& color : colors) {
        color.popUp->setAvailableColorsAndNames(color.colors);
        color.popUp->setToolTip(kit::localized(QString::fromUtf8(color.toolTip)));
        // Copied out of the row because the handler runs long after this local table is gone; a
        // captured reference to the row would dangle.
        const Setter setter = color.setter;
        // When several colours arrive at once only the last is applied, and an empty choice leaves
        // the outline as it is.
        color.popUp->setColorsChosenHandler([this, setter](const QList<QColor>& chosen) {
            if (!canEdit() || chosen.isEmpty())
                return;
            (outline()->*setter)(chosen.last());
            if (kit::UndoManager* manager = outline()->undoManager())
                setActionNameIfGrouped(*manager, kit::localized(QStringLiteral("Change Color")));
            redisplay();
        });
    }

    kit::ComboBox* box = o.levelIndentationSpacingComboBox;
    // The list entries come from the data source methods below. The destructor takes back both
    // this link and the target.
    box->setDataSource(this);
    box->setUsesDataSource(true);
    box->setTarget(this);
    box->setAction(QStringLiteral("takeLevelIndentationSpacingFrom:"));

    // The theme: automatic colours, and a menu of the palette commands, which go along the responder chain.
    o.dynamicThemeEnabledSegmentedControl->setTarget(this);
    o.dynamicThemeEnabledSegmentedControl->setAction(QStringLiteral("takeAutothemingEnabledFrom:"));
    // The qualified call sets one tip for the whole control. The segmented control's own
    // setToolTip takes a segment index as well, as used for the notes control below.
    o.dynamicThemeEnabledSegmentedControl->QWidget::setToolTip(
        kit::localized(QStringLiteral("Follow the light or dark appearance automatically")));
    m_themeMenu = std::make_unique<kit::Menu>();
    // The palette commands are the inspector's; the new theme is the document window's.
    m_allowIndependentAppearancesMenuItem = m_themeMenu->addItem(TLOutline::localizedAllowAlternateColorCustomization(),
                                                                 QStringLiteral("_toggleAllowIndependentColors"));
    // The pointer to this item is kept so that validateMenuItem() can recognise it by address; the
    // item belongs to the theme menu.
    m_allowIndependentAppearancesMenuItem->setTarget(this);
    m_themeMenu->addSeparatorItem();
    m_themeMenu->addItem(kit::localized(QStringLiteral("Swap Palettes")), QStringLiteral("invertColors:"))
        ->setTarget(this);
    // No target is set on this item, unlike its neighbours, so the command is left to the
    // responder chain.
    m_themeMenu->addItem(kit::localized(QStringLiteral("Apply a New Theme...")),
                         QStringLiteral("chooseTemplateThemeForDocument:"));
    o.dynamicThemeMenuButton->setToolTip(kit::localized(QStringLiteral("Theme")));
    o.dynamicThemeMenuButton->setTarget(this);
    o.dynamicThemeMenuButton->setAction(QStringLiteral("_showAppearanceMenu"));

    VUIPopUpButton* header = o.columnHeaderDisplayModePopUpButton;
    header->removeAllItems();
    // The tags are the mode numbers themselves: takeColumnHeaderDisplayModeFrom() passes the
    // chosen item's tag on as the mode, so the order of the items can change but not their tags.
    header->addItemWithTitle(kit::localized(QStringLiteral("Show")))->setTag(0);
    header->addItemWithTitle(kit::localized(QStringLiteral("Hide")))->setTag(1);
    header->addItemWithTitle(kit::localized(QStringLiteral("Automatic")))->setTag(AutomaticColumnHeaderMode);
    header->setTarget(this);
    header->setAction(QStringLiteral("takeColumnHeaderDisplayModeFrom:"));

    o.inlineNotesDisplayModeSegmentedCell->setToolTip(kit::localized(QStringLiteral("Inline notes wrap with the outline column")), 0);
    o.inlineNotesDisplayModeSegmentedCell->setToolTip(kit::localized(QStringLiteral("Inline notes span the width of the document")), 1);
    o.inlineNotesDisplayModeSegmentedCell->setTarget(this);
    o.inlineNotesDisplayModeSegmentedCell->setAction(QStringLiteral("takeInlineNotesSpanDocumentFrom:"));
    o.statusColumnSegmentedControl->QWidget::setToolTip(kit::localized(QStringLiteral("Show the status column?")));
    o.statusColumnSegmentedControl->setTarget(this);
    o.statusColumnSegmentedControl->setAction(QStringLiteral("takeStatusColumnVisibleFrom:"));
    redisplay();
}

// --- Properties

int TLDocumentDisplayInspector::columnHeaderDisplayMode() const {
    // -1 means no editor state. No item has that tag, so redisplay() leaves the pop-up's text
    // blank.
    return editorState() ? editorState()->columnHeaderDisplayMode() : -1;
}

// Records how to take back a change of the editor state and names the undo action. The undo step
// calls the same setter again, which records the opposite step in its turn, and so gives redo.
// Without an undo manager the change stands but is not recorded.
void TLDocumentDisplayInspector::registerEditorStateUndo(const QString& actionName, std::function<void()> undo) {
    kit::UndoManager* manager = editorState() ? editorState()->undoManager() : nullptr;
    if (!manager)
        return;
    manager->registerUndo(editorState(), std::move(undo));
    setActionNameIfGrouped(*manager, kit::localized(actionName));
}

void TLDocumentDisplayInspector::setColumnHeaderDisplayMode(int mode) {
    TLEditorState* state = editorState();
    // Setting the present mode again stops here, so it leaves no undo step that would change
    // nothing.
    if (!state || state->columnHeaderDisplayMode() == mode)
        return;
    // The old mode must be read before the new one is stored. Going from 0 to 2 keeps 0 for undo;
    // undoing calls this method with 0, which then keeps 2.
    const int old = state->columnHeaderDisplayMode();
    state->setColumnHeaderDisplayMode(mode);
    registerEditorStateUndo(QStringLiteral("Change Column Header Display Mode"),
                            [this, old] { setColumnHeaderDisplayMode(old); });
    redisplay();
}

bool TLDocumentDisplayInspector::inlineNotesSpanDocument() const {
    return editorState() && editorState()->inlineNotesSpanDocument();
}

void TLDocumentDisplayInspector::setInlineNotesSpanDocument(bool spans) {
    TLEditorState* state = editorState();
    if (!state || state->inlineNotesSpanDocument() == spans)
        return;
    state->setInlineNotesSpanDocument(spans);
    // The early return above guarantees that the value really changed, so the old value is simply
    // the opposite of the new one.
    registerEditorStateUndo(QStringLiteral("Change Note Wrapping Mode"),
                            [this, spans] { setInlineNotesSpanDocument(!spans); });
    redisplay();
}

// Without a book the tag is -1, which matches neither segment, and redisplay() then clears the
// selection rather than showing a false "Column".
int TLDocumentDisplayInspector::tagForInlineNotesSpanDocument() const {
    return book() ? (inlineNotesSpanDocument() ? 1 : 0) : -1;
}

void TLDocumentDisplayInspector::setTagForInlineNotesSpanDocument(int tag) {
    // The condition holds for every tag but -1, which stands for no selection and leaves the
    // setting alone.
    if (tag >= 0 || tag < -1)
        setInlineNotesSpanDocument(tag != 0);
}

// An invalid value means there is no outline or no base style to ask; redisplay() shows an invalid
// value as an empty box.
QVariant TLDocumentDisplayInspector::levelIndentationSpacing() const {
    if (!outline() || !outline()->baseStyle())
        return {};
    return outline()->baseStyle()->valueForAttribute(TLLayoutStyles::itemChildIndentation());
}

// The outline is used right after canEdit(), so canEdit() must be false when there is no outline.
// An invalid spacing, which is what an emptied box sends, is passed on to the style as it is.
void TLDocumentDisplayInspector::setLevelIndentationSpacing(const QVariant& spacing) {
    if (!canEdit() || !outline()->baseStyle())
        return;
    outline()->baseStyle()->setValue(spacing, TLLayoutStyles::itemChildIndentation(), true);
}

// The column's own editor state is asked first: if it says hidden, the answer is no. Otherwise the
// editor state decides for the outline's base schema, and without an editor state or outline the
// column counts as not visible.
bool TLDocumentDisplayInspector::statusColumnVisible() const {
    if (m_statusColumnEditorState && m_statusColumnEditorState->hidden())
        return false;
    return editorState() && outline() && editorState()->isStatusColumnVisibleInSchema(outline()->baseSchema());
}

void TLDocumentDisplayInspector::setStatusColumnVisible(bool visible) {
    if (!editorState() || !outline())
        return;
    editorState()->setStatusColumnVisible(visible, outline()->baseSchema());
    redisplay();
}

int TLDocumentDisplayInspector::tagForStatusColumnVisible() const {
    return book() ? (statusColumnVisible() ? 1 : 0) : -1;
}

void TLDocumentDisplayInspector::setTagForStatusColumnVisible(int tag) {
    if (tag != -1)
        setStatusColumnVisible(tag != 0);
}

// --- Actions

void TLDocumentDisplayInspector::takeColumnHeaderDisplayModeFrom(QObject* sender) {
    // A pop-up passes its selected item's tag. Any other sender passes its "tag" property, and one
    // without that property reads as 0, the mode of "Show".
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender)) {
        if (kit::MenuItem* item = popUp->selectedItem())
            setColumnHeaderDisplayMode(item->tag());
    } else if (sender) {
        setColumnHeaderDisplayMode(sender->property("tag").toInt());
    }
}

void TLDocumentDisplayInspector::takeLevelIndentationSpacingFrom(QObject* sender) {
    auto* box = qobject_cast<kit::ComboBox*>(sender);
    if (!box)
        return;
    const QString text = box->stringValue();
    // An empty or blank box clears the spacing, while text that is no number changes nothing.
    if (text.trimmed().isEmpty()) {
        setLevelIndentationSpacing({});
    } else {
        if (const std::optional<double> number = decimalFormatter().numberForString(text))
            setLevelIndentationSpacing(*number);
    }
    // Runs in each of these cases, so text that was refused is replaced by the spacing in force
    // and accepted text appears in the formatter's form.
    redisplay();
}

bool TLDocumentDisplayInspector::autothemingEnabled() const {
    return outline() && outline()->isAutothemingEnabled();
}

// Besides the switch, the outline is told whether the pane looks dark now.
void TLDocumentDisplayInspector::setAutothemingEnabled(bool enabled) {
    if (!canEdit())
        return;
    QWidget* shown = view();
    // Lightness runs from 0 to 255, so the middle divides the two: a window colour of lightness 40
    // counts as dark, one of 230 as light. Without a view the appearance counts as light.
    const bool dark = shown && shown->palette().color(QPalette::Window).lightness() < 128;
    outline()->setAutothemingEnabled(enabled, dark);
    if (kit::UndoManager* manager = outline()->undoManager())
        setActionNameIfGrouped(*manager, kit::localized(QStringLiteral("Change Theme")));
    redisplay();
}

// Refreshes the check mark of the independent colours item from the current style context; with no
// outline or context it is off. Other items pass through unchanged, and the result is true for
// each, so none is disabled here.
bool TLDocumentDisplayInspector::validateMenuItem(kit::MenuItem& item) {
    if (&item == m_allowIndependentAppearancesMenuItem) {
        const auto context = outline() ? outline()->styleContext() : nullptr;
        item.setState(context && context->allowSettingIndependentAppearanceColors() ? kit::ControlState::On
                                                                                    : kit::ControlState::Off);
    }
    return true;
}

// The box asks these data source methods for its list. A box other than the indentation one is a
// programming error: it is recorded with a backtrace and answered with an empty result.
int TLDocumentDisplayInspector::numberOfItemsInComboBox(kit::ComboBox& comboBox) {
    if (&comboBox != m_outlets.levelIndentationSpacingComboBox) {
        VBRecordBacktrace("NOTREACHED");
        return 0;
    }
    return int(levelIndentationChoices().size());
}

QVariant TLDocumentDisplayInspector::comboBoxObjectValueForItemAtIndex(kit::ComboBox& comboBox, int index) {
    if (&comboBox != m_outlets.levelIndentationSpacingComboBox || index < 0 ||
        index >= levelIndentationChoices().size()) {
        VBRecordBacktrace("NOTREACHED");
        return QString();
    }
    return levelIndentationChoices().at(index);
}

// The match is on the exact text: "16" gives 2, while "12" or "16.0" gives -1, meaning the text is
// not among the suggestions.
int TLDocumentDisplayInspector::comboBoxIndexOfItemWithStringValue(kit::ComboBox& comboBox, const QString& string) {
    if (&comboBox != m_outlets.levelIndentationSpacingComboBox) {
        VBRecordBacktrace("NOTREACHED");
        return -1;
    }
    return int(levelIndentationChoices().indexOf(string));
}

// --- Following the document

void TLDocumentDisplayInspector::didChangeBook() {
    observeModel();
}

void TLDocumentDisplayInspector::didChangeOutline() {
    // Done first because the state kept for the status column belongs to the former outline or
    // editor state; this call also ends in redisplay(), so the new values show.
    updateStatusColumnEditorState();
    observeModel();
}

void TLDocumentDisplayInspector::didChangeEditorState() {
    updateStatusColumnEditorState();
    observeModel();
}

// Looks up the editor state of the current status column again, or drops it when the outline or
// editor state is missing. It redisplays in either case, since statusColumnVisible() depends on
// the result.
void TLDocumentDisplayInspector::updateStatusColumnEditorState() {
    if (!outline() || !editorState()) {
        m_statusColumnEditorState = nullptr;
    } else {
        TLColumnEditorState* state = editorState()->editorStateForColumn(outline()->baseSchema()->statusColumn());
        if (state != m_statusColumnEditorState)
            m_statusColumnEditorState = state;
    }
    redisplay();
}

// Changes made elsewhere (undo included) show at once.
void TLDocumentDisplayInspector::observeModel() {
    // Earlier observations go first; otherwise objects no longer shown would still trigger a
    // refresh, and unchanged ones would be observed twice.
    m_observations.clear();
    auto refresh = [this](const kit::KeyValueChange&) { redisplay(); };
    if (TLEditorState* state = editorState())
        for (const char* key : {"columnHeaderDisplayMode", "inlineNotesSpanDocument", "statusColumnVisible"})
            m_observations.push_back(kit::observe(state, QString::fromUtf8(key), {}, refresh));
    if (TLOutline* current = outline())
        for (const char* key : {"alternateColor", "horizontalGridColor", "verticalGridColor", "marginColor",
                                "isAutothemingEnabled", "isEditable"})
            m_observations.push_back(kit::observe(current, QString::fromUtf8(key), {}, refresh));
    listenToStyleContext(outline() ? outline()->styleContext() : nullptr);
}

// Moves this listener from the former style context to the given one; null only removes it. The
// former context is held weakly, so it is not kept alive from here, and one that is already gone
// needs no removal. The same context again returns early, which avoids adding the listener twice.
void TLDocumentDisplayInspector::listenToStyleContext(const std::shared_ptr<VSStyleContext>& context) {
    const std::shared_ptr<VSStyleContext> previous = m_styleContext.lock();
    if (previous == context)
        return;
    if (previous)
        previous->removeListener(this);
    m_styleContext = context;
    if (context)
        context->addListener(this);
}

// Changes to other styles in the same context are ignored, as the indentation shown is read from
// the base style.
void TLDocumentDisplayInspector::styleDidChange(VSStyle* style, const VSStyleChange&) {
    if (outline() && style == outline()->baseStyle().get())
        redisplay();
}

// Copies the model's present values into the controls. It does nothing before the scene is built,
// so the didChange methods may call it early. The flag makes a nested call return at once, should
// setting a control lead back here, and it must be cleared on each way out after it is set.
void TLDocumentDisplayInspector::redisplay() {
    Outlets& o = m_outlets;
    if (m_redisplaying || !o.alternateColorPopUpButton)
        return;
    m_redisplaying = true;
    // One answer enables or disables all ten controls, so a document that cannot be edited still
    // shows its values.
    const bool editable = canEdit();
    TLOutline* current = outline();
    o.alternateColorPopUpButton->setSelectedColor(current ? current->alternateColor() : QColor());
    o.horizontalGridColorPopUpButton->setSelectedColor(current ? current->horizontalGridColor() : QColor());
    o.verticalGridColorPopUpButton->setSelectedColor(current ? current->verticalGridColor() : QColor());
    o.marginColorPopUpButton->setSelectedColor(current ? current->marginColor() : QColor());
    for (QWidget* control : {static_cast<QWidget*>(o.alternateColorPopUpButton.data()),
                             static_cast<QWidget*>(o.horizontalGridColorPopUpButton.data()),
                             static_cast<QWidget*>(o.verticalGridColorPopUpButton.data()),
                             static_cast<QWidget*>(o.marginColorPopUpButton.data()),
                             static_cast<QWidget*>(o.levelIndentationSpacingComboBox.data()),
                             static_cast<QWidget*>(o.columnHeaderDisplayModePopUpButton.data()),
                             static_cast<QWidget*>(o.inlineNotesDisplayModeSegmentedCell.data()),
                             static_cast<QWidget*>(o.statusColumnSegmentedControl.data()),
                             static_cast<QWidget*>(o.dynamicThemeEnabledSegmentedControl.data()),
                             static_cast<QWidget*>(o.dynamicThemeMenuButton.data())})
        control->setEnabled(editable);

    const int mode = columnHeaderDisplayMode();
    // The selection fails for a mode without an item, such as -1; blanking the text then keeps the
    // title of the previous document's mode from staying on screen.
    if (!o.columnHeaderDisplayModePopUpButton->selectItemWithTag(mode))
        o.columnHeaderDisplayModePopUpButton->setText(QString());
    o.columnHeaderDisplayModePopUpButton->setToolTip(toolTipForColumnHeaderDisplayMode(mode));

    // Where no segment has the tag, as with -1 when there is no book, the selection is cleared so
    // that neither choice appears to be in force. The status control below is treated alike.
    if (!o.inlineNotesDisplayModeSegmentedCell->selectSegmentWithTag(tagForInlineNotesSpanDocument()))
        o.inlineNotesDisplayModeSegmentedCell->setSelectedSegment(-1);
    if (!o.statusColumnSegmentedControl->selectSegmentWithTag(tagForStatusColumnVisible()))
        o.statusColumnSegmentedControl->setSelectedSegment(-1);

    const QVariant spacing = levelIndentationSpacing();
    o.levelIndentationSpacingComboBox->setStringValue(
        spacing.isValid() ? decimalFormatter().stringForNumber(spacing.toDouble()) : QString());
    // No fallback is needed here: autothemingEnabled() is false without an outline, so the tag is
    // either 1 or 0 and both segments exist.
    o.dynamicThemeEnabledSegmentedControl->selectSegmentWithTag(autothemingEnabled() ? 1 : 0);
    m_redisplaying = false;
}
