#pragma once

#include <functional>
#include <utility>

namespace kit {

// Ends an observation (a notification observer, a key-value observation, a preference observer) when it is reset or
// destroyed. Move-only; resetting twice is harmless; a default-made token observes nothing.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> end)
        : m_end(std::move(end)) {}
    ObserverToken(ObserverToken&& other) noexcept
        : m_end(std::exchange(other.m_end, {})) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept {
        if (this != &other) {
            reset();
            m_end = std::exchange(other.m_end, {});
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    bool isActive() const { return static_cast<bool>(m_end); }

    void reset() {
        if (auto end = std::exchange(m_end, {}))
            end();
    }

    // Gives up ownership: the observation then lasts as long as what it observes (or until removeAll).
    void release() { m_end = {}; }

private:
    std::function<void()> m_end;
};

} // namespace kit
