#pragma once

#include "Platform/Kit/Appearance.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

// Values of the look (colours, sizes, flags) read by key path from an appearance table: a JSON object or property
// list among the bundle's resources, named after the appearance ("TandrelAppearance.json"). A colour is "#RRGGBB",
// "#RRGGBBAA", a {"r","g","b","a"} table of 0...1 components, or a {"light", "dark"} pair chosen by the effective
// appearance. Missing values read as invalid colours and 0. Thread-safe after construction.
class VAAppearance {
public:
    explicit VAAppearance(QVariantMap values = {});
    virtual ~VAAppearance();

    // The table of a bundle resource (".json" or ".plist"); empty values when it is missing or damaged.
    static QVariantMap valuesFromResource(const QString& name);

    QVariant valueForKeyPath(const QString& keyPath) const;
    QColor colorForKeyPath(const QString& keyPath) const;
    QColor colorForKeyPath(const QString& keyPath, kit::Appearance appearance) const;
    double CGFloatForKeyPath(const QString& keyPath) const;
    double floatForKeyPath(const QString& keyPath) const { return CGFloatForKeyPath(keyPath); }
    bool boolForKeyPath(const QString& keyPath) const;

    static QColor colorFromValue(const QVariant& value, kit::Appearance appearance);

private:
    QVariantMap m_values;
};

// Whether an appearance is dark (System resolves to the application's effective appearance).
bool VA_isDarkAppearance(kit::Appearance appearance);
// The appearance a view inherits: its window's effective appearance, else the application's.
kit::Appearance VA_inheritedAppearance(const QWidget* view);
// Runs actions with the application's appearance set to the given one, then restores it.
void withAppearance(kit::Appearance appearance, const std::function<void()>& actions);
