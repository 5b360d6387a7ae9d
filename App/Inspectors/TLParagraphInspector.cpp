/*
 * Edits paragraph style of the selection: background colour, line height, alignment and writing
 * direction. The registered scene builds one row per attribute and stores the controls in the
 * outlets, and awakeFromNib then gives them targets, tool tips and handlers. A user's choice
 * passes through a take method or the colour handler to a setter, which changes the styles, and
 * redisplay reads the styles back into the controls. The line height menu is the exception in
 * timing: it is rebuilt at the end of the event or just before it opens, since its items depend on
 * the selection.
 */
#include "App/Inspectors/TLParagraphInspector.h"

#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLColorPopupButton.h"
#include "App/Inspectors/TLInspectorView.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskAppKit/VALabelField.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskStyle/Inspectors/VSSettingIndicatorButton.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIPopUpButton.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"

#include <QGridLayout>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {
// Also used as a boundary: alignment values below it are treated as explicit ones that have a
// segment, while this value is shown by leaving the segments unselected.
constexpr int Natural = VSStyleAttribute::AlignNatural;

// Looked up on first use and kept; if there are no suggestions the list is empty.
const QVariantList& suggestedBackgroundColorsAndNames() {
    static const QVariantList colors =
        suggestedColorsForPurpose(QStringLiteral("Background"), true).value_or(QVariantList());
    return colors;
}

// Four lines of text set the way the alignment sets them.
QImage alignmentImage(int alignment, const QColor& color) {
    QImage image(16, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(color, 1.5));
    const int lengths[] = {14, 10, 14, 8};
    for (int line = 0; line < 4; ++line) {
        // Justified text fills the first three lines and leaves the last one short, so its lengths
        // are 14, 14, 14 and 8 instead of 14, 10, 14 and 8.
        const int length = alignment == VSStyleAttribute::AlignJustified && line < 3 ? 14 : lengths[line];
        // For the second line, 10 long, right alignment starts at 15 - 10 = 5 and ends at 15,
        // centre starts at (16 - 10) / 2 = 3 and ends at 13, and left starts at 1 and ends at 11.
        const int x = alignment == VSStyleAttribute::AlignRight    ? 15 - length
                      : alignment == VSStyleAttribute::AlignCenter ? (16 - length) / 2
                                                                   : 1;
        const double y = 2.5 + line * 3;
        painter.drawLine(QPointF(x, y), QPointF(x + length, y));
    }
    return image;
}

// Boxes the values as int variants, so that takeTextAlignmentFrom can compare the whole list with
// a list holding one int tag.
QVariantList enumNumbers(const VSStyleAttribute* attribute, const VSStyleList& styles) {
    QVariantList numbers;
    for (int value : VSStyle::enumValuesForAttribute(attribute, styles))
        numbers << value;
    return numbers;
}
} // namespace

TLParagraphInspector::TLParagraphInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLStyleInspector(dictionary, registry) {
    // The sender is passed on as it is, because the method accepts a menu item as well as a
    // pop-up. The two actions below need one kind of control and ignore any other sender.
    addAction(QStringLiteral("takeLineHeightMultipleFrom:"),
              [this](QObject* sender) { takeLineHeightMultipleFrom(sender); });
    addAction(QStringLiteral("takeTextAlignmentFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            takeTextAlignmentFrom(*control);
    });
    addAction(QStringLiteral("takeWritingDirectionFrom:"), [this](QObject* sender) {
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
            takeWritingDirectionFrom(*popUp);
    });
}

TLParagraphInspector::~TLParagraphInspector() = default;

