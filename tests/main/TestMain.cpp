#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // CTest sets QT_QPA_PLATFORM=offscreen and SDL_AUDIODRIVER=dummy for every test.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
