/*
 * Builds and drives the form that edits how rows look: gutter colour, numbering, handles, spacing,
 * page breaks and child indentation. The registered scene factory creates the widgets and stores
 * them in the outlets, awakeFromNib then gives them ranges, tags and handlers, and redisplay fills
 * them from the inspected item styles. An edit travels the other way: a handler or named action
 * calls a list setter, which stores the last entry in the item styles, names the undo action and
 * redisplays. Getters return lists over those styles, and more than one entry is treated as a
 * mixed selection.
 */
#include "App/Inspectors/TLRowInspector.h"

#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLDataTypes/TLTextStorage.h"
#include "Frameworks/TLModel/TLColumn.h"
#include "Frameworks/TLModel/TLColumnType.h"
#include "Frameworks/TLModel/TLHeading.h"
#include "Frameworks/TLModel/TLItem.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/TLModel/TLSchema.h"
#include "Frameworks/TLViewTypes/TLLayoutStyles.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskBase/VBLoadActions.h"
#include "Frameworks/VeskFoundation/VFController.h"
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskInspector/VIInspectorController.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Kit/Stepper.h"
#include "Platform/Kit/TextField.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

namespace {
const QString RowNumberingPlaceholder = QStringLiteral("<row numbering>");

// The class follows the program's status through the shared controller.
const bool g_statusObserverRegistered = VBRegisterLoadAction(
    "TLRowInspector", [] { VFController::sharedController().addStatusObserver(QStringLiteral("TLRowInspector")); });

// Prefers the heading's sample as menu text and falls back to its localized name when the sample
// is empty.
QString headingTitle(const TLHeading& heading) {
    const QString sample = heading.sampleString();
    return sample.isEmpty() ? heading.localizedName() : sample;
}

// The letter stands where the row number would go, so a pair of "(" and ")" is listed as "(a)".
QString pairTitle(const RowHeadingPrefixSuffixPair& pair) {
    return pair.prefix() + QLatin1Char('a') + pair.suffix();
}

// Wraps one number in the list form the setters take. The value is narrowed to float precision
// first, so 0.1 is passed on as roughly 0.1000000015 while 0.5 stays exact.
QVariantList floats(double value) {
    return {QVariant(double(float(value)))};
}
} // namespace

// A numeric field with its stepper and formatter.
struct TLRowInspector::NumericField {
    const VSStyleAttribute* attribute = nullptr;
    // Both widgets are tracked weakly, because the widget tree owns them and may go before this
    // record does. Code that runs later tests them first.
    QPointer<kit::TextField> field;
    QPointer<kit::Stepper> stepper;
    std::unique_ptr<VFNumberFormatter> formatter;
    // Both functions capture the inspector itself, so a record must not outlive the inspector that
    // holds it.
    std::function<QVariantList()> get;
    std::function<void(const QVariantList&)> set;
};

TLRowInspector::TLRowInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLStyleInspector(dictionary, registry) {
    (void)g_statusObserverRegistered;
    // These names are the link between controls and code: they must match, letter for letter, the
    // strings passed to setAction, to the menu items and to the comparisons in validateMenuItem.
    addAction(QStringLiteral("takeRowHeadingTypeFrom:"), [this](QObject* sender) { takeRowHeadingTypeFrom(sender); });
    addAction(QStringLiteral("takeRowHeadingPrefixSuffixPairFrom:"),
              [this](QObject* sender) { takeRowHeadingPrefixSuffixPairFrom(sender); });
    // The item's tag is what gets stored, so the order of the menu entries can change without
    // altering saved values. A popup with nothing selected is ignored.
    addAction(QStringLiteral("takeHandleDrawingModeFrom:"), [this](QObject* sender) {
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender); popUp && popUp->selectedItem())
            setHandleDrawingModes({popUp->selectedItem()->tag()});
    });
    // Yes carries tag 1 and No tag 0, so a tag above zero means true. The indent control below
    // uses the same rule.
    addAction(QStringLiteral("takePageBreakSettingFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            setPageBreakSettings({control->selectedTag() > 0});
    });
    addAction(QStringLiteral("takeChildIndentSettingFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            setChildIndentSettings({control->selectedTag() > 0});
    });
}

// Defaulted here and not in the header because destroying the owned NumericField records needs
// their full definition, which exists only in this source file.
TLRowInspector::~TLRowInspector() = default;

// --- The interface ---

