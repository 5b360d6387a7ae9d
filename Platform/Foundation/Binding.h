#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/ObserverToken.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

// Values a bound key path may answer instead of a value; distinct from every value, nil included.
enum class BindingMarker { MultipleValues = 1, NoSelection = 2, NotApplicable = 3 };

QVariant multipleValuesMarker();
QVariant noSelectionMarker();
QVariant notApplicableMarker();
bool isBindingMarker(const QVariant& value);
// The marker a value holds, when it holds one.
std::optional<BindingMarker> bindingMarker(const QVariant& value);

// Well-known binding names; a class may declare others of its own ("selectedNodes", "colors").
inline const QString ValueBinding = QStringLiteral("value");
inline const QString EnabledBinding = QStringLiteral("enabled");
inline const QString SelectedTagBinding = QStringLiteral("selectedTag");
inline const QString TitleBinding = QStringLiteral("title");
inline const QString ContentBinding = QStringLiteral("content");
inline const QString ContentValuesBinding = QStringLiteral("contentValues");

// The control side of a binding, with no widget in sight: the widget kit fills these for a Qt control.
struct BindableAttribute {
    // Model to control. Required.
    std::function<void(const QVariant& value)> setValue;
    // Shows a placeholder text for a marker; when empty, setValue gets an empty value and the placeholder is dropped.
    std::function<void(const QString& placeholder, BindingMarker marker)> showPlaceholder;
    // The control's current value, read by Binding::commit().
    std::function<QVariant()> value;
};

struct BindingOptions {
    // Placeholders shown for the markers; the defaults are "Multiple Values" and "No Selection".
    QString multipleValuesPlaceholder;
    QString noSelectionPlaceholder;
    QString notApplicablePlaceholder;
    bool multipleValuesPlaceholderSet = false;
    bool noSelectionPlaceholderSet = false;
    // Committed values go through validateValueForKeyPath first; a failure sets nothing.
    bool validatesImmediately = false;
    // Presents a validation error (the widget kit shows a sheet on the control's window).
    std::function<void(const Error&)> presentError;
    // Optional conversion model to control and back.
    std::function<QVariant(const QVariant&)> transform;
    std::function<QVariant(const QVariant&)> reverseTransform;

    BindingOptions& setMultipleValuesPlaceholder(const QString& text) {
        multipleValuesPlaceholder = text;
        multipleValuesPlaceholderSet = true;
        return *this;
    }
    BindingOptions& setNoSelectionPlaceholder(const QString& text) {
        noSelectionPlaceholder = text;
        noSelectionPlaceholderSet = true;
        return *this;
    }
};

// One control attribute tied to a key path of an observed object: the control follows the model through key-value
// observation (key paths re-attach, O7), and commit() sends the control's value to the model's setter. The observed
// object must outlive the binding or announce its end by being destroyed (the binding then goes quiet).
class Binding {
public:
    Binding(BindableAttribute attribute, Observable* observed, QString keyPath, BindingOptions options = {});
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    Observable* observedObject() const;
    const QString& keyPath() const { return m_keyPath; }
    const BindingOptions& options() const { return m_options; }

    // Shows the model's current value (or the placeholder for a marker) in the control.
    void refresh();
    // Sends the control's value to the model; false (and nothing set) when validation fails or the key is read-only.
    bool commit(Error* error = nullptr);
    bool commitValue(const QVariant& value, Error* error = nullptr);

    // The placeholder used for a marker with these options.
    static QString placeholderFor(BindingMarker marker, const BindingOptions& options);

private:
    BindableAttribute m_attribute;
    std::shared_ptr<Observable*> m_observed; // nulled when the observed object dies
    QString m_keyPath;
    BindingOptions m_options;
    ObserverToken m_observation;
    ObserverToken m_deathWatch;
};

// The bindings of one control, by name: bind replaces an existing binding of that name, unbind of an unbound name
// does nothing.
class BindingSet {
public:
    Binding& bind(const QString& name, BindableAttribute attribute, Observable* observed, const QString& keyPath,
                  BindingOptions options = {});
    void unbind(const QString& name);
    void unbindAll();
    Binding* binding(const QString& name) const;
    bool isBound(const QString& name) const { return m_bindings.contains(name); }
    QStringList names() const { return m_bindings.keys(); }

private:
    QHash<QString, std::shared_ptr<Binding>> m_bindings;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::BindingMarker)
