// Compiled only by the layer tests, with one layer's include path: the first header is one the
// layer may use, so the path is right; the second lies above the layer and must not be found.
#include TONLOTTO_HEADER_IN_LAYER
#include TONLOTTO_HEADER_ABOVE
