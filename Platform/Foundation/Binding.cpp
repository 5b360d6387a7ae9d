/*
 * Keeps a control's attribute and a key path of an observed object in step. Model changes arrive
 * through a key-value observation that calls refresh(), which sends plain values to setValue and
 * turns markers into placeholders. In the other direction commit() reads the control, and
 * commitValue() converts, optionally validates and then sets the value, showing the model's value
 * again when it is refused. Both directions do nothing once the observed object is destroyed.
 */
#include "Platform/Foundation/Binding.h"

#include "Platform/Foundation/Bundle.h"

#include <QDebug>

namespace kit {

QVariant multipleValuesMarker() {
    return QVariant::fromValue(BindingMarker::MultipleValues);
}

QVariant noSelectionMarker() {
    return QVariant::fromValue(BindingMarker::NoSelection);
}

QVariant notApplicableMarker() {
    return QVariant::fromValue(BindingMarker::NotApplicable);
}

std::optional<BindingMarker> bindingMarker(const QVariant& value) {
    // Compares the exact type, so an ordinary integer 1 is not taken for MultipleValues.
    if (value.metaType() != QMetaType::fromType<BindingMarker>())
        return std::nullopt;
    return value.value<BindingMarker>();
}

bool isBindingMarker(const QVariant& value) {
    return bindingMarker(value).has_value();
}

QString Binding::placeholderFor(BindingMarker marker, const BindingOptions& options) {
    switch (marker) {
    case BindingMarker::MultipleValues:
        // The flag, not the text, decides, so a caller can ask for an empty placeholder.
        return options.multipleValuesPlaceholderSet ? options.multipleValuesPlaceholder
                                                    : localized(QStringLiteral("Multiple Values"));
    case BindingMarker::NoSelection:
        return options.noSelectionPlaceholderSet ? options.noSelectionPlaceholder
                                                 : localized(QStringLiteral("No Selection"));
    case BindingMarker::NotApplicable:
        return options.notApplicablePlaceholder;
    }
    return {};
}

Binding::Binding(BindableAttribute attribute, Observable* observed, QString keyPath, BindingOptions options)
    : m_attribute(std::move(attribute))
    , m_observed(std::make_shared<Observable*>(observed))
    , m_keyPath(std::move(keyPath))
    , m_options(std::move(options)) {
    if (!observed)
        return;
    // The callback holds the shared slot weakly instead of capturing this, so it does no harm if
    // it runs after the binding is gone.
    std::weak_ptr<Observable*> weakObserved = m_observed;
    m_deathWatch = observed->observeDestruction([weakObserved] {
        if (auto observed = weakObserved.lock())
            *observed = nullptr;
    });
    // Initial asks for a first notification at once, so refresh() may run before the constructor
    // ends; the members it uses must be set by now.
    m_observation = observe(observed, m_keyPath, KeyValueObservingOption::New | KeyValueObservingOption::Initial,
                            [this](const KeyValueChange&) { refresh(); });
}

// Members are destroyed in reverse order, so both observer tokens go before the attribute, key
// path and options that refresh() uses.
Binding::~Binding() = default;

Observable* Binding::observedObject() const {
    return *m_observed;
}

void Binding::refresh() {
    Observable* observed = observedObject();
    if (!observed || !m_attribute.setValue)
        return;
    const QVariant value = observed->valueForKeyPath(m_keyPath);
    // Markers are handled before the transform, which therefore never has to expect one.
    if (auto marker = bindingMarker(value)) {
        const QString placeholder = placeholderFor(*marker, m_options);
        if (m_attribute.showPlaceholder)
            m_attribute.showPlaceholder(placeholder, *marker);
        else
            m_attribute.setValue(QVariant());
        return;
    }
    m_attribute.setValue(m_options.transform ? m_options.transform(value) : value);
}

bool Binding::commit(Error* error) {
    if (!m_attribute.value)
        return false;
    return commitValue(m_attribute.value(), error);
}

bool Binding::commitValue(const QVariant& controlValue, Error* error) {
    Observable* observed = observedObject();
    if (!observed)
        return false;
    // Validation and the model's setter both see the converted value, not the control's own.
    QVariant value = m_options.reverseTransform ? m_options.reverseTransform(controlValue) : controlValue;
    if (m_options.validatesImmediately) {
        Error failure;
        if (!observed->validateValueForKeyPath(m_keyPath, value, &failure)) {
            // Validation may refuse without giving a reason; the caller and presentError still get
            // an error to show.
            if (!failure)
                failure = Error(FoundationErrorDomain, ErrorCode::KeyValueValidation);
            Error::assign(error, failure);
            if (m_options.presentError)
                m_options.presentError(failure);
            else
                qWarning() << "kit::Binding: invalid value for" << m_keyPath << failure;
            refresh(); // the control goes back to the model's value
            return false;
        }
    }
    if (!observed->setValueForKeyPath(m_keyPath, value)) {
        refresh();
        return false;
    }
    return true;
}

// The reference stays valid until this name is bound again or unbound.
Binding& BindingSet::bind(const QString& name, BindableAttribute attribute, Observable* observed,
                          const QString& keyPath, BindingOptions options) {
    m_bindings.remove(name); // the old binding ends before the new one shows its first value
    auto binding = std::make_shared<Binding>(std::move(attribute), observed, keyPath, std::move(options));
    m_bindings.insert(name, binding);
    return *binding;
}

void BindingSet::unbind(const QString& name) {
    m_bindings.remove(name);
}

void BindingSet::unbindAll() {
    m_bindings.clear();
}

// Answers null for an unbound name. The set keeps ownership, so don't hold the pointer across bind
// or unbind of that name.
Binding* BindingSet::binding(const QString& name) const {
    auto binding = m_bindings.value(name);
    return binding.get();
}

} // namespace kit
