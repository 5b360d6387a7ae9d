/*
 * Shows a collaboration's participants as a row of buttons and passes clicks back to the session.
 * The view and the collaboration may arrive in either order: loadView and setCollaboration both
 * end in rebuild, which does nothing until the layout exists. After that, each
 * participantsDidChange notification rebuilds the whole row from the session's current state, so
 * the buttons hold no state that must be merged. Clicks change the session itself, through its
 * followed participant or by ending it.
 */
#include "Frameworks/VeskCollaboration/Bar/CollaborationBarController.h"

#include "Frameworks/VeskCollaboration/Collaboration.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Bundle.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {

QIcon colorDot(const QColor& color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The circle is 10 wide in a 12-pixel square, and the one-pixel margin leaves room for its
    // antialiased edge.
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}

} // namespace

CollaborationBarController::CollaborationBarController(QObject* parent)
    : kit::ViewController(parent) {}

CollaborationBarController::~CollaborationBarController() = default;

void CollaborationBarController::loadView() {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("CollaborationBar"));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(8, 3, 8, 3);
    m_titleLabel = new QLabel(kit::localized(QStringLiteral("Collaborating:")), view);
    layout->addWidget(m_titleLabel);
    m_participantsLayout = new QHBoxLayout();
    m_participantsLayout->setSpacing(4);
    layout->addLayout(m_participantsLayout);
    layout->addStretch(1);
    m_leaveButton = new QPushButton(kit::localized(QStringLiteral("Leave")), view);
    m_leaveButton->setObjectName(QStringLiteral("CollaborationLeaveButton"));
    QObject::connect(m_leaveButton, &QPushButton::clicked, this, [this] {
        // The collaboration is looked up at click time, so this one connection serves whichever is
        // set then, or none.
        if (m_collaboration)
            m_collaboration->endSession();
    });
    layout->addWidget(m_leaveButton);
    setView(view);
    // Fills in a collaboration that was set before the view was loaded.
    rebuild();
}

void CollaborationBarController::setCollaboration(std::shared_ptr<Collaboration> collaboration) {
    if (m_collaboration == collaboration)
        return;
    // Observations of the previous collaboration go first, so its changes no longer rebuild a bar
    // that shows another.
    m_observations.clear();
    m_collaboration = std::move(collaboration);
    if (m_collaboration) {
        kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
        // Passing the collaboration as the observed object limits this to its own notifications,
        // not those of other sessions.
        m_observations.push_back(center.addObserver(Collaboration::participantsDidChange, m_collaboration.get(),
                                                    [this](const kit::Notification&) { rebuild(); }, this));
    }
    if (isViewLoaded())
        rebuild();
}

void CollaborationBarController::rebuild() {
    // The layout pointer is null before loadView and again once the view is destroyed. In the
    // latter case the buttons died with their parent, so returning here also avoids deleting them
    // twice.
    if (!m_participantsLayout)
        return;
    // Deleting a button also takes it out of the layout. The list holds raw pointers and is
    // cleared straight after.
    for (QPushButton* button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    if (m_leaveButton)
        m_leaveButton->setEnabled(m_collaboration && !m_collaboration->isEnded());
    // Comes after the clean-up, so that removing the collaboration leaves an empty row and a
    // disabled Leave button.
    if (!m_collaboration)
        return;
    const auto local = m_collaboration->localParticipant();
    const auto followed = m_collaboration->followedParticipantID();
    for (const auto& participant : m_collaboration->participants()) {
        const bool isLocal = participant == local;
        QString title = participant->name().isEmpty() ? kit::localized(QStringLiteral("Guest")) : participant->name();
        // Applied after the fallback name, so an unnamed local participant reads "Guest (you)".
        if (isLocal)
            title = kit::localizedFormat(QStringLiteral("%@ (you)"), {title});
        auto* button = new QPushButton(colorDot(participant->color(*m_collaboration)), title);
        button->setFlat(true);
        button->setCheckable(!isLocal);
        button->setChecked(!isLocal && followed == participant->uuid());
        // The local participant shows in full colour but follows nobody.
        button->setFocusPolicy(isLocal ? Qt::NoFocus : Qt::TabFocus);
        button->setToolTip(isLocal ? QString() : kit::localized(QStringLiteral("Follow this participant")));
        // The handler captures the identifier alone and so does not keep the participant alive.
        const QUuid uuid = participant->uuid();
        if (!isLocal) {
            QObject::connect(button, &QPushButton::clicked, this, [this, uuid](bool checked) {
                // A checkable button toggles before it emits clicked, so checked is the new state:
                // clicking the followed participant gives false and clears the following.
                if (m_collaboration)
                    m_collaboration->setFollowedParticipantID(checked ? std::optional<QUuid>(uuid) : std::nullopt);
            });
        }
        // The button was made without a parent; adding it to the layout gives it to the bar's
        // view, which then owns it.
        m_participantsLayout->addWidget(button);
        m_buttons.append(button);
    }
}
