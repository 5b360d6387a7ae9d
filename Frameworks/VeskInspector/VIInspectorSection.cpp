/*
 * Builds an inspector's view on first demand, from the registered scene if there is one, else from
 * makeView(), else as an empty widget. Height and enabling go through view(), so calling either of
 * them loads the interface.
 */
#include "Frameworks/VeskInspector/VIInspectorSection.h"

#include "Platform/Kit/SceneRegistry.h"

#include <QWidget>

VIInspectorSection::VIInspectorSection(const QVariantMap& dictionary, VIInspectorRegistry* registry)
    : VIInspector(dictionary.value(QStringLiteral("identifier")).toString())
    , m_dictionary(dictionary)
    , m_registry(registry) {}

// A view without a parent was not laid out and is deleted here; one with a parent is left to that
// parent widget.
VIInspectorSection::~VIInspectorSection() {
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QString VIInspectorSection::nibName() const {
    const QString name = m_dictionary.value(QStringLiteral("nibName")).toString();
    return name.isEmpty() ? m_dictionary.value(QStringLiteral("class")).toString() : name;
}

QString VIInspectorSection::title() const {
    return m_dictionary.value(QStringLiteral("title")).toString();
}

void VIInspectorSection::loadInterface() {
    if (m_view || m_loading)
        return;
    // Stops a second load when building the view leads back here before m_view is set; view()
    // answers null during that time.
    m_loading = true;
    QWidget* view = nullptr;
    const QString name = nibName();
    if (!name.isEmpty() && kit::SceneRegistry::shared().hasScene(name)) {
        kit::SceneContext context;
        context.owner = this;
        view = kit::loadSceneAs<QWidget*>(name, context);
    }
    if (!view)
        view = makeView();
    if (!view)
        view = new QWidget;
    m_view = view;
    // Runs after m_view is set, so an override can call view() and get the finished widget.
    awakeFromNib();
    m_loading = false;
}

QWidget* VIInspectorSection::view() {
    loadInterface();
    return m_view.data();
}

double VIInspectorSection::inspectorMinimumHeight() {
    QWidget* widget = view();
    return widget ? widget->sizeHint().height() : 0;
}

void VIInspectorSection::setControlsEnabled(bool enabled) {
    if (QWidget* widget = view())
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->setEnabled(enabled);
}

QWidget* VIInspectorSection::makeView() {
    return nullptr;
}
