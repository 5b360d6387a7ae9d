#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>

// Handlers of script events by class and identifier (four-character codes such as 'ascr'/'cmnt'). Nothing on this
// desktop sends such events from outside; the in-process script bridge and tests dispatch them. Main thread only.
class AppleEventManager {
public:
    using Handler = std::function<void(const QVariantList& parameters)>;

    static AppleEventManager& shared();
    static quint32 fourCharCode(const char (&code)[5]);

    void setEventHandler(quint32 eventClass, quint32 eventID, Handler handler);
    void removeEventHandler(quint32 eventClass, quint32 eventID);
    bool hasEventHandler(quint32 eventClass, quint32 eventID) const;
    // Answers whether a handler took the event.
    bool dispatch(quint32 eventClass, quint32 eventID, const QVariantList& parameters);

private:
    AppleEventManager() = default;
    QHash<quint64, Handler> m_handlers;
};
