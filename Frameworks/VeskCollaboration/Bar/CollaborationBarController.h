#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Kit/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class Collaboration;
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The bar of a window in a collaboration: each participant with their colour (the local one marked), a click on
// another follows them (a second click stops following), and Leave ends this window's part in the session.
class CollaborationBarController : public kit::ViewController {
    Q_OBJECT
public:
    explicit CollaborationBarController(QObject* parent = nullptr);
    ~CollaborationBarController() override;

    std::shared_ptr<Collaboration> collaboration() const { return m_collaboration; }
    void setCollaboration(std::shared_ptr<Collaboration> collaboration);

    // The participants' buttons, in the session's order (for the window's tests and tools).
    QList<QPushButton*> participantButtons() const { return m_buttons; }
    QPushButton* leaveButton() const { return m_leaveButton; }

protected:
    void loadView() override;

private:
    void rebuild();

    std::shared_ptr<Collaboration> m_collaboration;
    std::vector<kit::ObserverToken> m_observations;
    QPointer<QHBoxLayout> m_participantsLayout;
    QPointer<QLabel> m_titleLabel;
    QPointer<QPushButton> m_leaveButton;
    QList<QPushButton*> m_buttons;
};
