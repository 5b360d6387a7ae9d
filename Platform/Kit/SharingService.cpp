/*
 * Keeps a process-wide list of sharing services and offers those that accept a given set of items.
 * A service wraps two callbacks, one that judges the items and one that performs with them, and
 * performWithItems asks the first before running the second. The mail service is built from the
 * same parts but must be registered by the caller like any other.
 */
#include "Platform/Kit/SharingService.h"

#include "Platform/Foundation/Bundle.h"

#include <QDesktopServices>
#include <QUrl>

namespace kit {

namespace {
QList<std::shared_ptr<SharingService>>& registry() {
    static QList<std::shared_ptr<SharingService>> services;
    return services;
}
} // namespace

SharingService::SharingService(QString name, QString title, CanPerform canPerform, Perform perform)
    : m_name(std::move(name))
    , m_title(std::move(title))
    , m_canPerform(std::move(canPerform))
    , m_perform(std::move(perform)) {}

bool SharingService::canPerformWithItems(const QVariantList& items) const {
    if (items.isEmpty())
        return false;
    // Without a callback, any non-empty list is accepted.
    return m_canPerform ? m_canPerform(items) : true;
}

bool SharingService::performWithItems(const QVariantList& items) {
    if (!canPerformWithItems(items))
        return false;
    // Recorded before the callback runs, so an attempt that fails still counts, while refused
    // items leave the count and last items unchanged.
    ++m_performCount;
    m_lastItems = items;
    return m_perform ? m_perform(items) : true;
}

void SharingService::registerService(std::shared_ptr<SharingService> service) {
    // Null is dropped here, which lets sharingServicesForItems dereference entries unchecked.
    // Registering a service twice lists it twice.
    if (service)
        registry().append(std::move(service));
}

void SharingService::unregisterAllServices() {
    registry().clear();
}

QList<std::shared_ptr<SharingService>> SharingService::sharingServicesForItems(const QVariantList& items) {
    QList<std::shared_ptr<SharingService>> services;
    for (const auto& service : registry()) {
        if (service->canPerformWithItems(items))
            services.append(service);
    }
    return services;
}

// The items "a&b" and "c" give "mailto:?body=a%26b%0Ac".
QUrl SharingService::mailURLForItems(const QVariantList& items) {
    QStringList lines;
    for (const QVariant& item : items)
        lines.append(item.typeId() == QMetaType::QUrl ? item.toUrl().toString() : item.toString());
    // Percent-encoded, so the items' text cannot add fields (recipients, headers) to the mail.
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(lines.join(QLatin1Char('\n'))));
}

std::shared_ptr<SharingService> SharingService::makeMailService() {
    // One item that is neither string nor URL, such as an image, rules out the whole list.
    auto onlyText = [](const QVariantList& items) {
        for (const QVariant& item : items) {
            if (item.typeId() != QMetaType::QString && item.typeId() != QMetaType::QUrl)
                return false;
        }
        return true;
    };
    auto mail = [](const QVariantList& items) { return QDesktopServices::openUrl(mailURLForItems(items)); };
    // The title is localized once, when the service is made.
    return std::make_shared<SharingService>(QStringLiteral("mail"), localized(QStringLiteral("Email")), onlyText, mail);
}

} // namespace kit
