/*
 * Turns a tone description into an MP3 file that a test can play. The samples are written as raw
 * PCM, encoded by the external lame program and kept in a cache shared by the whole process; a
 * caller gets a copy in its own folder, and only that copy is tagged with TagLib. The fixture with
 * many frames starts from such an untagged copy and puts an ID3v2 tag built byte by byte ahead of
 * it. A failed encode or tag save is thrown as std::runtime_error.
 */
#include "Mp3Fixtures.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/privateframe.h>
#include <taglib/textidentificationframe.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

using ToneKey = std::tuple<double, double, double, int, int, double, bool, bool>;

// The key must hold every value that changes the encoded audio: two tones that differ only in a
// value left out would share one cached file.
ToneKey keyOf(const ToneShape& tone) {
    return {tone.hz,       tone.seconds, tone.leadingSilenceSec, tone.sampleRate, tone.channels,
            tone.secondHz, tone.vbr,     tone.freeFormat};
}

// 16-bit little-endian PCM, as lame reads it.
std::vector<char> rawPcm(const ToneShape& tone) {
    const std::vector<float> samples = toneSamples(tone);
    std::vector<char> bytes;
    bytes.reserve(samples.size() * 2);
    for (float value : samples) {
        // Samples run from -1 to 1, so the result fits 16 bits: 0.5 gives 16383.5, rounded to
        // 16384 (0x4000) and stored as the bytes 00 40.
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        bytes.push_back(static_cast<char>(sample & 0xff));
        bytes.push_back(static_cast<char>((sample >> 8) & 0xff));
    }
    return bytes;
}

// Lower sample rates get lower bit rates: 44100 gives 128, 22050 gives 64, 8000 gives 32.
int cbrKbps(int sampleRate) {
    if (sampleRate >= 32000) {
        return 128;
    }
    return sampleRate >= 16000 ? 64 : 32;
}

void encode(const ToneShape& tone, const std::filesystem::path& target) {
    const std::filesystem::path raw = target.string() + ".raw";
    {
        // The inner block closes the stream, so that all samples are on disk before lame reads
        // them.
        const std::vector<char> pcm = rawPcm(tone);
        std::ofstream out(raw, std::ios::binary);
        out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
    }
    // Raw PCM has no header, so these options must agree with what rawPcm() writes. The rate goes
    // in as kHz: 44100 becomes 44.1.
    QStringList args{"--quiet",
                     "--noreplaygain",
                     "-r",
                     "-s",
                     QString::number(tone.sampleRate / 1000.0),
                     "--signed",
                     "--bitwidth",
                     "16",
                     "--little-endian",
                     "-m",
                     tone.channels == 1 ? "m" : "j"};
    // Free format wins when vbr is set as well.
    if (tone.freeFormat) {
        args << "--freeformat"
             << "-b" << QString::number(cbrKbps(tone.sampleRate));
    } else if (tone.vbr) {
        args << "-V"
             << "4";
    } else {
        args << "--cbr"
             << "-b" << QString::number(cbrKbps(tone.sampleRate));
    }
    args << QString::fromStdString(raw.string()) << QString::fromStdString(target.string());
    QProcess lame;
    lame.start("lame", args);
    // waitForFinished() is also false when lame could not be started or runs longer than 60
    // seconds.
    const bool ok = lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit &&
                    lame.exitCode() == 0;
    // Removed before the result is checked, so a failed encode leaves no raw file behind.
    std::filesystem::remove(raw);
    if (!ok) {
        throw std::runtime_error("lame failed: " + lame.readAllStandardError().toStdString());
    }
}

// Tones already encoded by this program, by their pitch, length and format.
class ToneCache {
public:
    std::filesystem::path get(const ToneShape& tone) {
        // Held during the encode too: a second thread asking for the same tone waits and then
        // finds it, rather than encoding it again.
        std::lock_guard lock(m_mutex);
        const ToneKey key = keyOf(tone);
        auto found = m_paths.find(key);
        if (found != m_paths.end()) {
            return found->second;
        }
        if (!m_dir.isValid()) {
            throw std::runtime_error("no temporary folder for tones");
        }
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) /
                                           ("tone" + std::to_string(m_paths.size()) + ".mp3");
        encode(tone, path);
        // Entered only after encode() returned, so a failed tone is tried again at the next call.
        // Entries are not removed, so the map's size gives each new tone an unused file number.
        m_paths.emplace(key, path);
        return path;
    }

private:
    std::mutex m_mutex;
    QTemporaryDir m_dir;
    std::map<ToneKey, std::filesystem::path> m_paths;
};

TagLib::String utf8(const std::string& text) {
    return TagLib::String(text, TagLib::String::UTF8);
}

void addUtf16Frame(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF16);
    frame->setText(utf8(text));
    // The tag takes ownership of the frame and deletes it.
    tag.addFrame(frame);
}

