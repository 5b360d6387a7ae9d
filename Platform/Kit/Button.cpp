/*
 * Wraps one Qt button chosen by type and keeps the title, image, key and state itself, so that
 * rebuild() can replace the Qt button and put them back. A click runs from the Qt button to
 * clicked(), which works out the new state; setState() stores it, shows it through applyState()
 * and emits stateChanged. The action goes out last through m_control, or already at the press when
 * m_onMouseDown is set.
 */
#include "Platform/Kit/Button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace kit {

Button::Button(const QString& title, ButtonType type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_title(title) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

Button::~Button() = default;

QString Button::title() const {
    return m_title;
}

void Button::setTitle(const QString& title) {
    m_title = title;
    // Qt reads a single & as a mnemonic mark, so "Save & Quit" is passed as "Save && Quit" to show
    // one ampersand.
    if (m_imagePosition != ImagePosition::ImageOnly)
        m_button->setText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void Button::setImage(const QImage& image) {
    m_image = image;
    m_button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void Button::setImagePosition(ImagePosition position) {
    m_imagePosition = position;
    if (position == ImagePosition::NoImage)
        m_button->setIcon(QIcon());
    else
        setImage(m_image);
    m_button->setText(position == ImagePosition::ImageOnly ? QString() : m_title);
}

void Button::setButtonType(ButtonType type) {
    if (m_type == type)
        return;
    m_type = type;
    rebuild();
}

void Button::setBordered(bool bordered) {
    m_bordered = bordered;
    if (auto* push = qobject_cast<QPushButton*>(m_button))
        push->setFlat(!bordered);
}

void Button::setKeyEquivalent(const QString& key) {
    m_keyEquivalent = key;
    auto* push = qobject_cast<QPushButton*>(m_button);
    // Return works through the default-button flag, not a shortcut, so any other key must also
    // clear the flag.
    if (push)
        push->setDefault(key == QLatin1String("\r"));
    if (key == QLatin1String("\x1b"))
        m_button->setShortcut(QKeySequence(Qt::Key_Escape));
    else if (key.size() == 1 && key != QLatin1String("\r"))
        m_button->setShortcut(QKeySequence(key));
    else
        m_button->setShortcut({});
}

void Button::setAllowsMixedState(bool allows) {
    m_allowsMixed = allows;
    if (auto* box = qobject_cast<QCheckBox*>(m_button))
        box->setTristate(allows);
}

void Button::setState(ControlState state) {
    // Done before the comparison, so asking for mixed on a button that is already on changes
    // nothing and emits nothing.
    if (state == ControlState::Mixed && !m_allowsMixed)
        state = ControlState::On;
    if (m_state == state)
        return;
    m_state = state;
    applyState();
    emit stateChanged(state);
}

// Deleting the old button also drops its connections and any pointer taken from qButton(). The key
// equivalent goes in after the texts because QAbstractButton::setText replaces the shortcut.
void Button::rebuild() {
    delete m_button;
    switch (m_type) {
    case ButtonType::MomentaryPushIn:
        m_button = new QPushButton(this);
        break;
    case ButtonType::PushOnPushOff:
        m_button = new QPushButton(this);
        m_button->setCheckable(true);
        break;
    case ButtonType::Switch: {
        auto* box = new QCheckBox(this);
        box->setTristate(m_allowsMixed);
        m_button = box;
        break;
    }
    case ButtonType::Radio:
        m_button = new QRadioButton(this);
        m_button->setAutoExclusive(false); // grouped by action below, across wrappers
        break;
    }
    layout()->addWidget(m_button);
    setFocusProxy(m_button);
    setTitle(m_title);
    setImagePosition(m_imagePosition);
    setBordered(m_bordered);
    setKeyEquivalent(m_keyEquivalent);
    applyState();
    connect(m_button, &QAbstractButton::clicked, this, [this] { clicked(); });
    connect(m_button, &QAbstractButton::pressed, this, [this] {
        if (m_onMouseDown)
            m_control.send(this);
    });
}

void Button::applyState() {
    // Keeps the Qt button from emitting toggled for a change made here; listeners hear of it
    // through stateChanged.
    const QSignalBlocker blocker(m_button);
    if (auto* box = qobject_cast<QCheckBox*>(m_button)) {
        box->setCheckState(m_state == ControlState::On      ? Qt::Checked
                           : m_state == ControlState::Mixed ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
    } else if (m_button->isCheckable()) {
        m_button->setChecked(m_state == ControlState::On);
    } else if (m_type == ButtonType::Radio) {
        m_button->setCheckable(true);
        m_button->setChecked(m_state == ControlState::On);
    }
}

// Qt has already moved its own button by now, so the new state is worked out from m_state. With
// mixed allowed, a click on an off check box takes Qt to partially checked, but Off here gives On.
void Button::clicked() {
    switch (m_type) {
    case ButtonType::MomentaryPushIn:
        break;
    case ButtonType::PushOnPushOff:
    case ButtonType::Switch:
        // A click never produces the mixed state: mixed goes to on, on to off.
        setState(m_state == ControlState::On ? ControlState::Off : ControlState::On);
        break;
    case ButtonType::Radio:
        setState(ControlState::On);
        if (QWidget* parent = parentWidget()) {
            for (Button* sibling : parent->findChildren<Button*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (sibling != this && sibling->m_type == ButtonType::Radio && sibling->action() == action())
                    sibling->setState(ControlState::Off);
            }
        }
        break;
    }
    // Needed even when setState() returned early: clicking a radio button that is on unchecks the
    // Qt button, since auto-exclusion is off, while m_state stays On. This checks it again.
    applyState();
    if (!m_onMouseDown)
        m_control.send(this);
}

void Button::performClick() {
    // click() emits pressed as well as clicked, so the action is sent once whichever of the two
    // sends it.
    if (isEnabled())
        m_button->click();
}

} // namespace kit
