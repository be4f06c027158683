/*
 * Builds a clip's caption from two tag reads; an empty part leaves out the separator as well.
 */
#include "TagText.h"

#include "player/MediaPlayer.h"

QString tagText(MediaPlayer& player) {
    const QString author = player.clipInfo(MediaPlayer::kClipAuthor);
    const QString title = player.clipInfo(MediaPlayer::kClipTitle);
    if (author.isEmpty() || title.isEmpty()) {
        return author + title;
    }
    return author + QStringLiteral(" - ") + title;
}
