#include "ClipTags.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// TagLib keeps text as UTF-16 code units, also where wchar_t is wider. A damaged tag can leave
// a surrogate without its partner, which is no character: it becomes U+FFFD, as a decoder shows
// bytes it cannot read. A byte order mark that TagLib leaves at the head (a frame that carries
// more than one) marks the encoding, not the text, and is dropped, as a UTF-8 reader of the text
// would drop it. The text ends after ClipTags::kMaxTextLength code units at most.
QString plainText(const TagLib::String& text) {
    const std::wstring units = text.toWString();
    QString plain;
    plain.reserve(std::min(static_cast<qsizetype>(units.size()), ClipTags::kMaxTextLength));
    std::size_t head = 0;
    while (head < units.size() && static_cast<char16_t>(units[head]) == kByteOrderMark) {
        ++head;
    }
    for (std::size_t i = head; i < units.size(); ++i) {
        const auto unit = static_cast<char16_t>(units[i]);
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < units.size() &&
                          QChar::isLowSurrogate(static_cast<char16_t>(units[i + 1]));
        if (plain.size() + (pair ? 2 : 1) > ClipTags::kMaxTextLength) {
            break;
        }
        if (pair) {
            plain += QChar(unit);
            plain += QChar(static_cast<char16_t>(units[++i]));
        } else {
            plain += QChar::isSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
        }
    }
    return plain;
}

}  // namespace

ClipTags ClipTags::read(const std::string& path) {
    // Tags only: the audio properties would cost a scan of the file.
    const TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid()) {
        throw std::runtime_error("Die Titelangaben der Datei " + path +
                                 " lassen sich nicht lesen.");
    }
    const TagLib::Tag* tag = file.tag();
    if (tag == nullptr) {
        return {};
    }
    return {plainText(tag->artist()), plainText(tag->title())};
}
