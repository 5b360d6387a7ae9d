#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QColorDialog;

inline const QString VAColorPanelColorDidChangeNotification = QStringLiteral("NSColorPanelColorDidChangeNotification");
inline const QString VAColorWellDidDeactivate = QStringLiteral("VAColorWellDidDeactivate");

class VAColorWell;

// The one colour panel of the process: a non-modal colour dialog. Each colour the user picks in it is posted as
// VAColorPanelColorDidChangeNotification (object: the panel) and given to the active colour well, if any.
class VAColorPanel : public QObject {
    Q_OBJECT
public:
    static VAColorPanel& shared();

    QColorDialog* dialog();
    QColor color() const { return m_color; }
    // Shows the colour without it counting as the user's pick.
    void setColor(const QColor& color);
    void orderFront();
    VAColorWell* activeWell() const { return m_activeWell; }

private:
    friend class VAColorWell;
    VAColorPanel() = default;
    void setActiveWell(VAColorWell* well);
    void userPicked(const QColor& color);

    QPointer<QColorDialog> m_dialog;
    QPointer<VAColorWell> m_activeWell;
    QColor m_color;
    bool m_settingColor = false;
};

// A colour well without a view: while it is the active well the colour panel edits its colour. It posts
// VAColorWellDidDeactivate (object: the well) when another well takes the panel, when the panel closes, or when
// it is deactivated.
class VAColorWell : public QObject {
    Q_OBJECT
public:
    explicit VAColorWell(QObject* parent = nullptr);
    ~VAColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isActive() const { return m_active; }
    // Becomes the panel's only active well, shows the panel with the well's colour.
    void activate(bool exclusive = true);
    void deactivate();

signals:
    void colorChanged(const QColor& color);

private:
    friend class VAColorPanel;
    QColor m_color;
    bool m_active = false;
};
