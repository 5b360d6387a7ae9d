/*
 * Reads and changes the font, text colour, underline and strike-through of the styles that
 * mostSpecificStyles() returns. Controls, menu items and the colour and font panels send actions
 * by name, and the constructor maps those names to setters that write the styles with an undo
 * name. The static functions ending in ForStyles work on a given list of styles and touch no view.
 * An empty value list passed to a setter stands for no value, the default. The scene set up in
 * registerClass() fills the outlets, and awakeFromNib() has to run after it to wire the controls
 * that redisplay() then fills.
 */
#include "App/Inspectors/TLFontInspector.h"

#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLColorPopupButton.h"
#include "App/Inspectors/TLInspectorView.h"
#include "App/Window/WindowTLExtensions.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskAppKit/VAColorExtensions.h"
#include "Frameworks/VeskAppKit/VAColorWell.h"
#include "Frameworks/VeskAppKit/VAFontManager.h"
#include "Frameworks/VeskBase/VBBacktrace.h"
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskStyle/VSTextAttributes.h"
#include "Frameworks/VeskUI/VUIFontPopUpButton.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Button.h"
#include "Platform/Kit/Menu.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"
#include "Platform/Text/LineDecoration.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
constexpr int RegularWeight = VSStyle::RegularFontWeight;
constexpr int BoldWeight = VSStyle::BoldFontWeight;

const QString TakeFontWeight = QStringLiteral("takeFontWeightFrom:");
const QString TakeItalicSetting = QStringLiteral("takeItalicSettingFrom:");
const QString TakeUnderlineStyle = QStringLiteral("takeUnderlineStyleFrom:");
const QString TakeUnderlinePattern = QStringLiteral("takeUnderlinePatternFrom:");
const QString TakeUnderlineAffinity = QStringLiteral("takeUnderlineAffinityFrom:");
const QString TakeUnderlineColor = QStringLiteral("takeUnderlineColorFrom:");
const QString TakeStrikethroughStyle = QStringLiteral("takeStrikethroughStyleFrom:");
const QString TakeStrikethroughPattern = QStringLiteral("takeStrikethroughPatternFrom:");
const QString TakeStrikethroughAffinity = QStringLiteral("takeStrikethroughAffinityFrom:");
const QString TakeStrikethroughColor = QStringLiteral("takeStrikethroughColorFrom:");

// The name is applied after the styles have been written, so the change it describes is already
// registered. A null manager skips the naming.
void nameUndoGroup(kit::UndoManager* undoManager, const char* name) {
    if (undoManager)
        setActionNameIfGrouped(*undoManager, kit::localized(QString::fromUtf8(name)));
}

// Built on first use and kept. Floats are allowed so that a size such as 12.5 can be typed.
const VFNumberFormatter& sizeFormatter() {
    static const std::unique_ptr<VFNumberFormatter> formatter = [] {
        auto decimal = std::make_unique<VFNumberFormatter>();
        decimal->setAllowsFloats(true);
        return decimal;
    }();
    return *formatter;
}

// Looked up once and kept for the life of the process; without suggestions for this purpose the
// list is empty.
const QVariantList& suggestedTextColorsAndNames() {
    static const QVariantList colors = suggestedColorsForPurpose(QStringLiteral("Text"), true).value_or(QVariantList());
    return colors;
}

// A sender that is no menu item, or an item without a represented object, gives an empty list. The
// setters take that as no value, so a Default item can share the action of the items that carry
// values.
QVariantList representedOrNone(QObject* sender) {
    auto* item = qobject_cast<kit::MenuItem*>(sender);
    if (!item || !item->representedObject().isValid())
        return {};
    return {item->representedObject()};
}

QVariantList toVariants(const QList<int>& values) {
    QVariantList list;
    for (int value : values)
        list << value;
    return list;
}

// A variant that does not convert to a number becomes 0.
QList<int> toInts(const QVariantList& values) {
    QList<int> list;
    for (const QVariant& value : values)
        list << value.toInt();
    return list;
}

// A value outside these seven gives an empty name, so a menu item for it would carry its image
// alone.
QString lineSampleName(int value) {
    using A = VSStyleAttribute;
    switch (value) {
    case A::UnderlineSingle:
        return kit::localized(QStringLiteral("Single"));
    case A::UnderlineThick:
        return kit::localized(QStringLiteral("Thick"));
    case A::UnderlineDouble:
        return kit::localized(QStringLiteral("Double"));
    case A::PatternDot:
        return kit::localized(QStringLiteral("Dot"));
    case A::PatternDash:
        return kit::localized(QStringLiteral("Dash"));
    case A::PatternDashDot:
        return kit::localized(QStringLiteral("Dash Dot"));
    case A::PatternDashDotDot:
        return kit::localized(QStringLiteral("Dash Dot Dot"));
    default:
        return {};
    }
}

kit::MenuItem* addHeader(kit::Menu& menu, const QString& title) {
    kit::MenuItem* header = menu.addItem(title, QString());
    header->setEnabled(false);
    return header;
}

// For the actions that take a value, an invalid represented object makes the item the Default one,
// both in representedOrNone(), which then returns an empty list, and in validateMenuItem(), which
// then looks for local values.
kit::MenuItem* addChoice(kit::Menu& menu, kit::Responder* target, const QString& title, const QString& action,
                         const QVariant& represented, int indentation) {
    kit::MenuItem* item = menu.addItem(title, action);
    item->setTarget(target);
    item->setRepresentedObject(represented);
    item->setIndentationLevel(indentation);
    return item;
}
} // namespace