void writeTags(const std::filesystem::path& path, const TagContent& tags) {
    if (tags.kind == TagKind::None && tags.extraId3v2Bytes == 0) {
        return;
    }
    TagLib::MPEG::File file(path.c_str(), false);
    // Collects the tag types to save; StripOthers drops those not named here. Id3v1 with extra
    // bytes therefore keeps both an ID3v1 and an ID3v2 tag.
    int which = 0;
    auto setFields = [&](TagLib::Tag& tag) {
        if (!tags.artist.empty()) {
            tag.setArtist(utf8(tags.artist));
        }
        if (!tags.title.empty()) {
            tag.setTitle(utf8(tags.title));
        }
    };
    switch (tags.kind) {
        case TagKind::None:
            break;
        case TagKind::Id3v2:
            setFields(*file.ID3v2Tag(true));
            which |= TagLib::MPEG::File::ID3v2;
            break;
        case TagKind::Id3v2Utf16: {
            TagLib::ID3v2::Tag& tag = *file.ID3v2Tag(true);
            if (!tags.artist.empty()) {
                addUtf16Frame(tag, "TPE1", tags.artist);
            }
            if (!tags.title.empty()) {
                addUtf16Frame(tag, "TIT2", tags.title);
            }
            which |= TagLib::MPEG::File::ID3v2;
            break;
        }
        case TagKind::Id3v1:
            setFields(*file.ID3v1Tag(true));
            which |= TagLib::MPEG::File::ID3v1;
            break;
        case TagKind::Ape:
            setFields(*file.APETag(true));
            which |= TagLib::MPEG::File::APE;
            break;
    }
    // Independent of the kind: with TagKind::None the file gets an ID3v2 tag holding just this
    // frame.
    if (tags.extraId3v2Bytes > 0) {
        auto* frame = new TagLib::ID3v2::PrivateFrame();
        frame->setOwner("tonlotto.test");
        frame->setData(TagLib::ByteVector(static_cast<unsigned>(tags.extraId3v2Bytes), 'x'));
        file.ID3v2Tag(true)->addFrame(frame);
        which |= TagLib::MPEG::File::ID3v2;
    }
    if (!file.save(which, TagLib::File::StripOthers)) {
        throw std::runtime_error("could not tag " + path.string());
    }
}

}  // namespace

std::filesystem::path makeToneMp3(const std::filesystem::path& dir, const std::string& name,
                                  const ToneShape& tone, const TagContent& tags) {
    static ToneCache cache;
    const std::filesystem::path target = dir / name;
    // A copy, because tagging the cached file itself would change it for later callers.
    std::filesystem::copy_file(cache.get(tone), target,
                               std::filesystem::copy_options::overwrite_existing);
    writeTags(target, tags);
    return target;
}

std::filesystem::path makeManyFramesMp3(const std::filesystem::path& dir, const std::string& name,
                                        std::size_t frames, const ToneShape& tone,
                                        const std::string& title) {
    // Four bytes, highest first, each carrying 8 or 7 bits of the value: 300 is 00 00 01 2C with 8
    // bits and 00 00 02 2C with 7 (2 * 128 + 44).
    const auto bigEndian = [](std::uint32_t value, unsigned bitsPerByte) {
        std::string bytes(4, '\0');
        for (int i = 3; i >= 0; --i) {
            bytes[static_cast<std::size_t>(i)] =
                static_cast<char>(value & ((1U << bitsPerByte) - 1));
            value >>= bitsPerByte;
        }
        return bytes;
    };
    // Frame sizes in version 2.3 use all 8 bits, unlike the tag's own size, and leave out the ten
    // header bytes. The body for i = 12 is 5 bytes long, the whole frame 15.
    const auto frame = [&](const char* id, const std::string& body) {
        return id + bigEndian(static_cast<std::uint32_t>(body.size()), 8) + std::string(2, '\0') +
               body;
    };
    std::string body;
    for (std::size_t i = 0; i < frames; ++i) {
        // Latin-1, a description of its own (a reader that looks for the same one again scans
        // all before it), value "v".
        body += frame("TXXX", '\0' + std::to_string(i) + '\0' + 'v');
    }
    // The title comes last, so a reader has to get past all the TXXX frames to find it. The
    // leading zero byte marks Latin-1.
    body += frame("TIT2", std::string(1, '\0') + title);
    const std::filesystem::path audio = makeToneMp3(dir, name + ".audio", tone);
    std::ifstream in(audio, std::ios::binary);
    const std::filesystem::path target = dir / name;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // Version 2.3, no flags, the size in seven bits a byte.
    out << "ID3" << '\x03' << '\0' << '\0' << bigEndian(static_cast<std::uint32_t>(body.size()), 7)
        << body << in.rdbuf();
    out.close();
    std::filesystem::remove(audio);
    return target;
}
