/*
 * Tests the main window from the inside: its layout and drawing, the texts and states of its
 * screens, and what mouse, keyboard and the toolkit's menus do to it. The fixture builds a fresh
 * window for each test and turns the exit into a counter, so an action that would end the game can
 * be checked and the test goes on. Tests that need focus or keys first bring the window up with
 * showActive() or showPainted(). Screens are compared through snapshot(), which flattens the
 * window's state into a map, so a screen's row lists just its changes and an unlisted change fails
 * too. The drawing tests render the window to an image and compare pixels in it.
 */
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "app/FrmMain.h"
#include "app/Version.h"
#include "tests/support/Controls.h"
#include "tests/support/TestWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Twips.h"

namespace {

// Compared character by character, line ends included: as lblOben's text at the start, as the
// welcome screen's row, and as the text the quiz screen must leave standing.
const QString kWelcome = QStringLiteral(
    "Guten Tag und Herzlich Willkommen zu Tivorn's TonLotto!\r\n\r\n"
    "Ich durchsuche deine Festplatte nach MP3-Dateien und spiele dir dann die ersten Sekunden "
    "eines zufällig ausgewählten Titels vor. Du musst dann aus drei Möglichkeiten den Richtigen "
    "erraten.\r\n\r\n"
    "Wenn du bereit bist, klicke auf 'Weiter'. Du wirst zur Eingabe des Ordners aufgefordert, ab "
    "dem ich die Suche beginnen soll.");

// Where the index of a game started from the menu lies.
const QString kIndexFile = QStringLiteral("/home/spieler/.local/share/tonlotto/TonLotto.idx");

// TestWindow brings the form, the recorded message boxes and showActive(). As a base class it is
// complete before the constructor's body runs, so the form can be used there.
class FrmMainTest : public ::testing::Test, protected TestWindow<> {
protected:
    FrmMainTest() {
        // Without this an exit under test would end the whole test process. With it the request is
        // counted and the window stays usable.
        form.setExitAction([this] { ++exits; });
    }

    // The window shown and painted once: its pictures are drawn at their first paint.
    [[nodiscard]] bool showPainted() {
        // The wait serves events until both pictures exist and gives up with false after Qt's
        // default timeout, so callers assert the result. If showActive() fails, the wait is not
        // even begun.
        return showActive() && QTest::qWaitFor([this] {
                   return !control<QLabel>(form, "imgMic")->pixmap().isNull() &&
                          !control<QLabel>(form, "imgLogo")->pixmap().isNull();
               });
    }

    // Exit requests since the fixture was built. Tests that loop over several cases either set it
    // back to 0 or keep a running expected count.
    int exits = 0;
};

TEST_F(FrmMainTest, WindowIsFixedMinimisableTopLevelWithCaption) {
    EXPECT_EQ(form.objectName(), "frmMain");
    EXPECT_EQ(form.windowTitle(), "TonLotto  V3.15");
    EXPECT_EQ(form.minimumSize(), QSize(477, 337));
    EXPECT_EQ(form.maximumSize(), QSize(477, 337));
    const Qt::WindowFlags flags = form.windowFlags();
    // The type bits are masked out and compared as a whole, because Qt::Dialog contains the
    // Qt::Window bit: a plain test for that bit would pass for a dialog too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // a task-bar entry, not a dialog
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.isModal());
    // The icon comes right after the first frame, drawn at the size asked for.
    ASSERT_TRUE(showPainted());
    // The icon may still be missing when the pictures are there, so it needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.windowIcon().isNull(); }));
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    // An icon made of fixed pixmaps gives none back larger than its largest. Getting 100 by 100
    // shows that no smaller fixed picture stands behind it.
    EXPECT_EQ(form.windowIcon().pixmap(100, 100).size(), QSize(100, 100));
}

TEST_F(FrmMainTest, OpensCentredWithFocusOnCmdRechts) {
    ASSERT_TRUE(showActive());
    // The available geometry leaves out task bars and panels, so the window is centred in the part
    // of the screen that is free for it.
    const QRect screen = form.screen()->availableGeometry();
    // Offscreen there is no frame; under a window manager WindowPlacement checks the framed one.
    const QPoint offset = form.frameGeometry().center() - screen.center();
    // One pixel of play is needed because centres are whole numbers. A window 477 wide on a screen
    // 800 wide would have to start at 161.5: starting at 161 its centre is 399 like the screen's,
    // starting at 162 it is 400.
    EXPECT_LE(std::abs(offset.x()), 1) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 1) << offset.y();
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form, "cmdRechts"));
}

// One row of the layout table. The members with defaults come last, so a row for a control without
// tool tip and with the normal font can stop early.
struct ControlAtStart {
    const char* name;
    // A Qt class name, tested with inherits(), so a class derived from it passes as well.
    const char* kind;
    const char* container;
    // In twips and relative to the container, not to the window. The tests expect 15 twips to a
    // pixel: lblUnten's width of 4815 is 321 pixels in the quiz screen's row.
    int left, top, width, height;
    QString caption;
    // The control's own hidden flag, not whether it can be seen: cmdRepeat has true here although
    // its container fraSchumm is hidden at the start.
    bool shown;
    QString toolTip = {};
    double points = 8.25;
    bool bold = false;
};

