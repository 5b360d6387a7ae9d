#pragma once

#include <QGroupBox>

namespace kit {

// A titled (or untitled) box around one content view.
class Box : public QGroupBox {
    Q_OBJECT
public:
    enum class TitlePosition { NoTitle, AtTop };
    explicit Box(const QString& title = {}, QWidget* parent = nullptr);
    ~Box() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    TitlePosition titlePosition() const { return m_position; }
    void setTitlePosition(TitlePosition position);
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view); // takes ownership; the old content is deleted
    QMargins contentViewMargins() const;
    void setContentViewMargins(const QMargins& margins);

private:
    QString m_title;
    TitlePosition m_position = TitlePosition::AtTop;
    QWidget* m_content = nullptr;
};

} // namespace kit
