#pragma once

#include "Platform/Foundation/Error.h"

#include <functional>

namespace kit {

class Window;

// Shows errors for the application: a modal alert, or a sheet on a window. The modal layer installs one with
// Application::setErrorPresenter; tests install a scripted one.
class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    // Answers whether recovery was attempted and succeeded.
    virtual bool presentErrorModally(const Error& error) = 0;
    // `completion(recovered)` is called exactly once.
    virtual void presentErrorAsSheet(const Error& error, Window& window,
                                     std::function<void(bool recovered)> completion) = 0;
};

} // namespace kit
