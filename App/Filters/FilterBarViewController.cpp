/*
 * Builds a bar with a filter's name and three buttons, and turns each button into a call on the
 * delegate. The scene builder creates the widgets and hands the name label to the controller,
 * which keeps the name itself, so name and label may arrive in either order. Button actions travel
 * by name through the responder, and each asks delegate() anew before calling out.
 */
#include "App/Filters/FilterBarViewController.h"

#include "App/Filters/BarScene.h"
#include "App/Filters/FilterChooserDelegate.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

std::any buildFilterBar(const kit::SceneContext& context) {
    auto* owner = context.ownerAs<FilterBarViewController>();
    QHBoxLayout* layout = nullptr;
    QWidget* bar = makeBarRoot(QStringLiteral("FilterBar"), layout);
    auto* caption = new QLabel(kit::localized(QStringLiteral("Filter:")), bar);
    auto* name = new QLabel(bar);
    name->setObjectName(QStringLiteral("filterName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(caption);
    layout->addWidget(name, 1);
    // The action names must match those registered in the constructor, since the buttons reach the
    // controller only through them.
    layout->addWidget(makeBarButton(kit::localized(QStringLiteral("Edit")), QStringLiteral("editFilter:"), owner, bar));
    layout->addWidget(makeBarButton(kit::localized(QStringLiteral("Refresh")), QStringLiteral("refresh:"), owner, bar));
    layout->addWidget(
        makeBarButton(kit::localized(QStringLiteral("Done")), QStringLiteral("stopFiltering:"), owner, bar));
    // Without an owner of the expected type the bar is still built, but its name label stays
    // empty.
    if (owner)
        owner->setNameLabel(name);
    return static_cast<QWidget*>(bar);
}

} // namespace

FilterBarViewController::FilterBarViewController(FilterChooserDelegate* delegate, QObject* parent)
    : kit::ViewController(parent)
    , m_delegate(delegate)
    , m_delegateObject(dynamic_cast<QObject*>(delegate))
    , m_delegateIsQObject(m_delegateObject != nullptr) {
    Responder::addAction(QStringLiteral("stopFiltering:"), [this](QObject* sender) { stopFiltering(sender); });
    Responder::addAction(QStringLiteral("refresh:"), [this](QObject* sender) { refresh(sender); });
    Responder::addAction(QStringLiteral("editFilter:"), [this](QObject* sender) { editFilter(sender); });
}

FilterBarViewController::~FilterBarViewController() = default;

FilterChooserDelegate* FilterBarViewController::delegate() const {
    // A QObject delegate that went away is no delegate.
    if (m_delegateIsQObject && !m_delegateObject)
        return nullptr;
    // A delegate that is not a QObject cannot be watched, so it has to outlive the bar.
    return m_delegate;
}

// Works before the view is loaded: the name is kept and setNameLabel shows it later. Setting the
// same name again emits no signal.
void FilterBarViewController::setFilterName(const QString& name) {
    if (m_filterName == name)
        return;
    m_filterName = name;
    if (m_nameLabel)
        m_nameLabel->setText(name);
    emit filterNameChanged(name);
}

void FilterBarViewController::setNameLabel(QLabel* label) {
    m_nameLabel = label;
    if (label)
        label->setText(m_filterName);
}

void FilterBarViewController::loadView() {
    loadViewFromScene(*this, nibName(), buildFilterBar);
}

void FilterBarViewController::stopFiltering(QObject*) {
    if (FilterChooserDelegate* d = delegate())
        d->filterChooserDidEndFiltering(this);
}

void FilterBarViewController::refresh(QObject*) {
    if (FilterChooserDelegate* d = delegate())
        d->filterChooserShouldRefreshOutline(this);
}

void FilterBarViewController::editFilter(QObject*) {
    if (FilterChooserDelegate* d = delegate())
        d->filterChooserShouldEditCurrentFilter(this);
}