void TLRowInspector::registerClass() {
    // Initialising a function-level static makes the registration run once, however often
    // registerClass is called.
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLRowInspector>(QStringLiteral("TLRowInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            // The scene can only be built for an inspector of this class, since the widgets are
            // stored in its outlets. Another owner gets an empty result.
            auto* inspector = context.ownerAs<TLRowInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector, true);
            TLInspectorView* view = form.view;
            QWidget* controls = form.gridParent;
            o.controlsView = controls;
            QGridLayout* grid = form.grid;
            // Taken by reference, so each row++ below also advances the form's own counter.
            int& row = form.row;
            auto label = [&](const char* text) { o.labels.append(form.addLabel(text)); };
            // Adds a label and, in column 1, a box holding a right-aligned field with its stepper.
            // The outlet references are filled here, but range, formatter and handlers come later
            // in awakeFromNib.
            auto numeric = [&](const char* text, QPointer<kit::TextField>& field, QPointer<kit::Stepper>& stepper) {
                label(text);
                auto* box = new QWidget(controls);
                auto* line = new QHBoxLayout(box);
                line->setContentsMargins(0, 0, 0, 0);
                field = new kit::TextField(QString(), box);
                field->setFixedWidth(64);
                field->setAlignment(Qt::AlignRight);
                stepper = new kit::Stepper(box);
                line->addWidget(field);
                line->addWidget(stepper);
                line->addStretch();
                grid->addWidget(box, row++, 1);
            };
            // Adds a two-segment control in which Yes has tag 1 and No has tag 0. Redisplay and
            // the actions work with these tags, not with segment positions, so Yes can stand first
            // and still mean 1.
            auto yesNo = [&](const char* text, QPointer<kit::SegmentedControl>& control) {
                label(text);
                control = new kit::SegmentedControl(controls);
                control->setSegmentCount(2);
                control->setLabel(kit::localized(QStringLiteral("Yes")), 0);
                control->setTagForSegment(1, 0);
                control->setLabel(kit::localized(QStringLiteral("No")), 1);
                control->setTagForSegment(0, 1);
                grid->addWidget(control, row++, 1, Qt::AlignLeft);
            };

            label("Gutter:");
            o.gutterColorPopUpButton = new VUIColorWellPopUpButton(controls);
            grid->addWidget(o.gutterColorPopUpButton, row++, 1);
            label("Numbering:");
            o.rowHeadingPopUpButton = new VUIPopUpButton(true, controls);
            grid->addWidget(o.rowHeadingPopUpButton, row++, 1);
            // The row for free-form numbering: a prefix field, a fixed "1" in the number's place
            // and a suffix field.
            auto* custom = new QWidget(controls);
            auto* customLine = new QHBoxLayout(custom);
            customLine->setContentsMargins(0, 0, 0, 0);
            o.rowHeadingPrefixTextField = new kit::TextField(QString(), custom);
            o.rowHeadingPrefixTextField->setPlaceholderString(kit::localized(QStringLiteral("Prefix")));
            o.rowHeadingSuffixTextField = new kit::TextField(QString(), custom);
            o.rowHeadingSuffixTextField->setPlaceholderString(kit::localized(QStringLiteral("Suffix")));
            customLine->addWidget(o.rowHeadingPrefixTextField);
            customLine->addWidget(new QLabel(QStringLiteral("1"), custom));
            customLine->addWidget(o.rowHeadingSuffixTextField);
            // Starts hidden. It appears when Other is chosen or when newly inspected styles hold a
            // pair outside the standard ones.
            custom->setVisible(false);
            o.customNumberingView = custom;
            grid->addWidget(custom, row++, 1);
            label("Handles:");
            o.handleDrawingModePopUpButton = new kit::PopUpButton(false, controls);
            grid->addWidget(o.handleDrawingModePopUpButton, row++, 1);
            numeric("Row padding:", o.rowPaddingField, o.rowPaddingStepper);
            numeric("Above note:", o.noteSpacingField, o.noteSpacingStepper);
            numeric("Above children:", o.childPreAdjustmentField, o.childPreAdjustmentStepper);
            numeric("Below children:", o.childPostAdjustmentField, o.childPostAdjustmentStepper);
            yesNo("Start a new page:", o.pageBreakSegmentedControl);
            yesNo("Indent children:", o.childIndentSegmentedControl);
            // The cast matters because std::any remembers the exact static type: without it the
            // result would hold a TLInspectorView pointer, and an any_cast to QWidget* would fail.
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// Makes a formatter that clamps typed numbers to the attribute's own range and precision, so the
// limits are defined with the attribute and not repeated in the form.
std::unique_ptr<VFNumberFormatter> TLRowInspector::numberFormatterForAttribute(const VSStyleAttribute* attribute) {
    auto formatter = std::make_unique<VFNumberFormatter>();
    formatter->setAllowsFloats(true);
    formatter->setClampsToRange(true);
    formatter->setClampsToPrecision(true);
    // Integer attributes get no decimals, others up to two.
    const bool integral = attribute->valueType() == VSStyleAttribute::ValueType::Integer;
    formatter->setMaximumFractionDigits(integral ? 0 : 2);
    const VSStyleAttribute::Extent extent = attribute->valueExtent();
    // A length of zero is taken as no limit. Otherwise the range runs from start to start plus
    // length: start 2 and length 10 give 2 to 12.
    if (extent.length > 0) {
        formatter->setMinimum(extent.start);
        formatter->setMaximum(extent.start + extent.length);
    }
    return formatter;
}

// Connects the widgets made by the scene factory. It has to run after the factory, as it uses the
// outlets without testing each one.
void TLRowInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    // The container stands for the whole form: if it is absent, the other outlets are not filled
    // either.
    if (!o.controlsView)
        return;
    o.gutterColorPopUpButton->setAvailableColorsAndNames(suggestedGutterColorsAndNames());
    o.gutterColorPopUpButton->setToolTip(kit::localized(QStringLiteral("Gutter color")));
    // Converts the chosen colours to variants for the shared setter, which stores the last of
    // them.
    o.gutterColorPopUpButton->setColorsChosenHandler([this](const QList<QColor>& colors) {
        QVariantList values;
        for (const QColor& color : colors)
            values.append(color);
        setGutterColors(values);
    });

    kit::PopUpButton* handles = o.handleDrawingModePopUpButton.data();
    handles->removeAllItems();
    // The tags are the stored mode numbers and do not follow the menu order: On Hover is second
    // but has tag 2, Never is third with tag 1. Selecting by index would therefore pick the wrong
    // mode.
    handles->addItemWithTitle(kit::localized(QStringLiteral("Always")))->setTag(0);
    handles->addItemWithTitle(kit::localized(QStringLiteral("On Hover")))->setTag(2);
    handles->addItemWithTitle(kit::localized(QStringLiteral("Never")))->setTag(1);
    handles->setTarget(this);
    handles->setAction(QStringLiteral("takeHandleDrawingModeFrom:"));

    struct FieldDefinition {
        const VSStyleAttribute* attribute;
        kit::TextField* field;
        kit::Stepper* stepper;
        const char* toolTip;
        bool childSpacing;
        std::function<QVariantList()> get;
        std::function<void(const QVariantList&)> set;
    };
    // One entry per numeric setting, pairing an attribute with its widgets and with the getter and
    // setter for that same attribute. A new number field needs an entry here as well as its
    // widgets in the scene.
    const FieldDefinition definitions[] = {
        {TLLayoutStyles::rowPadding(), o.rowPaddingField, o.rowPaddingStepper,
         "Amount of space to leave between a row and its siblings", false, [this] { return rowPaddings(); },
         [this](const QVariantList& v) { setRowPaddings(v); }},
        {TLLayoutStyles::itemToNoteSpace(), o.noteSpacingField, o.noteSpacingStepper,
         "Amount of space to leave between a row and its note (if it has a note)", false,
         [this] { return noteSpacings(); }, [this](const QVariantList& v) { setNoteSpacings(v); }},
        {TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute(), o.childPreAdjustmentField, o.childPreAdjustmentStepper,
         "Amount of space to leave before the first child row", true, [this] { return childPreAdjustments(); },
         [this](const QVariantList& v) { setChildPreAdjustments(v); }},
        {TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), o.childPostAdjustmentField,
         o.childPostAdjustmentStepper, "Amount of space to leave after the last child row", true,
         [this] { return childPostAdjustments(); }, [this](const QVariantList& v) { setChildPostAdjustments(v); }},
    };
    for (const FieldDefinition& entry : definitions) {
        auto numeric = std::make_unique<NumericField>();
        numeric->attribute = entry.attribute;
        numeric->field = entry.field;
        numeric->stepper = entry.stepper;
        numeric->formatter = numberFormatterForAttribute(entry.attribute);
        numeric->get = entry.get;
        numeric->set = entry.set;
        const QString toolTip = kit::localized(QString::fromUtf8(entry.toolTip));
        entry.field->setToolTip(toolTip);
        entry.stepper->setToolTip(toolTip);
        const VSStyleAttribute::Extent extent = entry.attribute->valueExtent();
        // Gives the stepper the same limits as the formatter, because its values go straight to
        // the setter without being formatted or clamped there.
        if (extent.length > 0) {
            entry.stepper->setMinValue(extent.start);
            entry.stepper->setMaxValue(extent.start + extent.length);
        }
        // The handlers keep this plain pointer. It stays valid after the move below, since moving
        // a unique_ptr changes the owner and not the object's address.
        NumericField* raw = numeric.get();
        // editingFinished also fires when the field merely loses focus. The isModified test keeps
        // an untouched field, such as a blank one standing for several values, from overwriting
        // the styles.
        QObject::connect(entry.field, &QLineEdit::editingFinished, entry.field, [this, raw] {
            if (raw->field && raw->field->isModified())
                takeNumberFrom(*raw);
        });
        // The extra redisplay matters when there are no item styles: the setter then returns
        // before redisplaying, and this call puts the stepper back to 0.
        entry.stepper->setValueChangedHandler([this, raw](double value) {
            raw->set(floats(value));
            redisplay();
        });
        (void)entry.childSpacing;
        // From here the inspector owns the record, which keeps the pointer held by the two
        // handlers alive.
        m_numericFields.push_back(std::move(numeric));
    }

    setupRowHeadingPopUp();
    o.rowHeadingPopUpButton->setToolTip(kit::localized(QStringLiteral("Row numbering")));
    o.rowHeadingPrefixTextField->setToolTip(kit::localized(QStringLiteral("Row numbering prefix")));
    o.rowHeadingSuffixTextField->setToolTip(kit::localized(QStringLiteral("Row numbering suffix")));
    // As with the numbers, only text the user has changed is written. An emptied field is passed
    // on as an empty string, not as an invalid value.
    QObject::connect(o.rowHeadingPrefixTextField, &QLineEdit::editingFinished, o.rowHeadingPrefixTextField, [this] {
        if (m_outlets.rowHeadingPrefixTextField->isModified())
            setRowHeadingPrefix(m_outlets.rowHeadingPrefixTextField->text());
    });
    QObject::connect(o.rowHeadingSuffixTextField, &QLineEdit::editingFinished, o.rowHeadingSuffixTextField, [this] {
        if (m_outlets.rowHeadingSuffixTextField->isModified())
            setRowHeadingSuffix(m_outlets.rowHeadingSuffixTextField->text());
    });

    // The qualified call sets the tooltip of the control as a whole through QWidget.
    o.pageBreakSegmentedControl->QWidget::setToolTip(
        kit::localized(QStringLiteral("Start a new page here when printing?")));
    o.pageBreakSegmentedControl->setTarget(this);
    o.pageBreakSegmentedControl->setAction(QStringLiteral("takePageBreakSettingFrom:"));
    o.childIndentSegmentedControl->QWidget::setToolTip(kit::localized(QStringLiteral("Indent the child rows?")));
    o.childIndentSegmentedControl->setTarget(this);
    o.childIndentSegmentedControl->setAction(QStringLiteral("takeChildIndentSettingFrom:"));
    for (const auto& field : std::as_const(o.labels))
        if (field)
            field->setLabelAsToolTipIfTruncated(true);
}

