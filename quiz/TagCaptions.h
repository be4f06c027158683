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

    // Tag text onto cmd(k), or its file-name caption left when the song carries none. When the
    // tags cannot be read, the failure handler runs (message, default pointer, chkID3 unticked,
    // which refreshes the captions with file names) and the result is false: the interrupted
    // run of the round controller ends there.
    bool tagStep(int k);

private:
    void writeTagCaption(int k);
    void tagFailure();

    QuizView& m_view;
    RoundState& m_state;
};
