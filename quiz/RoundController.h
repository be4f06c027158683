#pragma once

#include <functional>

class Clock;
class EventPump;
class FrmMain;
class MessageBoxes;
class RandomSource;
class SongIndex;

// The Click handler of cmdRechts: every round starts here. It counts the index, draws three
// candidates, loads one into mp1, shows the quiz screen, labels the answer buttons and plays the
// snippet. With id3click set it only relabels the buttons of the current round.
class RoundController final {
public:
    // showFolderChooser shows the folder chooser modally, owned by the main window, and returns
    // once it has closed.
    RoundController(FrmMain& form, SongIndex& index, RandomSource& random, Clock& clock,
                    EventPump& pump, MessageBoxes& boxes, std::function<void()> showFolderChooser);
    RoundController(const RoundController&) = delete;
    RoundController& operator=(const RoundController&) = delete;

    // Run by a click on cmdRechts, by the answer check and by the tag option.
    void cmdRechtsClick();

    // How many runs of the handler are on the stack right now (tests check that rounds never nest).
    int handlerDepth() const;
};
