#pragma once

#include <QString>

// A caption made of data (a file name, tag text): an ampersand in a caption marks an access key,
// so each one is doubled; the button then shows the text as it is, to the eye and to a screen
// reader, and gives it no access key.
QString literalCaption(const QString& text);

// The text a caption made by literalCaption shows: each doubled ampersand read as one.
QString captionText(const QString& caption);
