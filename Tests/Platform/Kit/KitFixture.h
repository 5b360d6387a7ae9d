#pragma once

#include "Platform/Kit/Application.h"
#include "Platform/Kit/Responder.h"
#include "Platform/Kit/Window.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kit::test {

// A responder that handles the given actions, records what it was sent and answers validation as told.
class RecordingResponder : public Responder {
public:
    explicit RecordingResponder(QString name, QStringList actions = {}, QStringList* log = nullptr)
        : m_name(std::move(name))
        , m_log(log) {
        for (const QString& action : actions)
            handle(action);
    }
    void handle(const QString& action) {
        addAction(action, [this, action](QObject*) {
            performed.append(action);
            if (m_log)
                m_log->append(m_name + QLatin1Char(' ') + action);
        });
    }
    bool validateUserInterfaceItem(UserInterfaceItem& item) override {
        if (m_log)
            m_log->append(m_name + QStringLiteral(" validates ") + item.action());
        return enables;
    }
    QString responderName() const override { return m_name; }

    QStringList performed;
    bool enables = true;

private:
    QString m_name;
    QStringList* m_log;
};

// A plain widget standing for itself in the chain.
class ResponderWidget : public QWidget, public Responder {
public:
    explicit ResponderWidget(QString name, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_name(std::move(name)) {
        setFocusPolicy(Qt::StrongFocus);
        attachToWidget(this);
    }
    QString responderName() const override { return m_name; }
    void handle(const QString& action) {
        Responder::addAction(action, [this, action](QObject*) { performed.append(action); });
    }
    QStringList performed;

private:
    QString m_name;
};

// Every kit test starts with a fresh application state; windows belong to the tests, and are hidden here.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override {
        for (Window* w : Application::shared().windows())
            w->hide();
        QApplication::processEvents(); // runs deleteLater of removed items
        Application::shared().resetForTesting();
    }
};

} // namespace kit::test
