#include "ClipTags.h"

#include <stdexcept>

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

namespace {

QString plainText(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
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
