#pragma once

#include "Platform/Foundation/Error.h"

#include <functional>

namespace kit {

// The recovery attempter of an error: called with the index of the recovery option the user chose; answers whether
// recovery succeeded. Kept in the error's user info, so copies of the error share it.
using RecoveryAttempter = std::function<bool(const Error& error, int optionIndex)>;

void setRecoveryAttempter(Error& error, RecoveryAttempter attempter);
RecoveryAttempter recoveryAttempter(const Error& error);

} // namespace kit