TEST_F(FrmMainTest, EveryControlStartsAsLaidOut) {
    const QString hinweis = QStringLiteral(
        "Hinweis: Die Suche in deinem MP3-Archiv kann durchaus etwas länger dauern (bis zu 5 "
        "Minuten, je nach Größe deiner Platte)! Hab also etwas Geduld!");
    // The two bands reach past the window on both sides, which keeps their side borders out of
    // sight: Frame1 starts at -120 twips, or -8 pixels, and is 489 wide, so it ends at 481 in a
    // window of 477.
    const ControlAtStart table[] = {
        {"chkID3", "QCheckBox", "frmMain", 4320, 2950, 2655, 495,
         "ID&3-Tags auslesen und statt des Dateinamens anzeigen", false,
         "Zeigt statt der Dateinamen die Infos aus dem ID3-Tag der MP3-Dateien an."},
        {"cmdTipp", "QPushButton", "frmMain", 5520, 3765, 1455, 375, "&Tipp !", false},
        {"fraTipp", "QFrame", "frmMain", 5340, 3525, 1755, 735, "", false},
        {"cmdInfo", "QPushButton", "frmMain", 2040, 3720, 1455, 375, "&Info über...", true},
        {"cmd(3)", "QPushButton", "frmMain", 2040, 2160, 4935, 495, "", false},
        {"cmd(2)", "QPushButton", "frmMain", 2040, 1560, 4935, 495, "", false},
        {"cmd(1)", "QPushButton", "frmMain", 2040, 960, 4935, 495, "Bitte warten...", false},
        {"cmdLinks", "QPushButton", "frmMain", 3960, 4510, 1455, 375, "&Abbrechen", true},
        {"cmdRechts", "QPushButton", "frmMain", 5520, 4510, 1455, 375, "&Weiter >", true},
        {"Frame2", "QFrame", "frmMain", -105, 4260, 7335, 915, "", true},
        {"VScroll1", "QScrollBar", "Frame2", 2625, 270, 180, 300, "", false},
        {"txtSek", "QLineEdit", "Frame2", 2190, 270, 525, 315, "4", false},
        {"lblSek", "QLabel", "Frame2", 225, 315, 1935, 330, "Sekunden zum Anspielen:", false},
        {"Frame1", "QFrame", "frmMain", -120, -120, 7335, 975, "", true},
        {"lblHead",
         "QLabel",
         "Frame1",
         840,
         360,
         4455,
         375,
         "Herzlich Willkommen!",
         true,
         {},
         12,
         true},
        {"imgMic", "QLabel", "Frame1", 240, 285, 480, 480, "", true, "Info über..."},
        {"fraSchumm", "QGroupBox", "frmMain", 2040, 3525, 3405, 735, "Schummeln (gedrückt halten) ",
         false},
        {"cmdRepeat", "QPushButton", "fraSchumm", 1680, 240, 1455, 375, "Weiter !", true},
        {"cmdSpeed", "QPushButton", "fraSchumm", 120, 240, 1455, 375, "Schneller !", true},
        {"lblF", "QLabel", "frmMain", 3000, 3195, 615, 255, "-1", false},
        {"lblR", "QLabel", "frmMain", 2049, 3195, 615, 255, "0", false},
        {"lblFalsch", "QLabel", "frmMain", 3000, 3000, 1215, 255, "Falsch:", false, {}, 8.25, true},
        {"lblRichtig",
         "QLabel",
         "frmMain",
         2040,
         3000,
         1455,
         255,
         "Richtig:",
         false,
         {},
         8.25,
         true},
        {"imgLogo", "QLabel", "frmMain", 0, 840, 1800, 3420, "", true},
        {"lblUnten", "QLabel", "frmMain", 2040, 2828, 4815, 735, hinweis, true, {}, 8.25, true},
        {"lblOben", "QLabel", "frmMain", 2040, 1080, 4695, 1695, kWelcome, true},
    };
    // The pictures must be there before the loop: a label without a pixmap is taken for a text
    // label below and would have to be plain text with word wrap.
    ASSERT_TRUE(showPainted());
    for (const ControlAtStart& row : table) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control(form, row.name);
        // The lines below use the pointer, so a missing control ends the whole test and not just
        // its row.
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
        // Geometry is relative to the parent, so a control with the right numbers in the wrong
        // container would still stand in the wrong place.
        EXPECT_EQ(widget->parentWidget()->objectName(), row.container);
        EXPECT_EQ(widget->geometry(),
                  QRect(twips(row.left), twips(row.top), twips(row.width), twips(row.height)));
        // Stays empty for plain frames and the scroll bar, which match none of the casts; their
        // rows have an empty caption. QLabel is itself a QFrame, so the cast must ask for the
        // label type.
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            caption = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            caption = label->text();
            if (label->pixmap().isNull()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                EXPECT_TRUE(label->wordWrap());
            }
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            caption = field->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            caption = group->title();
        }
        EXPECT_EQ(caption, row.caption);
        // isHidden() and not isVisible(): the latter is also false for a shown control inside a
        // hidden container.
        EXPECT_EQ(!widget->isHidden(), row.shown);
        EXPECT_TRUE(widget->isEnabled());
        EXPECT_EQ(widget->toolTip(), row.toolTip);
        EXPECT_EQ(widget->font().family(), "DejaVu Sans");
        // pointSizeF() because pointSize() deals in whole points and would lose the quarter of
        // 8.25.
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), row.points);
        EXPECT_EQ(widget->font().bold(), row.bold);
    }
}

TEST_F(FrmMainTest, SpecialSettingsAtStart) {
    EXPECT_FALSE(control<QCheckBox>(form, "chkID3")->isChecked());
    EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isDefault());
    EXPECT_TRUE(control<QLabel>(form, "lblF")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(control<QLabel>(form, "lblR")->alignment() & Qt::AlignRight);
    EXPECT_EQ(control<QFrame>(form, "Frame1")->palette().color(QPalette::Window),
              QColor(255, 255, 255));
    EXPECT_EQ(control<QLabel>(form, "lblHead")->palette().color(QPalette::Window),
              QColor(255, 255, 255));
    EXPECT_TRUE(control<QLineEdit>(form, "txtSek")->alignment() & Qt::AlignHCenter);
    // Four characters are just enough for 9999, the largest value the scroll bar beside the field
    // can take.
    EXPECT_EQ(control<QLineEdit>(form, "txtSek")->maxLength(), 4);
    EXPECT_EQ(control<QScrollBar>(form, "VScroll1")->orientation(), Qt::Vertical);
    EXPECT_EQ(control<QScrollBar>(form, "VScroll1")->minimum(), 0);
    EXPECT_EQ(control<QScrollBar>(form, "VScroll1")->maximum(), 9999);
    // The same number as the "4" that txtSek starts with, so field and spinner agree before anyone
    // touches them.
    EXPECT_EQ(control<QScrollBar>(form, "VScroll1")->value(), 4);
    EXPECT_EQ(form.mousePointer(), Pointer::Default);
    // The answers are numbered 1 to 3. Any other number asked of the helper here must throw
    // instead of handing back a null pointer.
    EXPECT_THROW(answerButton(form, 4), std::out_of_range);
}

// Also run at 200 %: the pictures are drawn for the screen's density, not scaled up.
TEST_F(FrmMainTest, PicturesHaveTheirNaturalSizesAndTransparency) {
    const qreal density = qApp->devicePixelRatio();
    // Turns a point in logical pixels into the picture's device pixels: at a density of 2, (10,
    // 10) becomes (20, 20). Without it the samples below would hit other parts of the drawing at
    // 200 %.
    const auto at = [density](int x, int y) {
        return QPoint(std::lround(x * density), std::lround(y * density));
    };
    // Has to be checked before showPainted(), which is what causes the drawing.
    EXPECT_TRUE(control<QLabel>(form, "imgMic")->pixmap().isNull())
        << "drawn before the window shows";
    EXPECT_TRUE(control<QLabel>(form, "imgLogo")->pixmap().isNull())
        << "drawn before the window shows";
    ASSERT_TRUE(showPainted());
    const QPixmap mic = control<QLabel>(form, "imgMic")->pixmap();
    ASSERT_FALSE(mic.isNull());
    EXPECT_EQ(mic.deviceIndependentSize().toSize(), QSize(32, 32));
    EXPECT_EQ(mic.devicePixelRatio(), density);
    // The stored pixels grow with the density: 64 by 64 at 200 %, while the logical size above
    // stays 32 by 32. A picture merely scaled up would keep 32 stored pixels and a ratio of 1.
    EXPECT_EQ(mic.size(), QSize(32, 32) * density);
    const QImage micImage = mic.toImage();
    EXPECT_EQ(qAlpha(micImage.pixel(at(0, 0))), 0);      // the white band shows through
    EXPECT_EQ(qAlpha(micImage.pixel(at(10, 10))), 255);  // the microphone's head

    const QPixmap logoPixmap = control<QLabel>(form, "imgLogo")->pixmap();
    EXPECT_EQ(logoPixmap.deviceIndependentSize().toSize(), QSize(120, 228));
    EXPECT_EQ(logoPixmap.devicePixelRatio(), density);
    const QImage logo = logoPixmap.toImage();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(120, 228) * density);
    // Unlike the microphone, the logo covers its whole box, so nothing of the window behind may
    // show through.
    EXPECT_FALSE(logo.hasAlphaChannel());
    const QRgb stripe = logo.pixel(at(2, 2));
    // Dark because red and blue together stay under 200 of a possible 510, and blue because blue
    // outweighs red. The exact shade is left open.
    EXPECT_LT(qBlue(stripe) + qRed(stripe), 200);  // dark blue stripes
    EXPECT_GT(qBlue(stripe), qRed(stripe));
    EXPECT_NE(logo.pixel(at(2, 2)), logo.pixel(at(2, 6)));   // and their neighbours
    EXPECT_EQ(logo.pixel(at(60, 66)), qRgb(255, 255, 255));  // the white box
    EXPECT_NE(logo.pixel(at(43, 97)), qRgb(255, 255, 255));  // the microphone's head in it
}

