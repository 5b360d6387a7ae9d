#include "App/Inspectors/TLFontInspector.h"

#include "App/Inspectors/ColorTLExtensions.h"
#include "App/Inspectors/TLInspectorView.h"
#include "Frameworks/TLModel/TLItemTreeNode.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/TLModel/TLOutlineSupportedFeatures.h"
#include "Frameworks/VeskFoundation/VFNumberFormatter.h"
#include "Frameworks/VeskFoundation/VFUndoManagerExtras.h"
#include "Frameworks/VeskInspector/VIInspectorClassRegistry.h"
#include "Frameworks/VeskStyle/VSStyleAttribute.h"
#include "Frameworks/VeskUI/VUIColorWellPopUpButton.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/SceneRegistry.h"
#include "Platform/Kit/SegmentedControl.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLineEdit>

namespace {
constexpr int BoldTag = 1;
constexpr int ItalicTag = 2;
constexpr int RegularWeight = 5;
constexpr int BoldWeight = 9;

int segmentWithTag(const kit::SegmentedControl& control, int tag) {
    for (int i = 0; i < control.segmentCount(); ++i)
        if (control.tagForSegment(i) == tag)
            return i;
    return -1;
}

void nameUndoGroup(kit::UndoManager* undoManager, const char* name) {
    if (undoManager)
        setActionNameIfGrouped(*undoManager, kit::localized(QString::fromUtf8(name)));
}

const VFNumberFormatter& sizeFormatter() {
    static const std::unique_ptr<VFNumberFormatter> formatter = [] {
        auto decimal = std::make_unique<VFNumberFormatter>();
        decimal->setAllowsFloats(true);
        return decimal;
    }();
    return *formatter;
}

const QVariantList& suggestedTextColorsAndNames() {
    static const QVariantList colors = suggestedColorsForPurpose(QStringLiteral("Text"), true).value_or(QVariantList());
    return colors;
}
} // namespace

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
}

TLFontInspector::~TLFontInspector() = default;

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
            o.fontFamilyPopUpButton = new kit::PopUpButton(false, view);
            grid->addWidget(o.fontFamilyPopUpButton, 0, 0, 1, 2);
            o.fontTraitsSegmentedControl = new kit::SegmentedControl(view);
            grid->addWidget(o.fontTraitsSegmentedControl, 1, 0, Qt::AlignLeft);
            o.fontSizeComboBox = new QComboBox(view);
            o.fontSizeComboBox->setEditable(true);
            o.fontSizeComboBox->setInsertPolicy(QComboBox::NoInsert);
            o.fontSizeComboBox->setFixedWidth(80);
            grid->addWidget(o.fontSizeComboBox, 1, 1);
            o.textColorPopUpButton = new VUIColorWellPopUpButton(view);
            grid->addWidget(o.textColorPopUpButton, 2, 0, 1, 2);
            return static_cast<QWidget*>(view);
        });
        return true;
    }();
    (void)registered;
}

// --- Class operations ---

bool TLFontInspector::isBold(const VSStyle& style) {
    const VSStyleAttribute* weight = VSStyleAttribute::fontWeight();
    QVariant value = style.valueForAttribute(weight);
    if (!value.isValid())
        value = weight->defaultValue();
    return value.toInt() >= BoldWeight;
}

int TLFontInspector::boldedCellStateForStyles(const VSStyleList& styles) {
    if (styles.isEmpty())
        return 0;
    for (const auto& style : styles)
        if (!isBold(*style))
            return 0;
    return 1;
}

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

void TLFontInspector::setItalicSettingsForStyles(const QVariantList& settings, const VSStyleList& styles,
                                                 kit::UndoManager* undoManager) {
    if (styles.isEmpty())
        return;
    VSStyle::setValueInStyles(settings.isEmpty() ? QVariant() : settings.last(), VSStyleAttribute::fontItalic(),
                              styles, true);
    nameUndoGroup(undoManager, "Change Italic Setting");
}

int TLFontInspector::italicCellStateForStyles(const VSStyleList& styles) {
    const QVariantList settings = italicSettingsForStyles(styles);
    return settings.size() == 1 && settings.first().toBool() ? 1 : 0;
}

void TLFontInspector::setItalicCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager) {
    setItalicSettingsForStyles({QVariant(state == 1)}, styles, undoManager);
}

namespace {
// Underline and strike-through are both line styles: an enumeration stored by name.
QVariantList lineStylesForStyles(const VSStyleAttribute* attribute, const VSStyleList& styles) {
    QVariantList values;
    for (const int value : VSStyle::enumValuesForAttribute(attribute, styles))
        values << value;
    return values;
}
void setLineStylesForStyles(const QVariantList& values, const VSStyleAttribute* attribute, const VSStyleList& styles,
                            kit::UndoManager* undoManager, const char* actionName) {
    if (styles.isEmpty())
        return;
    VSStyle::setEnumValue(values.isEmpty() ? -1 : values.last().toInt(), attribute, styles, true);
    nameUndoGroup(undoManager, actionName);
}
} // namespace

