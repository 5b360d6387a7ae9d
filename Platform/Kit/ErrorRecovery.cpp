/*
 * Carries a recovery callback inside an error's user info, wrapped in a shared pointer so that a
 * QVariant can hold it.
 */
#include "Platform/Kit/ErrorRecovery.h"

#include <QVariant>

#include <memory>

namespace kit {

namespace {
const QString AttempterKey = QStringLiteral("kit.RecoveryAttempter");
using AttempterHolder = std::shared_ptr<RecoveryAttempter>;
} // namespace

} // namespace kit

// Must stand at global scope and before the first fromValue, which is why the namespace is closed
// and reopened.
Q_DECLARE_METATYPE(kit::AttempterHolder)

namespace kit {

void setRecoveryAttempter(Error& error, RecoveryAttempter attempter) {
    error.setUserInfoValue(AttempterKey,
                           attempter ? QVariant::fromValue(std::make_shared<RecoveryAttempter>(std::move(attempter)))
                                     : QVariant());
}

RecoveryAttempter recoveryAttempter(const Error& error) {
    const QVariant value = error.userInfo().value(AttempterKey);
    // With no attempter stored the value is invalid, and the caller gets an empty function to
    // test.
    if (!value.canConvert<AttempterHolder>())
        return {};
    AttempterHolder holder = value.value<AttempterHolder>();
    return holder ? *holder : RecoveryAttempter();
}

} // namespace kit
