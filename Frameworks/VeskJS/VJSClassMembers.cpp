#include "Frameworks/VeskJS/VJSClassMembers.h"

#include "Platform/Foundation/Bundle.h"

namespace VeskJS {

// The texts ship in the program's own resources, whatever bundle identifier they are filed under.
QString ClassMembers::Documentation::text() const {
    const std::shared_ptr<kit::Bundle> bundle = kit::Bundle::mainBundle();
    if (!bundle || m_key.isEmpty())
        return {};
    const QString text = bundle->localizedString(m_key, QStringLiteral(" "), m_stringsFilename);
    return text == QStringLiteral(" ") ? QString() : text;
}

} // namespace VeskJS