// The names have to match those given to the controls in awakeFromNib() and to the items in the
// segment menus. The control actions below ignore a sender of the wrong type, while the menu
// actions treat it as no value and so set the default.
TLFontInspector::TLFontInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : TLStyleInspector(dictionary, registry) {
    addAction(QStringLiteral("takeFontTraitStateFrom:"), [this](QObject* sender) {
        if (auto* control = qobject_cast<kit::SegmentedControl*>(sender))
            takeFontTraitStateFrom(*control);
    });
    addAction(QStringLiteral("takeFontFamilyFrom:"), [this](QObject* sender) {
        if (auto* popUp = qobject_cast<kit::PopUpButton*>(sender); popUp && popUp->selectedItem())
            takeFontFamily(popUp->selectedItem()->representedObject());
    });
    addAction(QStringLiteral("takeFontSizeFrom:"), [this](QObject* sender) {
        if (auto* box = qobject_cast<kit::ComboBox*>(sender))
            takeFontSize(box->stringValue());
    });
    // These constants are also the keys in attributeForMenuAction(). A value action added here
    // needs an entry there too, or its menu items get no state mark.
    addAction(TakeFontWeight, [this](QObject* sender) { setFontWeights(representedOrNone(sender)); });
    addAction(TakeItalicSetting, [this](QObject* sender) { setItalicSettings(representedOrNone(sender)); });
    addAction(TakeUnderlineStyle, [this](QObject* sender) { setUnderlineStyles(representedOrNone(sender)); });
    addAction(TakeUnderlinePattern, [this](QObject* sender) { setUnderlinePatterns(representedOrNone(sender)); });
    addAction(TakeUnderlineAffinity, [this](QObject* sender) { setUnderlineAffinities(representedOrNone(sender)); });
    addAction(TakeStrikethroughStyle, [this](QObject* sender) { setStrikethroughStyles(representedOrNone(sender)); });
    addAction(TakeStrikethroughPattern,
              [this](QObject* sender) { setStrikethroughPatterns(representedOrNone(sender)); });
    addAction(TakeStrikethroughAffinity,
              [this](QObject* sender) { setStrikethroughAffinities(representedOrNone(sender)); });
    // From a menu item, or from the colour panel while it edits that line's colour.
    const auto colorFrom = [](QObject* sender) {
        if (qobject_cast<VAColorPanel*>(sender))
            return QVariantList{VAColorPanel::shared().color()};
        return representedOrNone(sender);
    };
    addAction(TakeUnderlineColor, [this, colorFrom](QObject* sender) { setUnderlineColors(colorFrom(sender)); });
    addAction(TakeStrikethroughColor,
              [this, colorFrom](QObject* sender) { setStrikethroughColors(colorFrom(sender)); });
    // "Default": every setting of the line back to none, colour first, the style last.
    addAction(QStringLiteral("resetToDefaultUnderlineStyle:"), [this](QObject*) {
        setUnderlineAffinities({});
        setUnderlineColors({});
        setUnderlinePatterns({});
        setUnderlineStyles({});
    });
    addAction(QStringLiteral("resetToDefaultStrikethroughStyle:"), [this](QObject*) {
        setStrikethroughAffinities({});
        setStrikethroughColors({});
        setStrikethroughPatterns({});
        setStrikethroughStyles({});
    });
    // The tag tells the shared method which line's colour to start from and which action the
    // panel's changes are sent to.
    addAction(QStringLiteral("chooseOtherUnderlineColor:"), [this](QObject*) { chooseOtherLineColor(UnderlineTag); });
    addAction(QStringLiteral("chooseOtherStrikethroughColor:"),
              [this](QObject*) { chooseOtherLineColor(StrikethroughTag); });
    addAction(QStringLiteral("orderFrontFontPanel:"), [this](QObject*) { orderFrontFontPanel(); });
    // The font is read from the shared manager, not from the sender, so a sender of another type
    // is ignored.
    addAction(QStringLiteral("changeFont:"), [this](QObject* sender) {
        if (qobject_cast<VAFontManager*>(sender))
            changeFont(VAFontManager::shared().selectedFont());
    });
}

TLFontInspector::~TLFontInspector() {
    // The observer's callback uses this inspector, so it must not stay registered beyond it.
    stopListeningToColorPanel();
    // The stand-in colour well is the inspector's alone.
    m_colorWellObservation.reset();
    // The deactivation observer is gone by now, so a notification posted while the well is
    // destroyed does not call back into a half-destroyed inspector.
    delete m_colorWell;
    // The combo box may be gone already or may outlive the inspector. In the second case it would
    // keep pointing at a destroyed target and data source.
    if (m_outlets.fontSizeComboBox) {
        m_outlets.fontSizeComboBox->setTarget(nullptr);
        m_outlets.fontSizeComboBox->setDataSource(nullptr);
    }
}

