#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// VeskBase's own messages (backtraces, assertions, one-time diagnostics).
Q_DECLARE_LOGGING_CATEGORY(lcVeskBase)

// A named log of a subsystem and category ("com.veskgroup.Tandrel.ThumbnailProvider", "General"), written through
// Qt's message handler (standard error, or the journal where the handler sends it). The category's name is
// "<subsystem>.<category>", so QT_LOGGING_RULES can turn its levels on and off.
class VBLogger {
public:
    VBLogger(const QString& subsystem, const QString& category);
    VBLogger(const VBLogger&) = delete;
    VBLogger& operator=(const VBLogger&) = delete;

    const QLoggingCategory& category() const { return m_category; }

    void debug(const QString& message) const;
    void info(const QString& message) const;
    void warning(const QString& message) const;
    void error(const QString& message) const;

private:
    QByteArray m_name; // must outlive m_category, which keeps a pointer to it
    QLoggingCategory m_category;
};
