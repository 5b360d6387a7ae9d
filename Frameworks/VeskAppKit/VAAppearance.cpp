/*
 * Looks up colours, numbers and flags in a nested table by dotted key path. valueForKeyPath walks
 * the table, and the typed getters convert what it finds; colours go through colorFromValue, which
 * accepts several notations. Light and dark pairs are settled by VA_isDarkAppearance, which
 * replaces System with the application's effective appearance. The table is set in the constructor
 * and not changed by the lookups.
 */
#include "Frameworks/VeskAppKit/VAAppearance.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Kit/Application.h"
#include "Platform/Kit/Window.h"

#include <QJsonDocument>
#include <QJsonObject>

VAAppearance::VAAppearance(QVariantMap values)
    : m_values(std::move(values)) {}

VAAppearance::~VAAppearance() = default;

QVariantMap VAAppearance::valuesFromResource(const QString& resourceName) {
    auto bundle = kit::Bundle::mainBundle();
    // The name may carry its extension ("TandrelAppearance.json"); the bundle adds the type itself.
    QString name = resourceName;
    for (const QString& extension : {QStringLiteral(".json"), QStringLiteral(".plist")})
        if (name.endsWith(extension))
            name.chop(extension.size());
    const QByteArray json = bundle->dataForResource(name, QStringLiteral("json"));
    // A JSON resource that has content decides the result: if it cannot be parsed, the map is
    // empty and the property list is not tried.
    if (!json.isEmpty())
        return QJsonDocument::fromJson(json).object().toVariantMap();
    const QByteArray plist = bundle->dataForResource(name, QStringLiteral("plist"));
    if (!plist.isEmpty())
        return kit::PropertyList::read(plist).toMap();
    return {};
}

QVariant VAAppearance::valueForKeyPath(const QString& keyPath) const {
    QVariant current = m_values;
    for (const QString& key : keyPath.split(QLatin1Char('.'))) {
        // Each step needs a table to look into. For "list.row.height", a plain number stored at
        // "list.row" ends the walk with an invalid value.
        if (current.typeId() != QMetaType::QVariantMap)
            return {};
        current = current.toMap().value(key);
        if (!current.isValid())
            return {};
    }
    return current;
}

// Tries text first, then a light/dark pair, then components. Whatever fits none of these gives an
// invalid colour, which callers can test with isValid().
QColor VAAppearance::colorFromValue(const QVariant& value, kit::Appearance appearance) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // Nine characters are the # and eight digits: "#3366CC80" becomes the colour #3366CC with
        // alpha 0x80, which is 128. The seven characters of "#RRGGBB" go on to the plain QColor
        // reading below.
        if (text.startsWith(QLatin1Char('#')) && text.size() == 9) {
            // #RRGGBBAA: Qt reads #AARRGGBB, so move the alpha in front.
            QColor color(QLatin1Char('#') + text.mid(1, 6));
            bool ok = false;
            const int alpha = text.mid(7, 2).toInt(&ok, 16);
            if (color.isValid() && ok)
                color.setAlpha(alpha);
            return ok ? color : QColor();
        }
        // QColor also understands colour names such as "red"; unknown text gives an invalid
        // colour.
        QColor color(text);
        return color;
    }
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = value.toMap();
    if (map.contains(QStringLiteral("light")) || map.contains(QStringLiteral("dark"))) {
        const bool dark = VA_isDarkAppearance(appearance);
        const QVariant chosen = map.value(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Either side of a pair may itself be text or a component table, hence the recursion. A
        // missing dark value falls back to the light one, but a pair with only "dark" gives an
        // invalid colour in a light appearance.
        return colorFromValue(chosen.isValid() ? chosen : map.value(QStringLiteral("light")), appearance);
    }
    // Components are held to 0...1, so 1.5 counts as 1; a missing key takes the fallback.
    auto component = [&](const char* key, double fallback) {
        return qBound(0.0, map.value(QString::fromLatin1(key), fallback).toDouble(), 1.0);
    };
    // A table needs "r" or "white" to count as a colour. One with only "g" and "b" is invalid,
    // while {"r": 1} is opaque red.
    if (!map.contains(QStringLiteral("r")) && !map.contains(QStringLiteral("white")))
        return {};
    // "white" is a grey level and wins over "r", "g" and "b" when both are present.
    if (map.contains(QStringLiteral("white"))) {
        const double white = component("white", 0);
        return QColor::fromRgbF(float(white), float(white), float(white), float(component("a", 1)));
    }
    return QColor::fromRgbF(float(component("r", 0)), float(component("g", 0)), float(component("b", 0)),
                            float(component("a", 1)));
}

QColor VAAppearance::colorForKeyPath(const QString& keyPath, kit::Appearance appearance) const {
    return colorFromValue(valueForKeyPath(keyPath), appearance);
}

QColor VAAppearance::colorForKeyPath(const QString& keyPath) const {
    return colorForKeyPath(keyPath, kit::Appearance::System);
}

double VAAppearance::CGFloatForKeyPath(const QString& keyPath) const {
    return valueForKeyPath(keyPath).toDouble();
}

bool VAAppearance::boolForKeyPath(const QString& keyPath) const {
    return valueForKeyPath(keyPath).toBool();
}

bool VA_isDarkAppearance(kit::Appearance appearance) {
    // Before the application object exists, System counts as light.
    if (appearance == kit::Appearance::System)
        appearance =
            kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
    return kit::isDarkAppearance(appearance);
}

kit::Appearance VA_inheritedAppearance(const QWidget* view) {
    // A null view, or one whose top-level widget is not a kit::Window, takes the application's
    // appearance.
    if (const auto* window = view ? qobject_cast<const kit::Window*>(view->window()) : nullptr)
        return window->effectiveAppearance();
    return kit::Application::exists() ? kit::Application::shared().effectiveAppearance() : kit::Appearance::Light;
}

void withAppearance(kit::Appearance appearance, const std::function<void()>& actions) {
    auto& application = kit::Application::shared();
    // Read before the change, so nested calls each put back the value that was set around them.
    // The appearance is changed for the whole application while the actions run.
    const kit::Appearance previous = application.appearance();
    application.setAppearance(appearance);
    actions();
    application.setAppearance(previous);
}