// Fills the menu in sections: the placeholder, the heading types, a separator, the standard prefix
// and suffix pairs, then Other. Headings and pairs use different actions, so choosing one leaves
// the other setting unchanged.
void TLRowInspector::setupRowHeadingPopUp() {
    VUIPopUpButton* popUp = m_outlets.rowHeadingPopUpButton.data();
    kit::Menu* menu = popUp->menu();
    popUp->removeAllItems();
    menu->addItem(RowNumberingPlaceholder, QString());
    TLHeadingController::addHeadingsToMenu(*menu, this, QStringLiteral("takeRowHeadingTypeFrom:"));
    menu->addSeparatorItem();
    for (const RowHeadingPrefixSuffixPair& pair : RowHeadingPrefixSuffixPair::standardPairs()) {
        kit::MenuItem* item = menu->addItem(pairTitle(pair), QStringLiteral("takeRowHeadingPrefixSuffixPairFrom:"));
        item->setTarget(this);
        // The pair travels with its item, so the action reads it back directly instead of parsing
        // the title.
        item->setRepresentedObject(QVariant::fromValue(pair));
    }
    // This item has the same action as the pairs but no represented object. That absence is how
    // takeRowHeadingPrefixSuffixPairFrom knows to show the custom fields.
    kit::MenuItem* other = menu->addItem(kit::localized(QStringLiteral("Other...")),
                                         QStringLiteral("takeRowHeadingPrefixSuffixPairFrom:"));
    other->setTarget(this);
    popUp->setTitle(RowNumberingPlaceholder);
}

