/*
 * Lists the choices in the enum's order, so positions 0, 1 and 2 match its values.
 */
#include "Frameworks/VeskJS/VJSToggleStateAppEnum.h"

kit::ActionEnumType ToggleStateAppEnumType() {
    const QString table = QStringLiteral("VeskJS");
    return {QStringLiteral("ToggleStateAppEnum"),
            {{QStringLiteral("Show"), table, {}}, {QStringLiteral("Hide"), table, {}}, {QStringLiteral("Toggle"), table, {}}}};
}