// The window as drawn on the quiz screen, in device pixels, and a control's box in them.
struct DrawnWindow {
    QImage image;
    qreal density;

    // The image is a copy taken at construction: what a test changes in the window afterwards does
    // not appear in it. The ratio has to be kept beside it, as QImage::pixel() counts in device
    // pixels.
    explicit DrawnWindow(FrmMain& form)
        : image(form.grab().toImage()), density(form.grab().devicePixelRatio()) {}
    // Takes an area in the control's own coordinates, moves it to the window's and scales it. The
    // area (2, 3) sized 10 by 4 in a control at (100, 50) becomes, at density 2, (204, 106) sized
    // 20 by 8.
    QRect devicePixels(const QWidget* control, QRect area) const {
        const QPoint topLeft = control->mapTo(control->window(), area.topLeft());
        return {QPoint(std::lround(topLeft.x() * density), std::lround(topLeft.y() * density)),
                area.size() * density};
    }
    // The share of the pixels in a box that differ from the colour given.
    double shareOtherThan(QRect box, QRgb colour) const {
        // The box must not be empty, as the result is divided by its area, and must lie inside the
        // image, where pixel() has values to give.
        int other = 0;
        // QRect's bottom() and right() are the last row and column inside the box, hence <= in
        // both loops.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                other += image.pixel(x, y) != colour ? 1 : 0;
            }
        }
        // The cast keeps the division from being done in whole numbers: 9 differing pixels in a
        // box of 10 by 2 give 0.45 and not 0.
        return static_cast<double>(other) / (box.width() * box.height());
    }
};

// The cheat frame's border lies inside its box, its top line at half the caption's height above
// the buttons with clear background between, its bottom edge on the frame's last rows.
TEST_F(FrmMainTest, DrawnCheatFrameShowsItsEdgesAroundItsButtons) {
    // fraSchumm is hidden until this screen shows it, and a hidden control is not drawn into the
    // image.
    form.showQuizScreen();
    // cmdInfo lies inside fraSchumm's area, so left visible it could be mistaken for a part of the
    // frame's own drawing.
    control<QPushButton>(form, "cmdInfo")->hide();  // as the round start does
    ASSERT_TRUE(showActive());
    const DrawnWindow drawn(form);
    QGroupBox* frame = control<QGroupBox>(form, "fraSchumm");
    // The frame's corner pixel at (1, 1) lies above and outside the border line, which runs at
    // half the caption's height. So it gives the plain background that the strips are compared
    // with.
    const QRgb background = drawn.image.pixel(drawn.devicePixels(frame, {1, 1, 1, 1}).center());
    // The button positions are relative to the frame, as are the areas handed to devicePixels(),
    // so they can be combined without mapping.
    const int buttonsLeft = control<QPushButton>(form, "cmdSpeed")->x();
    const int buttonsRight = control<QPushButton>(form, "cmdRepeat")->geometry().right();
    const int buttonsTop = control<QPushButton>(form, "cmdSpeed")->y();
    const int lineTop = QFontMetrics(frame->font()).height() / 2;  // the caption's middle
    // fraTipp starts at pixel 356 and fraSchumm at 136, which leaves 220 of the frame's 227 pixels
    // to look at.
    const int visibleWidth =
        control<QFrame>(form, "fraTipp")->x() - frame->x();  // fraTipp covers the right end
    // The strips measured for a border are two logical rows high. A line one row thick therefore
    // fills half of a strip, and 0.45 leaves a little room for gaps.
    SCOPED_TRACE(testing::Message() << "density " << drawn.density);

    // The bottom edge: the frame's last two rows, from the left to where fraTipp covers it.
    EXPECT_GT(
        drawn.shareOtherThan(
            drawn.devicePixels(frame, {2, frame->height() - 2, visibleWidth - 4, 2}), background),
        0.45);
    // The top line, right of the caption and above the buttons.
    EXPECT_GT(drawn.shareOtherThan(drawn.devicePixels(frame, {buttonsRight - 20, lineTop, 20, 2}),
                                   background),
              0.45);
    // Between the top line and the buttons, right of the caption and below it: the frame's
    // background only.
    const QFontMetrics metrics(frame->font());
    // The caption's width plus two average characters, so that the style's margin around the
    // caption does not count as clear background.
    const int captionRight =
        metrics.horizontalAdvance(frame->title()) + 2 * metrics.averageCharWidth();
    // Guards the area below the caption: if the buttons began at or above the caption's lower
    // edge, its height would be zero or negative and there would be nothing to measure.
    ASSERT_GT(buttonsTop, metrics.height());
    // Starts two rows under lineTop to leave out the border line itself. With lineTop 6 and
    // buttonsTop 16 it covers rows 8 to 15, the last one above the buttons.
    const QRect rightOfCaption(captionRight, lineTop + 2, buttonsRight - captionRight,
                               buttonsTop - lineTop - 2);
    const QRect belowCaption(buttonsLeft, metrics.height(), buttonsRight - buttonsLeft,
                             buttonsTop - metrics.height());
    for (const QRect& between : {rightOfCaption, belowCaption}) {
        // Comparing a double exactly is right here: the share is 0.0 just when not one pixel
        // differs, and a single stray pixel must fail.
        EXPECT_EQ(drawn.shareOtherThan(drawn.devicePixels(frame, between), background), 0.0);
    }
}

// VScroll1 lies in front of the right-hand 90 twips of txtSek: there the window shows the
// spinner's own pixels.
TEST_F(FrmMainTest, DrawnSpinnerLiesInFrontOfTheFieldsRightEdge) {
    form.showQuizScreen();
    ASSERT_TRUE(showActive());
    QScrollBar* spinner = control<QScrollBar>(form, "VScroll1");
    QLineEdit* field = control<QLineEdit>(form, "txtSek");
    // Both controls are children of Frame2, so their geometries share one coordinate system and
    // can be intersected directly. The spinner starts at pixel 175 and the field ends before 181,
    // which makes the 6 pixels of 90 twips.
    const QRect overlap = spinner->geometry().intersected(field->geometry());
    ASSERT_EQ(overlap.width(), twips(90)) << "as laid out";
    const DrawnWindow drawn(form);
    // The same area seen from the spinner's own corner, which is what both grab() and
    // devicePixels() work with.
    const QRect inSpinner(overlap.topLeft() - spinner->pos(), overlap.size());
    // Drawn from the spinner alone, so the field cannot be in it. The conversion is needed because
    // images that look alike can compare unequal when their formats differ.
    const QImage own = spinner->grab(inSpinner).toImage().convertToFormat(drawn.image.format());
    EXPECT_EQ(drawn.image.copy(drawn.devicePixels(spinner, inSpinner)), own);
}

// A message box's icon is drawn for its screen's pixel ratio, not scaled up from 32 pixels.
TEST_F(FrmMainTest, LoadWritesTheWelcome) {
    // No screen method is called in this test, so the text must already be there once the fixture
    // has built the window.
    EXPECT_EQ(control<QLabel>(form, "lblOben")->text(), kWelcome);
}

