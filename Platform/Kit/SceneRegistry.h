#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <any>
#include <functional>

namespace kit {

inline const QString SceneErrorDomain = QStringLiteral("kit.SceneErrorDomain");
namespace SceneErrorCode {
inline constexpr int UnknownScene = 1;
inline constexpr int WrongType = 2;
inline constexpr int BuildFailed = 3;
} // namespace SceneErrorCode

// What a scene is built for: the owner whose outlets the builder fills (the nib's owner), and options.
struct SceneContext {
    void* owner = nullptr;
    QVariantMap options;
    template <class T>
    T* ownerAs() const {
        return static_cast<T*>(owner);
    }
};

// The interfaces the Parts load by name (nibs, storyboard scenes) are built in code and registered here under that
// name; loadScene builds a fresh one on each call. A builder answers its root object in a std::any (a
// std::shared_ptr<T> or a T* whose ownership the builder documents); an empty answer is a failed build.
// Main thread only.
class SceneRegistry {
public:
    using Builder = std::function<std::any(const SceneContext& context)>;

    static SceneRegistry& shared();

    // A later registration under the same name replaces the earlier.
    void registerScene(const QString& name, Builder builder);
    void unregisterScene(const QString& name);
    bool hasScene(const QString& name) const { return m_builders.contains(name); }
    QStringList sceneNames() const;

    // The name of a scene of a storyboard: "Storyboard/Identifier".
    static QString storyboardSceneName(const QString& storyboard, const QString& identifier);

    // Builds the scene; empty with an error for an unknown name or a failed build.
    std::any loadScene(const QString& name, const SceneContext& context = {}, Error* error = nullptr) const;
    // The same, as the caller's type; null (and an error) when the scene's root is of another type.
    template <class T>
    T loadSceneAs(const QString& name, const SceneContext& context = {}, Error* error = nullptr) const {
        std::any root = loadScene(name, context, error);
        if (!root.has_value())
            return T{};
        if (T* typed = std::any_cast<T>(&root))
            return *typed;
        Error::assign(error, wrongTypeError(name));
        return T{};
    }

private:
    static Error wrongTypeError(const QString& name);
    QHash<QString, Builder> m_builders;
};

// Shorthands on the shared registry.
inline std::any loadScene(const QString& name, const SceneContext& context = {}, Error* error = nullptr) {
    return SceneRegistry::shared().loadScene(name, context, error);
}
template <class T>
T loadSceneAs(const QString& name, const SceneContext& context = {}, Error* error = nullptr) {
    return SceneRegistry::shared().loadSceneAs<T>(name, context, error);
}

} // namespace kit
