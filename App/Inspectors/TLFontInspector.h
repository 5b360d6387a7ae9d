#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLStyleInspector.h"

#include <QPointer>

class QComboBox;
class VUIColorWellPopUpButton;
namespace kit {
class PopUpButton;
class SegmentedControl;
class UndoManager;
} // namespace kit

// The font inspector: family, size, text colour, weight and italics of the target styles. Its class operations
// give and set the traits' cell states for any styles; the window's Style control uses them too.
class TLFontInspector : public TLStyleInspector, public TLOutlineInspectorTest {
public:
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
    // Single underline for any non-zero state, none otherwise.
    static void setUnderlineCellStateForStyles(int state, const VSStyleList& styles, kit::UndoManager* undoManager);
    static QVariantList strikethroughStylesForStyles(const VSStyleList& styles);
    static void setStrikethroughStylesForStyles(const QVariantList& values, const VSStyleList& styles,
                                                kit::UndoManager* undoManager);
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
    bool mostSpecificStylesAreNamedStyles() const;

    static const QStringList& fontSizeSuggestions();
    // The size text typed or chosen: empty (or "Default") clears the own size, a number sets it, other text is
    // ignored. The inspector redisplays in every case.
    void takeFontSize(const QString& text);
    // Applies the traits whose segment differs from the shown state, each through its class operation.
    void takeFontTraitStateFrom(kit::SegmentedControl& control);
    void takeFontFamily(const QVariant& family);

    struct Outlets {
        QPointer<QWidget> controlsView;
        QPointer<kit::PopUpButton> fontFamilyPopUpButton;
        QPointer<QComboBox> fontSizeComboBox;
        QPointer<VUIColorWellPopUpButton> textColorPopUpButton;
        QPointer<kit::SegmentedControl> fontTraitsSegmentedControl;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;

private:
    kit::UndoManager* targetUndoManager() const;
    Outlets m_outlets;
    bool m_redisplaying = false;
};
