#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <memory>

class TLEditorState;
class TLOutline;
namespace kit {
class NotificationCenter;
class UndoManager;
} // namespace kit

// Reads OPML (1.0 and 2.0) into an outline fresh from its constructor: each <outline> a row with "text" as topic
// and "_note" as note; "_status" (checked, unchecked, indeterminate) as the row's state; every other attribute
// ("type", "url", "created", ...) into a text column titled with the attribute's name. The head's title becomes the
// outline title, its dates, owner and docs the book's metadata, and its expansionState an editor state.
class TLOPMLReader {
public:
    struct Result {
        QVariantMap metadata;
        QList<std::shared_ptr<TLEditorState>> editorStates;
    };
    static bool read(const QByteArray& data, TLOutline& outline, Result* result, kit::UndoManager* undoManager,
                     kit::NotificationCenter* center, kit::Error* error);
};
