#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace kit {

// A sharing service (mail and the like): a title for menus and a way to perform with items (strings, URLs, images).
// Services are registered in a process-wide list; sharingServicesForItems answers those that accept the items, in
// registration order. Linux has no system list, so the program registers its own; tests register fakes.
class SharingService {
public:
    using CanPerform = std::function<bool(const QVariantList& items)>;
    using Perform = std::function<bool(const QVariantList& items)>;

    SharingService(QString name, QString title, CanPerform canPerform, Perform perform);

    const QString& name() const { return m_name; }
    QString title() const { return m_title; }
    QString menuItemTitle() const { return m_title; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }

    bool canPerformWithItems(const QVariantList& items) const;
    // Answers whether it was performed.
    bool performWithItems(const QVariantList& items);
    int performCount() const { return m_performCount; }
    QVariantList lastItems() const { return m_lastItems; }

    static void registerService(std::shared_ptr<SharingService> service);
    static void unregisterAllServices();
    static QList<std::shared_ptr<SharingService>> sharingServicesForItems(const QVariantList& items);
    // A service that hands text items to the mail program through a mailto: URL.
    static std::shared_ptr<SharingService> makeMailService();
    // The mailto: URL the mail service opens for the items: their text, one a line, as the percent-encoded body.
    static QUrl mailURLForItems(const QVariantList& items);

private:
    QString m_name;
    QString m_title;
    QImage m_image;
    CanPerform m_canPerform;
    Perform m_perform;
    int m_performCount = 0;
    QVariantList m_lastItems;
};

} // namespace kit

// Menu items hold the service they perform (File > Share).
Q_DECLARE_METATYPE(std::shared_ptr<kit::SharingService>)
