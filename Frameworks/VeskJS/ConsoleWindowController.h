#pragma once

#include "Platform/Kit/WindowController.h"

#include <QString>

#include <memory>

class ConsoleWindowController;
class QPlainTextEdit;

// What a script console asks of the document it belongs to: where its console is kept and the name it shows.
class ConsoleDocument {
public:
    virtual ~ConsoleDocument() = default;
    virtual ConsoleWindowController* consoleWindowController() const = 0;
    // Takes the console; null drops the one kept (its window closes with it).
    virtual void setConsoleWindowController(std::unique_ptr<ConsoleWindowController> console) = 0;
    virtual QString consoleDisplayName() const = 0;
};

// The script console window of one document: the log of what its scripts print. The window carries Identifier as
// its restoration identifier, so a document reopened at launch can bring its console back.
//
// Ownership: the document keeps its console (ConsoleDocument); the console owns its window. Main thread only.
class ConsoleWindowController : public kit::WindowController {
    Q_OBJECT
public:
    static inline const QString Identifier = QStringLiteral("ScriptConsoleWindow");

    // The document's console, made (and given to the document) on first use.
    static ConsoleWindowController* scriptConsoleWithDocument(ConsoleDocument& document);

    explicit ConsoleWindowController(ConsoleDocument& document);
    ~ConsoleWindowController() override;

    // Adds a line to the log.
    void appendMessage(const QString& message);
    QString logText() const;

protected:
    kit::Window* loadWindow() override;

private:
    ConsoleDocument& m_document;
    QPlainTextEdit* m_log = nullptr;
};
