#pragma once

#include "Platform/Kit/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QString>

// The bar above the outline that names what a focused window shows: a text, in italics for a general phrase.
// The window filter controller fills it; the content view controller shows and hides it.
//
// The view comes from the scene "FocusBar" (SceneRegistry), which fills nameLabel; the label follows both values.
class FocusBarViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit FocusBarViewController(QObject* parent = nullptr);
    ~FocusBarViewController() override;

    static QString nibName() { return QStringLiteral("FocusBar"); }

    QString focusedRowName() const { return m_focusedRowName; }
    void setFocusedRowName(const QString& name);
    bool useItalics() const { return m_useItalics; }
    void setUseItalics(bool useItalics);

    QLabel* nameLabel() const { return m_nameLabel; }
    void setNameLabel(QLabel* label);

signals:
    void focusedRowNameChanged(const QString& name);
    void useItalicsChanged(bool useItalics);

protected:
    void loadView() override;

private:
    void updateLabel();

    QString m_focusedRowName;
    bool m_useItalics = false;
    QPointer<QLabel> m_nameLabel;
};
