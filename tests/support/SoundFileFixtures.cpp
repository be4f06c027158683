/*
 * Writes test tones in many audio formats by handing raw float samples to the ffmpeg program. Each
 * kind maps to an encoder and a container, and a chained Ogg is built from two separate runs
 * joined into one file. Artist and title go in through ffmpeg or, on request, into an ID3v2 tag
 * that TagLib renders and that is put in front of the finished file. Files are encoded anew on
 * each call, and a failed ffmpeg run throws.
 */
#include "SoundFileFixtures.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <taglib/id3v2tag.h>
#include <taglib/privateframe.h>

#include <QProcess>
#include <QStringList>

namespace {

// The encoder and the container of each kind, as ffmpeg names them.
QStringList codecArguments(SoundFileKind kind) {
    // The container is always named with -f, because ffmpeg would otherwise choose it by the file
    // name, which need not fit the kind. ADTS and AIFF need -write_id3v2 for the artist and title
    // to be stored as an ID3v2 tag.
    switch (kind) {
        case SoundFileKind::Wav:
            return {"-c:a", "pcm_s16le", "-f", "wav"};
        case SoundFileKind::Flac:
            return {"-c:a", "flac", "-f", "flac"};
        case SoundFileKind::OggVorbis:
        // Each link of a chain is an ordinary Vorbis stream; the joining happens in encodeChain.
        case SoundFileKind::ChainedOgg:
            return {"-c:a", "libvorbis", "-f", "ogg"};
        case SoundFileKind::OggOpus:
            return {"-c:a", "libopus", "-b:a", "96k", "-f", "ogg"};
        case SoundFileKind::AacM4a:
            return {"-c:a", "aac", "-b:a", "160k", "-f", "ipod"};
        case SoundFileKind::AdtsAac:
            return {"-c:a", "aac", "-b:a", "160k", "-f", "adts", "-write_id3v2", "1"};
        case SoundFileKind::AlacM4a:
            return {"-c:a", "alac", "-f", "ipod"};
        case SoundFileKind::Wma:
            return {"-c:a", "wmav2", "-b:a", "160k", "-f", "asf"};
        case SoundFileKind::Aiff:
            return {"-c:a", "pcm_s16be", "-f", "aiff", "-write_id3v2", "1"};
        case SoundFileKind::WavPack:
            return {"-c:a", "wavpack", "-f", "wv"};
    }
    throw std::logic_error("unknown sound file kind");
}

// `output` comes before the codec's arguments: a rate or channel count to convert to.
void encodeWithFfmpeg(const std::filesystem::path& path, SoundFileKind kind,
                      const std::vector<float>& samples, const ToneShape& tone,
                      const std::string& artist, const std::string& title,
                      const QStringList& output = {}) {
    // Lies next to the target, so calls running at the same time must not share a path.
    const std::filesystem::path raw = path.string() + ".f32";
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    // Order matters to ffmpeg: options before -i describe the headerless input, those after it the
    // output. The rate and channel count must therefore be those of the samples, while a
    // conversion goes into the output part. The bitexact flag keeps version stamps out of the
    // file.
    QStringList args{"-nostdin",
                     "-v",
                     "error",
                     "-y",
                     "-f",
                     "f32le",
                     "-ar",
                     QString::number(tone.sampleRate),
                     "-ac",
                     QString::number(tone.channels),
                     "-i",
                     QString::fromStdString(raw.string()),
                     "-map_metadata",
                     "-1",
                     "-fflags",
                     "+bitexact"};
    // An empty artist or title is left out, so the file has no such field rather than a blank one.
    if (!artist.empty()) {
        args << "-metadata"
             << "artist=" + QString::fromStdString(artist);
    }
    if (!title.empty()) {
        args << "-metadata"
             << "title=" + QString::fromStdString(title);
    }
    args << output << codecArguments(kind) << QString::fromStdString(path.string());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    // False as well when ffmpeg cannot be started or takes longer than 60 seconds.
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    std::filesystem::remove(raw);
    if (!ok) {
        throw std::runtime_error("ffmpeg cannot write " + path.string() + ": " +
                                 ffmpeg.readAllStandardError().toStdString());
    }
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The tone split at the middle of its sound into two links; the tags go into the first.
void encodeChain(const std::filesystem::path& path, const ToneShape& tone,
                 const std::string& artist, const std::string& title) {
    const std::vector<float> samples = toneSamples(tone);
    const auto channels = static_cast<std::size_t>(tone.channels);
    const auto lead = static_cast<std::size_t>(tone.leadingSilenceSec * tone.sampleRate);
    const auto sound = static_cast<std::size_t>(tone.seconds * tone.sampleRate);
    // Counts floats, not frames, and as a multiple of the channel count it never cuts a frame
    // apart. At 44100 Hz stereo with 0.5 s of silence and 2 s of tone it is (22050 + 44100) * 2 =
    // 132300.
    const auto split = static_cast<std::ptrdiff_t>((lead + sound / 2) * channels);
    const std::filesystem::path second = path.string() + ".second";
    encodeWithFfmpeg(path, SoundFileKind::ChainedOgg, {samples.begin(), samples.begin() + split},
                     tone, artist, title);
    // The second link is converted to 48000 Hz mono, so for a tone of another format the rate or
    // channel count changes in the middle of the file.
    encodeWithFfmpeg(second, SoundFileKind::ChainedOgg, {samples.begin() + split, samples.end()},
                     tone, {}, {}, {"-ar", "48000", "-ac", "1"});
    const std::string secondLink = fileBytes(second);
    std::filesystem::remove(second);
    // Ogg allows complete streams to follow one another, so plain appending makes the chain. The
    // first link must already be in place at this point.
    std::ofstream(path, std::ios::binary | std::ios::app) << secondLink;
}

void encode(const std::filesystem::path& path, SoundFileKind kind, const ToneShape& tone,
            const std::string& artist, const std::string& title) {
    if (kind == SoundFileKind::ChainedOgg) {
        encodeChain(path, tone, artist, title);
    } else {
        encodeWithFfmpeg(path, kind, toneSamples(tone), tone, artist, title);
    }
}

// A tag of some size, so that whoever looks for the audio has to skip it.
void prependId3v2(const std::filesystem::path& path, const std::string& artist,
                  const std::string& title) {
    TagLib::ID3v2::Tag tag;
    tag.setArtist(TagLib::String(artist, TagLib::String::UTF8));
    tag.setTitle(TagLib::String(title, TagLib::String::UTF8));
    // The tag owns the frame once it is added and deletes it.
    auto* padding = new TagLib::ID3v2::PrivateFrame();
    padding->setOwner("tonlotto.test");
    padding->setData(TagLib::ByteVector(20000, 'x'));
    tag.addFrame(padding);
    const TagLib::ByteVector header = tag.render();
    // The whole file is held in memory, because opening the same path for writing below empties
    // it.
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
        // Encoded without artist and title, so that they stand only in the tag in front and a
        // reader that misses it finds neither.
        encode(path, kind, tone, {}, {});
        prependId3v2(path, artist, title);
    } else {
        encode(path, kind, tone, artist, title);
    }
    return path;
}
