#pragma once

#include "Platform/Actions/ActionType.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <vector>

namespace kit {

// A group of actions, enumerations and entity queries registered together; the packages it includes come first.
struct ActionPackage {
    QString name;
    std::vector<ActionPackage> includedPackages;
    std::function<void(class ActionRegistry& registry)> registerContents;
};

inline const QString ActionErrorDomain = QStringLiteral("kit.ActionErrorDomain");
// Errors of the registry itself (the caller's request), never of an action.
enum class ActionErrorCode : int {
    UnknownAction = 1,
    UnknownParameter = 2,
    WrongType = 3,
    MissingValue = 4,
    NotAChoice = 5,
    WaitOnMainThread = 6,
};

// The actions of the program by name, and their performing. Registration and lookup may come from any thread;
// actions run on the main thread, each in a turn of the main loop of its own (never inside the caller's turn), and
// their results are made and handed back off the main thread.
class ActionRegistry {
public:
    static ActionRegistry& shared();

    struct Outcome {
        ActionResult result = ActionResult::empty();
        Error error; // null on success
    };
    using Completion = std::function<void(const Outcome& outcome)>;
    // Resolves entities handed back by another program (same kind, document and identifier), refreshing their
    // titles; those no longer there are left out. Main thread.
    using EntityQuery = std::function<QList<ActionEntity>(const QList<ActionEntity>& entities)>;

    // Each package once (by name), its included packages first, in order.
    void registerPackage(const ActionPackage& package);
    QStringList registeredPackageNames() const;
    void registerAction(const ActionType& type); // replaces one of the same name
    std::shared_ptr<const ActionType> action(const QString& name) const;
    QStringList actionNames() const;
    void registerEnum(const ActionEnumType& type);
    std::optional<ActionEnumType> enumType(const QString& name) const;
    void registerEntityQuery(const QString& kind, EntityQuery query);
    // From any thread but the main one; waits for the main thread.
    QList<ActionEntity> resolveEntities(const QString& kind, const QList<ActionEntity>& entities) const;

    // Brings the program to the front for an action that asks for it (openAppWhenRun), on the main thread just
    // before the action runs. The token is the caller's leave to take the focus (a Wayland activation token),
    // empty when it gave none.
    using Activator = std::function<void(const QString& activationToken)>;
    void setActivator(Activator activator);

    // Checks the values against the action's parameters (names, types, choices, required ones) first, on the
    // caller's thread; the completion runs on a worker thread.
    void performAsync(const QString& name, const ActionParameters& parameters, Completion completion,
                      const QString& activationToken = {}) const;
    void performAsync(const std::shared_ptr<const ActionType>& type,
                      const std::shared_ptr<const ActionParameterSource>& parameters, Completion completion,
                      const QString& activationToken = {}) const;
    // Waits for the outcome; from any thread but the main one (whose loop runs the action), which gets an error.
    Outcome perform(const QString& name, const ActionParameters& parameters,
                    const QString& activationToken = {}) const;
    Outcome perform(const std::shared_ptr<const ActionType>& type,
                    const std::shared_ptr<const ActionParameterSource>& parameters,
                    const QString& activationToken = {}) const;

    // The parameters' values as an action reads them: given ones, else the defaults. Checked with check().
    static std::shared_ptr<const ActionParameterSource> parameterSource(const std::shared_ptr<const ActionType>& type,
                                                                        const ActionParameters& parameters);
    Error check(const ActionType& type, const ActionParameters& parameters) const;

    void resetForTesting();

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<const ActionType>> m_actions;
    QStringList m_actionOrder;
    QHash<QString, ActionEnumType> m_enums;
    QHash<QString, EntityQuery> m_queries;
    QStringList m_packages;
    Activator m_activator;
};

} // namespace kit
