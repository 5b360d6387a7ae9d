#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>

namespace kit {

// Icons drawn from SVG at each size they are shown at, so that no bitmap is kept in the sources.
// A square image of size pixels (transparent around the drawing); null when svg is not a readable SVG.
QImage renderSVG(const QByteArray& svg, int size);
// The SVG at every size a desktop asks for; a null icon when svg is not readable.
QIcon iconFromSVG(const QByteArray& svg);

} // namespace kit
