#pragma once

#include "Frameworks/TLModel/TLItem.h"
#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class TLEditorState;
class TLOutline;
namespace kit {
class NotificationCenter;
class UndoManager;
} // namespace kit

// Reads the book's XML ("contents.xml" and item pasteboard data) in one pass, straight from its UTF-8 bytes. The
// input is hostile: not well-formed XML, a document type declaration (entities), wrong value types, unknown column
// types, rows nested deeper than maxItemDepth, each give an error of TLModelErrorDomain naming the line; nothing
// crashes.
// Unknown elements and attributes are skipped, so files of later minor versions still read.
class TLOutlineXMLReader {
public:
    static constexpr int maxItemDepth = 4096;
    // What importers give for rows nested deeper: an outline the book could not read back is never made.
    static kit::Error nestedTooDeeplyError();
    // Every row keeps a slot per column: a hostile file must not make millions.
    static constexpr int maxColumns = 10000;

    struct Contents {
        int formatVersion = 0;
        QString applicationVersion;
        QList<std::shared_ptr<TLEditorState>> editorStates;
        QVariantMap metadata; // of a <metadata> element (the older form's plain file)
    };

    // Fills an outline fresh from its constructor (no rows, the three built-in columns). Nothing is registered
    // with any undo manager; editor states are made with undoManager and center.
    static bool readContents(const QByteArray& data, TLOutline& outline, Contents* contents,
                             kit::UndoManager* undoManager, kit::NotificationCenter* center, kit::Error* error);
    // The root element's name and "version" (0 when absent), read without reading the rest; false when the data
    // does not start as XML.
    // problem, when there is no root element: why, with the line and column where reading stopped.
    static bool peekRoot(const QByteArray& data, QString* rootName, int* version, QString* problem = nullptr);
    // Rows of item pasteboard data, made for the outline (not inserted). Columns are matched by identifier, then
    // by title and type; named styles by identifier. Values of columns the outline lacks are dropped.
    static QList<TLItem::Ptr> readItems(const QByteArray& data, TLOutline& outline, kit::Error* error);
};
