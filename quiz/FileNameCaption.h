#pragma once

#include <optional>
#include <string>

#include <QString>

// The caption an answer button shows for a candidate path: the text after the last path
// separator (a name that is not UTF-8 read as Windows-1252) with its last four characters (".mp3")
// cut off; a name shorter than that leaves an
// empty caption. Nothing when the path holds no separator: the button keeps its caption.
std::optional<QString> fileNameCaption(const std::string& path);
