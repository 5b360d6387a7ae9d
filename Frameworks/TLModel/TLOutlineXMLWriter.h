#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

class TLEditorState;
class TLItem;
class TLOutline;

// Writes an outline as the book's XML ("contents.xml"), or rows as item pasteboard data, with
// QXmlStreamWriter in one pass. The element vocabulary is described in docs/native-format.md.
class TLOutlineXMLWriter {
public:
    // The whole outline: title, settings, styles, named styles, columns, filters, print settings, editor
    // states and rows. formatVersion goes in the root's "version".
    // metadata, when given, goes in a <metadata> element (for the plain file of the older form, which has no
    // "metadata.xml" beside it).
    static QByteArray contentsData(const TLOutline& outline, const QList<TLEditorState*>& editorStates,
                                   int formatVersion, const QString& applicationVersion,
                                   const QVariantMap& metadata = {});
    // The rows (each with its descendants) with the columns and named styles they need; root element "items".
    static QByteArray itemsData(const TLOutline& outline, const QList<TLItem*>& items);
};
