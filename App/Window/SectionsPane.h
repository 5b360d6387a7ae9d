#pragma once

#include "Frameworks/TLView/TLOutlineRow.h"

#include <QPointer>
#include <QParallelAnimationGroup>
#include <QWidget>

class QLabel;
class SidebarRoundedButton;
class VASearchField;
namespace kit {
class Responder;
}

// A row of the sections outline: it paints no background of its own, so the sidebar shows through.
class TLSectionsRow : public TLOutlineRow {
public:
    using TLOutlineRow::TLOutlineRow;
    bool isBackgroundColorDisabled() const override { return true; }
};

// The title bar of the sections pane: a title that can give way to a search field, and a button that switches
// between them. A click on the title (pressed and released inside, while not searching) sends the action to the
// target. The program shows no search here yet: the toggle button stays hidden until a search is given to it.
class SectionsPaneTitleContainer : public QWidget {
    Q_OBJECT
public:
    explicit SectionsPaneTitleContainer(QWidget* parent = nullptr);
    ~SectionsPaneTitleContainer() override;

    QLabel* titleTextField() const { return m_title; }
    SidebarRoundedButton* toggleSearchButton() const { return m_toggle; }
    VASearchField* searchField() const { return m_searchField; }
    kit::Responder* target() const { return m_target; }
    void setTarget(kit::Responder* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }

    bool searchVisible() const { return m_flags & SearchVisible; }
    // Moves between the normal state (title shown, field collapsed) and searching (title out, field expanded);
    // nothing when the state does not change.
    void setSearchVisible(bool visible);
    // The running switch, for callers that wait for it; null when none runs.
    QParallelAnimationGroup* runningAnimation() const { return m_animation; }
    // How long the switch takes (the platform's default; tests set 0).
    static void setAnimationDuration(int milliseconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Flag : unsigned { SearchVisible = 1u << 0, InMouseDown = 1u << 3 };
    void updateToggleSearchButton();
    // The title's opacity and the search field's width in each state.
    void applyFinalState();

    QLabel* m_title = nullptr;
    SidebarRoundedButton* m_toggle = nullptr;
    VASearchField* m_searchField = nullptr;
    kit::Responder* m_target = nullptr; // not owned
    QString m_action;
    unsigned m_flags = 0;
    int m_searchingFieldWidth = 0;
    QPointer<QParallelAnimationGroup> m_animation;
};
