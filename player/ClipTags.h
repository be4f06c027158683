#pragma once

#include <QString>
#include <string>

// Author and title of a clip, from the tags its kind of file carries: ID3v2, APE or ID3v1 in MP3
// (the first that has the field), RIFF INFO or ID3v2 in WAV, Vorbis comments in FLAC and Ogg;
// in a file of the other kinds an ID3v2 tag ahead of the audio comes first.
struct ClipTags {
    QString author;
    QString title;

    // Throws std::runtime_error when the file cannot be opened for its tags.
    static ClipTags read(const std::string& path);
};
