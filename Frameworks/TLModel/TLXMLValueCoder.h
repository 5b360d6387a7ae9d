#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QVariant>

class VFXMLPullReader;
class QXmlStreamWriter;

// Property-list-like values in the book's XML: <value type="..." key="...">. Types: string, integer, real, bool,
// date (ISO 8601, UTC), data (base64), color (#AARRGGBB), point "x y", size "w h", rect "x y w h", array and dict
// (child <value> elements; a dict's children carry key). Used for editor states, formatter settings, print
// settings and other opaque values the outline keeps.
namespace TLXMLValueCoder {

// Whether the value is made only of the types above (and can be written).
bool canWrite(const QVariant& value);
// Writes one <value> element (with key when not empty). Values of other types are skipped.
void write(QXmlStreamWriter& xml, const QVariant& value, const QString& key = {});
// Reads the <value> element the reader stands on (its start), up to and including its end. A wrong type or a
// malformed value gives an invalid QVariant and an error; nesting deeper than 64 levels is refused.
QVariant read(VFXMLPullReader& xml, QString* key, kit::Error* error, int depth = 0);

} // namespace TLXMLValueCoder
