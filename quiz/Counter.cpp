#include "Counter.h"

#include <QLabel>

#include "NumberText.h"

void addToCounter(QLabel& counter, int delta) {
    // The labels hold only numbers the game wrote; a text that reads as none counts as 0.
    const double value = readNumber(counter.text()).value_or(0.0);
    counter.setText(plainDecimal(value + delta));
}