TEST_F(FrmMainTest, LabelsShowMarkupAsPlainText) {
    control<QLabel>(form, "lblOben")->setText(QStringLiteral("<b>Rock & Roll</b>"));
    // This is the check that counts: text() returns the string as it was set in either format,
    // while an automatic format would draw the tags as bold type.
    EXPECT_EQ(control<QLabel>(form, "lblOben")->textFormat(), Qt::PlainText);
    EXPECT_EQ(control<QLabel>(form, "lblOben")->text(), "<b>Rock & Roll</b>");
}

// Every text a screen writes must fit its label: a cut-off last line would hide words.
TEST_F(FrmMainTest, ScreenTextsFitTheirLabels) {
    // The texts are kept as copies because the next screen overwrites the labels. They are all
    // measured together at the end.
    std::vector<std::pair<QLabel*, QString>> written;
    auto record = [&] {
        written.emplace_back(control<QLabel>(form, "lblOben"),
                             control<QLabel>(form, "lblOben")->text());
        written.emplace_back(control<QLabel>(form, "lblUnten"),
                             control<QLabel>(form, "lblUnten")->text());
        written.emplace_back(control<QLabel>(form, "lblHead"),
                             control<QLabel>(form, "lblHead")->text());
    };
    // The first call takes the texts the window starts with. The screens then follow one another
    // in the same window, so a text that a screen leaves alone is simply recorded again.
    record();
    form.showSearchingScreen(kIndexFile);
    record();
    form.showSearchDoneScreen();
    record();
    form.showNoFilesScreen();
    record();
    form.showSearchCancelledScreen();
    record();
    form.showQuizScreen();
    record();
    for (const auto& [label, text] : written) {
        SCOPED_TRACE(text.toStdString());
        // The rectangle that the wrapped text would need, which may be larger than the label's. It
        // grows in height with each extra line, and in width when a single word is wider than the
        // label.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(label->contentsRect(),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        EXPECT_LE(needed.height(), label->height());
        EXPECT_LE(needed.width(), label->width());
    }
}

// A long path to the index breaks after its separators and stays inside lblOben's width, and
// lblOben inside the window; lines beyond its height are cut, as every label cuts them (the
// usual path fits whole: ScreenTextsFitTheirLabels).
TEST_F(FrmMainTest, SearchingScreenWrapsALongIndexPathInsideLblOben) {
    QString folder = QStringLiteral("/home/spieler");
    // 13 is the length of "/TonLotto.idx". The folder grows by 22 characters a turn from 13 and
    // stops at 189, the first length that is not under 187.
    for (int k = 1; folder.size() < 200 - 13; ++k) {
        folder += QStringLiteral("/Ordner %1 der Sammlung").arg(k);
    }
    // 189 and 13 make 202, so right() drops the first two characters to get 200 exactly. The
    // file's name at the end stays whole.
    const QString indexFile = (folder + QStringLiteral("/TonLotto.idx")).right(200);
    ASSERT_EQ(indexFile.size(), 200);
    form.showSearchingScreen(indexFile);
    QLabel* oben = control<QLabel>(form, "lblOben");
    // The path must stand in the text in one piece, so nothing may be inserted into it to make it
    // wrap.
    EXPECT_TRUE(oben->text().contains(indexFile));
    const QRect needed =
        QFontMetrics(oben->font())
            .boundingRect(oben->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          oben->text());
    // A path that could not be broken would need its full length on one line and go past this
    // width.
    EXPECT_LE(needed.width(), oben->contentsRect().width());
    EXPECT_TRUE(form.rect().contains(oben->geometry()));
}

// A snapshot of everything a screen could touch, to see that a screen writes only its own row.
std::map<std::string, std::string> snapshot(FrmMain& form) {
    // Keys are a control's name and a property, such as "lblHead.text"; the pointer and the focus
    // belong to the window and have keys of their own. The values are strings, so that a failed
    // comparison prints them readably.
    std::map<std::string, std::string> state;
    // Searches all levels, so the controls inside Frame1, Frame2 and fraSchumm are included. The
    // form itself is not among its children.
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        const std::string name = widget->objectName().toStdString();
        // Helper widgets that Qt creates inside its own controls have no name or one that starts
        // with "qt_". They would also clash or mean nothing as keys.
        if (name.empty() || name.rfind("qt_", 0) == 0) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            state[name + ".text"] = button->text().toStdString();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            state[name + ".text"] = label->text().toStdString();
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            state[name + ".text"] = field->text().toStdString();
        }
        // The own hidden flag again, so showing a container does not count as a change of the
        // controls inside it.
        state[name + ".shown"] = widget->isHidden() ? "no" : "yes";
        state[name + ".enabled"] = widget->isEnabled() ? "yes" : "no";
        const QRect g = widget->geometry();
        // For lblOben at the start this gives "136,72 313x113".
        state[name + ".geometry"] = QStringLiteral("%1,%2 %3x%4")
                                        .arg(g.x())
                                        .arg(g.y())
                                        .arg(g.width())
                                        .arg(g.height())
                                        .toStdString();
    }
    state["pointer"] = std::to_string(static_cast<int>(form.mousePointer()));
    // The form's own focus widget, which is remembered even while another window is active. It can
    // be the form itself, and the searching screen's row expects just that.
    state["focus"] = form.focusWidget() ? form.focusWidget()->objectName().toStdString() : "";
    return state;
}

// One screen and what it may change. A screen that writes a value which is already there needs no
// entry for it.
struct ScreenCase {
    const char* name;
    // Holds a pointer to a member function as well as a lambda, so screens without arguments can
    // be named directly and the others wrapped.
    std::function<void(FrmMain&)> show;
    // Keys as snapshot() makes them, with the value each must have after the screen was shown.
    std::map<std::string, std::string> changes;
};

// The height of lblUnten's upper edge on the quiz screen. 2723 is not a multiple of 15, so it goes
// through twips() to be rounded the way the other geometry checks are.
const std::string kTopRaised = std::to_string(twips(2723));

// WithParamInterface and not TestWithParam: FrmMainTest already is a ::testing::Test, and the
// other class would bring in a second one.
class ScreenTest : public FrmMainTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, WritesExactlyItsRow) {
    ASSERT_TRUE(showActive());
    // Start from a state that every row changes: focus away from cmdRechts, cmdRechts disabled
    // and cmdLinks reading something else.
    control<QLineEdit>(form, "txtSek")->show();
    // A hidden field could not take the focus, hence the show() before it. As this comes before
    // the snapshot, txtSek already counts as shown, which is why the quiz row does not list it.
    control<QLineEdit>(form, "txtSek")->setFocus();
    control<QPushButton>(form, "cmdRechts")->setEnabled(false);
    control<QPushButton>(form, "cmdLinks")->setText(QStringLiteral("&Links"));
    // Rows without a "pointer" entry, such as the quiz, thereby also check that the screen leaves
    // the pointer as it finds it.
    form.setMousePointer(Pointer::ArrowHourglass);
    // The expectation is the disturbed state with the row's changes laid over it, so it must be
    // taken after the disturbing and before show().
    auto expected = snapshot(form);
    for (const auto& [key, value] : GetParam().changes) {
        // A mistyped key would otherwise add a new entry and fail later as a puzzling difference
        // between two long maps.
        ASSERT_TRUE(expected.count(key)) << key;
        expected[key] = value;
    }
    GetParam().show(form);
    // Compares the whole maps: a change that is not in the row fails just as a listed one that did
    // not happen.
    EXPECT_EQ(snapshot(form), expected);
}

