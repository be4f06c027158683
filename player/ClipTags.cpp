#include "ClipTags.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include "AudioContainer.h"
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

// Tags only: the audio properties would cost a scan of the file. A file the player decodes but
// TagLib cannot parse has no tag text to show, which is no failure.
template <class File, class... Sources>
ClipTags tagsOfParsed(Sources... sources) {
    const File file(sources..., false);
    return file.isValid() ? tagsOf(file) : ClipTags{};
}

std::runtime_error unreadableTags(const std::string& path) {
    return std::runtime_error("Die Titelangaben der Datei " + path + " lassen sich nicht lesen.");
}

// The song for TagLib, opened as every song is: never waiting, and only a regular file.
std::unique_ptr<TagLib::FileStream> songStream(const std::string& path) {
    const int descriptor = openSongDescriptor(path);
    if (descriptor < 0) {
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

ClipTags ownTags(const std::string& path, AudioContainer container) {
    const std::unique_ptr<TagLib::FileStream> stream = songStream(path);
    switch (container) {
        case AudioContainer::Wav:
            return tagsOfParsed<TagLib::RIFF::WAV::File>(stream.get());
        case AudioContainer::Flac:
            return tagsOfParsed<TagLib::FLAC::File>(stream.get(),
                                                    TagLib::ID3v2::FrameFactory::instance());
        case AudioContainer::OggOpus:
            return tagsOfParsed<TagLib::Ogg::Opus::File>(stream.get());
        case AudioContainer::OggVorbis:
            return tagsOfParsed<TagLib::Ogg::Vorbis::File>(stream.get());
        case AudioContainer::Mpeg:
            break;
    }
    return {};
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
