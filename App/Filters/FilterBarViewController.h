#pragma once

#include "Platform/Kit/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QString>

class FilterChooserDelegate;

// The bar shown above the outline while a named filter is in force: the filter's name and the commands stop
// filtering ("stopFiltering:"), refresh ("refresh:") and edit the filter ("editFilter:"), each passed to the
// delegate with the bar as chooser.
//
// The view comes from the scene "FilterBar" (SceneRegistry), which fills nameLabel and wires the buttons to the
// bar. Ownership: the delegate (the window filter controller) is held weakly; a QObject delegate is checked for
// life, so the buttons do nothing once it is gone.
class FilterBarViewController : public kit::ViewController {
    Q_OBJECT
public:
    explicit FilterBarViewController(FilterChooserDelegate* delegate = nullptr, QObject* parent = nullptr);
    ~FilterBarViewController() override;

    static QString nibName() { return QStringLiteral("FilterBar"); }

    FilterChooserDelegate* delegate() const;
    QString filterName() const { return m_filterName; }
    void setFilterName(const QString& name);

    void stopFiltering(QObject* sender = nullptr);
    void refresh(QObject* sender = nullptr);
    void editFilter(QObject* sender = nullptr);

    // Filled by the scene: the label presenting filterName.
    QLabel* nameLabel() const { return m_nameLabel; }
    void setNameLabel(QLabel* label);

signals:
    void filterNameChanged(const QString& name);

protected:
    void loadView() override;

private:
    FilterChooserDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject
    bool m_delegateIsQObject = false;
    QString m_filterName;
    QPointer<QLabel> m_nameLabel;
};
