/*
 * Builds environments that hold a context from the start, making one without a global object when
 * given null.
 */
#include "Frameworks/VeskJS/VJSEnvironment.h"

VJSEnvironment::VJSEnvironment(const QString& displayName)
    : VJSEnvironment(nullptr, displayName) {}

VJSEnvironment::VJSEnvironment(std::unique_ptr<VJSContext> context, const QString& displayName)
    : m_displayName(displayName)
    , m_context(context ? std::move(context) : std::make_unique<VJSContext>()) {}

VJSEnvironment::~VJSEnvironment() = default;
