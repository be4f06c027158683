#pragma once

// Window positions and sizes are laid out in twips; 15 twips make one pixel at 96 dots per inch
// (Qt scales the pixels for other densities).
constexpr int twips(int value) {
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}
static_assert(twips(7155) == 477 && twips(5055) == 337 && twips(-105) == -7);
