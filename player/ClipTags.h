#pragma once

#include <QString>
#include <string>

// Author and title of a clip from its ID3v2, APE or ID3v1 tag (the first that has the field).
struct ClipTags {
    QString author;
    QString title;

    // Throws std::runtime_error when the file cannot be opened for its tags.
    static ClipTags read(const std::string& path);
};
