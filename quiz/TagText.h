#pragma once

#include <QString>

class MediaPlayer;

// The tag text of the clip loaded in player, as the game shows it: author, " - " and title when
// both are there, the one that is there otherwise, empty when neither is; direction controls
// shown as marks (withDirectionControlsShown). Read afresh at each
// call; nothing is kept between clips. Throws what reading the tags throws.
QString tagText(MediaPlayer& player);