// An empty line between paragraphs. It is a std::string so that the rows can join it to literals
// with +.
const std::string kParagraph = "\r\n\r\n";

// In the searching row the focus moves to frmMain because cmdRechts is disabled there. The rows
// for searchDone and noFiles enable it again and give it the focus, so the next Enter goes on.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenTest,
    ::testing::Values(
        ScreenCase{
            "welcome", &FrmMain::showWelcomeScreen, {{"lblOben.text", kWelcome.toStdString()}}},
        ScreenCase{
            "searching",
            [](FrmMain& shown) { shown.showSearchingScreen(kIndexFile); },
            {{"lblHead.text", "Suche läuft"},
             {"lblOben.text",
              "Das Programm erstellt nun eine interne Liste deiner MP3-Dateien." + kParagraph +
                  "Diese Liste wird gespeichert, sodass beim nächsten Mal die Suche nicht "
                  "mehr nötig ist." +
                  kParagraph +
                  "Wenn du die Liste neu anlegen willst (z.B. um einen anderen Odner "
                  "auszuwählen), so lösche einfach die Datei " +
                  kIndexFile.toStdString() + "."},
             {"lblUnten.text", "Bitte warten..."},
             {"cmdRechts.enabled", "no"},
             {"focus", "frmMain"},
             {"pointer", "11"}}},
        ScreenCase{"searchDone",
                   &FrmMain::showSearchDoneScreen,
                   {{"lblHead.text", "Suche abgeschlossen"},
                    {"lblOben.text",
                     "Die Suche ist beendet." + kParagraph +
                         "Hinweis: Zur optimalen Ausführung des Programms wird empfohlen, vor dem "
                         "Klick auf 'Weiter' zu warten, bis die Festplatte nicht mehr arbeitet."},
                    {"lblUnten.text", "Bitte klicke auf 'Weiter', wenn es losgehen kann..."},
                    {"cmdRechts.enabled", "yes"},
                    {"focus", "cmdRechts"},
                    {"pointer", "0"}}},
        ScreenCase{"noFiles",
                   &FrmMain::showNoFilesScreen,
                   {{"lblHead.text", "Keine MP3-Dateien gefunden"},
                    {"lblOben.text",
                     "In dem ausgewählten Ordner bzw. seinen Unterordnern befinden sich keine "
                     "MP3-Dateien."},
                    {"lblUnten.text",
                     "Bitte wiederhole deine Auswahl mit einem erneuten Klick auf 'Weiter' oder "
                     "wähle 'Abbrechen'."},
                    {"cmdLinks.text", "&Abbrechen"},
                    {"cmdRechts.enabled", "yes"},
                    {"focus", "cmdRechts"},
                    {"pointer", "0"}}},
        ScreenCase{"searchCancelled",
                   &FrmMain::showSearchCancelledScreen,
                   {{"lblHead.text", "Suche abgebrochen"},
                    {"lblOben.text",
                     "Du hast keinen Ordner ausgewählt bzw. die Ordnerauswahl abgebrochen!"},
                    {"lblUnten.text",
                     "Bitte wiederhole deine Auswahl mit einem erneuten Klick auf 'Weiter' oder "
                     "wähle 'Beenden'."},
                    {"cmdLinks.text", "&Beenden"}}},
        ScreenCase{"quiz",
                   &FrmMain::showQuizScreen,
                   {{"lblHead.text", "Welches Stück hörst du?"},
                    {"lblUnten.text", "Bitte klicke auf die Schaltfläche des richtigen Songs!"},
                    {"lblUnten.geometry", "136," + kTopRaised + " 321x49"},
                    {"cmdLinks.text", "&Beenden"},
                    {"cmdRechts.text", "&Nächstes >"},
                    {"fraTipp.shown", "yes"},
                    {"cmdTipp.shown", "yes"},
                    {"fraSchumm.shown", "yes"},
                    {"VScroll1.shown", "yes"},
                    {"lblSek.shown", "yes"},
                    {"lblRichtig.shown", "yes"},
                    {"lblFalsch.shown", "yes"},
                    {"chkID3.shown", "yes"},
                    {"lblR.shown", "yes"},
                    {"lblF.shown", "yes"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmMainTest, QuizScreenEnablesAllAnswersAndLeavesCountersAlone) {
    // The quiz row of ScreenTest starts with all answers enabled and could not notice if the
    // screen failed to enable one.
    answerButton(form, 2)->setEnabled(false);  // a tip in the round before
    form.showQuizScreen();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(answerButton(form, k)->isEnabled()) << k;
    }
    // -1 and 0 are the values the labels start with, so showing the quiz neither resets nor counts
    // anything.
    EXPECT_EQ(control<QLabel>(form, "lblF")->text(), "-1");
    EXPECT_EQ(control<QLabel>(form, "lblR")->text(), "0");
    EXPECT_EQ(control<QLabel>(form, "lblOben")->text(), kWelcome);
    // Hiding cmdInfo belongs to the start of a round and not to this screen.
    EXPECT_FALSE(control<QPushButton>(form, "cmdInfo")->isHidden());
}

TEST_F(FrmMainTest, MousePointerMapsToQtCursors) {
    const std::pair<Pointer, Qt::CursorShape> table[] = {
        {Pointer::ArrowHourglass, Qt::BusyCursor},
        {Pointer::Hourglass, Qt::WaitCursor},
        {Pointer::Default, Qt::ArrowCursor},
    };
    for (const auto& [pointer, shape] : table) {
        form.setMousePointer(pointer);
        // The pointer is read back in the form's own terms as well, since snapshot() and the
        // screen rows depend on that value.
        EXPECT_EQ(form.mousePointer(), pointer);
        EXPECT_EQ(form.cursor().shape(), shape);
        EXPECT_EQ(control<QLabel>(form, "lblOben")->cursor().shape(), shape);  // window-wide
    }
}

TEST_F(FrmMainTest, StackingPutsEarlierListedControlsInFront) {
    // Among siblings Qt draws the later child over the earlier one, so position in the list means
    // depth. Both must have the same parent: a back widget missing from the list has index -1, and
    // the answer would be true for nothing.
    auto inFront = [](QWidget* front, QWidget* back) {
        const auto siblings = front->parentWidget()->children();
        return siblings.indexOf(front) > siblings.indexOf(back);
    };
    const std::pair<QWidget*, QWidget*> overlaps[] = {
        {control<QPushButton>(form, "cmdTipp"), control<QFrame>(form, "fraTipp")},
        {control<QPushButton>(form, "cmdLinks"), control<QFrame>(form, "Frame2")},
        {control<QPushButton>(form, "cmdRechts"), control<QFrame>(form, "Frame2")},
        {control<QScrollBar>(form, "VScroll1"), control<QLineEdit>(form, "txtSek")},
        {control<QFrame>(form, "fraTipp"), control<QGroupBox>(form, "fraSchumm")},
        {answerButton(form, 1), control<QLabel>(form, "lblOben")},
        {answerButton(form, 3), control<QLabel>(form, "lblOben")},
        {control<QCheckBox>(form, "chkID3"), control<QLabel>(form, "lblUnten")},
        {control<QLabel>(form, "lblFalsch"), control<QLabel>(form, "lblRichtig")},
        {control<QLabel>(form, "lblF"), control<QLabel>(form, "lblUnten")},
        {control<QLabel>(form, "lblR"), control<QLabel>(form, "lblUnten")},
        {control<QLabel>(form, "lblRichtig"), control<QLabel>(form, "lblUnten")},
    };
    for (const auto& [front, back] : overlaps) {
        EXPECT_TRUE(inFront(front, back))
            << front->objectName().toStdString() << " / " << back->objectName().toStdString();
    }
    // What the player sees where they overlap.
    form.showQuizScreen();
    ASSERT_TRUE(showActive());
    // childAt() returns the frontmost visible child at a point and passes over hidden ones, so the
    // quiz screen had to be shown first.
    EXPECT_EQ(form.childAt(control<QPushButton>(form, "cmdTipp")->geometry().center()),
              control<QPushButton>(form, "cmdTipp"));
    // lblFalsch begins at pixel 200 while lblRichtig reaches from 136 to 232, so a point just
    // inside lblFalsch's corner lies in both.
    const QPoint underFalsch =
        control<QLabel>(form, "lblFalsch")->geometry().topLeft() + QPoint(2, 2);
    EXPECT_EQ(form.childAt(underFalsch), control<QLabel>(form, "lblFalsch"));
    // The spinner spans columns 175 to 186, so its centre is 180, which is also the field's last
    // column. Both controls lie under this point, and the spinner must win.
    EXPECT_EQ(control<QFrame>(form, "Frame2")
                  ->childAt(control<QScrollBar>(form, "VScroll1")->geometry().center()),
              control<QScrollBar>(form, "VScroll1"));
}

TEST_F(FrmMainTest, TabOrderSkipsHiddenControls) {
    ASSERT_TRUE(showActive());
    // Notes the focused control first and presses Tab after it. The list thus begins with the
    // control that has the focus at the call, and the last Tab moves on without being noted.
    auto tabWalk = [&](int steps) {
        std::vector<std::string> names;
        for (int i = 0; i < steps; ++i) {
            names.push_back(QApplication::focusWidget()->objectName().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return names;
    };
    // Three controls can be reached at the start; the fourth entry shows that the walk closes its
    // circle.
    EXPECT_EQ(tabWalk(4),
              (std::vector<std::string>{"cmdRechts", "cmdInfo", "cmdLinks", "cmdRechts"}));

    form.showQuizScreen();
    // The quiz screen enables the answers but does not show them, so the test does, to have them
    // in the walk.
    for (int k = 1; k <= 3; ++k) {
        answerButton(form, k)->show();
    }
    // The first walk ended with one more Tab, past cmdRechts, so the second needs a fixed starting
    // point.
    control<QPushButton>(form, "cmdRechts")->setFocus();
    // Twelve stops and the return to the first.
    EXPECT_EQ(tabWalk(13),
              (std::vector<std::string>{"cmdRechts", "cmdInfo", "cmd(1)", "cmd(2)", "cmd(3)",
                                        "chkID3", "cmdSpeed", "cmdRepeat", "cmdTipp", "txtSek",
                                        "cmdLinks", "VScroll1", "cmdRechts"}));
}

// A key pressed while the named control has the focus, and the button that it must click.
struct KeyCase {
    const char* focus;
    Qt::Key key;
    const char* clicked;  // nullptr: the program ends
};

TEST_F(FrmMainTest, EnterClicksTheFocusedButtonOrCmdRechtsAndEscapeEnds) {
    const KeyCase table[] = {
        {"cmdRechts", Qt::Key_Return, "cmdRechts"}, {"txtSek", Qt::Key_Return, "cmdRechts"},
        {"txtSek", Qt::Key_Enter, "cmdRechts"},     {"chkID3", Qt::Key_Return, "cmdRechts"},
        {"VScroll1", Qt::Key_Return, "cmdRechts"},  {"cmdTipp", Qt::Key_Return, "cmdTipp"},
        {"cmd(2)", Qt::Key_Return, "cmd(2)"},       {"cmdSpeed", Qt::Key_Return, "cmdSpeed"},
        {"cmdRechts", Qt::Key_Escape, nullptr},     {"txtSek", Qt::Key_Escape, nullptr},
        {"cmd(1)", Qt::Key_Escape, nullptr},        {"VScroll1", Qt::Key_Escape, nullptr},
    };
    form.showQuizScreen();
    for (int k = 1; k <= 3; ++k) {
        answerButton(form, k)->show();
    }
    ASSERT_TRUE(showActive());
    // One spy for each button, so a click on the wrong button is noticed too. They are held by
    // pointer because a QSignalSpy cannot be copied.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    for (auto* button : form.findChildren<QPushButton*>()) {
        spies[button->objectName().toStdString()] =
            std::make_unique<QSignalSpy>(button, &QPushButton::clicked);
    }
    for (const KeyCase& row : table) {
        SCOPED_TRACE(std::string(row.focus) + " key " + std::to_string(row.key));
        // Counter and spies are cleared for each row, since all rows use the same window.
        exits = 0;
        for (auto& [name, spy] : spies) {
            spy->clear();
        }
        QWidget* focus = control(form, row.focus);
        focus->setFocus();
        // If the focus did not arrive, the key would still be sent to this control and the row
        // would prove nothing about focus.
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, row.key);
        for (auto& [name, spy] : spies) {
            // Escape has no button of its own in the table: it ends the game through a click on
            // cmdLinks, so that one click is expected and none elsewhere.
            const bool expectClick = row.clicked ? name == row.clicked : name == "cmdLinks";
            EXPECT_EQ(spy->count(), expectClick ? 1 : 0) << name;
        }
        EXPECT_EQ(exits, row.clicked ? 0 : 1);
        // The exit is merely counted here, and the window must still be up for the next row.
        EXPECT_TRUE(form.isVisible());
    }
}

// The search starts when the folder chooser has just gone, from whatever button held the focus:
// while it runs, Enter clicks nothing and the game goes on; once cmdRechts is enabled again it
// holds the focus, and Enter clicks it.
TEST_F(FrmMainTest, EnterDuringTheSearchDoesNothingAndAfterItClicksCmdRechts) {
    ASSERT_TRUE(showActive());
    // Keys sent to the window reach whatever has the focus, as the player's do. Sent to a widget
    // they would arrive there no matter where the focus is.
    QWindow* window = form.windowHandle();
    QSignalSpy rechts(control<QPushButton>(form, "cmdRechts"), &QPushButton::clicked);
    QSignalSpy links(control<QPushButton>(form, "cmdLinks"), &QPushButton::clicked);
    QSignalSpy info(control<QPushButton>(form, "cmdInfo"), &QPushButton::clicked);
    for (QWidget* focus : std::initializer_list<QWidget*>{control<QPushButton>(form, "cmdRechts"),
                                                          control<QPushButton>(form, "cmdInfo"),
                                                          control<QPushButton>(form, "cmdLinks")}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        // Stands in for the folder chooser: a second window that takes the activation away from
        // the form, so the form has to get it back while the search is on.
        QDialog chooser(&form);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        chooser.hide();
        // Comes before the form is active again, so that the focus which returns with the
        // activation is tested against a disabled cmdRechts.
        form.showSearchingScreen(kIndexFile);
        form.activateWindow();  // as the window manager does when the chooser has gone
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(rechts.count() + links.count() + info.count(), 0);
        EXPECT_EQ(exits, 0);
        // With the focus on the window itself no button is there for Enter to click, neither
        // cmdInfo nor cmdLinks, which would end the game.
        EXPECT_EQ(QApplication::focusWidget(), &form);

        form.showSearchDoneScreen();
        EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form, "cmdRechts"));
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(rechts.count(), 1);
        // The next turn expects a sum of zero over all three spies, and this screen has left
        // cmdRechts enabled for it.
        rechts.clear();
    }
}

