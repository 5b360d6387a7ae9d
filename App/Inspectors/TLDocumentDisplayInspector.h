#pragma once

#include "App/Inspectors/TLDocumentInspector.h"
#include "Frameworks/VeskStyle/VSStyleListener.h"
#include "Platform/Kit/ComboBox.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QWidget;
class TLColumnEditorState;
class VFNumberFormatter;
class VSStyleContext;
class VUIColorWellPopUpButton;
class VUIPopUpButton;
namespace kit {
class Button;
class Menu;
class MenuItem;
class SegmentedControl;
} // namespace kit

// The document's display settings: row, grid and margin colours, the column header mode, the wrapping of inline
// notes, the indentation per level, the status column and the theme. Each change is one undo step.
class TLDocumentDisplayInspector : public TLDocumentInspector,
                                   public kit::ComboBoxDataSource,
                                   private VSStyleListener {
public:
    TLDocumentDisplayInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLDocumentDisplayInspector() override;

    static QString sceneName() { return QStringLiteral("TLDocumentDisplayInspector"); }
    static void registerClass();
    QString nibName() const override { return sceneName(); }

    // -1 without an editor state.
    int columnHeaderDisplayMode() const;
    void setColumnHeaderDisplayMode(int mode);
    bool inlineNotesSpanDocument() const;
    void setInlineNotesSpanDocument(bool spans);
    // -1 without a book, else 1 or 0; any non-zero tag turns the setting on.
    int tagForInlineNotesSpanDocument() const;
    void setTagForInlineNotesSpanDocument(int tag);
    // The base style's indentation per level; null when unset.
    QVariant levelIndentationSpacing() const;
    void setLevelIndentationSpacing(const QVariant& spacing);
    bool statusColumnVisible() const;
    void setStatusColumnVisible(bool visible);
    int tagForStatusColumnVisible() const;
    void setTagForStatusColumnVisible(int tag);
    TLColumnEditorState* statusColumnEditorState() const { return m_statusColumnEditorState; }

    static const QStringList& levelIndentationChoices();
    static const QVariantList& suggestedAlternateRowColorsAndNames();
    static const QVariantList& suggestedMarginColorsAndNames();
    static const QVariantList& suggestedGridColorsAndNames();
    static QString toolTipForColumnHeaderDisplayMode(int mode);

    void takeColumnHeaderDisplayModeFrom(QObject* sender);
    void takeLevelIndentationSpacingFrom(QObject* sender);
    void updateStatusColumnEditorState();
    void redisplay() override;

    // Automatic light and dark colours, set for the appearance the inspector is shown in.
    bool autothemingEnabled() const;
    void setAutothemingEnabled(bool enabled);
    // The theme menu: separate light and dark colours, "Swap Palettes", "Apply a New Theme...".
    kit::Menu* themeMenu() const { return m_themeMenu.get(); }
    bool validateMenuItem(kit::MenuItem& item) override;

    int numberOfItemsInComboBox(kit::ComboBox& comboBox) override;
    QVariant comboBoxObjectValueForItemAtIndex(kit::ComboBox& comboBox, int index) override;
    int comboBoxIndexOfItemWithStringValue(kit::ComboBox& comboBox, const QString& string) override;

    struct Outlets {
        QPointer<VUIColorWellPopUpButton> alternateColorPopUpButton;
        QPointer<VUIColorWellPopUpButton> horizontalGridColorPopUpButton;
        QPointer<VUIColorWellPopUpButton> verticalGridColorPopUpButton;
        QPointer<VUIColorWellPopUpButton> marginColorPopUpButton;
        QPointer<VUIPopUpButton> columnHeaderDisplayModePopUpButton;
        QPointer<kit::SegmentedControl> inlineNotesDisplayModeSegmentedCell;
        QPointer<kit::ComboBox> levelIndentationSpacingComboBox;
        QPointer<kit::SegmentedControl> dynamicThemeEnabledSegmentedControl;
        QPointer<kit::Button> dynamicThemeMenuButton;
        QPointer<kit::SegmentedControl> statusColumnSegmentedControl;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;
    void didChangeBook() override;
    void didChangeOutline() override;
    void didChangeEditorState() override;

private:
    void observeModel();
    // The indentation lives in the base style: its changes made elsewhere (undo included) show too.
    void styleDidChange(VSStyle* style, const VSStyleChange& change) override;
    void listenToStyleContext(const std::shared_ptr<VSStyleContext>& context);
    void registerEditorStateUndo(const QString& actionName, std::function<void()> undo);

    Outlets m_outlets;
    TLColumnEditorState* m_statusColumnEditorState = nullptr;
    std::vector<kit::ObserverToken> m_observations;
    kit::ObserverToken m_outlineChangeObservation;
    std::weak_ptr<VSStyleContext> m_styleContext;
    std::unique_ptr<kit::Menu> m_themeMenu;
    QPointer<kit::MenuItem> m_allowIndependentAppearancesMenuItem;
    bool m_redisplaying = false;
};