void TLParagraphInspector::registerClass() {
    // A static initializer, so that calling this again registers nothing more.
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLParagraphInspector>(QStringLiteral("TLParagraphInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLParagraphInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            TLInspectorForm form(inspector);
            QWidget* parent = form.gridParent;
            o.controlsView = form.view;
            // Each row: label, control, and the mark that tells whether the selection sets it itself.
            const auto addRow = [&](const char* label, QWidget* control, QStringList keys) {
                form.addLabel(label);
                form.grid->addWidget(control, form.row, 1);
                auto* indicator = new VSSettingIndicatorButton(parent);
                // These keys are what stateForSettingIndicatorButton later looks up to decide
                // whether the mark is lit.
                indicator->setSettingIdentifier(keys);
                form.grid->addWidget(indicator, form.row, 2);
                o.settingIndicators.append(indicator);
                // Advances after label, control and mark are placed, which keeps the three on one
                // row.
                ++form.row;
            };
            auto* background = new TLColorPopupButton(parent);
            // The button is created in code, so its set-up step is called by hand, before the
            // inspector's own awakeFromNib configures it.
            background->awakeFromNib();
            o.backgroundColorPopUpButton = background;
            addRow("Background:", background, {VSStyleAttribute::backgroundColor()->key()});
            o.lineHeightMultiplePopUpButton = new kit::PopUpButton(false, parent);
            addRow("Line height:", o.lineHeightMultiplePopUpButton,
                   {VSStyleAttribute::paragraphLineHeightMultiple()->key()});
            auto* alignment = new kit::SegmentedControl(parent);
            alignment->setTrackingMode(kit::SegmentedControl::TrackingMode::SelectOne);
            // The tag carries the alignment and the index only the position, so segments can be
            // reordered here without touching the code that reads them. Natural alignment has no
            // segment.
            const int tags[] = {VSStyleAttribute::AlignLeft, VSStyleAttribute::AlignCenter,
                                VSStyleAttribute::AlignRight, VSStyleAttribute::AlignJustified};
            alignment->setSegmentCount(4);
            for (int i = 0; i < 4; ++i) {
                alignment->setTagForSegment(tags[i], i);
                alignment->setImage(alignmentImage(tags[i], alignment->palette().color(QPalette::ButtonText)), i);
            }
            o.textAlignmentSegmentedControl = alignment;
            addRow("Alignment:", alignment, {VSStyleAttribute::paragraphAlignment()->key()});
            auto* direction = new VUIPopUpButton(false, parent);
            const struct {
                const char* title;
                int tag;
            } directions[] = {{"Natural", VSStyleAttribute::DirectionNatural},
                              {"Left to Right", VSStyleAttribute::DirectionLeftToRight},
                              {"Right to Left", VSStyleAttribute::DirectionRightToLeft}};
            // The tag is the value written to the style, so the titles can be translated freely.
            for (const auto& d : directions)
                direction->addItemWithTitle(kit::localized(QString::fromUtf8(d.title)))->setTag(d.tag);
            o.writingDirectionPopUpButton = direction;
            addRow("Direction:", direction, {VSStyleAttribute::paragraphBaseWritingDirection()->key()});
            return static_cast<QWidget*>(form.view);
        });
        return true;
    }();
    (void)registered;
}

bool TLParagraphInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsParagraphInspector();
}

VIObjectPredicate TLParagraphInspector::inspectedObjectsPredicate() const {
    // An outline, a row, or anything a style can be obtained from.
    static const VIObjectPredicate predicate = orPredicate(
        {isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<TLItemTreeNode>(),
         [](const std::any& object) { return VSSimpleStyleInspector::styleFromObject(object) != nullptr; }});
    return predicate;
}

VIObjectPredicate TLParagraphInspector::shouldBeUsedForObjectPredicate() const {
    // The same tests as inspectedObjectsPredicate without the outline: an outline does not match
    // here unless a style can be obtained from it.
    static const VIObjectPredicate predicate =
        orPredicate({isKindOfClassPredicate<TLItemTreeNode>(), [](const std::any& object) {
                         return VSSimpleStyleInspector::styleFromObject(object) != nullptr;
                     }});
    return predicate;
}

double TLParagraphInspector::inspectorMinimumHeight() {
    QWidget* inspectorView = view();
    // Zero when there is no view to measure.
    return inspectorView ? inspectorView->sizeHint().height() : 0;
}

// --- Properties ---

QVariantList TLParagraphInspector::backgroundColors() const {
    return valuesForAttribute(VSStyleAttribute::backgroundColor());
}

void TLParagraphInspector::setBackgroundColors(const QVariantList& colors) {
    // Unlike the other three setters, this one leaves the choice of styles and the naming of the
    // undo step to the inherited method.
    setValuesForAttribute(VSStyleAttribute::backgroundColor(), colors, QStringLiteral("Change Background Color"));
}

QVariantList TLParagraphInspector::lineHeightMultiples() const {
    // Reads from the same styles that setLineHeightMultiples writes to.
    return VSStyle::valuesForAttribute(VSStyleAttribute::paragraphLineHeightMultiple(),
                                       bestStylesForParagraphAttributes());
}

