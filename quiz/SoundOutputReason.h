#pragma once

#include <QString>

// Why no sound output opened, as the player reads it: the sound outputs say it in German with the
// sound libraries' own words in brackets ("(PulseAudio: Connection refused)", "(SDL: ...)").
// Where those words are a known case they become the German sentence that names it (no sound
// server at all is not a server that does not answer; no sound card, a busy one, one the game may
// not use); the libraries' words follow, after the German sentences, as they stand.
QString soundOutputReason(const QString& reason);
