#include "CheatControls.h"

// Placeholder until the cheat controls land.
CheatControls::CheatControls(FrmMain&) {}