QVariantList TLFontInspector::underlineStylesForStyles(const VSStyleList& styles) {
    return lineStylesForStyles(VSStyleAttribute::underlineStyle(), styles);
}

void TLFontInspector::setUnderlineStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                  kit::UndoManager* undoManager) {
    setLineStylesForStyles(values, VSStyleAttribute::underlineStyle(), styles, undoManager, "Change Underline Style");
}

void TLFontInspector::setUnderlineCellStateForStyles(int state, const VSStyleList& styles,
                                                     kit::UndoManager* undoManager) {
    setLineStylesForStyles({state != 0 ? 1 : 0}, VSStyleAttribute::underlineStyle(), styles, undoManager,
                           "Change Underline Setting");
}

QVariantList TLFontInspector::strikethroughStylesForStyles(const VSStyleList& styles) {
    return lineStylesForStyles(VSStyleAttribute::strikethroughStyle(), styles);
}

void TLFontInspector::setStrikethroughStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                      kit::UndoManager* undoManager) {
    setLineStylesForStyles(values, VSStyleAttribute::strikethroughStyle(), styles, undoManager,
                           "Change Strikethrough Style");
}

void TLFontInspector::setStrikethroughCellStateForStyles(int state, const VSStyleList& styles,
                                                         kit::UndoManager* undoManager) {
    setLineStylesForStyles({state != 0 ? 1 : 0}, VSStyleAttribute::strikethroughStyle(), styles, undoManager,
                           "Change Strikethrough Setting");
}

// --- Inspecting ---

bool TLFontInspector::canInspectOutline(const TLOutline* outline) const {
    return outline && outline->supportedFeatures() && outline->supportedFeatures()->supportsFontInspector();
}

VIObjectPredicate TLFontInspector::inspectedObjectsPredicate() const {
    static const VIObjectPredicate predicate = orPredicate(
        {isKindOfClassPredicate<TLOutline>(), isKindOfClassPredicate<TLItemTreeNode>(),
         [](const std::any& object) { return VSSimpleStyleInspector::styleFromObject(object) != nullptr; }});
    return predicate;
}

bool TLFontInspector::updatedEnabledness() {
    const bool enabled = TLStyleInspector::updatedEnabledness();
    if (outline() && outline()->isEditable() && outline()->supportedFeatures() &&
        outline()->supportedFeatures()->supportsStyling())
        return enabled;
    return false;
}

double TLFontInspector::inspectorMinimumHeight() {
    QWidget* inspectorView = view();
    return inspectorView ? inspectorView->sizeHint().height() : 0;
}

bool TLFontInspector::mostSpecificStylesAreNamedStyles() const {
    for (const auto& style : mostSpecificStyles())
        if (!style->isNamedStyle())
            return false;
    return true;
}

kit::UndoManager* TLFontInspector::targetUndoManager() const {
    for (const auto& style : mostSpecificStyles())
        if (kit::UndoManager* manager = style->undoManagerIfUndoIsEnabled())
            return manager;
    return nullptr;
}

QVariantList TLFontInspector::textColors() const {
    QVariantList colors = valuesForAttribute(VSStyleAttribute::fontFillColor());
    return colors;
}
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
void TLFontInspector::setFontWeights(const QVariantList& weights) {
    setValuesForAttribute(VSStyleAttribute::fontWeight(), weights, QStringLiteral("Change Font Weight"));
}
QVariantList TLFontInspector::italicSettings() const {
    return italicSettingsForStyles(mostSpecificStyles());
}
void TLFontInspector::setItalicSettings(const QVariantList& settings) {
    setItalicSettingsForStyles(settings, mostSpecificStyles(), targetUndoManager());
    redisplay();
}

const QStringList& TLFontInspector::fontSizeSuggestions() {
    static const QStringList suggestions{"Default", "9",  "10", "11", "12", "13",  "14",  "18",
                                         "24",      "36", "48", "64", "72", "96", "144", "288"};
    return suggestions;
}

// --- Actions ---

void TLFontInspector::takeFontSize(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("Default")) {
        setFontSizes({});
    } else if (const std::optional<double> size = sizeFormatter().numberForString(trimmed); size && *size > 0) {
        setFontSizes({*size});
    }
    redisplay();
}