// The static flag makes repeated calls register once. The scene's owner has to be a
// TLFontInspector: for another owner the result is empty and no outlet is set.
void TLFontInspector::registerClass() {
    static const bool registered = [] {
        VIInspectorClassRegistry::shared().registerClass<TLFontInspector>(QStringLiteral("TLFontInspector"));
        kit::SceneRegistry::shared().registerScene(sceneName(), [](const kit::SceneContext& context) -> std::any {
            auto* inspector = context.ownerAs<TLFontInspector>();
            if (!inspector)
                return {};
            Outlets& o = inspector->outlets();
            auto* view = new TLInspectorView;
            view->setController(inspector);
            auto* grid = new QGridLayout(view);
            grid->setContentsMargins(10, 4, 10, 8);
            grid->setHorizontalSpacing(6);
            grid->setColumnStretch(0, 1);
            o.controlsView = view;
            o.fontFamilyPopUpButton = new VUIFontPopUpButton(view);
            grid->addWidget(o.fontFamilyPopUpButton, 0, 0);
            o.fontPanelButton = new kit::Button(QStringLiteral("…"), kit::Button::ButtonType::MomentaryPushIn, view);
            o.fontPanelButton->setFixedWidth(32);
            grid->addWidget(o.fontPanelButton, 0, 1);
            o.fontTraitsSegmentedControl = new kit::SegmentedControl(view);
            grid->addWidget(o.fontTraitsSegmentedControl, 1, 0, Qt::AlignLeft);
            o.fontSizeComboBox = new kit::ComboBox(view);
            o.fontSizeComboBox->setFixedWidth(80);
            grid->addWidget(o.fontSizeComboBox, 1, 1);
            auto* colors = new TLColorPopupButton(view);
            // The button is created in code here, so its awakeFromNib() is called explicitly.
            colors->awakeFromNib();
            o.textColorPopUpButton = colors;
            grid->addWidget(o.textColorPopUpButton, 2, 0, 1, 2);
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// --- Class operations ---

bool TLFontInspector::isBold(const VSStyle& style) {
    return style.isBold();
}

// One style that is not bold is enough for 0, so a mixed selection reads as off, and so does an
// empty one.
int TLFontInspector::boldedCellStateForStyles(const VSStyleList& styles) {
    if (styles.isEmpty())
        return 0;
    for (const auto& style : styles)
        if (!isBold(*style))
            return 0;
    return 1;
}

// Writes just the styles that are on the wrong side: with state 1, a style that already counts as
// bold keeps its exact weight instead of being set to BoldWeight. A state other than 1, mixed
// included, turns bold off.
void TLFontInspector::setBoldedCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager) {
    const VSStyleAttribute* weight = VSStyleAttribute::fontWeight();
    for (const auto& style : styles) {
        const bool bold = isBold(*style);
        if (state == 1 && !bold)
            style->setValue(BoldWeight, weight, true);
        else if (state != 1 && bold)
            style->setValue(RegularWeight, weight, true);
    }
    nameUndoGroup(undoManager, "Change Bold Setting");
}

QVariantList TLFontInspector::italicSettingsForStyles(const VSStyleList& styles) {
    return VSStyle::valuesForAttribute(VSStyleAttribute::fontItalic(), styles);
}

// One setting goes to all the styles: the last in the list, or an invalid QVariant, meaning no
// value, when the list is empty. With no styles the undo step is not named either.
void TLFontInspector::setItalicSettingsForStyles(const QVariantList& settings, const VSStyleList& styles,
                                                 kit::UndoManager* undoManager) {
    if (styles.isEmpty())
        return;
    VSStyle::setValueInStyles(settings.isEmpty() ? QVariant() : settings.last(), VSStyleAttribute::fontItalic(),
                              styles, true);
    nameUndoGroup(undoManager, "Change Italic Setting");
}

// The result is 1 when the styles agree on one setting and it is true. For a selection that yields
// both true and false the size is 2, so the result is 0.
int TLFontInspector::italicCellStateForStyles(const VSStyleList& styles) {
    const QVariantList settings = italicSettingsForStyles(styles);
    return settings.size() == 1 && settings.first().toBool() ? 1 : 0;
}

void TLFontInspector::setItalicCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager) {
    setItalicSettingsForStyles({QVariant(state == 1)}, styles, undoManager);
}

namespace {
// Underline and strike-through are both line styles: an enumeration stored by name. No value writes 0 (none).
void setLineStylesForStyles(const QVariantList& values, const VSStyleAttribute* attribute, const VSStyleList& styles,
                            kit::UndoManager* undoManager, const char* actionName) {
    if (styles.isEmpty())
        return;
    VSStyle::setEnumValue(values.isEmpty() ? 0 : values.last().toInt(), attribute, styles, true);
    nameUndoGroup(undoManager, actionName);
}
// Any single non-zero value counts as on, so a thick or double line switches the segment on just
// as a plain one does. Several values, a mixed selection, count as off.
int lineCellState(const QVariantList& values) {
    return values.size() == 1 && values.first().toInt() != 0 ? 1 : 0;
}
} // namespace

QVariantList TLFontInspector::underlineStylesForStyles(const VSStyleList& styles) {
    return toVariants(VSStyle::enumValuesForAttribute(VSStyleAttribute::underlineStyle(), styles));
}

void TLFontInspector::setUnderlineStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                  kit::UndoManager* undoManager) {
    setLineStylesForStyles(values, VSStyleAttribute::underlineStyle(), styles, undoManager, "Change Underline Style");
}

int TLFontInspector::underlineCellStateForStyles(const VSStyleList& styles) {
    return lineCellState(underlineStylesForStyles(styles));
}

// Any non-zero state switches the line on, whereas bold and italic compare with 1. The style
// setter names the undo step first, and the name for the toggle is set after it, so the two calls
// must keep this order. The strike-through version works the same way.
void TLFontInspector::setUnderlineCellStateForStyles(int state, const VSStyleList& styles,
                                                     kit::UndoManager* undoManager) {
    setUnderlineStylesForStyles({state != 0 ? 1 : 0}, styles, undoManager);
    nameUndoGroup(undoManager, "Change Underline Setting");
}

QVariantList TLFontInspector::strikethroughStylesForStyles(const VSStyleList& styles) {
    return toVariants(VSStyle::enumValuesForAttribute(VSStyleAttribute::strikethroughStyle(), styles));
}

void TLFontInspector::setStrikethroughStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                      kit::UndoManager* undoManager) {
    setLineStylesForStyles(values, VSStyleAttribute::strikethroughStyle(), styles, undoManager,
                           "Change Strikethrough Style");
}

int TLFontInspector::strikethroughCellStateForStyles(const VSStyleList& styles) {
    return lineCellState(strikethroughStylesForStyles(styles));
}

void TLFontInspector::setStrikethroughCellStateForStyles(int state, const VSStyleList& styles,
                                                         kit::UndoManager* undoManager) {
    setStrikethroughStylesForStyles({state != 0 ? 1 : 0}, styles, undoManager);
    nameUndoGroup(undoManager, "Change Strikethrough Setting");
}

// --- Inspecting ---

bool TLFontInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsFontInspector();
}

// Built once and reused. The third test lets in objects that are neither outlines nor nodes but
// from which a style can be obtained.
VIObjectPredicate TLFontInspector::inspectedObjectsPredicate() const {
    static const VIObjectPredicate predicate = orPredicate(
        {isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<TLItemTreeNode>(),
         [](const std::any& object) { return VSSimpleStyleInspector::styleFromObject(object) != nullptr; }});
    return predicate;
}

