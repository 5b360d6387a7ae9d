#pragma once

#include <QLabel>

// A label that, when asked, shows its whole text as a tool tip whenever the text does not fit.
class VALabelField : public QLabel {
    Q_OBJECT
public:
    explicit VALabelField(const QString& text = {}, QWidget* parent = nullptr);

    bool labelAsToolTipIfTruncated() const { return m_toolTipIfTruncated; }
    void setLabelAsToolTipIfTruncated(bool enabled = true);
    bool isTruncated() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();
    bool m_toolTipIfTruncated = false;
};
