// The window under the desktop's colour schemes, light, dark and high-contrast: every text of it
// reads at WCAG AA (4.5 : 1) against what lies behind it, the white band stays white with black
// text, and under the default scheme the window looks as it always has.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QString>

#include "app/ReadableColour.h"
#include "tests/support/Controls.h"
#include "tests/support/TestWindow.h"

namespace {

// A scheme's two colours that the window's texts stand on and are written in; the other roles
// stay as the default scheme has them.
struct Scheme {
    const char* name;
    QColor window;  // invalid: the default scheme
    QColor windowText;
    bool switchedWhileOpen;  // the player changes the scheme while the game runs

    friend void PrintTo(const Scheme& value, std::ostream* out) { *out << value.name; }
};

QPalette paletteOf(const Scheme& scheme, const QPalette& standard) {
    QPalette palette = standard;
    if (scheme.window.isValid()) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, scheme.window);
            palette.setColor(group, QPalette::WindowText, scheme.windowText);
            palette.setColor(group, QPalette::Text, scheme.windowText);
            palette.setColor(group, QPalette::ButtonText, scheme.windowText);
        }
    }
    return palette;
}

QColor textOf(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}
QColor backgroundOf(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

class ColourSchemeTest : public ::testing::TestWithParam<Scheme> {
protected:
    ColourSchemeTest() : m_standard(QApplication::palette()) {}
    ~ColourSchemeTest() override { QApplication::setPalette(m_standard); }

    const QPalette m_standard;
};

TEST_P(ColourSchemeTest, EveryTextReadsOnItsBackground) {
    const Scheme& scheme = GetParam();
    if (!scheme.switchedWhileOpen) {
        QApplication::setPalette(paletteOf(scheme, m_standard));
    }
    TestWindow<> window;
    FrmMain& form = window.form;
    form.showQuizScreen();  // every caption shown
    if (scheme.switchedWhileOpen) {
        QApplication::setPalette(paletteOf(scheme, m_standard));
    }

    // The band is white under every scheme, and so its text is black.
    EXPECT_EQ(backgroundOf(control<QFrame>(form, "Frame1")), QColor(Qt::white));
    EXPECT_EQ(backgroundOf(control<QLabel>(form, "lblHead")), QColor(Qt::white));
    EXPECT_EQ(textOf(control<QLabel>(form, "lblHead")), QColor(Qt::black));

    const std::vector<QLabel*> texts{
        control<QLabel>(form, "lblHead"),    control<QLabel>(form, "lblOben"),
        control<QLabel>(form, "lblUnten"),   control<QLabel>(form, "lblSek"),
        control<QLabel>(form, "lblR"),       control<QLabel>(form, "lblF"),
        control<QLabel>(form, "lblRichtig"), control<QLabel>(form, "lblFalsch")};
    for (const QLabel* label : texts) {
        const double ratio = contrastRatio(textOf(label), backgroundOf(label));
        EXPECT_GE(ratio, 4.5) << label->objectName().toStdString() << ": "
                              << textOf(label).name().toStdString() << " on "
                              << backgroundOf(label).name().toStdString();
    }

    // What is drawn, not only what the palette says: the headline's letters show on the band.
    const QImage head = control<QLabel>(form, "lblHead")->grab().toImage();
    int dark = 0;
    for (int y = 0; y < head.height(); ++y) {
        for (int x = 0; x < head.width(); ++x) {
            dark += qGray(head.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, head.width() * head.height() / 50) << "the headline hardly shows";
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ColourSchemeTest,
    ::testing::Values(Scheme{"Default", {}, {}, false},
                      // qt6ct's "darker" scheme, as many players pick it with Fusion.
                      Scheme{"Darker", QColor(0x22, 0x20, 0x20), QColor(Qt::white), false},
                      Scheme{"DarkerSwitchedWhileOpen", QColor(0x22, 0x20, 0x20), QColor(Qt::white),
                             true},
                      Scheme{"HighContrastBlack", QColor(Qt::black), QColor(Qt::yellow), false},
                      Scheme{"HighContrastWhite", QColor(Qt::white), QColor(Qt::black), false},
                      // A mid grey, on which neither a dark nor a light shade reads easily.
                      Scheme{"MidGrey", QColor(0x80, 0x80, 0x80), QColor(Qt::black), false}),
    [](const ::testing::TestParamInfo<Scheme>& info) { return info.param.name; });

TEST(ColourSchemeDefaultTest, LooksAsItAlwaysHas) {
    TestWindow<> window;
    const FrmMain& form = window.form;
    EXPECT_EQ(backgroundOf(&form), QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(textOf(control<QLabel>(form, "lblHead")),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(textOf(control<QLabel>(form, "lblFalsch")), QColor(192, 0, 0));
    // The classic green reads at 4.47 : 1 on the default light grey window: one step darker
    // reads at 4.5.
    EXPECT_EQ(textOf(control<QLabel>(form, "lblRichtig")), QColor(0, 127, 0))
        << textOf(control<QLabel>(form, "lblRichtig")).name().toStdString() << " on "
        << backgroundOf(&form).name().toStdString();
}

}  // namespace
