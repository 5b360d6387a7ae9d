#pragma once

#include <QStringList>
#include <QWidget>

// A small mark beside a style inspector's control: filled while the target styles set that control's attributes
// themselves (state 1), empty while they inherit them (state 0). settingIdentifier holds the attribute keys.
class VSSettingIndicatorButton : public QWidget {
    Q_OBJECT
public:
    explicit VSSettingIndicatorButton(QWidget* parent = nullptr);

    const QStringList& settingIdentifier() const { return m_settingIdentifier; }
    void setSettingIdentifier(const QStringList& attributeKeys) { m_settingIdentifier = attributeKeys; }
    int state() const { return m_state; }
    void setState(int state);

    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_settingIdentifier;
    int m_state = 0;
};
