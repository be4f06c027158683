// The FFmpeg module's side: the probe and the decoder behind its one entry point.
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

#include "AvioFile.h"
#include "FfmpegModule.h"
#include "FfmpegStream.h"

namespace {

std::string probe(std::FILE* file, std::int64_t start, unsigned maxProbeBytes) {
    // Only borrows the file: the caller still closes it, but its read position has moved.
    const AvioFile source(file, start);
    const AVInputFormat* format = nullptr;
    // A failed probe and an unknown format both give the empty name.
    if (av_probe_input_buffer2(source.context(), &format, "", nullptr, 0, maxProbeBytes) < 0 ||
        format == nullptr) {
        return {};
    }
    return format->name;
}

std::unique_ptr<AudioStream> open(const std::string& path, AudioStream::File file,
                                  const SniffedAudio& audio) {
    // The stream takes the file over, so it is closed even when the constructor throws.
    return std::make_unique<FfmpegStream>(path, std::move(file), audio);
}

constexpr FfmpegModule kModule{probe, open};

}  // namespace

// Looked up by name at run time, so the symbol must stay unmangled and exported.
extern "C" __attribute__((visibility("default"))) const FfmpegModule* tonlottoFfmpegModule() {
    return &kModule;
}
