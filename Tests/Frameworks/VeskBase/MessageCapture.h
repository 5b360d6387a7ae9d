/*
 * Installs a Qt message handler for the lifetime of one object and keeps what arrives, so that
 * tests can check what was logged. The static handler finds the object through a static pointer
 * and appends under its mutex, and readers get a copy taken under the same mutex. Captured
 * messages are not passed on to the earlier handler.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what goes through Qt's message handler while it exists.
class MessageCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    MessageCapture() {
        // Set before the handler goes in, so the first message to arrive finds its object.
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QList<Message> messages() const {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    // The texts alone, in the order they came.
    QStringList lines() const {
        QStringList texts;
        // messages() locks the mutex itself, and it is not recursive, so this must not hold it as
        // well.
        for (const auto& message : messages())
            texts << message.text;
        return texts;
    }
    bool contains(const QString& text) const {
        for (const auto& message : messages())
            if (message.text.contains(text))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (MessageCapture* self = s_current) {
            QMutexLocker lock(&self->m_mutex);
            // A context may carry a null category, which is kept as an empty one.
            self->m_messages.append({type, QString::fromUtf8(context.category ? context.category : ""), text});
        }
    }

    static inline MessageCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
};
