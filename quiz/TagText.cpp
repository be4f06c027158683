#include "TagText.h"

#include "DirectionControls.h"

#include "player/MediaPlayer.h"

QString tagText(MediaPlayer& player) {
    // Each part on its own: an override in the author must not turn the title around.
    const QString author = withDirectionControlsShown(player.clipInfo(MediaPlayer::kClipAuthor));
    const QString title = withDirectionControlsShown(player.clipInfo(MediaPlayer::kClipTitle));
    if (author.isEmpty() || title.isEmpty()) {
        return author + title;
    }
    return author + QStringLiteral(" - ") + title;
}
