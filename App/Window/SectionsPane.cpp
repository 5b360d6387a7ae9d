/*
 * Lays out the pane's title bar and animates the switch between title and search field.
 * setSearchVisible flips the SearchVisible flag first, since the helpers read the state from it,
 * then fades both widgets and resizes the field; when the animation ends, applyFinalState sets the
 * exact values and the outgoing widget is hidden. The constructor reaches the normal resting state
 * without an animation. Mouse press and release share m_flags to recognise a click on the bar.
 */
#include "App/Window/SectionsPane.h"

#include "App/Filters/FilterSymbols.h"
#include "App/Window/SidebarRoundedButton.h"

#include "Frameworks/VeskAppKit/VASearchField.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Application.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
// Shared by the containers; a change counts from the next switch, not for one already running.
int animationDuration = 200;
constexpr int SearchingFieldWidth = 16777215; // QWIDGETSIZE_MAX: the field takes the room the title leaves
} // namespace

void SectionsPaneTitleContainer::setAnimationDuration(int milliseconds) {
    animationDuration = milliseconds;
}

SectionsPaneTitleContainer::SectionsPaneTitleContainer(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(kit::localized(QStringLiteral("Sections")), this))
    , m_toggle(new SidebarRoundedButton(SidebarRoundedButtonCell::Circular, this))
    , m_searchField(new VASearchField(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_searchField, 1);
    layout->addWidget(m_toggle);
    // The effects must be in place before applyFinalState, which sets the opacity on them
    // directly.
    m_title->setGraphicsEffect(new QGraphicsOpacityEffect(m_title));
    m_searchField->setGraphicsEffect(new QGraphicsOpacityEffect(m_searchField));
    // Nothing searches here yet: the button that would open the field stays out of sight.
    m_toggle->setVisible(false);
    // The normal state: title in place, field collapsed and hidden.
    m_searchingFieldWidth = SearchingFieldWidth;
    applyFinalState();
    m_searchField->setVisible(false);
    updateToggleSearchButton();
}

SectionsPaneTitleContainer::~SectionsPaneTitleContainer() = default;

void SectionsPaneTitleContainer::updateToggleSearchButton() {
    if (searchVisible()) {
        m_toggle->setTitle(kit::localized(QStringLiteral("Done")));
        m_toggle->setImage(QImage());
        m_toggle->setImagePosition(kit::Button::ImagePosition::NoImage);
        m_toggle->setBezelStyle(SidebarRoundedButtonCell::RoundRect);
    } else {
        m_toggle->setTitle(QString());
        m_toggle->setImage(filterSymbolIcon(QStringLiteral("magnifyingglass")).pixmap(11, 11).toImage());
        m_toggle->setImagePosition(kit::Button::ImagePosition::ImageOnly);
        m_toggle->setBezelStyle(SidebarRoundedButtonCell::Circular);
    }
}

void SectionsPaneTitleContainer::applyFinalState() {
    const bool searching = searchVisible();
    static_cast<QGraphicsOpacityEffect*>(m_title->graphicsEffect())->setOpacity(searching ? 0 : 1);
    static_cast<QGraphicsOpacityEffect*>(m_searchField->graphicsEffect())->setOpacity(searching ? 1 : 0);
    // A maximum of 0 collapses the field; the large one leaves its width to the layout.
    m_searchField->setMaximumWidth(searching ? m_searchingFieldWidth : 0);
}

void SectionsPaneTitleContainer::setSearchVisible(bool visible) {
    if (visible == searchVisible())
        return;
    m_flags = visible ? (m_flags | SearchVisible) : (m_flags & ~SearchVisible);
    updateToggleSearchButton();
    // Hiding the field that has the keyboard focus would leave the focus nowhere visible.
    if (!visible && m_searchField->isOrContainsFirstResponder())
        if (QWidget* focus = window()->focusWidget())
            focus->clearFocus();
    // Stopped midway, the old group does not emit finished, so its handler cannot hide a widget
    // the new switch needs. The new fades start from the current opacity, without a jump.
    if (m_animation)
        m_animation->stop();
    // First both show, then the title and the field trade places.
    m_title->setVisible(true);
    m_searchField->setVisible(true);
    auto* group = new QParallelAnimationGroup(this);
    auto add = [&](QObject* target, const QByteArray& property, const QVariant& end) {
        auto* animation = new QPropertyAnimation(target, property, group);
        animation->setDuration(animationDuration);
        animation->setEndValue(end);
        group->addAnimation(animation);
    };
    add(m_title->graphicsEffect(), "opacity", visible ? 0.0 : 1.0);
    add(m_searchField->graphicsEffect(), "opacity", visible ? 1.0 : 0.0);
    // The field grows from nothing to the title's room, or back.
    const int room = std::max(0, width() - m_toggle->sizeHint().width() - 16);
    // The animation has no start value of its own and begins at what is set here. With a width of
    // 300 and a toggle hint of 30, room is 254: opening runs from 0 to 254, closing from at least
    // 254 to 0. Closing from 16777215 would spend nearly all the time above the field's real width
    // and collapse it suddenly at the end.
    m_searchField->setMaximumWidth(visible ? 0 : std::max(room, m_searchField->width()));
    add(m_searchField, "maximumWidth", visible ? std::max(room, 1) : 0);
    connect(group, &QParallelAnimationGroup::finished, this, [this] {
        m_animation = nullptr;
        applyFinalState();
        m_title->setVisible(!searchVisible());
        m_searchField->setVisible(searchVisible());
        layout()->activate();
    });
    // Before start: with a duration of 0 the group finishes inside start, and the handler's null
    // must be the last value written.
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SectionsPaneTitleContainer::mousePressEvent(QMouseEvent*) {
    // The title bar takes the press itself: the window does not move and nothing behind it reacts.
    m_flags |= InMouseDown;
}

// The press flag is cleared before the tests, so a release outside ends the click too. An empty
// action sends nothing.
void SectionsPaneTitleContainer::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDown = m_flags & InMouseDown;
    m_flags &= ~InMouseDown;
    if (wasDown && !searchVisible() && rect().contains(event->position().toPoint()) && !m_action.isEmpty())
        kit::Application::shared().sendAction(m_action, m_target, this);
}
