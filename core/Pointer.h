#pragma once

// The window-wide mouse pointer, by the game's numbers.
enum class Pointer { Default = 0, Hourglass = 11, ArrowHourglass = 13 };
