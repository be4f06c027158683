#pragma once

#include <string>
#include <string_view>

// Names and index lines are bytes; these are the game's one reading of them as text.

// Valid UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view bytes);

// The Windows-1252 character of a byte: Latin-1 where the two agree, the five bytes that
// Windows-1252 leaves unassigned as their C1 code points, as Windows decodes them.
char32_t windows1252(unsigned char byte);

// Bytes as text (UTF-8): valid UTF-8 stays byte for byte; any other bytes are read one character
// each, as `character` says.
std::string decodedByteForByte(std::string_view bytes, char32_t (*character)(unsigned char));

// A file name's bytes as text a player can read: valid UTF-8 as it stands, any other name byte by
// byte as Windows-1252, as the systems that wrote such names meant. The captions and the folder
// list read names so.
std::string readableName(std::string_view bytes);
