#include "ClipTags.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <unistd.h>

#include "AudioContainer.h"
#include "SniffAudio.h"
#include "SongFile.h"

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

// Tags only: the audio properties would cost a scan of the file. Nothing when TagLib cannot
// parse the file: one the player decodes has then no tag text to show, which is no failure.
template <class File, class... Sources>
std::optional<ClipTags> tagsOfParsed(Sources... sources) {
    const File file(sources..., false);
    return file.isValid() ? std::optional(tagsOf(file)) : std::nullopt;
}

std::runtime_error unreadableTags(const std::string& path) {
    return std::runtime_error("Die Titelangaben der Datei " + path + " lassen sich nicht lesen.");
}

// The song for TagLib, opened as every song is: never waiting, and only a regular file.
std::unique_ptr<TagLib::FileStream> songStream(const std::string& path) {
    const int descriptor = openSongDescriptor(path);
    if (descriptor < 0) {
        throwIfNoSongOpens(errno, path);
        throw unreadableTags(path);
    }
    // The stream owns the descriptor from here on.
    auto stream = std::make_unique<TagLib::FileStream>(descriptor, true);
    if (!stream->isOpen()) {
        ::close(descriptor);
        throw unreadableTags(path);
    }
    return stream;
}

// Ogg carries Vorbis, Opus, FLAC or Speex, each with its comments in its own place; TagLib's
// reader of each refuses the others.
ClipTags oggTags(const std::string& path) {
    if (const auto vorbis = tagsOfParsed<TagLib::Ogg::Vorbis::File>(songStream(path).get())) {
        return *vorbis;
    }
    if (const auto opus = tagsOfParsed<TagLib::Ogg::Opus::File>(songStream(path).get())) {
        return *opus;
    }
    if (const auto flac = tagsOfParsed<TagLib::Ogg::FLAC::File>(songStream(path).get())) {
        return *flac;
    }
    return tagsOfParsed<TagLib::Ogg::Speex::File>(songStream(path).get()).value_or(ClipTags{});
}

ClipTags ownTags(const std::string& path, AudioContainer container) {
    if (container == AudioContainer::Ogg) {
        return oggTags(path);
    }
    const std::unique_ptr<TagLib::FileStream> stream = songStream(path);
    std::optional<ClipTags> tags;
    switch (container) {
        case AudioContainer::Mp4:
            tags = tagsOfParsed<TagLib::MP4::File>(stream.get());
            break;
        case AudioContainer::Asf:
            tags = tagsOfParsed<TagLib::ASF::File>(stream.get());
            break;
        case AudioContainer::Flac:
            tags = tagsOfParsed<TagLib::FLAC::File>(stream.get(),
                                                    TagLib::ID3v2::FrameFactory::instance());
            break;
        case AudioContainer::Wav:
            tags = tagsOfParsed<TagLib::RIFF::WAV::File>(stream.get());
            break;
        case AudioContainer::Aiff:
            tags = tagsOfParsed<TagLib::RIFF::AIFF::File>(stream.get());
            break;
        case AudioContainer::Ape:
            tags = tagsOfParsed<TagLib::APE::File>(stream.get());
            break;
        case AudioContainer::WavPack:
            tags = tagsOfParsed<TagLib::WavPack::File>(stream.get());
            break;
        case AudioContainer::Musepack:
            tags = tagsOfParsed<TagLib::MPC::File>(stream.get());
            break;
        case AudioContainer::Ogg:
        case AudioContainer::Mpeg:
        case AudioContainer::Adts:
        case AudioContainer::Other:
            break;
    }
    return tags.value_or(ClipTags{});
}

// An ID3v2 tag ahead of audio that is no MPEG was put there by a tagger that went by the .mp3
// name. TagLib's MPEG parser reads that tag whatever follows it.
ClipTags leadingId3v2Tags(const std::string& path) {
    const std::unique_ptr<TagLib::FileStream> stream = songStream(path);
    TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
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
    const std::unique_ptr<TagLib::FileStream> stream = songStream(path);
    const TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) {
        throw unreadableTags(path);
    }
    return tagsOf(file);
}
