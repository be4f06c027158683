#include "MediaPlayer.h"

#include "AudioOutput.h"

// Placeholder until the player layer lands: it keeps the file name and rate and plays nothing.
struct MediaPlayer::Impl {
    std::unique_ptr<AudioOutput> output;
    std::string fileName;
    double rate = 1.0;
};

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output) : m_impl(std::make_unique<Impl>()) {
    m_impl->output = std::move(output);
}
MediaPlayer::~MediaPlayer() = default;
const std::string& MediaPlayer::fileName() const {
    return m_impl->fileName;
}
void MediaPlayer::setFileName(const std::string& path) {
    m_impl->fileName = path;
}
double MediaPlayer::rate() const {
    return m_impl->rate;
}
void MediaPlayer::setRate(double rate) {
    m_impl->rate = rate;
}
void MediaPlayer::play() {}
void MediaPlayer::halt() {}
QString MediaPlayer::clipInfo(int) {
    return {};
}
void MediaPlayer::setOutputFailureHandler(std::function<void(const QString&)>) {}