TEST_F(FrmMainTest, AccessKeysClickTheirButtons) {
    ASSERT_TRUE(showActive());
    // Through the window, so that Qt's shortcut map sees the keys as it sees the player's. An
    // access key clicks after a short animation, hence the waits.
    QWindow* window = form.windowHandle();
    QSignalSpy rechts(control<QPushButton>(form, "cmdRechts"), &QPushButton::clicked);
    QTest::keyClick(window, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rechts.count() == 1; }));
    QTest::keyClick(window, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 1; }));
    // Makes chkID3 visible, as a hidden control takes no access key, and changes cmdLinks to
    // "&Beenden" for the last key.
    form.showQuizScreen();
    QTest::keyClick(window, Qt::Key_3, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QCheckBox>(form, "chkID3")->isChecked(); }));
    // Checked before Alt+B, so that the exit counted afterwards can come from that key alone.
    EXPECT_EQ(exits, 0);
    QTest::keyClick(window, Qt::Key_B, Qt::AltModifier);  // "&Beenden"
    EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }));
}

TEST_F(FrmMainTest, CmdLinksAndTheCloseBoxEndTheProgramOnEveryScreen) {
    const std::function<void(FrmMain&)> screens[] = {
        &FrmMain::showWelcomeScreen,
        [](FrmMain& shown) { shown.showSearchingScreen(kIndexFile); },
        &FrmMain::showNoFilesScreen,
        &FrmMain::showSearchCancelledScreen,
        &FrmMain::showQuizScreen,
        [](FrmMain& shown) {
            shown.showListNotCreatedScreen(kIndexFile, QStringLiteral("Keine Berechtigung"),
                                           SearchView::ListLoss::NotCreated);
        },
        [](FrmMain& shown) { shown.showListBusyScreen(kIndexFile); },
    };
    ASSERT_TRUE(showActive());
    // Runs on through all screens: each adds two, one for the button and one for closing the
    // window.
    int expected = 0;
    for (const auto& screen : screens) {
        screen(form);
        QTest::mouseClick(control<QPushButton>(form, "cmdLinks"), Qt::LeftButton);
        EXPECT_EQ(exits, ++expected);
        form.close();
        EXPECT_EQ(exits, ++expected);
        // The next screen's button is clicked with the mouse and needs a visible window, so it is
        // shown again after close().
        form.show();
    }
}