// --- Inspecting ---

bool TLRowInspector::canInspectOutline(const TLOutline* outline) const {
    // Needs an outline whose feature set is present and includes row inspection; a null outline or
    // null feature set gives false.
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsRowInspector();
}

VIObjectPredicate TLRowInspector::inspectedObjectsPredicate() const {
    // Accepts outlines, item tree nodes and whatever object a style can be drawn from. The
    // predicate is built on the first call and shared by later ones.
    static const VIObjectPredicate predicate = orPredicate(
        {isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<TLItemTreeNode>(),
         [](const std::any& object) { return VSSimpleStyleInspector::styleFromObject(object) != nullptr; }});
    return predicate;
}

void TLRowInspector::inspectObjects(const QList<std::any>& objects) {
    // Copied before the base class runs, because that call may replace the styles this comparison
    // needs.
    const VSStyleList previous = itemStyles();
    TLStyleInspector::inspectObjects(objects);
    // With unchanged styles the custom fields stay as they are. Otherwise a repeated inspection of
    // the same rows would close fields the user has just opened with Other.
    if (itemStyles() == previous)
        return;
    setShowsCustomNumberingControls(rowHeadingPrefixSuffixPairsIncludeCustomValues());
}

bool TLRowInspector::isShowingCustomNumberingControls() const {
    // Asks isHidden and not isVisible, since a widget inside a collapsed or unshown parent is not
    // visible even when it has not been hidden itself.
    return m_outlets.customNumberingView && !m_outlets.customNumberingView->isHidden();
}

void TLRowInspector::setShowsCustomNumberingControls(bool shows) {
    QWidget* custom = m_outlets.customNumberingView.data();
    // Returns early when nothing would change, which spares the controller a needless resize.
    if (!custom || isShowingCustomNumberingControls() == shows)
        return;
    // Visibility changes before the controller is told, so that its new measurement takes the
    // added or removed row into account.
    custom->setVisible(shows);
    if (inspectorController())
        inspectorController()->inspectorDidResize(this);
}

bool TLRowInspector::updatedEnabledness() {
    // The base class is asked first, so its own update runs even when the outline turns out not to
    // allow styling and the answer is false.
    const bool enabled = TLStyleInspector::updatedEnabledness();
    if (outline() && outline()->isEditable() && outline()->supportedFeatures() &&
        outline()->supportedFeatures()->supportsStyling())
        return enabled;
    return false;
}

double TLRowInspector::inspectorMinimumHeight() {
    // The height the layout asks for, or 0 while there is no view.
    QWidget* inspectorView = view();
    return inspectorView ? inspectorView->sizeHint().height() : 0;
}

