#pragma once

#include "App/Automation/TLAppIntentFrame.h"
#include "Platform/Actions/ActionRegistry.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Runs the call on a worker thread, as another program's request arrives, turning the main loop until it answers.
inline kit::ActionRegistry::Outcome performOnWorker(const std::function<kit::ActionRegistry::Outcome()>& call) {
    std::optional<kit::ActionRegistry::Outcome> outcome;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        outcome = call();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return *outcome;
}

inline kit::ActionRegistry::Outcome performOnWorker(const QString& action, const kit::ActionParameters& parameters) {
    return performOnWorker([&] { return kit::ActionRegistry::shared().perform(action, parameters); });
}

// A parameter source that records every read and fails the test for the names it forbids.
class RecordingParameters final : public kit::ActionParameterSource {
public:
    explicit RecordingParameters(kit::ActionParameters values, QStringList forbidden = {}, bool forbidAll = false)
        : m_values(std::move(values))
        , m_forbidden(std::move(forbidden))
        , m_forbidAll(forbidAll) {}
    std::optional<kit::ActionValue> value(const QString& name) const override {
        reads.append(name);
        EXPECT_FALSE(m_forbidAll || m_forbidden.contains(name)) << "read " << name.toStdString();
        const auto found = m_values.constFind(name);
        return found == m_values.constEnd() ? std::nullopt : std::optional(*found);
    }
    mutable QStringList reads;

private:
    kit::ActionParameters m_values;
    QStringList m_forbidden;
    bool m_forbidAll;
};

// Installs itself as the actions' model for its life.
class ModelScope {
public:
    explicit ModelScope(TLAppIntentModel* model) { TLAppIntentModel::setCurrent(model); }
    ~ModelScope() { TLAppIntentModel::setCurrent(nullptr); }
};