// The compiler joins the macros with the literals around them. Spaces count in the comparison,
// such as the two before the web address.
const QString kInfoText =
    QStringLiteral("TonLotto V 3.15 von " TONLOTTO_MAKER
                   "\r\nSeit Version 3.00 auch unter Windows XP lauffähig!\r\n\r\n"
                   "Aktuelle Version immer auf  " TONLOTTO_WEB
                   " !\r\n"
                   "Ich freue mich über Feedback an " TONLOTTO_MAIL " .");

TEST_F(FrmMainTest, InfoBoxFromImgMicAndCmdInfoOnEveryScreen) {
    ASSERT_TRUE(showActive());
    // Taken before the clicks to show that opening the box changes nothing else in the window.
    auto before = snapshot(form);
    QTest::mouseClick(control<QLabel>(form, "imgMic"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(form, "cmdInfo"), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
        // The form must be the owner, so that the box belongs to this window and opens over it.
        EXPECT_EQ(box.owner, &form);
        EXPECT_EQ(box.style, BoxStyle::Information);
        EXPECT_EQ(box.title, "Info über");
        EXPECT_EQ(box.text, kInfoText);
    }
    auto after = snapshot(form);
    before.erase("focus");  // the click gives cmdInfo the focus, as any button click does
    after.erase("focus");
    EXPECT_EQ(after, before);

    // After the round start has hidden cmdInfo the picture still opens it.
    form.showQuizScreen();
    control<QPushButton>(form, "cmdInfo")->hide();
    QTest::mouseClick(control<QLabel>(form, "imgMic"), Qt::LeftButton);
    EXPECT_EQ(boxes.shown.size(), 3u);
    // A press that is released elsewhere is no click.
    QTest::mousePress(control<QLabel>(form, "imgMic"), Qt::LeftButton);
    // imgMic is 32 by 32 pixels, so (40, 40) lies outside it.
    QTest::mouseRelease(control<QLabel>(form, "imgMic"), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(boxes.shown.size(), 3u);
}

// A start value, the arrow clicked and the value after it. The rows at 0 and 9999 check that the
// bar stops at its ends and does not wrap round.
struct ArrowCase {
    int start;
    bool upperArrow;
    int expected;
};

TEST_F(FrmMainTest, SpinnerUpperArrowRaisesAndLowerArrowLowers) {
    // The opposite of a plain vertical QScrollBar, whose upper arrow lowers the value.
    const ArrowCase table[] = {
        {4, true, 5},       {4, false, 3}, {0, true, 1},       {9999, false, 9998},
        {9999, true, 9999}, {0, false, 0}, {9998, true, 9999}, {1, false, 0},
    };
    form.showQuizScreen();
    ASSERT_TRUE(showActive());
    QScrollBar* bar = control<QScrollBar>(form, "VScroll1");
    // The bar is 12 by 20 pixels, so the clicks go to (6, 2) and (6, 17), each well inside its
    // arrow.
    const QPoint upper(bar->width() / 2, 2);
    const QPoint lower(bar->width() / 2, bar->height() - 3);
    for (const ArrowCase& row : table) {
        bar->setValue(row.start);
        QTest::mouseClick(bar, Qt::LeftButton, {}, row.upperArrow ? upper : lower);
        EXPECT_EQ(bar->value(), row.expected) << row.start << (row.upperArrow ? " up" : " down");
    }
    bar->setValue(4);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 5);
    QTest::keyClick(bar, Qt::Key_Down);
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 3);
    // An angle of 120 is one notch of an ordinary wheel, turned away from the user.
    QWheelEvent wheelUp(QPointF(6, 10), bar->mapToGlobal(QPointF(6, 10)), {}, QPoint(0, 120),
                        Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheelUp);
    // One notch moves as many steps as the system setting says, so the number is asked for and not
    // fixed. With 3 lines the value goes from 3 to 6.
    EXPECT_EQ(bar->value(), 3 + QApplication::wheelScrollLines());
}

// Opens widget's context menu as a right click does: the press reaches the widget, the menu then
// takes the mouse, so the release never does. answer gets the open menu and must close it.
void rightClickMenu(QWidget* widget, QPoint at, const std::function<void(QMenu&)>& answer) {
    // The event wants the same spot twice, in the widget's coordinates and in the screen's.
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      {});
    QApplication::sendEvent(widget, &press);
    bool answered = false;
    // Must be queued before the event that opens the menu: when the menu runs its own loop,
    // sendEvent() does not return until the menu is closed, and just something already waiting can
    // answer it.
    QTimer::singleShot(0, widget, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Leaves this lambda and not the test. answered then stays false, and the wait at the end
        // reports it as well.
        ASSERT_NE(menu, nullptr);
        answered = true;
        answer(*menu);
    });
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, global.toPoint());
    QApplication::sendEvent(widget, &open);
    // A scroll bar's menu runs its own loop; a text field's only pops up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));
}

