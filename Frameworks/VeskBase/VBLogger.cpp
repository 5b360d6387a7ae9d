#include "Frameworks/VeskBase/VBLogger.h"

#include <QMessageLogger>

Q_LOGGING_CATEGORY(lcVeskBase, "com.veskgroup.VeskBase")

VBLogger::VBLogger(const QString& subsystem, const QString& category)
    : m_name((subsystem + QLatin1Char('.') + category).toUtf8())
    , m_category(m_name.constData()) {}

// The text goes through "%s" so that a '%' in a message is never read as a format directive.
void VBLogger::debug(const QString& message) const {
    QMessageLogger().debug(m_category, "%s", qUtf8Printable(message));
}

void VBLogger::info(const QString& message) const {
    QMessageLogger().info(m_category, "%s", qUtf8Printable(message));
}

void VBLogger::warning(const QString& message) const {
    QMessageLogger().warning(m_category, "%s", qUtf8Printable(message));
}

void VBLogger::error(const QString& message) const {
    QMessageLogger().critical(m_category, "%s", qUtf8Printable(message));
}
