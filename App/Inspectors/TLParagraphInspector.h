#pragma once

#include "App/Inspectors/TLInspectorRegistry.h"
#include "App/Inspectors/TLStyleInspector.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QPointer>

#include <memory>

class TLColorPopupButton;
class VUIPopUpButton;
class VSSettingIndicatorButton;
namespace kit {
class PopUpButton;
class SegmentedControl;
} // namespace kit

// The paragraph inspector: background colour, line-height multiple, alignment and writing direction of the target
// styles. Line heights are read from and written to the paragraph styles (a text selection's paragraphs).
class TLParagraphInspector : public TLStyleInspector, public TLOutlineInspectorTest {
public:
    TLParagraphInspector(const QVariantMap& dictionary, VIInspectorRegistry* registry);
    ~TLParagraphInspector() override;

    static QString sceneName() { return QStringLiteral("TLParagraphInspector"); }
    static void registerClass();

    bool canInspectOutline(const TLOutline* outline) const override;
    VIObjectPredicate inspectedObjectsPredicate() const override;
    VIObjectPredicate shouldBeUsedForObjectPredicate() const override;
    void redisplay() override;
    double inspectorMinimumHeight() override;
    QString nibName() const override { return sceneName(); }

    bool canEditItemStyles() const { return canEdit() && hasItemStyles(); }

    QVariantList backgroundColors() const;
    void setBackgroundColors(const QVariantList& colors);
    QVariantList lineHeightMultiples() const;
    void setLineHeightMultiples(const QVariantList& multiples);
    // Platform alignment numbers (0 left, 1 right, 2 centre, 3 justified, 4 natural).
    QVariantList textAlignments() const;
    void setTextAlignments(const QVariantList& alignments);
    QVariantList writingDirections() const;
    void setWritingDirections(const QVariantList& directions);

    // A line height's menu title: one to four decimals and the multiplication sign ("1.25 ×").
    static QString lineHeightTitle(double multiple);
    // Refills the line-height menu from the current values and selects the current one ("Multiple" for several).
    void repopulateLineHeightMultiplePopUp();
    void takeLineHeightMultipleFrom(QObject* sender);
    void takeTextAlignmentFrom(kit::SegmentedControl& control);
    void takeWritingDirectionFrom(kit::PopUpButton& popUp);
    bool validateMenuItem(kit::MenuItem& item) override;

    // 1 when the target styles set any of the button's attributes themselves.
    int stateForSettingIndicatorButton(const VSSettingIndicatorButton& button) const;
    QVariant objectValueForSettingIndicatorButton(const VSSettingIndicatorButton& button) const;

    struct Outlets {
        QPointer<QWidget> controlsView;
        QPointer<TLColorPopupButton> backgroundColorPopUpButton;
        QPointer<kit::PopUpButton> lineHeightMultiplePopUpButton;
        QPointer<kit::SegmentedControl> textAlignmentSegmentedControl;
        QPointer<VUIPopUpButton> writingDirectionPopUpButton;
        QList<QPointer<VSSettingIndicatorButton>> settingIndicators;
    };
    Outlets& outlets() { return m_outlets; }

protected:
    void awakeFromNib() override;

private:
    void redisplayLineHeightMultiplePopUp();

    Outlets m_outlets;
    kit::ObserverToken m_willPopUpObservation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
