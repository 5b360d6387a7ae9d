#pragma once

#include "Platform/Kit/ViewController.h"

#include <QPointer>
#include <QString>

class QLabel;

// The content of the info bar's popover: the longer explanation in a label sized to its text. The view comes from
// the scene "InfoPopoverContent", which fills infoStringLabel and shows infoString.
class InfoPopoverViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit InfoPopoverViewController(const QString& infoString, QObject* parent = nullptr);

    static QString nibName() { return QStringLiteral("InfoPopoverContent"); }

    QString infoString() const { return m_infoString; }
    void setInfoString(const QString& infoString);
    QLabel* infoStringLabel() const { return m_infoStringLabel.data(); }
    void setInfoStringLabel(QLabel* label);

protected:
    void loadView() override;
    // The label takes the size of its text.
    void awakeFromNib();

private:
    QString m_infoString;
    QPointer<QLabel> m_infoStringLabel;
};