void TLFontInspector::takeFontTraitStateFrom(kit::SegmentedControl& control) {
    // Only the traits whose segment changed are written: rewriting them all from the shown states would drop the
    // italics of rows whose mixed state shows as off.
    const VSStyleList styles = mostSpecificStyles();
    kit::UndoManager* undoManager = targetUndoManager();
    auto selected = [&](int tag) {
        const int segment = segmentWithTag(control, tag);
        return segment >= 0 && control.isSelectedForSegment(segment) ? 1 : 0;
    };
    if (selected(BoldTag) != boldedCellStateForStyles(styles))
        setBoldedCellStateForStyles(selected(BoldTag), styles, undoManager);
    if (selected(ItalicTag) != italicCellStateForStyles(styles))
        setItalicCellStateForStyles(selected(ItalicTag), styles, undoManager);
    redisplay();
}

void TLFontInspector::takeFontFamily(const QVariant& family) {
    setFontFamilies(family.isValid() ? QVariantList{family} : QVariantList());
}

// --- Interface ---

void TLFontInspector::awakeFromNib() {
    Outlets& o = m_outlets;
    if (!o.controlsView)
        return;
    kit::PopUpButton* families = o.fontFamilyPopUpButton.data();
    families->removeAllItems();
    families->addItemWithTitle(kit::localized(QStringLiteral("Default")));
    for (const QString& family : QFontDatabase::families())
        families->addItemWithTitle(family)->setRepresentedObject(family);
    families->setToolTip(kit::localized(QStringLiteral("Font family")));
    families->setTarget(this);
    families->setAction(QStringLiteral("takeFontFamilyFrom:"));

    QComboBox* sizes = o.fontSizeComboBox.data();
    sizes->addItems(fontSizeSuggestions());
    sizes->setToolTip(kit::localized(QStringLiteral("Font size")));
    QObject::connect(sizes, &QComboBox::textActivated, sizes, [this](const QString& text) {
        if (!m_redisplaying)
            takeFontSize(text);
    });
    QObject::connect(sizes->lineEdit(), &QLineEdit::editingFinished, sizes, [this] {
        if (!m_redisplaying && m_outlets.fontSizeComboBox && m_outlets.fontSizeComboBox->lineEdit()->isModified())
            takeFontSize(m_outlets.fontSizeComboBox->currentText());
    });

    o.textColorPopUpButton->setAvailableColorsAndNames(suggestedTextColorsAndNames());
    o.textColorPopUpButton->setToolTip(kit::localized(QStringLiteral("Text color")));
    o.textColorPopUpButton->setColorsChosenHandler([this](const QList<QColor>& colors) {
        QVariantList values;
        for (const QColor& color : colors)
            values.append(color);
        setTextColors(values);
    });

    kit::SegmentedControl* traits = o.fontTraitsSegmentedControl.data();
    traits->setTrackingMode(kit::SegmentedControl::TrackingMode::SelectAny);
    traits->setSegmentCount(2);
    traits->setLabel(QStringLiteral("B"), 0);
    traits->setTagForSegment(BoldTag, 0);
    traits->setToolTip(kit::localized(QStringLiteral("Bold")), 0);
    traits->setLabel(QStringLiteral("I"), 1);
    traits->setTagForSegment(ItalicTag, 1);
    traits->setToolTip(kit::localized(QStringLiteral("Italics")), 1);
    traits->setTarget(this);
    traits->setAction(QStringLiteral("takeFontTraitStateFrom:"));
}

void TLFontInspector::redisplay() {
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
    traits->setSelected(boldedCellStateForStyles(styles) == 1, segmentWithTag(*traits, BoldTag));
    traits->setSelected(italicCellStateForStyles(styles) == 1, segmentWithTag(*traits, ItalicTag));

    const QVariantList sizes = fontSizes();
    o.fontSizeComboBox->setEditText(displayText(sizes, [](const QVariant& size) {
        return QLocale().toString(size.toDouble(), 'g', 6);
    }));
    o.fontSizeComboBox->lineEdit()->setModified(false);

    kit::PopUpButton* families = o.fontFamilyPopUpButton.data();
    const QVariantList current = fontFamilies();
    kit::MenuItem* first = families->itemAtIndex(0);
    first->setTitle(current.size() > 1 ? multipleText() : kit::localized(QStringLiteral("Default")));
    families->selectItemAtIndex(0);
    if (current.size() == 1) {
        // A family the document names but this machine lacks still shows as the rows' family.
        const QString family = current.first().toString();
        if (!families->itemTitles().contains(family))
            families->addItemWithTitle(family)->setRepresentedObject(family);
        families->selectItemWithTitle(family);
    }

    const bool enabled = canEdit();
    for (QWidget* control : {static_cast<QWidget*>(o.fontFamilyPopUpButton.data()),
                             static_cast<QWidget*>(o.fontSizeComboBox.data()),
                             static_cast<QWidget*>(o.textColorPopUpButton.data()),
                             static_cast<QWidget*>(traits)})
        control->setEnabled(enabled);
    m_redisplaying = false;
}
