#include "SoundFileFixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <sndfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/privateframe.h>

namespace {

int sndfileFormat(SoundFileKind kind) {
    switch (kind) {
        case SoundFileKind::Wav:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SoundFileKind::Flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case SoundFileKind::OggVorbis:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFileKind::OggOpus:
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    }
    throw std::logic_error("unknown sound file kind");
}

void writeWithSndfile(const std::filesystem::path& path, int format, const ToneShape& tone,
                      const std::string& artist, const std::string& title) {
    SF_INFO info{};
    info.samplerate = tone.sampleRate;
    info.channels = tone.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("libsndfile cannot write " + path.string() + ": " +
                                 sf_strerror(nullptr));
    }
    if (!artist.empty()) {
        sf_set_string(file, SF_STR_ARTIST, artist.c_str());
    }
    if (!title.empty()) {
        sf_set_string(file, SF_STR_TITLE, title.c_str());
    }
    const std::vector<float> samples = toneSamples(tone);
    const auto frames = static_cast<sf_count_t>(samples.size()) / tone.channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!written) {
        throw std::runtime_error("libsndfile did not write all of " + path.string());
    }
}

// A tag of some size, so that whoever looks for the audio has to skip it.
void prependId3v2(const std::filesystem::path& path, const std::string& artist,
                  const std::string& title) {
    TagLib::ID3v2::Tag tag;
    tag.setArtist(TagLib::String(artist, TagLib::String::UTF8));
    tag.setTitle(TagLib::String(title, TagLib::String::UTF8));
    auto* padding = new TagLib::ID3v2::PrivateFrame();
    padding->setOwner("tonlotto.test");
    padding->setData(TagLib::ByteVector(20000, 'x'));
    tag.addFrame(padding);
    const TagLib::ByteVector header = tag.render();
    std::vector<char> audio;
    {
        std::ifstream in(path, std::ios::binary);
        audio.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
}

}  // namespace

std::filesystem::path makeToneSoundFile(const std::filesystem::path& dir, const std::string& name,
                                        SoundFileKind kind, const ToneShape& tone,
                                        const std::string& artist, const std::string& title,
                                        TagPlace place) {
    const std::filesystem::path path = dir / name;
    if (place == TagPlace::Id3v2Ahead) {
        writeWithSndfile(path, sndfileFormat(kind), tone, {}, {});
        prependId3v2(path, artist, title);
    } else {
        writeWithSndfile(path, sndfileFormat(kind), tone, artist, title);
    }
    return path;
}
