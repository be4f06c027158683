#pragma once

class QLabel;

// The score lives only in the texts of lblR and lblF: a change reads the label's text as a
// number, adds delta and writes the result back as plain decimal text.
void addToCounter(QLabel& counter, int delta);
