#include "Frameworks/LinkBack/LinkBack.h"

#include "Platform/Foundation/Bundle.h"

#include <QHash>
#include <QSet>

namespace {
QHash<const void*, QSet<QString>>& links() {
    static QHash<const void*, QSet<QString>> table;
    return table;
}
} // namespace

void LinkBack::openLink(const void* owner, const QString& itemKey) {
    links()[owner].insert(itemKey);
}

void LinkBack::closeLink(const void* owner, const QString& itemKey) {
    auto it = links().find(owner);
    if (it == links().end())
        return;
    it->remove(itemKey);
    if (it->isEmpty())
        links().erase(it);
}

void LinkBack::closeAllLinks(const void* owner) {
    links().remove(owner);
}

int LinkBack::numberOfOpenLinks(const void* owner) {
    return int(links().value(owner).size());
}

QString LinkBackEditNoneMenuTitle() {
    return kit::localized(QStringLiteral("Edit LinkBack Item"));
}
