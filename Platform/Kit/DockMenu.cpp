#include "Platform/Kit/DockMenu.h"

#include "Platform/Kit/Menu.h"
#include "Platform/Kit/MenuItem.h"

namespace kit {

namespace {

// Desktop-entry string values: backslash escapes for the characters the format reserves; newlines would end the
// entry, so they become spaces.
QString escapeValue(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

// An Exec argument: quoted, with the characters the quoting reserves escaped, and '%' doubled so it is no field code.
QString execArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Action identifiers may hold only letters, digits and '-'.
QString identifierFor(const QString& action) {
    QString identifier;
    for (const QChar c : action) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            identifier += c;
        else if (c != QLatin1Char(':'))
            identifier += QLatin1Char('-');
    }
    return identifier;
}

} // namespace

QList<DesktopAction> DockMenu::desktopActions(const Menu& menu) {
    QList<DesktopAction> actions;
    for (MenuItem* item : menu.items()) {
        if (!item || item->isSeparatorItem() || item->isHidden() || item->hasSubmenu() || item->action().isEmpty())
            continue;
        const QString identifier = identifierFor(item->action());
        if (identifier.isEmpty())
            continue;
        actions.append({identifier, item->title(), item->action()});
    }
    return actions;
}

QString DockMenu::desktopEntryText(const QList<DesktopAction>& actions, const QString& executable) {
    if (actions.isEmpty())
        return {};
    QStringList identifiers;
    for (const DesktopAction& action : actions)
        identifiers.append(action.identifier);
    QString text = QStringLiteral("Actions=%1;\n").arg(identifiers.join(QLatin1Char(';')));
    for (const DesktopAction& action : actions) {
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3 --action %4\n")
                    .arg(action.identifier, escapeValue(action.name), execArgument(executable),
                         execArgument(action.action));
    }
    return text;
}

} // namespace kit
