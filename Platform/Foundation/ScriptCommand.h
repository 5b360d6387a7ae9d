#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kit {

// A script command being run: its name, its arguments by key (for example "File" and "FileType" of a save) and
// the script error it ends with (0: none).
class ScriptCommand {
public:
    explicit ScriptCommand(QString name = {}, QVariantMap arguments = {})
        : m_name(std::move(name))
        , m_arguments(std::move(arguments)) {}

    const QString& commandName() const { return m_name; }
    const QVariantMap& arguments() const { return m_arguments; }
    void setArguments(const QVariantMap& arguments) { m_arguments = arguments; }
    QVariant argument(const QString& key) const { return m_arguments.value(key); }

    int scriptErrorNumber() const { return m_errorNumber; }
    const QString& scriptErrorString() const { return m_errorString; }
    void setScriptError(int number, const QString& text) {
        m_errorNumber = number;
        m_errorString = text;
    }

private:
    QString m_name;
    QVariantMap m_arguments;
    int m_errorNumber = 0;
    QString m_errorString;
};

} // namespace kit
