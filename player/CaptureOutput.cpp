/*
 * Keeps the pace it is given and returns its recording by value, a copy the caller owns.
 */
#include "CaptureOutput.h"

// Placeholder until the player layer lands.
CaptureOutput::CaptureOutput(double pace) : m_pace(pace) {}
CaptureOutput::~CaptureOutput() = default;
CaptureOutput::Recording CaptureOutput::recording() const {
    return m_recording;
}
std::size_t CaptureOutput::framesRecorded() const {
    return 0;
}
void CaptureOutput::clearRecording() {}
