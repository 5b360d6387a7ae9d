#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>

namespace kit {

class Bundle;

// Icons drawn from SVG at each size they are shown at, so that no bitmap is kept in the sources.
// A square image of size pixels (transparent around the drawing); null when svg is not a readable SVG.
QImage renderSVG(const QByteArray& svg, int size);
// The SVG at every size a desktop asks for; a null icon when svg is not readable.
QIcon iconFromSVG(const QByteArray& svg);
// The bundle's image resource of the name, in its resources or their "Images" folder: "<name>.png", else
// "<name>.svg" drawn at twice its own size (sharp on dense screens); null when the bundle has neither.
QImage imageNamedInBundle(const Bundle& bundle, const QString& name);

} // namespace kit
