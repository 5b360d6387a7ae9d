/*
 * Maps scene names to builder functions and runs the matching builder when a scene is asked for.
 * Builders must be registered before they are loaded, and nothing built is kept here. Failures
 * come back as an empty std::any, with the reason in the caller's optional Error.
 */
#include "Platform/Kit/SceneRegistry.h"

#include "Platform/Foundation/Bundle.h"

#include <algorithm>

namespace kit {

SceneRegistry& SceneRegistry::shared() {
    static SceneRegistry registry;
    return registry;
}

void SceneRegistry::registerScene(const QString& name, Builder builder) {
    m_builders.insert(name, std::move(builder));
}

void SceneRegistry::unregisterScene(const QString& name) {
    m_builders.remove(name);
}

QStringList SceneRegistry::sceneNames() const {
    QStringList names = m_builders.keys();
    // QHash gives its keys in no particular order, so sorting makes the list stable between calls.
    std::sort(names.begin(), names.end());
    return names;
}

QString SceneRegistry::storyboardSceneName(const QString& storyboard, const QString& identifier) {
    return storyboard + QLatin1Char('/') + identifier;
}

std::any SceneRegistry::loadScene(const QString& name, const SceneContext& context, Error* error) const {
    auto it = m_builders.constFind(name);
    // An empty std::function counts as unknown too; calling it would throw std::bad_function_call.
    if (it == m_builders.cend() || !*it) {
        Error::assign(error, Error::make(SceneErrorDomain, SceneErrorCode::UnknownScene,
                                         localizedFormat(QStringLiteral("No interface named “%@” exists."), {name})));
        return {};
    }
    std::any root = (*it)(context);
    if (!root.has_value()) {
        Error::assign(error,
                      Error::make(SceneErrorDomain, SceneErrorCode::BuildFailed,
                                  localizedFormat(QStringLiteral("The interface “%@” could not be built."), {name})));
    }
    return root;
}

// std::any_cast in loadSceneAs matches the exact type, so a root held as shared_ptr<Derived> but
// asked for as shared_ptr<Base> ends here.
Error SceneRegistry::wrongTypeError(const QString& name) {
    return Error::make(SceneErrorDomain, SceneErrorCode::WrongType,
                       localizedFormat(QStringLiteral("The interface “%@” is not of the expected kind."), {name}));
}

} // namespace kit
