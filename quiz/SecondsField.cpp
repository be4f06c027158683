#include "SecondsField.h"

// Placeholder until the seconds field lands.
SecondsField::SecondsField(FrmMain&) {}
