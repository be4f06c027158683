#pragma once

#include <QIcon>
#include <QPixmap>

// The game's pictures, rendered from their SVG sources at their natural sizes (taken from the
// sources) and sharp at the given pixel density.
namespace Pictures {

// imgMic: 32 x 32, transparent around the motif so that the white band shows through.
QPixmap microphone(qreal devicePixelRatio);
// imgLogo: 120 x 228, fully opaque: the stripes and the white box, the motif in the box.
QPixmap logo(qreal devicePixelRatio);
// The window's icon: the motif, drawn at each size a desktop asks for when it asks.
QIcon windowIcon();

// The message boxes' icons, 32 x 32, drawn for the box's own screen rather than scaled up from
// the toolkit's fixed-size picture.
enum class BoxIcon { Information, Warning, Stop };
QPixmap boxIcon(BoxIcon icon, qreal devicePixelRatio);

}  // namespace Pictures