// Sets the check mark of the numbering items and enables them when editing is allowed. Items with
// other actions are left to the base class.
bool TLRowInspector::validateMenuItem(kit::MenuItem& item) {
    QVariantList current;
    if (item.action() == QLatin1String("takeRowHeadingTypeFrom:")) {
        for (const auto& heading : rowHeadings())
            current.append(QVariant::fromValue(heading));
    } else if (item.action() == QLatin1String("takeRowHeadingPrefixSuffixPairFrom:")) {
        for (const auto& pair : rowHeadingPrefixSuffixPairs())
            current.append(QVariant::fromValue(pair));
    } else {
        return TLStyleInspector::validateMenuItem(item);
    }
    const QVariant represented = item.representedObject();
    kit::ControlState state = kit::ControlState::Off;
    // Items without a represented object, such as Other, keep the Off state.
    if (represented.isValid()) {
        bool found = false;
        for (const QVariant& value : std::as_const(current)) {
            // Two headings are compared as headings; whatever else arrives here is compared as
            // prefix and suffix pairs. The action has already decided which kind the current list
            // holds.
            if (represented.canConvert<TLHeadingController::HeadingPtr>() &&
                        value.canConvert<TLHeadingController::HeadingPtr>()
                    ? represented.value<TLHeadingController::HeadingPtr>() ==
                          value.value<TLHeadingController::HeadingPtr>()
                    : represented.value<RowHeadingPrefixSuffixPair>() == value.value<RowHeadingPrefixSuffixPair>())
                found = true;
        }
        // A match is On only if it is the sole current value. If the styles use the pairs "(" ")"
        // and "" ".", both of those items show Mixed and the others Off.
        if (found)
            state = current.size() == 1 ? kit::ControlState::On : kit::ControlState::Mixed;
    }
    item.setState(state);
    return canEdit();
}

// --- Reading and writing over the item styles ---

QVariantList TLRowInspector::values(const VSStyleAttribute* attribute) const {
    return VSStyle::valuesForAttribute(attribute, itemStyles());
}

// The shared path for writing an attribute that is not an enum. Only the last list entry is used,
// so {4, 8} stores 8 in the item styles. Without item styles it does nothing, not even name an
// undo action.
void TLRowInspector::write(const VSStyleAttribute* attribute, const QVariantList& values, const QString& actionName) {
    if (itemStyles().isEmpty())
        return;
    // An empty list is passed on as an invalid variant, which stands for no value.
    VSStyle::setValueInStyles(values.isEmpty() ? QVariant() : values.last(), attribute, itemStyles(), true);
    nameUndoAction(actionName);
    redisplay();
}

// Reduces the values to one for a text field: a marker for several, another marker for none, else
// the value itself. Callers must test for markers before using the result as text.
QVariant TLRowInspector::singleValue(const VSStyleAttribute* attribute) const {
    const QVariantList found = values(attribute);
    if (found.size() > 1)
        return kit::multipleValuesMarker();
    if (found.isEmpty())
        return kit::noSelectionMarker();
    return found.first();
}

QVariantList TLRowInspector::gutterColors() const {
    return values(TLLayoutStyles::itemGutterColor());
}
void TLRowInspector::setGutterColors(const QVariantList& colors) {
    write(TLLayoutStyles::itemGutterColor(), colors, QStringLiteral("Change Gutter Color"));
}

QList<int> TLRowInspector::handleDrawingModes() const {
    return VSStyle::enumValuesForAttribute(TLLayoutStyles::itemHandleDrawingModeAttribute(), itemStyles());
}
// Repeats the steps of write because enum attributes have their own setter. An empty list stores
// mode 0 here, where write would pass an invalid variant.
void TLRowInspector::setHandleDrawingModes(const QList<int>& modes) {
    if (itemStyles().isEmpty())
        return;
    VSStyle::setEnumValue(modes.isEmpty() ? 0 : modes.last(), TLLayoutStyles::itemHandleDrawingModeAttribute(),
                          itemStyles(), true);
    nameUndoAction(QStringLiteral("Change Handle Drawing Mode"));
    redisplay();
}

QVariantList TLRowInspector::rowPaddings() const {
    return values(TLLayoutStyles::rowPadding());
}
void TLRowInspector::setRowPaddings(const QVariantList& values) {
    write(TLLayoutStyles::rowPadding(), values, QStringLiteral("Change Row Padding"));
}
QVariantList TLRowInspector::noteSpacings() const {
    return values(TLLayoutStyles::itemToNoteSpace());
}
void TLRowInspector::setNoteSpacings(const QVariantList& values) {
    write(TLLayoutStyles::itemToNoteSpace(), values, QStringLiteral("Change Note Spacing"));
}
QVariantList TLRowInspector::childPreAdjustments() const {
    return values(TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute());
}
void TLRowInspector::setChildPreAdjustments(const QVariantList& values) {
    write(TLLayoutStyles::itemPreChildSpaceAdjustmentAttribute(), values, QStringLiteral("Change Pre Child Padding"));
}
QVariantList TLRowInspector::childPostAdjustments() const {
    return values(TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute());
}
void TLRowInspector::setChildPostAdjustments(const QVariantList& values) {
    write(TLLayoutStyles::itemPostChildSpaceAdjustmentAttribute(), values, QStringLiteral("Change Post Child Padding"));
}
QVariantList TLRowInspector::pageBreakSettings() const {
    return values(TLLayoutStyles::itemForcePageBreak());
}
void TLRowInspector::setPageBreakSettings(const QVariantList& values) {
    QVariantList booleans;
    // Converts each entry to a real boolean, so a number such as 1 is stored as true and not as a
    // number.
    for (const QVariant& value : values)
        booleans.append(value.toBool());
    write(TLLayoutStyles::itemForcePageBreak(), booleans, QStringLiteral("Change Page Break Setting"));
}
QVariantList TLRowInspector::childIndentSettings() const {
    return values(TLLayoutStyles::itemChildIndentationAllowed());
}
void TLRowInspector::setChildIndentSettings(const QVariantList& values) {
    // Same conversion as for page breaks, so that the attribute holds booleans only through this
    // path.
    QVariantList booleans;
    for (const QVariant& value : values)
        booleans.append(value.toBool());
    write(TLLayoutStyles::itemChildIndentationAllowed(), booleans, QStringLiteral("Change Child Indent Setting"));
}

