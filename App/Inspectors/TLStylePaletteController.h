#pragma once

#include "Frameworks/VeskStyle/Inspectors/VSStylePaletteController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/PopUpButton.h"
#include "Platform/Kit/ScrollView.h"

#include <QPointer>

class TLOutlineView;
class VSStyleAttribute;

// Told when the user selects named styles in the palette (the window controller highlights their rows).
class TLStylePaletteListener {
public:
    virtual ~TLStylePaletteListener() = default;
    virtual void stylePaletteSelectionDidChange(const VSStyleList& selectedStyles) = 0;
};

// The Styles tab's palette: its table in the tab's scroll view, the action pop-up, the sidebar's look, the
// editing hand-over with the outline, and alignment and row numbering of the selected named styles.
class TLStylePaletteController : public VSStylePaletteController {
    Q_OBJECT
public:
    TLStylePaletteController();
    ~TLStylePaletteController() override;

    // The two insets read once per run from the appearance: the image column's and the scroll bar's.
    static double imageInset();
    static double scrollBarInset();

    kit::ScrollView* stylePaletteScrollView() const { return m_scrollView; }
    // Shows the table in the scroll view (row height 19, full width, double click edits).
    void setStylePaletteScrollView(kit::ScrollView* scrollView);
    kit::PopUpButton* actionPopUp() const { return m_actionPopUp; }
    // A borderless pull-down whose menu is made anew from the action menu each time it opens.
    void setActionPopUp(kit::PopUpButton* popUp);
    void actionPopUpWillPopUp();

    // Passes the styles on, then ends the commit hand-over.
    void setInspectedStyles(const VSStyleList& styles) override;

    TLStylePaletteListener* listener() const { return m_listener; }
    void setListener(TLStylePaletteListener* listener) { m_listener = listener; }

    // YES from the moment the palette makes the outline view commit an edit until the inspected styles next
    // change, so that the change the commit causes keeps the palette's selection.
    bool isCommittingEditing() const { return m_isCommittingEditing; }
    void setIsCommittingEditing(bool committing) { m_isCommittingEditing = committing; }

    void setBackgroundColor(const QColor& color) override;
    QFont titleFont() const override;
    QColor titleColor() const override;

    // The outline view of the palette's window (none outside a document window).
    TLOutlineView* windowOutlineView() const;

    bool tableViewShouldSelectRow(int row) override;
    void tableViewSelectionDidChange() override;
    VSStylePaletteInspectorSeparatorRowView* tableViewRowViewForRow(int row) override;
    // Edits the double-clicked row's name on a later turn (nothing when the row is gone by then).
    void tableDoubleClick() override;
    bool validateMenuItem(kit::MenuItem& item) override;

    // --- Actions on the selected styles
    void alignLeft() { changeAlignment(0, "Align Left"); }
    void alignRight() { changeAlignment(1, "Align Right"); }
    void alignCenter() { changeAlignment(2, "Center"); }
    void alignJustified() { changeAlignment(3, "Justify"); }
    void takeHeadingFrom(QObject* sender);
    void takePrefixAndSuffixFrom(QObject* sender);
    void toggleContinuesAcrossParentsHeading();
    void toggleSkipsNonmatchingHeading();

protected:
    bool shouldNotDeselectTableViewForInspectedStylesChange() const override;
    void buildActionMenu(kit::Menu& menu) override;

private:
    void changeAlignment(long alignment, const char* undoName);

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::PopUpButton> m_actionPopUp;
    kit::ObserverToken m_popUpObservation;
    TLStylePaletteListener* m_listener = nullptr; // weak: the window controller
    bool m_isCommittingEditing = false;
};
