#pragma once

class QuizView;
class RoundState;

// The tag step of the caption step: labels an answer button with its song's author and title,
// read through the hidden player id3; and the tag-failure handler that switches the option off.
class TagCaptions final {
public:
    TagCaptions(QuizView& view, RoundState& state);
    TagCaptions(const TagCaptions&) = delete;
    TagCaptions& operator=(const TagCaptions&) = delete;

    // Tag text onto cmd(k), or its file-name caption left when the song carries none or its
    // tags cannot be read (a damaged, empty or vanished file). When the tag reader cannot work
    // at all (the system opens no file, no memory left), the failure handler runs (message,
    // default pointer, chkID3 unticked, which refreshes the captions with file names) and the
    // result is false: the interrupted run of the round controller ends there.
    bool tagStep(int k);

private:
    void writeTagCaption(int k);
    void tagFailure();

    QuizView& m_view;
    RoundState& m_state;
};