// Collects the distinct headings in style order. Styles whose type matches no available heading
// add nothing, so the result can be empty although styles are inspected.
QList<TLHeadingController::HeadingPtr> TLRowInspector::rowHeadings() const {
    QList<TLHeadingController::HeadingPtr> headings;
    for (const auto& style : itemStyles()) {
        const QVariant type = style->valueForAttribute(TLHeading::typeStyleAttribute());
        const bool lowercase = style->valueForAttribute(TLHeading::lowerCaseStyleAttribute()).toBool();
        // A type that is not stored as a string is looked up as an empty identifier, instead of
        // being converted to text that might match by accident.
        TLHeadingController::HeadingPtr heading = TLHeading::availableHeadingForIdentifier(
            type.typeId() == QMetaType::QString ? type.toString() : QString(), lowercase);
        if (heading && !headings.contains(heading))
            headings.append(heading);
    }
    return headings;
}

// Type and letter case are separate attributes and are written together, so a newly chosen heading
// does not keep the case of the previous one.
void TLRowInspector::setRowHeadings(const QList<TLHeadingController::HeadingPtr>& headings) {
    if (itemStyles().isEmpty())
        return;
    const TLHeadingController::HeadingPtr last = headings.isEmpty() ? nullptr : headings.last();
    // An empty list or a null last heading gives an invalid variant for both attributes.
    VSStyle::setValueInStyles(last ? QVariant(last->identifier()) : QVariant(), TLHeading::typeStyleAttribute(),
                              itemStyles(), true);
    VSStyle::setValueInStyles(last ? QVariant(last->isLowercase()) : QVariant(), TLHeading::lowerCaseStyleAttribute(),
                              itemStyles(), true);
    nameUndoAction(QStringLiteral("Change Row Numbering"));
    redisplay();
}

QVariant TLRowInspector::rowHeadingPrefix() const {
    return singleValue(TLHeading::prefixStyleAttribute());
}
// A marker for mixed or missing values is turned into an invalid variant, so it does not end up
// stored as a prefix. The suffix setter does the same.
void TLRowInspector::setRowHeadingPrefix(const QVariant& prefix) {
    write(TLHeading::prefixStyleAttribute(), {kit::isBindingMarker(prefix) ? QVariant() : prefix},
          QStringLiteral("Change Row Prefix"));
}
QVariant TLRowInspector::rowHeadingSuffix() const {
    return singleValue(TLHeading::suffixStyleAttribute());
}
void TLRowInspector::setRowHeadingSuffix(const QVariant& suffix) {
    write(TLHeading::suffixStyleAttribute(), {kit::isBindingMarker(suffix) ? QVariant() : suffix},
          QStringLiteral("Change Row Suffix"));
}

// Lists the distinct pairs in the order the styles are met; the set only speeds up the test for
// repeats. Styles with "(" ")", "" "." and again "(" ")" give two pairs.
QList<RowHeadingPrefixSuffixPair> TLRowInspector::rowHeadingPrefixSuffixPairs() const {
    QList<RowHeadingPrefixSuffixPair> pairs;
    QSet<RowHeadingPrefixSuffixPair> seen;
    for (const auto& style : itemStyles()) {
        const RowHeadingPrefixSuffixPair pair(*style);
        if (!seen.contains(pair)) {
            seen.insert(pair);
            pairs.append(pair);
        }
    }
    return pairs;
}

void TLRowInspector::setRowHeadingPrefixSuffixPairs(const QList<RowHeadingPrefixSuffixPair>& pairs) {
    if (pairs.isEmpty() || itemStyles().isEmpty())
        return;
    // Each of these calls writes, names its own undo action and redisplays, so the first redisplay
    // still sees the old suffix. The name for the combined change is therefore given last.
    setRowHeadingPrefix(pairs.last().prefix());
    setRowHeadingSuffix(pairs.last().suffix());
    nameUndoAction(QStringLiteral("Change Row Prefix and Suffix"));
}

namespace {
// An empty list counts as 0, and with several values the last one decides: {4, 8} gives 8.
float lastAsFloat(const QVariantList& values) {
    return values.isEmpty() ? 0.0f : float(values.last().toDouble());
}
} // namespace

// Steppers need one number even for mixed styles, so this pair of accessors and the three below
// read the last value and write back through the list setters.
float TLRowInspector::rowPaddingStepperValue() const {
    return lastAsFloat(rowPaddings());
}
void TLRowInspector::setRowPaddingStepperValue(double value) {
    setRowPaddings(floats(value));
}
float TLRowInspector::noteSpacingStepperValue() const {
    return lastAsFloat(noteSpacings());
}
void TLRowInspector::setNoteSpacingStepperValue(double value) {
    setNoteSpacings(floats(value));
}
float TLRowInspector::childPreAdjustmentStepperValue() const {
    return lastAsFloat(childPreAdjustments());
}
void TLRowInspector::setChildPreAdjustmentStepperValue(double value) {
    setChildPreAdjustments(floats(value));
}
float TLRowInspector::childPostAdjustmentStepperValue() const {
    return lastAsFloat(childPostAdjustments());
}
void TLRowInspector::setChildPostAdjustmentStepperValue(double value) {
    setChildPostAdjustments(floats(value));
}

