#pragma once

class QCoreApplication;

// Makes the texts that Qt itself draws (standard buttons, the context menus of text fields and
// scroll bars) German, whatever the system's locale: the game speaks German only. The catalogue
// is built into the program, so it needs no translations installed.
void installGermanToolkitTexts(QCoreApplication& app);
