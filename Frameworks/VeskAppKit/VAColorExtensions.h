#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// A colour from its property-list form, the forms the appearance tables read: a string "#RRGGBB" or "#RRGGBBAA"
// (or a colour name), a dictionary with such a string under "hex", a dictionary of "r", "g", "b" and optional "a"
// components from 0 to 1, a dictionary of "white" and optional "a", or a dictionary of "light" and "dark" forms (the
// light one is taken). Other keys of a dictionary (a "name") are ignored. Invalid for anything else.
QColor colorFromPropertyListRepresentation(const QVariant& representation);

// The name of the nearest colour of the bundled colour-name list ("Red", "Sky Blue", ...).
QString similarColorNameFromColorLists(const QColor& color);

// The top colour composited over the bottom one (source-over); opaque when the bottom is.
QColor VACompositeColors(const QColor& top, const QColor& bottom);