// The base class is asked first, and its answer stands when the outline is editable and supports
// styling. Otherwise the direct children of the controls view are disabled, which in Qt disables
// the widgets inside them as well, and the result is false whatever the base class said.
bool TLFontInspector::updatedEnabledness() {
    const bool enabled = TLStyleInspector::updatedEnabledness();
    if (outline() && outline()->isEditable() && outline()->supportedFeatures() &&
        outline()->supportedFeatures()->supportsStyling())
        return enabled;
    if (m_outlets.controlsView)
        for (QWidget* control : m_outlets.controlsView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            control->setEnabled(false);
    return false;
}

double TLFontInspector::inspectorMinimumHeight() {
    QWidget* inspectorView = view();
    return inspectorView ? inspectorView->sizeHint().height() : 0;
}

// True for an empty selection too, since no style contradicts it; a caller that needs a style has
// to check for one itself.
bool TLFontInspector::mostSpecificStylesAreNamedStyles() const {
    for (const auto& style : mostSpecificStyles())
        if (!style->isNamedStyle())
            return false;
    return true;
}

// The first style with undo enabled supplies the manager for the whole change. The result is null
// when no style has one, which nameUndoGroup() accepts.
kit::UndoManager* TLFontInspector::targetUndoManager() const {
    for (const auto& style : mostSpecificStyles())
        if (kit::UndoManager* manager = style->undoManagerIfUndoIsEnabled())
            return manager;
    return nullptr;
}

// --- Properties ---

QVariantList TLFontInspector::textColors() const {
    // Style colours are plain colours here: there are no appearance-dependent ones to resolve.
    return valuesForAttribute(VSStyleAttribute::fontFillColor());
}
// Text colour, family, size and weight go through the inherited setter, which receives the undo
// name along with the values.
void TLFontInspector::setTextColors(const QVariantList& colors) {
    setValuesForAttribute(VSStyleAttribute::fontFillColor(), colors, QStringLiteral("Change Text Color"));
}
QVariantList TLFontInspector::fontFamilies() const {
    return valuesForAttribute(VSStyleAttribute::fontFamilyName());
}
void TLFontInspector::setFontFamilies(const QVariantList& families) {
    setValuesForAttribute(VSStyleAttribute::fontFamilyName(), families, QStringLiteral("Change Font Family"));
}
QVariantList TLFontInspector::fontSizes() const {
    return valuesForAttribute(VSStyleAttribute::fontSize());
}
void TLFontInspector::setFontSizes(const QVariantList& sizes) {
    setValuesForAttribute(VSStyleAttribute::fontSize(), sizes, QStringLiteral("Change Font Size"));
}
QVariantList TLFontInspector::fontWeights() const {
    return valuesForAttribute(VSStyleAttribute::fontWeight());
}
// Takes any weight, as the menu of the Bold segment offers them; the segment itself switches just
// between RegularWeight and BoldWeight.
void TLFontInspector::setFontWeights(const QVariantList& weights) {
    setValuesForAttribute(VSStyleAttribute::fontWeight(), weights, QStringLiteral("Change Font Weight"));
}
QVariantList TLFontInspector::italicSettings() const {
    return italicSettingsForStyles(mostSpecificStyles());
}
// The static setter knows nothing of the inspector, so it is handed the target styles and the undo
// manager, and the redisplay has to follow here. The underline and strike-through style setters
// and the cell state setters are built the same way.
void TLFontInspector::setItalicSettings(const QVariantList& settings) {
    setItalicSettingsForStyles(settings, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
QVariantList TLFontInspector::underlineStyles() const {
    return underlineStylesForStyles(mostSpecificStyles());
}
void TLFontInspector::setUnderlineStyles(const QVariantList& values) {
    setUnderlineStylesForStyles(values, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
QVariantList TLFontInspector::underlinePatterns() const {
    return toVariants(enumValuesForAttribute(VSStyleAttribute::underlinePattern()));
}
// Patterns and affinities are enumerations, so the variants from the menu are turned into ints for
// the inherited setter, and the getters turn them back.
void TLFontInspector::setUnderlinePatterns(const QVariantList& values) {
    setEnumValuesForAttribute(VSStyleAttribute::underlinePattern(), toInts(values),
                              QStringLiteral("Change Underline Pattern"));
}
QVariantList TLFontInspector::underlineAffinities() const {
    return toVariants(enumValuesForAttribute(VSStyleAttribute::underlineAffinity()));
}
void TLFontInspector::setUnderlineAffinities(const QVariantList& values) {
    setEnumValuesForAttribute(VSStyleAttribute::underlineAffinity(), toInts(values),
                              QStringLiteral("Change Underline Affinity"));
}
QVariantList TLFontInspector::underlineColors() const {
    return valuesForAttribute(VSStyleAttribute::underlineColor());
}
void TLFontInspector::setUnderlineColors(const QVariantList& colors) {
    setValuesForAttribute(VSStyleAttribute::underlineColor(), colors, QStringLiteral("Change Underline Color"));
}
QVariantList TLFontInspector::strikethroughStyles() const {
    return strikethroughStylesForStyles(mostSpecificStyles());
}
void TLFontInspector::setStrikethroughStyles(const QVariantList& values) {
    setStrikethroughStylesForStyles(values, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
QVariantList TLFontInspector::strikethroughPatterns() const {
    return toVariants(enumValuesForAttribute(VSStyleAttribute::strikethroughPattern()));
}
void TLFontInspector::setStrikethroughPatterns(const QVariantList& values) {
    setEnumValuesForAttribute(VSStyleAttribute::strikethroughPattern(), toInts(values),
                              QStringLiteral("Change Strikethrough Pattern"));
}
QVariantList TLFontInspector::strikethroughAffinities() const {
    return toVariants(enumValuesForAttribute(VSStyleAttribute::strikethroughAffinity()));
}
void TLFontInspector::setStrikethroughAffinities(const QVariantList& values) {
    setEnumValuesForAttribute(VSStyleAttribute::strikethroughAffinity(), toInts(values),
                              QStringLiteral("Change Strikethrough Affinity"));
}
QVariantList TLFontInspector::strikethroughColors() const {
    return valuesForAttribute(VSStyleAttribute::strikethroughColor());
}
void TLFontInspector::setStrikethroughColors(const QVariantList& colors) {
    setValuesForAttribute(VSStyleAttribute::strikethroughColor(), colors, QStringLiteral("Change Strikethrough Color"));
}

// Writes the state without comparing it with the shown one first, which is what
// takeFontTraitStateFrom() does before it calls the static setter.
void TLFontInspector::setBoldedCellState(int state) {
    setBoldedCellStateForStyles(state, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
void TLFontInspector::setItalicCellState(int state) {
    setItalicCellStateForStyles(state, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
void TLFontInspector::setUnderlineCellState(int state) {
    setUnderlineCellStateForStyles(state, mostSpecificStyles(), targetUndoManager());
    redisplay();
}
void TLFontInspector::setStrikethroughCellState(int state) {
    setStrikethroughCellStateForStyles(state, mostSpecificStyles(), targetUndoManager());
    redisplay();
}

// The first entry has to stay the same literal that takeFontSize() compares with. The others pass
// through the number formatter just like typed text.
const QStringList& TLFontInspector::fontSizeSuggestions() {
    static const QStringList suggestions{"Default", "9",  "10", "11", "12", "13",  "14",  "18",
                                         "24",      "36", "48", "64", "72", "96", "144", "288"};
    return suggestions;
}

// --- Actions ---

void TLFontInspector::takeFontSize(const QString& text) {
    const QString trimmed = text.trimmed();
    // Empty text and Default both remove the size. Text that is no number, or a number of 0 or
    // less, writes nothing, and the redisplay below puts the current size back into the box. For
    // example, " 14 " is trimmed and sets 14, while "-3" changes nothing.
    if (trimmed.isEmpty() || trimmed == QLatin1String("Default")) {
        setFontSizes({});
    } else if (const std::optional<double> size = sizeFormatter().numberForString(trimmed); size && *size > 0) {
        setFontSizes({*size});
    }
    redisplay();
}

// A segment that differs from the state computed from the styles is taken as the clicked one.
// Example: two of three rows are italic, so the italic state is 0 and its segment is off. A click
// on Bold leaves 0 against 0 for italic and the rows keep their setting; a click on Italic gives 1
// against 0 and makes all three italic.
void TLFontInspector::takeFontTraitStateFrom(kit::SegmentedControl& control) {
    // Only the trait whose segment changed is written: rewriting them all from the shown states would drop the
    // italics (or lines) of rows whose mixed state shows as off.
    const VSStyleList styles = mostSpecificStyles();
    kit::UndoManager* undoManager = targetUndoManager();
    const auto selected = [&](int tag) { return tl_selectedForTag(control, tag) ? 1 : 0; };
    if (selected(BoldTag) != boldedCellStateForStyles(styles))
        setBoldedCellStateForStyles(selected(BoldTag), styles, undoManager);
    if (selected(ItalicTag) != italicCellStateForStyles(styles))
        setItalicCellStateForStyles(selected(ItalicTag), styles, undoManager);
    if (selected(UnderlineTag) != underlineCellStateForStyles(styles))
        setUnderlineCellStateForStyles(selected(UnderlineTag), styles, undoManager);
    if (selected(StrikethroughTag) != strikethroughCellStateForStyles(styles))
        setStrikethroughCellStateForStyles(selected(StrikethroughTag), styles, undoManager);
    redisplay();
}

// An invalid family stands for the default and is passed on as an empty list.
void TLFontInspector::takeFontFamily(const QVariant& family) {
    setFontFamilies(family.isValid() ? QVariantList{family} : QVariantList());
}

// --- Segment menus ---

kit::Menu* TLFontInspector::menuForTraitTag(int tag) const {
    // Null while there is no segmented control, which lets rebuildMenuForTraitTag() return early.
    return m_outlets.fontTraitsSegmentedControl ? tl_menuForTag(*m_outlets.fontTraitsSegmentedControl, tag) : nullptr;
}

// The menu is matched by its address against the menu of each segment, and one that belongs to no
// segment is left as it is. Rebuilding here brings the common weights and the line colours in step
// with the current selection.
void TLFontInspector::menuNeedsUpdate(kit::Menu& menu) {
    for (int tag : {BoldTag, ItalicTag, UnderlineTag, StrikethroughTag})
        if (menuForTraitTag(tag) == &menu)
            rebuildMenuForTraitTag(tag);
}

// Intersects the weights that each style's family offers: families with weights {5, 9} and {3, 5,
// 7} leave {5}. The optional keeps "no style seen yet" apart from "nothing in common". With a
// plain empty set, the next style after an empty intersection would start the set again with its
// own weights.
QList<int> TLFontInspector::commonFontWeights() const {
    const VSStyleList styles = mostSpecificStyles();
    if (styles.isEmpty())
        return {};
    std::optional<QSet<int>> common;
    for (const auto& style : styles) {
        // A style without a family counts with the family of the application's default font.
        QString family = style->valueForAttribute(VSStyleAttribute::fontFamilyName()).toString();
        if (family.isEmpty())
            family = QFont().family();
        QSet<int> weights;
        for (const QString& member : QFontDatabase::styles(family))
            weights.insert(VSStyleWeightForTextWeight(QFontDatabase::weight(family, member)));
        common = common ? common->intersect(weights) : weights;
    }
    // A QSet has no defined order, so the weights are sorted to list them ascending in the menu.
    QList<int> sorted = common ? common->values() : QList<int>();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Starts with three fixed colours and appends valid ones that are not in the list yet: underline
// colours red and blue give black, red, white, blue.
QList<QColor> TLFontInspector::lineMenuColors() const {
    static const QList<QColor> basics{QColor(Qt::black), QColor(Qt::red), QColor(Qt::white)};
    QList<QColor> colors = basics;
    for (const QVariant& value : underlineColors()) {
        const QColor color = value.value<QColor>();
        if (color.isValid() && !colors.contains(color))
            colors.append(color);
    }
    return colors;
}

// Draws a line sample as wide as the sample text and about half as high as the font, so little
// empty space surrounds the line. Example with a width of 84, a height of 17, an ascent of 13 and
// a strike-out position of 4: half is 8, the image is 84 by 9, the baseline lies at -2 - 4 + 13 =
// 7 and the line at 7 - 4 = 3.
QImage TLFontInspector::lineSampleImage(int styleBits, double fontSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(fontSize);
    const QFontMetricsF metrics(font);
    const QString sample = QStringLiteral("aaaaaaaaaaaa");
    const double w = std::ceil(metrics.horizontalAdvance(sample));
    const double h = std::ceil(metrics.height());
    double width = w;
    double height = h;
    // Covers a font without usable metrics, for which the image would otherwise have no area. With
    // no height, 14 is used, which gives a width of 56 and, once half is taken off, an image 7
    // high.
    if (w < 1 || h < 1) {
        height = h < 1 ? 14 : h;
        width = 4 * height;
    }
    const double half = std::floor(height * 0.5);
    QImage image(int(width), int(std::max(1.0, height - half)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The text sits at (0, -2 - floor(half / 2)); its glyphs are clear, only the strike-through line shows.
    const double baseline = -2 - std::floor(half * 0.5) + metrics.ascent();
    const double lineY = baseline - metrics.strikeOutPos();
    kit::paintLineDecoration(painter, 0, width, lineY, styleBits, QColor(Qt::black),
                             kit::lineDecorationThickness(fontSize));
    return image;
}

// Clears the menu and fills it again, so it can be called any number of times. awakeFromNib()
// calls it once for each segment, and menuNeedsUpdate() calls it again later. The menu has to be
// attached to its segment first, because it is looked up by the tag.
void TLFontInspector::rebuildMenuForTraitTag(int tag) {
    kit::Menu* menu = menuForTraitTag(tag);
    if (!menu)
        return;
    menu->removeAllItems();
    switch (tag) {
    case BoldTag: {
        addChoice(*menu, this, kit::localized(QStringLiteral("Default")), TakeFontWeight, QVariant(), 0);
        menu->addSeparatorItem();
        const QList<int> common = commonFontWeights();
        // The full list is indented just when it stands under its own heading, which appears only
        // if common weights are listed before it.
        const int indentation = common.isEmpty() ? 0 : 1;
        if (!common.isEmpty()) {
            addHeader(*menu, kit::localized(QStringLiteral("Weights supported by selection")));
            for (int weight : common)
                addChoice(*menu, this, VSStyle::fontWeightName(weight), TakeFontWeight, weight, 1);
            menu->addSeparatorItem();
            addHeader(*menu, kit::localized(QStringLiteral("All weights")));
        }
        // The full list is offered even when common weights exist, so a weight that the selected
        // families lack can still be chosen.
        const VSStyleAttribute::Extent extent = VSStyleAttribute::fontWeight()->valueExtent();
        for (int weight = extent.start; weight <= extent.start + extent.length; ++weight)
            addChoice(*menu, this, VSStyle::fontWeightName(weight), TakeFontWeight, weight, indentation);
        break;
    }
    case ItalicTag:
        addChoice(*menu, this, kit::localized(QStringLiteral("Default")), TakeItalicSetting, QVariant(), 0);
        menu->addSeparatorItem();
        // The represented false is a valid QVariant, so Regular writes an explicit false. The
        // Default item above carries an invalid one and writes no value.
        addChoice(*menu, this, kit::localized(QStringLiteral("Regular"), QStringLiteral("VeskStyle")),
                  TakeItalicSetting, false, 0);
        addChoice(*menu, this, kit::localized(QStringLiteral("Italic"), QStringLiteral("VeskStyle")), TakeItalicSetting,
                  true, 0);
        break;
    case UnderlineTag:
    case StrikethroughTag:
        buildLineMenu(*menu, tag);
        break;
    default:
        // For a tag other than the four traits the menu, already cleared, stays empty and a
        // backtrace is recorded.
        VBRecordBacktrace("NOTREACHED");
        break;
    }
}

// Lays out the style, pattern, colour and range sections for either line; the tag picks the
// titles, the names for none and the actions. An item's represented object is both what its action
// writes and what validateMenuItem() compares with the styles.
void TLFontInspector::buildLineMenu(kit::Menu& menu, int tag) {
    const bool underline = tag == UnderlineTag;
    const QString line = kit::localized(underline ? QStringLiteral("Underline") : QStringLiteral("Strikethrough"));
    addChoice(menu, this, kit::localized(QStringLiteral("Default")),
              underline ? QStringLiteral("resetToDefaultUnderlineStyle:")
                        : QStringLiteral("resetToDefaultStrikethroughStyle:"),
              QVariant(), 0);
    menu.addSeparatorItem();

    // Both lines list the underline enumerations, which they share.
    const auto addSamples = [&](const VSStyleAttribute* attribute, int mask, double fontSize, const QString& action,
                                const QString& noneTitle) {
        const VSEnumTable& table = attribute->enumTable();
        for (int index = 0; index < table.count(); ++index) {
            const int value = table.enumForIndex(index);
            kit::MenuItem* item = addChoice(menu, this, QString(), action, value, 1);
            // The value 0 has no line to draw, so its item gets the title for none and no image.
            if (value == 0) {
                item->setTitle(noneTitle);
            } else {
                item->setImage(lineSampleImage(value | mask, fontSize));
                // Menus here show images at icon size, too small for a line sample alone: the name goes with it.
                item->setTitle(lineSampleName(value));
            }
        }
    };
    addHeader(menu, line);
    addSamples(VSStyleAttribute::underlineStyle(), 0, 18, underline ? TakeUnderlineStyle : TakeStrikethroughStyle,
               underline ? VSStyle::noneUnderlineStyleString() : VSStyle::noneStrikethroughStyleString());
    addHeader(menu, kit::localized(QStringLiteral("Pattern")));
    // The mask goes into the bits of the image but not into the represented object. For a pattern
    // value p the sample is drawn with p | 1, so the pattern appears on a line of style 1, the
    // style the segment switches on, while choosing the item writes p alone.
    addSamples(VSStyleAttribute::underlinePattern(), 1, 14, underline ? TakeUnderlinePattern : TakeStrikethroughPattern,
               underline ? VSStyle::noneUnderlinePatternString() : VSStyle::noneStrikethroughPatternString());

    addHeader(menu, kit::localized(QStringLiteral("Color")));
    const QSize swatch(22, 12);
    for (const QColor& color : lineMenuColors()) {
        // The represented object and the swatch hold the colour itself; the title is just a name
        // looked up for it, so nothing should be derived from the title.
        kit::MenuItem* item = addChoice(menu, this, similarColorNameFromColorLists(color),
                                        underline ? TakeUnderlineColor : TakeStrikethroughColor, color, 1);
        item->setImage(VUIColorWellPopUpButton::swatchWithColor(color, swatch));
    }
    addChoice(menu, this, kit::localized(QStringLiteral("Other...")),
              underline ? QStringLiteral("chooseOtherUnderlineColor:")
                        : QStringLiteral("chooseOtherStrikethroughColor:"),
              QVariant(), 1);

    addHeader(menu, kit::localized(QStringLiteral("Range")));
    const QString affinity = underline ? TakeUnderlineAffinity : TakeStrikethroughAffinity;
    // A 0 is a valid QVariant, so choosing this item writes the value 0, and the item can show a
    // state mark like the one after it.
    addChoice(menu, this, kit::localized(QStringLiteral("Entire range")), affinity, 0, 1);
    addChoice(menu, this, kit::localized(QStringLiteral("Words only")), affinity, int(VSStyleAttribute::AffinityByWord),
              1);
}

// The Default and Other... items of the line menus use actions that are not listed here. For them
// the result is null, and validateMenuItem() leaves their state alone.
const VSStyleAttribute* TLFontInspector::attributeForMenuAction(const QString& action) const {
    using A = VSStyleAttribute;
    static const QHash<QString, const VSStyleAttribute*> attributes{
        {TakeFontWeight, A::fontWeight()},
        {TakeItalicSetting, A::fontItalic()},
        {TakeUnderlineStyle, A::underlineStyle()},
        {TakeUnderlinePattern, A::underlinePattern()},
        {TakeUnderlineAffinity, A::underlineAffinity()},
        {TakeUnderlineColor, A::underlineColor()},
        {TakeStrikethroughStyle, A::strikethroughStyle()},
        {TakeStrikethroughPattern, A::strikethroughPattern()},
        {TakeStrikethroughAffinity, A::strikethroughAffinity()},
        {TakeStrikethroughColor, A::strikethroughColor()},
    };
    return attributes.value(action, nullptr);
}

// Sets the state mark of items whose action writes an attribute. An item with a value is compared
// with the values in the styles; a Default item is judged by how many styles have a local value of
// their own.
bool TLFontInspector::validateMenuItem(kit::MenuItem& item) {
    if (const VSStyleAttribute* attribute = attributeForMenuAction(item.action())) {
        const VSStyleList styles = mostSpecificStyles();
        const QVariant represented = item.representedObject();
        if (represented.isValid()) {
            // Enumerations are stored by name while the menu item holds an int, so they are read
            // through the accessor that returns ints. Compared with the stored form, the item
            // would not match.
            const QVariantList values = attribute->isEnumeration()
                                            ? toVariants(VSStyle::enumValuesForAttribute(attribute, styles))
                                            : VSStyle::valuesForAttribute(attribute, styles);
            item.setState(cellState(represented, values));
        } else {
            // With three styles, no local value gives On, one or two give Mixed and three give
            // Off. With no styles the count is 0 as well, so Default is marked On.
            int own = 0;
            for (const auto& style : styles)
                own += style->hasLocalValueForAttribute(attribute) ? 1 : 0;
            item.setState(own == 0                   ? kit::ControlState::On
                          : own < int(styles.size()) ? kit::ControlState::Mixed
                                                     : kit::ControlState::Off);
        }
    }
    // Just the mark is decided here; whether the item is enabled is left to the base class.
    return TLStyleInspector::validateMenuItem(item);
}

// --- Other colours ---

void TLFontInspector::chooseOtherLineColor(int tag) {
    // Both lines share one observation, so choosing a colour for one line ends the panel's link to
    // the other.
    stopListeningToColorPanel();
    const bool underline = tag == UnderlineTag;
    m_colorPanelObservation = kit::NotificationCenter::defaultCenter().addObserver(
        VAColorPanelColorDidChangeNotification, &VAColorPanel::shared(), [this, underline](const kit::Notification&) {
            // The inspector's own write redisplays it; that must not end the panel's editing.
            m_applyingPanelColor = true;
            // The panel is passed as the sender, which tells colorFrom in the constructor to take
            // the panel's colour instead of a represented object.
            kit::Application::shared().sendAction(underline ? TakeUnderlineColor : TakeStrikethroughColor, this,
                                                  &VAColorPanel::shared());
            m_applyingPanelColor = false;
        });
    // The well is given no parent or layout: it serves to link the panel to the inspector. It is
    // made on first use and then reused, and its deactivation, for instance when another well
    // takes over the panel, ends the listening.
    if (!m_colorWell) {
        m_colorWell = new VAColorWell;
        m_colorWellObservation = kit::NotificationCenter::defaultCenter().addObserver(
            VAColorWellDidDeactivate, m_colorWell, [this](const kit::Notification&) { stopListeningToColorPanel(); });
    }
    // Of several colours the last is used, and with none the well gets an invalid QColor. The well
    // receives it before it is activated, so that editing starts from the line's present colour
    // and not from the one used last time.
    const QVariantList current = underline ? underlineColors() : strikethroughColors();
    m_colorWell->setColor(current.isEmpty() ? QColor() : current.last().value<QColor>());
    m_colorWell->activate(true);
}

// Can be called at any time, also when nothing is being observed. The well is not deactivated
// here.
void TLFontInspector::stopListeningToColorPanel() {
    m_colorPanelObservation.reset();
}

// --- Font panel ---

QFont TLFontInspector::fontOfTargetStyles() const {
    // The last style speaks for the whole selection. An empty family or a size of 0 or less leaves
    // what a default QFont has, while weight and italics are set in any case.
    const VSStyleList styles = mostSpecificStyles();
    QFont font;
    if (styles.isEmpty())
        return font;
    const VSStyle& style = *styles.last();
    const QString family = style.valueForAttribute(VSStyleAttribute::fontFamilyName()).toString();
    if (!family.isEmpty())
        font.setFamily(family);
    if (const double size = style.valueForAttribute(VSStyleAttribute::fontSize()).toDouble(); size > 0)
        font.setPointSizeF(size);
    // Style weights and QFont weights use different scales, hence the conversion. A weight that is
    // missing goes in as 0, because toInt() gives 0 for an invalid variant.
    font.setWeight(
        QFont::Weight(VSTextWeightForStyleWeight(style.valueForAttribute(VSStyleAttribute::fontWeight()).toInt())));
    font.setItalic(style.valueForAttribute(VSStyleAttribute::fontItalic()).toBool());
    return font;
}

// The target and the font are set before the panel is shown, so that it starts with the
// selection's font and reports to this inspector. An application that responds to the action shows
// the panel itself; otherwise the manager does it.
void TLFontInspector::orderFrontFontPanel() {
    VAFontManager& manager = VAFontManager::shared();
    manager.setTarget(this);
    manager.setSelectedFont(fontOfTargetStyles());
    kit::Application& application = kit::Application::shared();
    if (application.respondsToAction(QStringLiteral("orderFrontFontPanel:")))
        application.tryToPerform(QStringLiteral("orderFrontFontPanel:"), nullptr);
    else
        manager.orderFrontFontPanel();
}

// Gives the same font to all target styles, so a mixed selection becomes uniform. Without an
// outline the change still goes through, since only an outline that is present and not editable
// stops it.
void TLFontInspector::changeFont(const QFont& font) {
    const VSStyleList styles = mostSpecificStyles();
    // The panel stays open while the selection changes: a read-only outline is left alone.
    if (styles.isEmpty() || (outline() && !outline()->isEditable()))
        return;
    for (const auto& style : styles)
        style->setFontDescriptor(font, {}, true);
    nameUndoAction(QStringLiteral("Change Font"));
    redisplay();
}

// --- Size suggestions ---

int TLFontInspector::numberOfItemsInComboBox(kit::ComboBox& comboBox) {
    // The inspector answers for its size box only: that one has 16 entries, and another box gets
    // 0.
    return &comboBox == m_outlets.fontSizeComboBox ? int(fontSizeSuggestions().size()) : 0;
}

// The bounds are checked here because at() requires a valid index; -1 or 16 gives an empty string
// instead.
QVariant TLFontInspector::comboBoxObjectValueForItemAtIndex(kit::ComboBox& comboBox, int index) {
    if (&comboBox != m_outlets.fontSizeComboBox || index < 0 || index >= fontSizeSuggestions().size())
        return QString();
    return fontSizeSuggestions().at(index);
}

// Matches the exact text: "12" gives 4, while "12.0" gives -1, which is also the answer for
// another box.
int TLFontInspector::comboBoxIndexOfItemWithStringValue(kit::ComboBox& comboBox, const QString& string) {
    return &comboBox == m_outlets.fontSizeComboBox ? int(fontSizeSuggestions().indexOf(string)) : -1;
}

// --- Interface ---

void TLFontInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    // The scene fills all the outlets together, so this one check stands for them all and the code
    // below uses the others without testing them.
    if (!o.controlsView)
        return;
    VUIFontPopUpButton* families = o.fontFamilyPopUpButton.data();
    families->setToolTip(kit::localized(QStringLiteral("Font family")));
    families->setTarget(this);
    families->setAction(QStringLiteral("takeFontFamilyFrom:"));

    o.fontPanelButton->setToolTip(kit::localized(QStringLiteral("Show Fonts")));
    o.fontPanelButton->setTarget(this);
    o.fontPanelButton->setAction(QStringLiteral("orderFrontFontPanel:"));

    kit::ComboBox* sizes = o.fontSizeComboBox.data();
    // The box keeps pointers to this inspector as data source and target, which the destructor has
    // to clear again.
    sizes->setDataSource(this);
    sizes->setUsesDataSource(true);
    sizes->setTarget(this);
    sizes->setAction(QStringLiteral("takeFontSizeFrom:"));
    sizes->setToolTip(kit::localized(QStringLiteral("Font size")));

    o.textColorPopUpButton->setAvailableColorsAndNames(suggestedTextColorsAndNames());
    o.textColorPopUpButton->setToolTip(kit::localized(QStringLiteral("Text color")));
    // This button reports through a handler and not through an action. An empty list of colours is
    // passed on as it is and so means the default text colour.
    o.textColorPopUpButton->setColorsChosenHandler([this](const QList<QColor>& colors) {
        QVariantList values;
        for (const QColor& color : colors)
            values.append(color);
        setTextColors(values);
    });

    kit::SegmentedControl* traits = o.fontTraitsSegmentedControl.data();
    traits->setTrackingMode(kit::SegmentedControl::TrackingMode::SelectAny);
    traits->setSegmentCount(4);
    // The order of this table is tied to the index tests further down that style the labels: 0
    // bold, 1 italic, 2 underlined, 3 struck out. Reordering the rows means changing those tests
    // as well.
    const struct {
        int tag;
        const char* label;
        const char* toolTip;
    } segments[] = {{BoldTag, "B", "Bold (click and hold for all font weights)"},
                    {ItalicTag, "I", "Italics"},
                    {UnderlineTag, "U", "Underscore (click and hold for options)"},
                    {StrikethroughTag, "S", "Strikethrough (click and hold for options)"}};
    for (int i = 0; i < 4; ++i) {
        traits->setLabel(QString::fromLatin1(segments[i].label), i);
        // The tag has to be set before the calls that find a segment by its tag, and the menu has
        // to be attached before rebuildMenuForTraitTag() looks it up through the control.
        traits->setTagForSegment(segments[i].tag, i);
        tl_setToolTipForTag(*traits, kit::localized(QString::fromUtf8(segments[i].toolTip)), segments[i].tag);
        auto* menu = new kit::Menu;
        menu->setDelegate(this);
        tl_setMenuForTag(*traits, menu, segments[i].tag);
        // Click and hold opens the menu; a click toggles the trait.
        traits->buttonForSegment(i)->setPopupMode(QToolButton::DelayedPopup);
        rebuildMenuForTraitTag(segments[i].tag);
    }
    QFont font = traits->font();
    for (int i : {0, 1, 2, 3}) {
        // Each segment starts from a fresh copy of the control's font, so the traits do not add up
        // from one segment to the next.
        QFont segmentFont = font;
        segmentFont.setBold(i == 0);
        segmentFont.setItalic(i == 1);
        segmentFont.setUnderline(i == 2);
        segmentFont.setStrikeOut(i == 3);
        traits->buttonForSegment(i)->setFont(segmentFont);
    }
    traits->setTarget(this);
    traits->setAction(QStringLiteral("takeFontTraitStateFrom:"));
}

void TLFontInspector::redisplay() {
    // A redisplay that does not come from the panel's own change ends the link to the panel, so a
    // later panel colour does not reach styles that were not shown when the link was made. This
    // comes before the outlet check and therefore also happens without a view.
    if (!m_applyingPanelColor)
        stopListeningToColorPanel();
    Outlets& o = m_outlets;
    if (!o.controlsView)
        return;
    m_redisplaying = true;
    const VSStyleList styles = mostSpecificStyles();
    QList<QColor> colors;
    for (const QVariant& value : textColors())
        colors.append(value.value<QColor>());
    o.textColorPopUpButton->setSelectedColors(colors);

    kit::SegmentedControl* traits = o.fontTraitsSegmentedControl.data();
    // These are the state functions that takeFontTraitStateFrom() compares with. A different rule
    // here, such as showing a mixed selection as on, would make untouched segments look clicked
    // there and overwrite their traits.
    tl_setSelectedForTag(*traits, boldedCellStateForStyles(styles) == 1, BoldTag);
    tl_setSelectedForTag(*traits, italicCellStateForStyles(styles) == 1, ItalicTag);
    tl_setSelectedForTag(*traits, underlineCellStateForStyles(styles) == 1, UnderlineTag);
    tl_setSelectedForTag(*traits, strikethroughCellStateForStyles(styles) == 1, StrikethroughTag);

    const QVariantList sizes = fontSizes();
    // The size is shown with up to six significant digits: 12.0 appears as 12 and 12.5 keeps its
    // fraction, with the decimal sign of the default locale.
    o.fontSizeComboBox->setStringValue(
        displayText(sizes, [](const QVariant& size) { return QLocale().toString(size.toDouble(), 'g', 6); }));

    QStringList families;
    for (const QVariant& family : fontFamilies())
        families << family.toString();
    o.fontFamilyPopUpButton->setSelectedFontFamilyNames(families);

    // The controls are listed by hand, so one added to the scene has to be added here too if it is
    // to follow canEdit().
    const bool enabled = canEdit();
    for (QWidget* control :
         {static_cast<QWidget*>(o.fontFamilyPopUpButton.data()), static_cast<QWidget*>(o.fontPanelButton.data()),
          static_cast<QWidget*>(o.fontSizeComboBox.data()), static_cast<QWidget*>(o.textColorPopUpButton.data()),
          static_cast<QWidget*>(traits)})
        control->setEnabled(enabled);
    m_redisplaying = false;
}