void TLParagraphInspector::setLineHeightMultiples(const QVariantList& multiples) {
    const VSStyleList styles = bestStylesForParagraphAttributes();
    // With nothing to change, it leaves before the undo step is named. The setters for alignment
    // and direction do the same.
    if (styles.isEmpty())
        return;
    // One value goes to all the styles, and the last in the list wins: {1.2, 1.5} writes 1.5. An
    // empty list passes an invalid variant.
    VSStyle::setValueInStyles(multiples.isEmpty() ? QVariant() : multiples.last(),
                              VSStyleAttribute::paragraphLineHeightMultiple(), styles, true);
    nameUndoAction(QStringLiteral("Change Line Spacing"));
    redisplay();
}

QVariantList TLParagraphInspector::textAlignments() const {
    // Read from the most specific styles, whereas setTextAlignments writes to the best styles for
    // paragraph attributes; writing directions are split the same way.
    return enumNumbers(VSStyleAttribute::paragraphAlignment(), mostSpecificStyles());
}

void TLParagraphInspector::setTextAlignments(const QVariantList& alignments) {
    const VSStyleList styles = bestStylesForParagraphAttributes();
    if (styles.isEmpty())
        return;
    // An empty list means natural alignment, and otherwise the last value counts.
    VSStyle::changeAlignment(styles, alignments.isEmpty() ? Natural : alignments.last().toInt());
    nameUndoAction(QStringLiteral("Change Text Alignment"));
    redisplay();
}

QVariantList TLParagraphInspector::writingDirections() const {
    return enumNumbers(VSStyleAttribute::paragraphBaseWritingDirection(), mostSpecificStyles());
}

void TLParagraphInspector::setWritingDirections(const QVariantList& directions) {
    const VSStyleList styles = bestStylesForParagraphAttributes();
    if (styles.isEmpty())
        return;
    // As with alignment, an empty list falls back to the natural direction.
    VSStyle::changeBaseWritingDirection(styles, directions.isEmpty() ? VSStyleAttribute::DirectionNatural
                                                                     : directions.last().toInt());
    nameUndoAction(QStringLiteral("Change Writing Direction"));
    redisplay();
}

// --- Line height ---

QString TLParagraphInspector::lineHeightTitle(double multiple) {
    // Four decimals first, then the spare zeros go. The separator is taken from the locale, so a
    // decimal comma is found as well as a point.
    QString digits = QLocale().toString(multiple, 'f', 4);
    const QChar point = QLocale().decimalPoint().at(0);
    const qsizetype dot = digits.indexOf(point);
    if (dot >= 0)
        while (digits.size() > dot + 2 && digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return digits + QStringLiteral(" \u00D7");
}

void TLParagraphInspector::repopulateLineHeightMultiplePopUp() {
    kit::PopUpButton* popUp = m_outlets.lineHeightMultiplePopUpButton;
    if (!popUp)
        return;
    // The usual choices, joined by whatever the selection has, so that its value can be shown as
    // selected. With 1.3 in the selection the menu runs 1.0, 1.1, 1.2, 1.3, 1.5, 2.0. Values
    // already listed are not added twice.
    QList<double> values{1.0, 1.1, 1.2, 1.5, 2.0};
    for (const QVariant& value : lineHeightMultiples())
        if (!values.contains(value.toDouble()))
            values.append(value.toDouble());
    std::sort(values.begin(), values.end());
    QVariantList objects;
    for (double value : values)
        objects << value;
    // No multiple set (0) reads like single spacing but keeps 0, so choosing it writes 0.
    tl_addRepresentedObjects(*popUp, objects, [](const QVariant& value) {
        return lineHeightTitle(value.toDouble() == 0 ? 1.0 : value.toDouble());
    });
    // Must follow the rebuild, because it searches the items just added.
    redisplayLineHeightMultiplePopUp();
}

void TLParagraphInspector::redisplayLineHeightMultiplePopUp() {
    kit::PopUpButton* popUp = m_outlets.lineHeightMultiplePopUpButton;
    const QVariantList current = lineHeightMultiples();
    if (current.size() != 1) {
        // Stands for several values or for none. It gets no represented object, which is how
        // takeLineHeightMultipleFrom recognises it and writes nothing.
        auto* multiple = new kit::MenuItem(multipleText());
        popUp->menu()->insertItem(multiple, 0);
        popUp->selectItemAtIndex(0);
        return;
    }
    // Cleared first, so that nothing stays selected if no item matches. Exact comparison of
    // doubles works here because repopulateLineHeightMultiplePopUp puts the selection's own value
    // into the menu.
    popUp->selectItem(nullptr);
    for (int i = 0; i < popUp->numberOfItems(); ++i)
        if (popUp->itemAtIndex(i)->representedObject().toDouble() == current.first().toDouble()) {
            popUp->selectItemAtIndex(i);
            break;
        }
}

void TLParagraphInspector::takeLineHeightMultipleFrom(QObject* sender) {
    // A pop-up is replaced by its selected item. If it has none, the cast below yields null and
    // the method returns.
    if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender))
        sender = popUp->selectedItem();
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    if (!item || !item->representedObject().isValid())
        return; // "Multiple" stands for no value to write
    setLineHeightMultiples({item->representedObject()});
}

