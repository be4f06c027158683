#pragma once

#include <optional>
#include <string>

#include <QString>

// The caption an answer button shows for a candidate path: the text after the last path
// separator (a name that is not UTF-8 read as Windows-1252) with its last four characters (".mp3")
// cut off; a name of four characters or fewer whole, and a path that ends in the separator as it
// stands, so no caption is blank. Direction controls are shown as marks
// (withDirectionControlsShown). Nothing when the path holds no separator: the button keeps its
// caption.
std::optional<QString> fileNameCaption(const std::string& path);
