#include <gtest/gtest.h>

#include <QApplication>

#include "widgets/ToolkitTexts.h"

int main(int argc, char** argv) {
    // CTest sets QT_QPA_PLATFORM=offscreen and SDL_AUDIODRIVER=dummy for every test.
    QApplication app(argc, argv);
    // The tests see Qt's texts as the player does.
    installGermanToolkitTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
