/*
 * Opens a document's script log window and writes to it. The document keeps the controller, and
 * scriptConsoleWithDocument makes one only when the document has none. loadWindow creates the text
 * view that appendMessage and logText use, so the log starts with the window and earlier messages
 * are not kept.
 */
#include "Frameworks/VeskJS/ConsoleWindowController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Kit/Window.h"

#include <QPlainTextEdit>

ConsoleWindowController* ConsoleWindowController::scriptConsoleWithDocument(ConsoleDocument& document) {
    if (ConsoleWindowController* existing = document.consoleWindowController())
        return existing;
    // The document takes ownership, so the pointer is read back from it and lasts only as long as
    // the document keeps the console.
    document.setConsoleWindowController(std::make_unique<ConsoleWindowController>(document));
    return document.consoleWindowController();
}

ConsoleWindowController::ConsoleWindowController(ConsoleDocument& document)
    : m_document(document) {}

ConsoleWindowController::~ConsoleWindowController() = default;

kit::Window* ConsoleWindowController::loadWindow() {
    auto* window = new kit::Window();
    window->setRestorationIdentifier(Identifier);
    window->setTitle(kit::localizedFormat(QStringLiteral("%@ — Console"), {m_document.consoleDisplayName()}));
    m_log = new QPlainTextEdit();
    m_log->setObjectName(QStringLiteral("ConsoleLog"));
    m_log->setReadOnly(true);
    window->setContentView(m_log);
    window->resize(560, 360);
    return window;
}

void ConsoleWindowController::appendMessage(const QString& message) {
    // m_log is null until loadWindow has run; a message that finds no window or log is dropped.
    if (window() && m_log)
        m_log->appendPlainText(message);
}

QString ConsoleWindowController::logText() const {
    return m_log ? m_log->toPlainText() : QString();
}
