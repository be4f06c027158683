#include "RoundController.h"

// Placeholder until the round controller lands.
RoundController::RoundController(FrmMain&, SongIndex&, RandomSource&, Clock&, EventPump&,
                                 MessageBoxes&, std::function<void()>) {}
void RoundController::cmdRechtsClick() {}
int RoundController::handlerDepth() const {
    return 0;
}