bool TLParagraphInspector::validateMenuItem(kit::MenuItem& item) {
    // Ticks the items whose multiple occurs in the selection and leaves an item without a value
    // off. The inherited method still has the final word on whether the item is valid.
    if (item.action() == QLatin1String("takeLineHeightMultipleFrom:"))
        item.setState(item.representedObject().isValid() ? cellState(item.representedObject(), lineHeightMultiples())
                                                         : kit::ControlState::Off);
    return TLStyleInspector::validateMenuItem(item);
}

// --- Alignment and direction ---

void TLParagraphInspector::takeTextAlignmentFrom(kit::SegmentedControl& control) {
    // Read before the segments are deselected, since deselecting would lose which one was clicked.
    const int tag = tl_selectedTag(control);
    QVariantList value{Natural};
    tl_deselectAll(control);
    if (tag != TLNotFound && tag < Natural) {
        // Clicking the alignment the rows have returns them to natural alignment.
        if (textAlignments() != QVariantList{tag}) {
            tl_setSelectedForTag(control, true, tag);
            value = {tag};
        }
    } else if (tag != TLNotFound) {
        tl_setSelectedForTag(control, true, tag);
    }
    // Reached on each path, even with no tag found, in which case natural is written. The
    // redisplay it triggers sets the segments again from the styles.
    setTextAlignments(value);
}

void TLParagraphInspector::takeWritingDirectionFrom(kit::PopUpButton& popUp) {
    if (kit::MenuItem* item = popUp.selectedItem())
        setWritingDirections({item->tag()});
}

int TLParagraphInspector::stateForSettingIndicatorButton(const VSSettingIndicatorButton& button) const {
    // One key with a local value is enough to light the mark. Keys that name no attribute are
    // skipped.
    for (const QString& key : button.settingIdentifier())
        if (const VSStyleAttribute* attribute = VSStyleAttribute::attributeForKey(key);
            attribute && hasLocalValueForAttribute(attribute))
            return 1;
    return 0;
}

QVariant TLParagraphInspector::objectValueForSettingIndicatorButton(const VSSettingIndicatorButton& button) const {
    (void)button;
    // Marks are driven by stateForSettingIndicatorButton, so a call here is unexpected: it is
    // recorded with a backtrace and answered with an empty value.
    VBRecordBacktrace("NOTREACHED");
    return {};
}

// --- Interface ---

void TLParagraphInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    // The scene sets this outlet together with the controls, so one check stands for them all.
    if (!o.controlsView)
        return;
    o.backgroundColorPopUpButton->setIsBackgroundColor(true);
    o.backgroundColorPopUpButton->setAvailableColorsAndNames(suggestedBackgroundColorsAndNames());
    o.backgroundColorPopUpButton->setToolTip(kit::localized(QStringLiteral("Background color")));
    // The handler delivers plain colours; they are boxed as variants because the setter takes
    // attribute values of any type.
    o.backgroundColorPopUpButton->setColorsChosenHandler([this](const QList<QColor>& colors) {
        QVariantList values;
        for (const QColor& color : colors)
            values.append(color);
        setBackgroundColors(values);
    });

    kit::PopUpButton* lineHeight = o.lineHeightMultiplePopUpButton;
    lineHeight->setPullsDown(false);
    lineHeight->setTarget(this);
    lineHeight->setAction(QStringLiteral("takeLineHeightMultipleFrom:"));
    lineHeight->setToolTip(kit::localized(QStringLiteral("Line height")));
    // Fills the menu now, so that the pop-up has a title before it is first opened.
    repopulateLineHeightMultiplePopUp();
    // Runs each time the menu is about to open, so it lists the multiples of the selection at that
    // moment. The observation is kept in a member because it belongs to this inspector.
    m_willPopUpObservation = kit::NotificationCenter::defaultCenter().addObserver(
        kit::PopUpButtonWillPopUpNotification, lineHeight,
        [this](const kit::Notification&) { repopulateLineHeightMultiplePopUp(); });

    o.writingDirectionPopUpButton->setTarget(this);
    o.writingDirectionPopUpButton->setAction(QStringLiteral("takeWritingDirectionFrom:"));
    o.writingDirectionPopUpButton->setToolTip(kit::localized(QStringLiteral("Writing direction")));

    kit::SegmentedControl* alignment = o.textAlignmentSegmentedControl;
    // Addressed by tag, so these stay right if the segments change order.
    tl_setToolTipForTag(*alignment, kit::localized(QStringLiteral("Align left")), VSStyleAttribute::AlignLeft);
    tl_setToolTipForTag(*alignment, kit::localized(QStringLiteral("Align center")), VSStyleAttribute::AlignCenter);
    tl_setToolTipForTag(*alignment, kit::localized(QStringLiteral("Align right")), VSStyleAttribute::AlignRight);
    tl_setToolTipForTag(*alignment, kit::localized(QStringLiteral("Justify")), VSStyleAttribute::AlignJustified);
    alignment->setTarget(this);
    alignment->setAction(QStringLiteral("takeTextAlignmentFrom:"));
}

void TLParagraphInspector::redisplay() {
    Outlets& o = m_outlets;
    if (!o.controlsView)
        return;
    QList<QColor> colors;
    for (const QVariant& value : backgroundColors())
        colors.append(value.value<QColor>());
    o.backgroundColorPopUpButton->setSelectedColors(colors);
    // Kept current here too, so that a single row never shows "Multiple" until the menu is opened; at the end of
    // the event, since a choice in that menu redisplays while its item is still being sent.
    kit::RunLoop::main().enqueueEndOfEventWork(
        [popUp = QPointer<kit::PopUpButton>(o.lineHeightMultiplePopUpButton), alive = std::weak_ptr<bool>(m_alive),
         this] {
            // The work may run after the inspector or the pop-up is gone: the weak pointer guards
            // the captured this, and the QPointer guards the button. An open menu is left alone,
            // as a rebuild would take its items away under the user.
            if (popUp && !alive.expired() && !popUp->menu()->isOpen())
                repopulateLineHeightMultiplePopUp();
        },
        QStringLiteral("TLParagraphInspector.lineHeight.%1").arg(quintptr(this)));

    kit::SegmentedControl* alignment = o.textAlignmentSegmentedControl;
    const QVariantList alignments = textAlignments();
    // Cleared first, so mixed or natural alignment ends with no segment lit; a single explicit
    // alignment lights its own.
    tl_deselectAll(*alignment);
    if (alignments.size() == 1 && alignments.first().toInt() < Natural)
        tl_setSelectedForTag(*alignment, true, alignments.first().toInt());

    VUIPopUpButton* direction = o.writingDirectionPopUpButton;
    const QVariantList directions = writingDirections();
    // Several directions show the multiple values marker instead of an item. With no direction at
    // all, the item with tag 0 is looked for.
    if (directions.size() > 1) {
        direction->selectItem(nullptr);
        direction->showMarker(kit::BindingMarker::MultipleValues);
    } else if (!direction->selectItemWithTag(directions.isEmpty() ? 0 : directions.first().toInt())) {
        direction->selectItem(nullptr); // a direction the menu does not offer
    }

    for (const auto& indicator : o.settingIndicators)
        if (indicator)
            indicator->setState(stateForSettingIndicatorButton(*indicator));

    const bool enabled = canEdit();
    // The casts bring the four control types to a common QWidget pointer, which the braced list
    // needs for its element type. The marks are not in the list, so their enabled state is left as
    // it is.
    for (QWidget* control : {static_cast<QWidget*>(o.backgroundColorPopUpButton.data()),
                             static_cast<QWidget*>(o.lineHeightMultiplePopUpButton.data()),
                             static_cast<QWidget*>(alignment), static_cast<QWidget*>(direction)})
        control->setEnabled(enabled);
}
