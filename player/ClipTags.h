#pragma once

#include <string>

#include <QString>

// Author and title of a clip, from the tags its kind of file carries: ID3v2, APE or ID3v1 in MP3
// (the first that has the field), RIFF INFO or ID3v2 in WAV, Vorbis comments in FLAC and Ogg;
// in a file of the other kinds an ID3v2 tag ahead of the audio comes first.
struct ClipTags {
    // Far more than a button or a message box shows. A damaged or hostile tag can hold megabytes
    // of text (a compressed frame unpacks to a thousand times its size), and laying that out
    // would stall the window at every repaint; each text is cut here, between characters.
    static constexpr qsizetype kMaxTextLength = 4096;

    QString author;
    QString title;

    // Throws std::runtime_error when the file cannot be opened for its tags.
    static ClipTags read(const std::string& path);
};