// The menu's entries without their shortcuts, one a line.
std::string entries(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            // Qt puts the shortcut behind a tab, so "&Kopieren" is kept and the keys after it are
            // cut. The & stays in.
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Picks an entry with the keyboard, as a player could. The whole text must match, so it suits
// menus whose entries carry no shortcut, like the scroll bar's.
void choose(QMenu& menu, const QString& entry) {
    for (QAction* action : menu.actions()) {
        if (action->text() == entry) {
            menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
            return;
        }
    }
    // The menu must be closed even when the entry is missing, or its loop would go on and the test
    // would hang.
    ADD_FAILURE() << "no entry " << entry.toStdString();
    menu.close();
}

// The test runs with LANG=C: the texts come from the catalogue built into the game.
TEST_F(FrmMainTest, ToolkitMenusSpeakGermanWhateverTheLocale) {
    // txtSek and VScroll1 are hidden until the quiz screen shows them.
    form.showQuizScreen();
    ASSERT_TRUE(showActive());
    std::string fieldMenu;
    rightClickMenu(control<QLineEdit>(form, "txtSek"), QPoint(4, 4), [&](QMenu& menu) {
        fieldMenu = entries(menu);
        menu.close();
    });
    EXPECT_EQ(fieldMenu,
              "&Rückgängig\nWieder&herstellen\n&Ausschneiden\n&Kopieren\nEinf&ügen\nLöschen\n"
              "Alles auswählen");
    std::string spinnerMenu;
    rightClickMenu(control<QScrollBar>(form, "VScroll1"), QPoint(2, 2), [&](QMenu& menu) {
        spinnerMenu = entries(menu);
        menu.close();
    });
    EXPECT_EQ(spinnerMenu,
              "Hierher scrollen\nAnfang\nEnde\nEine Seite nach oben\nEine Seite nach unten\n"
              "Nach oben scrollen\nNach unten scrollen");
}

// A menu entry with the value before and after it. A null entry closes the menu with Escape and
// must change nothing.
struct SpinnerMenuCase {
    const char* entry;
    int start;
    int expected;
};

// Top is the end the upper arrow goes to; a right click leaves no button held behind, so the
// arrows and keys still go their own way afterwards.
TEST_F(FrmMainTest, SpinnerMenuGoesTheBarsWayAndLeavesNoButtonHeld) {
    // "Anfang" goes to 9999 and "Ende" to 0 because the larger values lie at the top of this bar.
    // A page is 10 steps, so 4 becomes 14.
    const SpinnerMenuCase table[] = {
        {"Anfang", 4, 9999},
        {"Ende", 4, 0},
        {"Nach oben scrollen", 4, 5},
        {"Nach unten scrollen", 4, 3},
        {"Eine Seite nach oben", 4, 14},
        {"Eine Seite nach unten", 14, 4},
        {"Nach oben scrollen", 9999, 9999},
        {"Nach unten scrollen", 0, 0},
        {"Hierher scrollen", 4, 9999},  // clicked at the upper end
        {nullptr, 4, 4},                // dismissed
    };
    form.showQuizScreen();
    ASSERT_TRUE(showActive());
    QScrollBar* bar = control<QScrollBar>(form, "VScroll1");
    const QPoint upper(bar->width() / 2, 2);
    const QPoint lower(bar->width() / 2, bar->height() - 3);
    for (const SpinnerMenuCase& row : table) {
        SCOPED_TRACE(row.entry ? row.entry : "dismissed");
        bar->setValue(row.start);
        // The click is at the upper arrow for all rows; this matters to "Hierher scrollen", which
        // goes to the place that was clicked.
        rightClickMenu(bar, upper, [&](QMenu& menu) {
            if (row.entry) {
                choose(menu, QString::fromUtf8(row.entry));
            } else {
                QTest::keyClick(&menu, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(bar->value(), row.expected);

        // From here each input must move the value by one step: 4, up to 5, twice down to 3, the
        // upper arrow back to 4 and the lower one to 3. A button still taken for pressed would
        // upset this.
        bar->setValue(4);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Up);
        EXPECT_EQ(bar->value(), 5);
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(bar, Qt::Key_Down);
        EXPECT_EQ(bar->value(), 3);
        QTest::mouseClick(bar, Qt::LeftButton, {}, upper);
        EXPECT_EQ(bar->value(), 4);
        QTest::mouseClick(bar, Qt::LeftButton, {}, lower);
        EXPECT_EQ(bar->value(), 3);
    }
}

// Two overlapping controls, named by what lies in front and what lies behind it.
struct CoverCase {
    const char* front;
    const char* back;
    bool inked;  // the back control is a label: fill it with ink so that it would show
};

// What lies in front hides what lies beneath, as in the form's stacking: in the overlap, inside
// the front control's border and with its own caption cleared, only its background shows.
TEST_F(FrmMainTest, FramesAndOptionsHideWhatLiesBeneath) {
    const CoverCase table[] = {
        {"fraTipp", "fraSchumm", false},    // the group frame's right edge
        {"chkID3", "lblUnten", true},       // the raised lower text
        {"lblFalsch", "lblRichtig", true},  // the box that reaches under "Falsch:"
    };
    form.showQuizScreen();
    // Full blocks leave hardly a pixel of the background free, and the space after each four lets
    // the label wrap them over its whole area.
    const QString ink = QString(QStringLiteral("\u2588\u2588\u2588\u2588 ")).repeated(80);
    for (const CoverCase& row : table) {
        SCOPED_TRACE(row.front);
        QWidget* front = control(form, row.front);
        QWidget* back = control(form, row.back);
        ASSERT_TRUE(front && back);
        if (row.inked) {
            qobject_cast<QLabel*>(back)->setText(ink);
        }
        // The front control's own text would count as something showing through. fraTipp is a bare
        // frame and matches neither cast.
        if (auto* label = qobject_cast<QLabel*>(front)) {
            label->clear();
        } else if (auto* option = qobject_cast<QAbstractButton*>(front)) {
            option->setText(QString());
        }
        // Leaves out the border, which the front control draws in other colours than its
        // background.
        QRect inside = front->contentsRect();
        if (qobject_cast<QAbstractButton*>(front)) {
            // Moves the left edge and keeps the right one. For chkID3, 177 pixels wide, about the
            // left third with the tick box is left out.
            inside.setLeft(inside.width() / 3);  // beside the box
        }
        // The front control's area is mapped to the form. The back control's geometry is already
        // in those coordinates, since all three in the table are direct children of the form.
        const QRect sampled = QRect(front->mapTo(&form, inside.topLeft()), inside.size())
                                  .intersected(back->geometry());
        // Without an overlap the loops would look at no pixel and the row would pass without
        // having checked anything.
        ASSERT_FALSE(sampled.isEmpty());
        const QImage shot = form.grab().toImage();
        const QRgb background = front->palette().color(QPalette::Window).rgb();
        // Counts pixels and does not stop at the first, so that a failure tells how much of the
        // overlap is wrong.
        int showingThrough = 0;
        for (int y = sampled.top(); y <= sampled.bottom(); ++y) {
            for (int x = sampled.left(); x <= sampled.right(); ++x) {
                showingThrough += shot.pixel(x, y) != background;
            }
        }
        EXPECT_EQ(showingThrough, 0) << "of " << sampled.width() * sampled.height();
    }
}

}  // namespace
