#pragma once

#include <QString>
#include <string>

// Author and title of a clip from its ID3v2, APE or ID3v1 tag (the first that has the field).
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
