#include "ClipTags.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>

#include "AudioContainer.h"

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

// Each field from the first tag that has it.
ClipTags tagsOf(std::initializer_list<const TagLib::Tag*> tags) {
    ClipTags found;
    for (const TagLib::Tag* tag : tags) {
        if (tag == nullptr) {
            continue;
        }
        if (found.author.isEmpty()) {
            found.author = plainText(tag->artist());
        }
        if (found.title.isEmpty()) {
            found.title = plainText(tag->title());
        }
    }
    return found;
}

ClipTags tagsOf(const TagLib::File& file) {
    return tagsOf({file.tag()});
}

// TagLib gives a WAV file's ID3v2 chunk as its tag; the INFO list, where most programs that
// write WAV put their text, comes after it.
ClipTags tagsOf(const TagLib::RIFF::WAV::File& file) {
    return tagsOf({file.ID3v2Tag(), file.InfoTag()});
}

// Tags only: the audio properties would cost a scan of the file. A file the player decodes but
// TagLib cannot parse has no tag text to show, which is no failure.
template <class File, class Source>
ClipTags tagsOfParsed(Source source) {
    const File file(source, false);
    return file.isValid() ? tagsOf(file) : ClipTags{};
}

// Ogg carries Vorbis, Opus, FLAC or Speex, each with its comments in its own place; TagLib's
// reader of each refuses the others.
ClipTags oggTags(const std::string& path) {
    const char* name = path.c_str();
    const TagLib::Ogg::Vorbis::File vorbis(name, false);
    if (vorbis.isValid()) {
        return tagsOf(vorbis);
    }
    const TagLib::Ogg::Opus::File opus(name, false);
    if (opus.isValid()) {
        return tagsOf(opus);
    }
    const TagLib::Ogg::FLAC::File flac(name, false);
    if (flac.isValid()) {
        return tagsOf(flac);
    }
    return tagsOfParsed<TagLib::Ogg::Speex::File>(name);
}

ClipTags ownTags(const std::string& path, AudioContainer container) {
    const char* name = path.c_str();
    switch (container) {
        case AudioContainer::Mp4:
            return tagsOfParsed<TagLib::MP4::File>(name);
        case AudioContainer::Asf:
            return tagsOfParsed<TagLib::ASF::File>(name);
        case AudioContainer::Flac:
            return tagsOfParsed<TagLib::FLAC::File>(name);
        case AudioContainer::Ogg:
            return oggTags(path);
        case AudioContainer::Wav:
            return tagsOfParsed<TagLib::RIFF::WAV::File>(name);
        case AudioContainer::Aiff:
            return tagsOfParsed<TagLib::RIFF::AIFF::File>(name);
        case AudioContainer::Ape:
            return tagsOfParsed<TagLib::APE::File>(name);
        case AudioContainer::WavPack:
            return tagsOfParsed<TagLib::WavPack::File>(name);
        case AudioContainer::Musepack:
            return tagsOfParsed<TagLib::MPC::File>(name);
        case AudioContainer::Mpeg:
        case AudioContainer::Adts:
        case AudioContainer::Other:
            break;
    }
    return {};
}

// An ID3v2 tag ahead of audio that is no MPEG was put there by a tagger that went by the .mp3
// name. TagLib's MPEG parser reads that tag whatever follows it.
ClipTags leadingId3v2Tags(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), false);
    return file.isValid() ? tagsOf({file.ID3v2Tag()}) : ClipTags{};
}

// Each field from the first of the two that has it.
ClipTags firstOf(ClipTags first, const ClipTags& second) {
    if (first.author.isEmpty()) {
        first.author = second.author;
    }
    if (first.title.isEmpty()) {
        first.title = second.title;
    }
    return first;
}

}  // namespace

ClipTags ClipTags::read(const std::string& path) {
    const SniffedAudio audio = sniffAudio(path);
    if (audio.container != AudioContainer::Mpeg) {
        const ClipTags own = ownTags(path, audio.container);
        return audio.audioStart == 0 ? own : firstOf(leadingId3v2Tags(path), own);
    }
    const TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid()) {
        throw std::runtime_error("Die Titelangaben der Datei " + path +
                                 " lassen sich nicht lesen.");
    }
    return tagsOf(file);
}
