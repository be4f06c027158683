#pragma once

class FrmMain;

// One pass over the window's pending events while a round's set-up waits on something outside
// the game (a sound server slow to answer): the window paints, the close box and Escape end the
// program, and every other input is dropped, since the set-up serves none.
void servePaintAndExitOnly(FrmMain& form);
