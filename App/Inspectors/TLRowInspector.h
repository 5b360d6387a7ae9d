#pragma once

#include "App/Inspectors/RowHeadingPrefixSuffixPair.h"
#include "App/Inspectors/TLHeadingController.h"
#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLStyleInspector.h"

#include <QColor>
#include <QFont>
#include <QPointer>

class QLineEdit;
class VALabelField;
class VFNumberFormatter;
class VUIColorWellPopUpButton;
class VUIPopUpButton;
namespace kit {
class PopUpButton;
class SegmentedControl;
class Stepper;
class TextField;
} // namespace kit

// The row inspector: the layout of the inspected rows (gutter colour, handles, the spaces around a row, page
// breaks, child indent) and their numbering (heading type, prefix and suffix), edited on the item styles.
// Every change is one named undo step.
class TLRowInspector : public TLStyleInspector, public TLOutlineInspectorTest {
public:
    TLRowInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLRowInspector() override;

    static QString sceneName() { return QStringLiteral("TLRowInspector"); }
    // Registers the inspector's scene and its class with the inspector list (once).
    static void registerClass();

    bool canInspectOutline(const TLOutline* outline) const override;
    VIObjectPredicate inspectedObjectsPredicate() const override;
    void inspectObjects(const QList<std::any>& objects) override;
    void redisplay() override;
    bool updatedEnabledness() override;
    bool validateMenuItem(kit::MenuItem& item) override;
    double inspectorMinimumHeight() override;
    QString nibName() const override { return sceneName(); }

    // --- Values over the item styles (one entry per distinct value) ---
    QVariantList gutterColors() const;
    void setGutterColors(const QVariantList& colors);
    QList<int> handleDrawingModes() const;
    void setHandleDrawingModes(const QList<int>& modes);
    QVariantList rowPaddings() const;
    void setRowPaddings(const QVariantList& values);
    QVariantList noteSpacings() const;
    void setNoteSpacings(const QVariantList& values);
    QVariantList childPreAdjustments() const;
    void setChildPreAdjustments(const QVariantList& values);
    QVariantList childPostAdjustments() const;
    void setChildPostAdjustments(const QVariantList& values);
    QVariantList pageBreakSettings() const;
    void setPageBreakSettings(const QVariantList& values);
    QVariantList childIndentSettings() const;
    void setChildIndentSettings(const QVariantList& values);
    QList<TLHeadingController::HeadingPtr> rowHeadings() const;
    void setRowHeadings(const QList<TLHeadingController::HeadingPtr>& headings);
    // The one value, or the multiple-values or no-selection marker.
    QVariant rowHeadingPrefix() const;
    void setRowHeadingPrefix(const QVariant& prefix);
    QVariant rowHeadingSuffix() const;
    void setRowHeadingSuffix(const QVariant& suffix);
    QList<RowHeadingPrefixSuffixPair> rowHeadingPrefixSuffixPairs() const;
    void setRowHeadingPrefixSuffixPairs(const QList<RowHeadingPrefixSuffixPair>& pairs);

    // The steppers: the last value as a single-precision number (0 for none); writing stores that one value.
    float rowPaddingStepperValue() const;
    void setRowPaddingStepperValue(double value);
    float noteSpacingStepperValue() const;
    void setNoteSpacingStepperValue(double value);
    float childPreAdjustmentStepperValue() const;
    void setChildPreAdjustmentStepperValue(double value);
    float childPostAdjustmentStepperValue() const;
    void setChildPostAdjustmentStepperValue(double value);

    // --- Derived ---
    bool canEditItemStyles() const { return canEdit() && hasItemStyles(); }
    bool mostSpecificStylesAreNamedStyles() const;
    bool canEditNamedStyles() const { return canEdit() && mostSpecificStylesAreNamedStyles(); }
    QColor colorForItemStyleControlLabels() const;
    bool rowHeadingPrefixSuffixPairsIncludeCustomValues() const;
    static const QVariantList& suggestedGutterColorsAndNames();
    // The fonts of the rich-text columns' values over every row of the outline, once each.
    QList<QFont> documentFontDescriptors() const;

    // The title the numbering pop-up shows for the item styles (empty without item styles).
    QString rowNumberingTitle() const;
    bool isShowingCustomNumberingControls() const;
    void setShowsCustomNumberingControls(bool shows);

    // Outlets, set by the scene.
    struct Outlets {
        QPointer<QWidget> controlsView;
        QPointer<VUIColorWellPopUpButton> gutterColorPopUpButton;
        QPointer<kit::PopUpButton> handleDrawingModePopUpButton;
        QPointer<kit::TextField> rowPaddingField;
        QPointer<kit::Stepper> rowPaddingStepper;
        QPointer<VUIPopUpButton> rowHeadingPopUpButton;
        QPointer<kit::TextField> rowHeadingPrefixTextField;
        QPointer<kit::TextField> rowHeadingSuffixTextField;
        QPointer<QWidget> customNumberingView;
        QPointer<kit::SegmentedControl> pageBreakSegmentedControl;
        QPointer<kit::TextField> noteSpacingField;
        QPointer<kit::Stepper> noteSpacingStepper;
        QPointer<kit::TextField> childPreAdjustmentField;
        QPointer<kit::Stepper> childPreAdjustmentStepper;
        QPointer<kit::TextField> childPostAdjustmentField;
        QPointer<kit::Stepper> childPostAdjustmentStepper;
        QPointer<kit::SegmentedControl> childIndentSegmentedControl;
        QList<QPointer<VALabelField>> labels;
    };
    Outlets& outlets() { return m_outlets; }

    // The number formatter of a numeric attribute's field.
    static std::unique_ptr<VFNumberFormatter> numberFormatterForAttribute(const VSStyleAttribute* attribute);

protected:
    void awakeFromNib() override;

private:
    struct NumericField;
    QVariantList values(const VSStyleAttribute* attribute) const;
    void write(const VSStyleAttribute* attribute, const QVariantList& values, const QString& actionName);
    QVariant singleValue(const VSStyleAttribute* attribute) const;
    void takeNumberFrom(NumericField& field);
    void setupRowHeadingPopUp();
    void takeRowHeadingTypeFrom(QObject* sender);
    void takeRowHeadingPrefixSuffixPairFrom(QObject* sender);

    Outlets m_outlets;
    std::vector<std::unique_ptr<NumericField>> m_numericFields;
};
