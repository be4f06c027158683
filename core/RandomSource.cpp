#include "RandomSource.h"

void MersenneRandomSource::seed(std::uint64_t value) {
    m_engine.seed(value);
}

double MersenneRandomSource::next() {
    // generate_canonical may round up to 1.0 on some libraries; the game needs r < 1.
    for (;;) {
        const double r = std::generate_canonical<double, 53>(m_engine);
        if (r < 1.0) {
            return r;
        }
    }
}
