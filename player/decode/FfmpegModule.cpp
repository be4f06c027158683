/*
 * Loads the FFmpeg module once and keeps the function table its entry point returns.
 */
#include "FfmpegModule.h"

#include "player/PrivateModule.h"

namespace {

PrivateModule& module() {
    static PrivateModule loaded("libtonlotto-ffmpeg.so");
    return loaded;
}

}  // namespace

const FfmpegModule& ffmpegModule() {
    using Entry = decltype(&tonlottoFfmpegModule);
    // If this throws, the next call runs it again.
    static const FfmpegModule* const entry =
        reinterpret_cast<Entry>(module().symbol(TONLOTTO_FFMPEG_ENTRY))();
    return *entry;
}

void loadFfmpegModuleAhead() {
    module().loadAhead();
}
