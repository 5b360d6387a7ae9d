#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLStyleInspector.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Kit/ComboBox.h"
#include "Platform/Kit/MenuDelegate.h"

#include <QPointer>

class TLColorPopupButton;
class VAColorWell;
class VUIFontPopUpButton;
namespace kit {
class Button;
class Menu;
class SegmentedControl;
class UndoManager;
} // namespace kit

// The font inspector: family, size, text colour, weight, italics, underline and strike-through of the target
// styles. Its class operations give and set the traits' cell states for any styles; the window's Style control
// uses them too. Each traits segment has a menu (click and hold) with the trait's finer settings.
class TLFontInspector : public TLStyleInspector,
                        public TLOutlineInspectorTest,
                        public kit::MenuDelegate,
                        public kit::ComboBoxDataSource {
public:
    // Tags of the traits segments.
    enum TraitTag { BoldTag = 1, ItalicTag = 2, UnderlineTag = 3, StrikethroughTag = 4 };

    TLFontInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLFontInspector() override;

    static QString sceneName() { return QStringLiteral("TLFontInspector"); }
    static void registerClass();

    // --- Class operations over any styles ---
    static bool isBold(const VSStyle& style);
    static int boldedCellStateForStyles(const VSStyleList& styles);
    static void setBoldedCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager);
    static QVariantList italicSettingsForStyles(const VSStyleList& styles);
    static void setItalicSettingsForStyles(const QVariantList& settings, const VSStyleList& styles,
                                           kit::UndoManager* undoManager);
    static int italicCellStateForStyles(const VSStyleList& styles);
    static void setItalicCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager);
    static QVariantList underlineStylesForStyles(const VSStyleList& styles);
    static void setUnderlineStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                            kit::UndoManager* undoManager);
    // 1 when the styles share one underline style other than none.
    static int underlineCellStateForStyles(const VSStyleList& styles);
    // Single underline for any non-zero state, none otherwise.
    static void setUnderlineCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager);
    static QVariantList strikethroughStylesForStyles(const VSStyleList& styles);
    static void setStrikethroughStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                kit::UndoManager* undoManager);
    static int strikethroughCellStateForStyles(const VSStyleList& styles);
    static void setStrikethroughCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager);

    bool canInspectOutline(const TLOutline* outline) const override;
    VIObjectPredicate inspectedObjectsPredicate() const override;
    void redisplay() override;
    bool updatedEnabledness() override;
    double inspectorMinimumHeight() override;
    QString nibName() const override { return sceneName(); }

    // --- Values over the target styles (one entry per distinct value) ---
    QVariantList textColors() const;
    void setTextColors(const QVariantList& colors);
    QVariantList fontFamilies() const;
    void setFontFamilies(const QVariantList& families);
    QVariantList fontSizes() const;
    void setFontSizes(const QVariantList& sizes);
    QVariantList fontWeights() const;
    void setFontWeights(const QVariantList& weights);
    QVariantList italicSettings() const;
    void setItalicSettings(const QVariantList& settings);
    QVariantList underlineStyles() const;
    void setUnderlineStyles(const QVariantList& values);
    QVariantList underlinePatterns() const;
    void setUnderlinePatterns(const QVariantList& values);
    QVariantList underlineAffinities() const;
    void setUnderlineAffinities(const QVariantList& values);
    QVariantList underlineColors() const;
    void setUnderlineColors(const QVariantList& colors);
    QVariantList strikethroughStyles() const;
    void setStrikethroughStyles(const QVariantList& values);
    QVariantList strikethroughPatterns() const;
    void setStrikethroughPatterns(const QVariantList& values);
    QVariantList strikethroughAffinities() const;
    void setStrikethroughAffinities(const QVariantList& values);
    QVariantList strikethroughColors() const;
    void setStrikethroughColors(const QVariantList& colors);
    bool mostSpecificStylesAreNamedStyles() const;

    int boldedCellState() const { return boldedCellStateForStyles(mostSpecificStyles()); }
    void setBoldedCellState(int state);
    int italicCellState() const { return italicCellStateForStyles(mostSpecificStyles()); }
    void setItalicCellState(int state);
    int underlineCellState() const { return underlineCellStateForStyles(mostSpecificStyles()); }
    void setUnderlineCellState(int state);
    int strikethroughCellState() const { return strikethroughCellStateForStyles(mostSpecificStyles()); }
    void setStrikethroughCellState(int state);

    static const QStringList& fontSizeSuggestions();
    // The size text typed or chosen: empty (or "Default") clears the own size, a number sets it, other text is
    // ignored. The inspector redisplays in every case.
    void takeFontSize(const QString& text);
    // Applies the traits whose segment differs from the shown state, each through its class operation.
    void takeFontTraitStateFrom(kit::SegmentedControl& control);
    void takeFontFamily(const QVariant& family);

    // --- Segment menus ---
    kit::Menu* menuForTraitTag(int tag) const;
    // Refills a segment's menu from the current target styles.
    void rebuildMenuForTraitTag(int tag);
    void menuNeedsUpdate(kit::Menu& menu) override;
    bool validateMenuItem(kit::MenuItem& item) override;
    // The weights every target style's family has, ascending; empty when they share none.
    QList<int> commonFontWeights() const;
    // The colours the line menus offer: black, red, white, then the current underline colours.
    QList<QColor> lineMenuColors() const;
    // The sample image of a line menu item: only the line of that style is drawn.
    static QImage lineSampleImage(int styleBits, double fontSize);

    // The colour panel edits this line's colour until it closes or another well takes it.
    void chooseOtherLineColor(int tag);
    bool isListeningToColorPanel() const { return m_colorPanelObservation.isActive(); }
    VAColorWell* colorWellProxy() const { return m_colorWell; }

    // The font panel shows the target styles' font and applies what is picked in it to them.
    void orderFrontFontPanel();
    void changeFont(const QFont& font);
    QFont fontOfTargetStyles() const;

    int numberOfItemsInComboBox(kit::ComboBox& comboBox) override;
    QVariant comboBoxObjectValueForItemAtIndex(kit::ComboBox& comboBox, int index) override;
    int comboBoxIndexOfItemWithStringValue(kit::ComboBox& comboBox, const QString& string) override;

    struct Outlets {
        QPointer<QWidget> controlsView;
        QPointer<VUIFontPopUpButton> fontFamilyPopUpButton;
        QPointer<kit::Button> fontPanelButton;
        QPointer<kit::ComboBox> fontSizeComboBox;
        QPointer<TLColorPopupButton> textColorPopUpButton;
        QPointer<kit::SegmentedControl> fontTraitsSegmentedControl;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;

private:
    kit::UndoManager* targetUndoManager() const;
    void stopListeningToColorPanel();
    void buildLineMenu(kit::Menu& menu, int tag);
    // The attribute a menu item's action edits; null for other actions.
    const VSStyleAttribute* attributeForMenuAction(const QString& action) const;
    void setLineValues(int tag, const VSStyleAttribute* underline, const VSStyleAttribute* strikethrough,
                       const QVariantList& values);

    Outlets m_outlets;
    bool m_redisplaying = false;
    bool m_applyingPanelColor = false;
    VAColorWell* m_colorWell = nullptr;
    kit::ObserverToken m_colorPanelObservation;
    kit::ObserverToken m_colorWellObservation;
};
