#pragma once

#include <string>

#include <QString>

// Author and title of a clip, from the tags its kind of file carries, read by TagLib's reader for
// the container the content shows: ID3v2, APE or ID3v1 in MP3 (the first that has the field),
// MP4 atoms, ASF attributes, RIFF INFO or ID3v2 in WAV and AIFF, Vorbis comments in FLAC and Ogg,
// APE tags in APE, WavPack and Musepack. In a file of any kind but MPEG an ID3v2 tag ahead of the
// audio comes first; it is the only tag AAC without a container (ADTS) carries.
struct ClipTags {
    // Far more than a button or a message box shows. A damaged or hostile tag can hold megabytes
    // of text (a compressed frame unpacks to a thousand times its size), and laying that out
    // would stall the window at every repaint; each text is cut here, between characters.
    static constexpr qsizetype kMaxTextLength = 4096;

    QString author;
    QString title;

    // Throws std::runtime_error when the file cannot be opened for its tags: NoSongOpens
    // (SongFile.h) when the system opens no file at all now, which is the reader's failure, not
    // the file's.
    static ClipTags read(const std::string& path);
};