// --- Derived ---

bool TLRowInspector::mostSpecificStylesAreNamedStyles() const {
    // Stops at the first style without a name. With no styles at all the loop finds nothing and
    // the answer is true.
    for (const auto& style : mostSpecificStyles())
        if (!style->isNamedStyle())
            return false;
    return true;
}

QColor TLRowInspector::colorForItemStyleControlLabels() const {
    const QPalette palette;
    // Uses the disabled text colour when the item styles cannot be edited, so the labels dim along
    // with the controls.
    return palette.color(canEditItemStyles() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
}

// True as soon as one inspected style has a pair missing from the standard list, because the menu
// alone could not show it.
bool TLRowInspector::rowHeadingPrefixSuffixPairsIncludeCustomValues() const {
    const QList<RowHeadingPrefixSuffixPair>& standard = RowHeadingPrefixSuffixPair::standardPairs();
    for (const auto& pair : rowHeadingPrefixSuffixPairs())
        if (!standard.contains(pair))
            return true;
    return false;
}

const QVariantList& TLRowInspector::suggestedGutterColorsAndNames() {
    // Looked up on the first call and kept, which also keeps the returned reference valid. If
    // there are no suggestions the list is empty.
    static const QVariantList colors =
        suggestedColorsForPurpose(QStringLiteral("Gutter"), true).value_or(QVariantList());
    return colors;
}

// Gathers the distinct fonts used in the outline's text columns, in the order they are met.
// Without an outline, a base schema or a root item the list is empty.
QList<QFont> TLRowInspector::documentFontDescriptors() const {
    QList<QFont> fonts;
    TLOutline* current = outline();
    if (!current || !current->baseSchema() || !current->rootItem())
        return fonts;
    // The text columns are picked out once, before the walk, so that each item is only asked for
    // values that can hold text.
    QList<const TLColumn*> columns;
    for (const auto& column : current->baseSchema()->columns())
        if (column->type() && column->type()->valuesInheritFromClass(TLValueClass::TextStorage))
            columns.append(column.get());
    QSet<QString> seen;
    // A std::function is used so that the lambda can call itself by name. It visits an item before
    // its children, and the recursion goes as deep as the outline is nested.
    std::function<void(const TLItem&)> visit = [&](const TLItem& item) {
        for (const TLColumn* column : std::as_const(columns)) {
            const QVariant value = item.valueForColumn(column);
            if (!value.canConvert<TLTextStoragePtr>())
                continue;
            const TLTextStoragePtr text = value.value<TLTextStoragePtr>();
            if (!text)
                continue;
            for (const kit::AttributeRun& run : text->attributedString().runs()) {
                const QVariant family = run.attributes.value(kit::TextAttribute::FontFamily);
                // A run without a family says nothing about which font it uses, so it is skipped.
                if (family.toString().isEmpty())
                    continue;
                QFont font(family.toString());
                // Size is set only when present: a missing one would read as 0, which is not a
                // valid point size. Weight is tested in the same way, while a missing italic flag
                // simply reads as false.
                if (run.attributes.contains(kit::TextAttribute::FontSize))
                    font.setPointSizeF(run.attributes.value(kit::TextAttribute::FontSize).toDouble());
                if (run.attributes.contains(kit::TextAttribute::FontWeight))
                    font.setWeight(QFont::Weight(run.attributes.value(kit::TextAttribute::FontWeight).toInt()));
                font.setItalic(run.attributes.value(kit::TextAttribute::Italic).toBool());
                // The key covers size, weight and slant as well as the family, so one family at 12
                // and at 14 points gives two entries.
                if (!seen.contains(font.key())) {
                    seen.insert(font.key());
                    fonts.append(font);
                }
            }
        }
        for (const auto& child : item.children())
            visit(*child);
    };
    visit(*current->rootItem());
    return fonts;
}

// --- Display ---

QString TLRowInspector::rowNumberingTitle() const {
    if (!hasItemStyles())
        return {};
    QSet<QString> types;
    QSet<bool> cases;
    for (const auto& style : itemStyles()) {
        // An unset type is counted as an empty string, so a mix of styles with and without a type
        // is reported as multiple.
        types.insert(style->valueForAttribute(TLHeading::typeStyleAttribute()).toString());
        cases.insert(style->valueForAttribute(TLHeading::lowerCaseStyleAttribute()).toBool());
    }
    if (types.size() > 1 || cases.size() > 1)
        return multipleText();
    // Reading the first element of each set relies on the hasItemStyles check above, and the size
    // test leaves one element in each.
    const TLHeadingController::HeadingPtr heading =
        TLHeadingController::headingForType(*types.cbegin(), *cases.cbegin());
    if (!heading)
        return kit::localized(QStringLiteral("Custom"));
    // The plain heading (the type that numbers nothing) with a prefix or suffix is a pair of its own.
    if (heading->identifier() == TLHeading::availableHeadings().front()->identifier()) {
        // With the plain heading, a single pair of "(" and ")" gives Custom, and so do several
        // different pairs. A single pair with both parts empty falls through to the heading's
        // title.
        const QList<RowHeadingPrefixSuffixPair> pairs = rowHeadingPrefixSuffixPairs();
        if (pairs.size() > 1 ||
            (pairs.size() == 1 && (!pairs.first().prefix().isEmpty() || !pairs.first().suffix().isEmpty())))
            return kit::localized(QStringLiteral("Custom"));
    }
    return headingTitle(*heading);
}

// Copies the current style values into the widgets. The setters call it after a write, so it must
// not write to the styles itself.
void TLRowInspector::redisplay() {
    Outlets& o = m_outlets;
    if (!o.controlsView)
        return;
    QList<QColor> colors;
    for (const QVariant& value : gutterColors())
        colors.append(value.value<QColor>());
    o.gutterColorPopUpButton->setSelectedColors(colors);

    // For mixed styles the popup and both Yes/No controls show the first value, unlike the
    // steppers, which show the last. With no values they keep their previous selection.
    const QList<int> modes = handleDrawingModes();
    if (!modes.isEmpty())
        o.handleDrawingModePopUpButton->selectItemWithTag(modes.first());
    const QVariantList pageBreaks = pageBreakSettings();
    if (!pageBreaks.isEmpty())
        o.pageBreakSegmentedControl->selectSegmentWithTag(pageBreaks.first().toBool() ? 1 : 0);
    const QVariantList indents = childIndentSettings();
    if (!indents.isEmpty())
        o.childIndentSegmentedControl->selectSegmentWithTag(indents.first().toBool() ? 1 : 0);

    for (const auto& numeric : m_numericFields) {
        if (!numeric->field)
            continue;
        const QVariantList found = numeric->get();
        // Only a single value is shown as text. For {4, 8} the field is blank with the multiple
        // text as placeholder, and the stepper stands at 8. Setting the text in code also clears
        // Qt's modified flag, so leaving the field afterwards writes nothing.
        numeric->field->setText(found.size() == 1 ? numeric->formatter->stringForNumber(found.first().toDouble())
                                                  : QString());
        numeric->field->setPlaceholderString(found.size() > 1 ? multipleText() : QString());
        if (numeric->stepper)
            numeric->stepper->setDoubleValue(lastAsFloat(found));
    }

    const QVariant prefix = rowHeadingPrefix();
    // Both markers, for mixed and for missing values, are shown as a blank field.
    o.rowHeadingPrefixTextField->setText(kit::isBindingMarker(prefix) ? QString() : prefix.toString());
    const QVariant suffix = rowHeadingSuffix();
    o.rowHeadingSuffixTextField->setText(kit::isBindingMarker(suffix) ? QString() : suffix.toString());

    o.rowHeadingPopUpButton->setTitle(hasItemStyles() ? rowNumberingTitle() : RowNumberingPlaceholder);
    for (const auto& field : std::as_const(o.labels))
        if (field) {
            // Changes one role in a copy of the label's palette, leaving its other colours as they
            // were.
            QPalette palette = field->palette();
            palette.setColor(QPalette::WindowText, colorForItemStyleControlLabels());
            field->setPalette(palette);
        }
}

// --- Actions ---

void TLRowInspector::takeNumberFrom(NumericField& numeric) {
    // Text that cannot be read as a number gives an empty list, which the setter passes on as no
    // value. The redisplay then replaces the typed text with the formatted result.
    const std::optional<double> number = numeric.formatter->numberForString(numeric.field->text());
    numeric.set(number ? QVariantList{*number} : QVariantList());
    redisplay();
}

// The sender may be the menu item itself or the popup, in which case its selected item is used.
// Items that carry no heading are ignored.
void TLRowInspector::takeRowHeadingTypeFrom(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        item = popUp->selectedItem();
    if (!item || !item->representedObject().canConvert<TLHeadingController::HeadingPtr>())
        return;
    if (const TLHeadingController::HeadingPtr heading =
            item->representedObject().value<TLHeadingController::HeadingPtr>())
        setRowHeadings({heading});
}

// Handles the standard pairs and Other alike; what the item carries decides between them.
void TLRowInspector::takeRowHeadingPrefixSuffixPairFrom(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        item = popUp->selectedItem();
    if (!item)
        return;
    const QVariant represented = item->representedObject();
    if (represented.canConvert<RowHeadingPrefixSuffixPair>() && represented.isValid()) {
        // A standard pair needs no free text, so the custom fields are closed before the pair is
        // written.
        setShowsCustomNumberingControls(false);
        setRowHeadingPrefixSuffixPairs({represented.value<RowHeadingPrefixSuffixPair>()});
        return;
    }
    // Choosing Other writes nothing yet. The styles change only once the user edits the prefix or
    // suffix field.
    setShowsCustomNumberingControls(true);
    if (kit::TextField* prefix = m_outlets.rowHeadingPrefixTextField.data()) {
        // The inspector's window is brought forward first, because keyboard focus has no effect on
        // typing while another window is active.
        if (QWidget* window = prefix->window()) {
            window->raise();
            window->activateWindow();
        }
        prefix->setFocus(Qt::OtherFocusReason);
        // With the old prefix selected, the first key typed replaces it.
        prefix->selectAll();
    }
}
