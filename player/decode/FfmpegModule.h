#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "AudioContainer.h"
#include "AudioStream.h"

// What the game takes from FFmpeg, built as a module of its own that the player loads once the
// window shows (or at first need), so that start-up does not pay for FFmpeg's libraries.
struct FfmpegModule {
    // libavformat's name for the container of the file from `start` on; empty when it
    // recognises nothing.
    std::string (*probe)(std::FILE* file, std::int64_t start, unsigned maxProbeBytes);
    // The decoder for the file; throws std::runtime_error as FfmpegStream does.
    std::unique_ptr<AudioStream> (*open)(const std::string& path, AudioStream::File file,
                                         const SniffedAudio& audio);
};

// The module's one entry point.
extern "C" const FfmpegModule* tonlottoFfmpegModule();
#define TONLOTTO_FFMPEG_ENTRY "tonlottoFfmpegModule"

// The module, loaded at the first call (callers at the same time wait for the one load).
// Throws std::runtime_error with the reason in German when it cannot be loaded.
const FfmpegModule& ffmpegModule();
// Loads the module on a thread of its own, so that its first use finds it loaded.
void loadFfmpegModuleAhead();
