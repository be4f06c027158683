#include "FrmMain.h"

#include <initializer_list>
#include <utility>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "app/ExitSignals.h"
#include "app/KeyCodes.h"
#include "app/QuizControls.h"
#include "app/ReadableColour.h"
#include "app/SetUpEvents.h"
#include "app/Version.h"
#include "quiz/NumberText.h"
#include "quiz/SecondsField.h"
#include "widgets/CaptionFrame.h"
#include "widgets/CentredPlacement.h"
#include "widgets/ClickableLabel.h"
#include "widgets/CounterLabel.h"
#include "widgets/LiteralCaption.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PaintTime.h"
#include "widgets/Pictures.h"
#include "widgets/SpinnerScrollBar.h"
#include "widgets/Twips.h"
#include "widgets/WindowManagerHints.h"
#include "widgets/WrappingButton.h"
#include "widgets/WrappingCheckBox.h"

namespace {

// MS Sans Serif's stand-in, at the same point sizes. DejaVu Sans runs wider than MS Sans Serif;
// narrowed to its width, the game's texts break into the lines they were written for and fit
// their labels.
constexpr auto kFontFamily = "DejaVu Sans";
constexpr double kFontPoints = 8.25;
constexpr int kFontStretch = 82;

const QString kCrLf = QStringLiteral("\r\n");
const QString kParagraph = kCrLf + kCrLf;

// The lower text of the screens after which the player chooses a folder again; endButton is
// cmdLinks' caption on that screen.
QString repeatChoiceText(const QString& endButton) {
    return QStringLiteral(
               "Bitte wiederhole deine Auswahl mit einem erneuten Klick auf 'Weiter' "
               "oder wähle '%1'.")
        .arg(endButton);
}

// Positions and sizes in this form are written in twips; each of the four numbers is converted to
// pixels on its own.
QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

QFont formFont(double points = kFontPoints, bool bold = false) {
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSizeF(points);
    font.setStretch(kFontStretch);
    font.setBold(bold);
    return font;
}

// Returns the widget with its own type, so a call can wrap the new expression and still assign the
// result to a pointer of the derived class. The geometry counts from the parent's top left corner,
// so the widget needs its parent before it comes here.
template <typename Widget>
Widget* place(Widget* widget, const QString& name, QRect geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A label as the game draws one: plain text, wrapped at word boundaries, cut at its own box,
// painted on its own background.
QLabel* setUpLabel(QLabel* label, const char* name, QRect geometry, const QString& caption,
                   Qt::Alignment horizontal = Qt::AlignLeft) {
    place(label, QString::fromLatin1(name), geometry);
    // Captions can hold a file path. With Qt's default AutoText, one that looks like HTML would be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->setText(caption);
    return label;
}

QLabel* makeLabel(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return setUpLabel(new QLabel(parent), name, geometry, caption);
}

QPushButton* makeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    auto* button = place(new QPushButton(parent), QString::fromLatin1(name), geometry);
    button->setText(caption);
    return button;
}

// Frames and the option control paint their own background, so that where they overlap a
// control behind them, as fraTipp does fraSchumm's edge, the form's stacking is what shows.
template <typename Widget>
Widget* opaque(Widget* widget) {
    widget->setAutoFillBackground(true);
    return widget;
}

QFrame* makeFrame(QWidget* parent, const char* name, QRect geometry) {
    auto* frame = opaque(place(new QFrame(parent), QString::fromLatin1(name), geometry));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

// Only the one colour role is replaced: the palette is copied, changed and set back, so the
// widget's other colours stay as they were.
void setTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The white band keeps its white under any colour scheme, so its text is set black with it: a
// dark scheme's light text would vanish on it.
void setBandColours(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The score's captions in their own colours, as they stand on the classic light window.
const QColor kRichtigColour(0, 128, 0);
const QColor kFalschColour(192, 0, 0);

// Nothing of the game's own is cleaned up: the index stays as it is, playback dies with the
// process, a running listing goes on. Safe from inside any wait or message box.
void endGame() {
    endProcessAtOnce(0);
}

}  // namespace

FrmMain::FrmMain(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_boxes(boxes), m_exitAction(&endGame) {
    // Before any label exists: Qt keeps the first interface it makes for an object.
    QAccessible::installFactory(&CounterLabel::accessibleFactory);
    buildControls();
    CentredPlacement::install(*this);
    WindowManagerHints::installFixedSize(*this);
    setStackingAndTabOrder();
    describeForAssistiveTechnology();
    m_setUpEvents = std::make_unique<SetUpEvents>();
    m_quizControls = std::make_unique<QuizControls>(QuizControls::Controls{
        m_cmdRechts, m_cmd, m_cmdTipp, m_chkID3, m_VScroll1, m_txtSek, m_cmdRepeat, m_cmdSpeed});
    load();
}

// Defined here, where SetUpEvents and QuizControls are complete types, as their owning pointers
// need in order to delete them.
FrmMain::~FrmMain() = default;

void FrmMain::buildControls() {
    setObjectName(QStringLiteral("frmMain"));
    // A normal top-level window (task-bar entry), fixed size, minimise and close but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("TonLotto  V" TONLOTTO_VERSION));
    // The window system asks for the icon's sizes as soon as the window has one.
    runAfterFirstPaint(this, [this] { setWindowIcon(Pictures::windowIcon()); });
    setFixedSize(twips(7155), twips(5055));
    setFont(formFont());
    setSizeGripEnabled(false);

    auto* checkBox = opaque(place(new WrappingCheckBox(this), QStringLiteral("chkID3"),
                                  twipsRect(4320, 2950, 2655, 495)));
    checkBox->setText(QStringLiteral("ID&3-Tags auslesen und statt des Dateinamens anzeigen"));
    checkBox->setToolTip(
        QStringLiteral("Zeigt statt der Dateinamen die Infos aus dem ID3-Tag der MP3-Dateien an."));
    m_chkID3 = checkBox;

    m_cmdTipp =
        makeButton(this, "cmdTipp", twipsRect(5520, 3765, 1455, 375), QStringLiteral("&Tipp !"));
    m_fraTipp = makeFrame(this, "fraTipp", twipsRect(5340, 3525, 1755, 735));
    m_cmdInfo = makeButton(this, "cmdInfo", twipsRect(2040, 3720, 1455, 375),
                           QStringLiteral("&Info über..."));

    const int answerTops[] = {960, 1560, 2160};
    for (int i = 0; i < 3; ++i) {
        m_cmd[i] = place(new WrappingButton(this), QStringLiteral("cmd(%1)").arg(i + 1),
                         twipsRect(2040, answerTops[i], 4935, 495));
    }
    m_cmd[0]->setText(QStringLiteral("Bitte warten..."));

    m_cmdLinks = makeButton(this, "cmdLinks", twipsRect(3960, 4510, 1455, 375),
                            QStringLiteral("&Abbrechen"));
    m_cmdRechts = makeButton(this, "cmdRechts", twipsRect(5520, 4510, 1455, 375),
                             QStringLiteral("&Weiter >"));
    m_cmdRechts->setDefault(true);

    m_Frame2 = makeFrame(this, "Frame2", twipsRect(-105, 4260, 7335, 915));
    m_VScroll1 = place(new SpinnerScrollBar(m_Frame2), QStringLiteral("VScroll1"),
                       twipsRect(2625, 270, 180, 300));
    m_VScroll1->setRange(kShortestSnippetSeconds, kLongestSnippetSeconds);
    m_VScroll1->setSingleStep(1);
    m_VScroll1->setValue(4);
    m_VScroll1->setFocusPolicy(Qt::StrongFocus);
    m_txtSek =
        place(new QLineEdit(m_Frame2), QStringLiteral("txtSek"), twipsRect(2190, 270, 525, 315));
    m_txtSek->setAlignment(Qt::AlignCenter);
    m_txtSek->setMaxLength(4);
    m_txtSek->setText(QStringLiteral("4"));
    m_lblSek = makeLabel(m_Frame2, "lblSek", twipsRect(225, 315, 1935, 330),
                         QStringLiteral("Sekunden zum Anspielen:"));

    m_Frame1 = makeFrame(this, "Frame1", twipsRect(-120, -120, 7335, 975));
    setBandColours(m_Frame1);
    m_lblHead = makeLabel(m_Frame1, "lblHead", twipsRect(840, 360, 4455, 375),
                          QStringLiteral("Herzlich Willkommen!"));
    m_lblHead->setFont(formFont(12, true));
    setBandColours(m_lblHead);
    auto* mic = place(new ClickableLabel(m_Frame1), QStringLiteral("imgMic"),
                      twipsRect(240, 285, 480, 480));
    drawPictureWhenPainted(mic, Pictures::microphone);
    mic->setToolTip(QStringLiteral("Info über..."));
    connect(mic, &ClickableLabel::clicked, this, &FrmMain::showInfoBox);
    m_imgMic = mic;

    m_fraSchumm = opaque(place(new CaptionFrame(this), QStringLiteral("fraSchumm"),
                               twipsRect(2040, 3525, 3405, 735)));
    m_fraSchumm->setTitle(QStringLiteral("Schummeln (gedrückt halten) "));
    m_cmdRepeat = makeButton(m_fraSchumm, "cmdRepeat", twipsRect(1680, 240, 1455, 375),
                             QStringLiteral("Weiter !"));
    m_cmdSpeed = makeButton(m_fraSchumm, "cmdSpeed", twipsRect(120, 240, 1455, 375),
                            QStringLiteral("Schneller !"));

    m_lblF = setUpLabel(new CounterLabel(QStringLiteral("Falsch"), this), "lblF",
                        twipsRect(3000, 3195, 615, 255), QStringLiteral("-1"), Qt::AlignRight);
    m_lblR = setUpLabel(new CounterLabel(QStringLiteral("Richtig"), this), "lblR",
                        twipsRect(2049, 3195, 615, 255), QStringLiteral("0"), Qt::AlignRight);
    m_lblFalsch =
        makeLabel(this, "lblFalsch", twipsRect(3000, 3000, 1215, 255), QStringLiteral("Falsch:"));
    m_lblFalsch->setFont(formFont(kFontPoints, true));
    m_lblRichtig =
        makeLabel(this, "lblRichtig", twipsRect(2040, 3000, 1455, 255), QStringLiteral("Richtig:"));
    m_lblRichtig->setFont(formFont(kFontPoints, true));
    colourScoreCaptions();

    m_imgLogo = place(new QLabel(this), QStringLiteral("imgLogo"), twipsRect(0, 840, 1800, 3420));
    drawPictureWhenPainted(m_imgLogo, Pictures::logo);
    m_imgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_lblUnten = makeLabel(this, "lblUnten", twipsRect(2040, 2828, 4815, 735),
                           QStringLiteral("Hinweis: Die Suche in deinem MP3-Archiv kann durchaus "
                                          "etwas länger dauern (bis zu 5 Minuten, je nach Größe "
                                          "deiner Platte)! Hab also etwas Geduld!"));
    m_lblUnten->setFont(formFont(kFontPoints, true));
    m_lblOben = makeLabel(this, "lblOben", twipsRect(2040, 1080, 4695, 1695), QString());

    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_chkID3, m_cmdTipp, m_fraTipp, m_cmd[0], m_cmd[1], m_cmd[2], m_VScroll1, m_txtSek,
             m_lblSek, m_fraSchumm, m_lblF, m_lblR, m_lblFalsch, m_lblRichtig}) {
        hidden->setVisible(false);
    }

    connect(m_cmdLinks, &QPushButton::clicked, this, &FrmMain::endProgram);
    connect(m_cmdInfo, &QPushButton::clicked, this, &FrmMain::showInfoBox);
}

void FrmMain::colourScoreCaptions() {
    // Against the window's background under the scheme in force: the classic colours where they
    // read, a shade of them that reads where they do not (a dark scheme).
    const QColor background = palette().color(QPalette::Window);
    setTextColour(m_lblRichtig, readableOn(kRichtigColour, background));
    setTextColour(m_lblFalsch, readableOn(kFalschColour, background));
}

void FrmMain::setStackingAndTabOrder() {
    // In the table a control listed earlier lies in front of one listed later: raise them from
    // the last to the first.
    QWidget* const frontToBack[] = {
        m_chkID3,    m_cmdTipp,    m_fraTipp,   m_cmdInfo,   m_cmd[2],   m_cmd[1], m_cmd[0],
        m_cmdLinks,  m_cmdRechts,  m_Frame2,    m_VScroll1,  m_txtSek,   m_lblSek, m_Frame1,
        m_lblHead,   m_imgMic,     m_fraSchumm, m_cmdRepeat, m_cmdSpeed, m_lblF,   m_lblR,
        m_lblFalsch, m_lblRichtig, m_imgLogo,   m_lblUnten,  m_lblOben};
    // raise() reorders only children of the same parent, so controls inside a frame are sorted
    // among themselves. The order matters for cmdTipp: it is a child of the form and not of
    // fraTipp, so it must be listed before that frame or the frame would cover it.
    for (auto it = std::rbegin(frontToBack); it != std::rend(frontToBack); ++it) {
        (*it)->raise();
    }

    QWidget* const tabOrder[] = {m_cmdRechts, m_cmdInfo, m_cmd[0],   m_cmd[1],
                                 m_cmd[2],    m_chkID3,  m_cmdSpeed, m_cmdRepeat,
                                 m_cmdTipp,   m_txtSek,  m_cmdLinks, m_VScroll1};
    // Each call puts the second widget right after the first, so the pairs are chained from front
    // to back; calls in another order could break links made earlier.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    m_cmdRechts->setFocus();
}

// Names and descriptions for screen readers. Buttons, the check box, the frame with a title and
// the text labels are named by their captions, which Qt reads at each request, so a caption
// written later (the answer buttons' song names, a new screen) is what is read; the score labels
// say what they count. Descriptions say what a control does where its caption does not.
void FrmMain::describeForAssistiveTechnology() {
    setAccessibleDescription(
        QStringLiteral("Musikquiz: Welcher deiner MP3-Songs wird gerade angespielt?"));

    const QString infoText = QStringLiteral("Zeigt die Version und wie du den Autor erreichst.");
    m_cmdInfo->setAccessibleDescription(infoText);
    m_imgMic->setAccessibleName(QStringLiteral("Info über..."));
    m_imgMic->setAccessibleDescription(infoText);
    m_imgLogo->setAccessibleName(QStringLiteral("TonLotto-Logo"));
    m_imgLogo->setAccessibleDescription(QStringLiteral("Ein Mikrofon mit Noten"));

    m_cmdRechts->setAccessibleDescription(
        QStringLiteral("Geht zum nächsten Schritt. Im Quiz beginnt es die nächste Runde; die "
                       "laufende zählt dann als falsch."));
    m_cmdLinks->setAccessibleDescription(QStringLiteral("Beendet das Spiel sofort."));
    for (int k = 1; k <= 3; ++k) {
        cmd(k)->setAccessibleDescription(
            QStringLiteral("Antwort %1 von 3: wähle sie, wenn dieser Song gerade spielt.").arg(k));
    }
    m_cmdTipp->setAccessibleDescription(QStringLiteral("Sperrt eine falsche Antwort."));
    m_fraTipp->setAccessibleName(QStringLiteral("Tipp"));
    m_cmdRepeat->setAccessibleDescription(
        QStringLiteral("Mit der Maus oder der Leertaste gedrückt halten: der Song spielt weiter."));
    m_cmdSpeed->setAccessibleDescription(QStringLiteral(
        "Mit der Maus oder der Leertaste gedrückt halten: der Song spielt doppelt so schnell."));

    // The seconds field and its spinner are one setting, named by the label beside them.
    const QString seconds = QStringLiteral("Sekunden zum Anspielen");
    m_lblSek->setBuddy(m_txtSek);
    m_txtSek->setAccessibleName(seconds);
    m_txtSek->setAccessibleDescription(
        QStringLiteral("So viele Sekunden lang wird jeder Song angespielt, 0 bis 9999."));
    m_VScroll1->setAccessibleName(seconds);
    m_VScroll1->setAccessibleDescription(
        QStringLiteral("Pfeil nach oben: eine Sekunde mehr, Pfeil nach unten: eine weniger."));

    m_lblR->setAccessibleDescription(QStringLiteral("Zahl der richtigen Antworten"));
    m_lblF->setAccessibleDescription(QStringLiteral("Zahl der falschen Antworten"));
    m_Frame1->setAccessibleName(QStringLiteral("Überschrift"));
    m_Frame2->setAccessibleName(QStringLiteral("Einstellungen und Steuerung"));
}

void FrmMain::load() {
    showWelcomeScreen();
}

// Takes 1 to 3, as in the object names. With any other index at() throws std::out_of_range: 0
// becomes -1 and, once converted to size_t, a huge position.
QPushButton* FrmMain::cmd(int index) const {
    return m_cmd.at(static_cast<std::size_t>(index - 1));
}

// The cursor is set on the form, and controls without a cursor of their own inherit it. The value
// is also kept in m_pointer, so the current state can be told without comparing cursors.
void FrmMain::setMousePointer(Pointer pointer) {
    m_pointer = pointer;
    switch (pointer) {
        case Pointer::Hourglass:
            setCursor(Qt::WaitCursor);
            break;
        case Pointer::ArrowHourglass:
            setCursor(Qt::BusyCursor);
            break;
        case Pointer::Default:
            setCursor(Qt::ArrowCursor);
            break;
    }
}

void FrmMain::showWelcomeScreen() {
    m_lblOben->setText(
        QStringLiteral("Guten Tag und Herzlich Willkommen zu Tivorn's TonLotto!") + kParagraph +
        QStringLiteral("Ich durchsuche deine Festplatte nach MP3-Dateien und spiele dir dann die "
                       "ersten Sekunden eines zufällig ausgewählten Titels vor. Du musst dann aus "
                       "drei Möglichkeiten den Richtigen erraten.") +
        kParagraph +
        QStringLiteral("Wenn du bereit bist, klicke auf 'Weiter'. Du wirst zur Eingabe des "
                       "Ordners aufgefordert, ab dem ich die Suche beginnen soll."));
}

// Puts the form into a waiting state: hourglass, cmdRechts disabled, focus on the window. The
// screens for a finished search, for no files and for a list that could not be created each undo
// all three, so a search has to end in one of them.
void FrmMain::showSearchingScreen(const QString& indexFile) {
    setMousePointer(Pointer::Hourglass);
    m_lblHead->setText(QStringLiteral("Suche läuft"));
    m_lblOben->setText(
        QStringLiteral("Das Programm erstellt nun eine interne Liste deiner MP3-Dateien.") +
        kParagraph +
        QStringLiteral("Diese Liste wird gespeichert, sodass beim nächsten Mal die Suche nicht "
                       "mehr nötig ist.") +
        kParagraph +
        // The label breaks a long path after its separators.
        QStringLiteral("Wenn du die Liste neu anlegen willst (z.B. um einen anderen Odner "
                       "auszuwählen), so lösche einfach die Datei ") +
        indexFile + QLatin1Char('.'));
    m_lblUnten->setText(QStringLiteral("Bitte warten..."));
    // The window itself holds the focus while cmdRechts is disabled: Qt would hand it on to the
    // next button, and Enter would click that one (cmdLinks ends the game).
    setFocus(Qt::OtherFocusReason);
    m_cmdRechts->setEnabled(false);
}

// Changes the enabled state alone; focus, pointer and texts stay as the searching screen left
// them.
void FrmMain::enableCmdRechts() {
    m_cmdRechts->setEnabled(true);
}

void FrmMain::showSearchDoneScreen() {
    // Enabled before the setFocus() below, because a disabled widget does not accept the focus.
    m_cmdRechts->setEnabled(true);
    m_lblHead->setText(QStringLiteral("Suche abgeschlossen"));
    m_lblOben->setText(QStringLiteral("Die Suche ist beendet.") + kParagraph +
                       QStringLiteral("Hinweis: Zur optimalen Ausführung des Programms wird "
                                      "empfohlen, vor dem Klick auf 'Weiter' zu warten, bis die "
                                      "Festplatte nicht mehr arbeitet."));
    m_lblUnten->setText(QStringLiteral("Bitte klicke auf 'Weiter', wenn es losgehen kann..."));
    m_cmdRechts->setFocus();
    setMousePointer(Pointer::Default);
}

void FrmMain::showNoFilesScreen() {
    m_cmdRechts->setEnabled(true);
    m_lblHead->setText(QStringLiteral("Keine MP3-Dateien gefunden"));
    m_lblOben->setText(
        QStringLiteral("In dem ausgewählten Ordner bzw. seinen Unterordnern "
                       "befinden sich keine MP3-Dateien."));
    m_lblUnten->setText(repeatChoiceText(QStringLiteral("Abbrechen")));
    m_cmdLinks->setText(QStringLiteral("&Abbrechen"));
    m_cmdRechts->setFocus();
    setMousePointer(Pointer::Default);
}

void FrmMain::showSearchCancelledScreen() {
    m_lblHead->setText(QStringLiteral("Suche abgebrochen"));
    m_lblOben->setText(
        QStringLiteral("Du hast keinen Ordner ausgewählt bzw. die Ordnerauswahl abgebrochen!"));
    m_lblUnten->setText(repeatChoiceText(QStringLiteral("Beenden")));
    m_cmdLinks->setText(QStringLiteral("&Beenden"));
}

void FrmMain::showListNotCreatedScreen(const QString& indexPath, const QString& reason,
                                       ListLoss loss) {
    m_cmdRechts->setEnabled(true);
    m_lblHead->setText(QStringLiteral("Liste nicht angelegt"));
    if (loss == ListLoss::NotCreated) {
        // The list lies in the folder the game was started in: no other music folder helps.
        m_lblOben->setText(QStringLiteral("Die Liste der Songs konnte nicht angelegt werden: %1 "
                                          "(%2). Das Spiel legt sie in dem Ordner an, in dem es "
                                          "gestartet wurde.")
                               .arg(indexPath, reason));
        m_lblUnten->setText(
            QStringLiteral("Bitte wähle 'Beenden' und starte das Spiel in einem "
                           "Ordner, in dem es schreiben darf."));
    } else {
        m_lblOben->setText(QStringLiteral("Die Liste der Songs konnte nicht vollständig angelegt "
                                          "werden: %1 (%2). Die unvollständige Liste wurde "
                                          "entfernt.")
                               .arg(indexPath, reason));
        m_lblUnten->setText(repeatChoiceText(QStringLiteral("Beenden")));
    }
    m_cmdLinks->setText(QStringLiteral("&Beenden"));
    m_cmdRechts->setFocus();
    setMousePointer(Pointer::Default);
}

void FrmMain::showListBusyScreen(const QString& indexPath) {
    m_cmdRechts->setEnabled(true);
    m_lblHead->setText(QStringLiteral("Liste wird schon angelegt"));
    m_lblOben->setText(QStringLiteral("Ein anderes TonLotto legt die Liste der Songs in diesem "
                                      "Ordner gerade an: %1")
                           .arg(indexPath) +
                       kParagraph +
                       QStringLiteral("Deine Auswahl ändert sie nicht; gespielt wird aus dieser "
                                      "Liste."));
    m_lblUnten->setText(QStringLiteral("Bitte klicke auf 'Weiter', wenn es losgehen kann..."));
    m_cmdRechts->setFocus();
    setMousePointer(Pointer::Default);
}

// Switches the form from set-up to quiz. The answer buttons are only enabled here; they become
// visible through showAnswerButtons or restoreRoundScreen. The upper text is left alone too and
// goes away with clearUpperText.
void FrmMain::showQuizScreen() {
    m_lblHead->setText(QStringLiteral("Welches Stück hörst du?"));
    m_lblUnten->setText(QStringLiteral("Bitte klicke auf die Schaltfläche des richtigen Songs!"));
    m_cmdLinks->setText(QStringLiteral("&Beenden"));
    m_cmdRechts->setText(QStringLiteral("&Nächstes >"));
    // disableAnswer locks buttons one at a time, so all three are unlocked here.
    for (QPushButton* answer : m_cmd) {
        answer->setEnabled(true);
    }
    for (QWidget* shown :
         std::initializer_list<QWidget*>{m_fraTipp, m_cmdTipp, m_fraSchumm, m_VScroll1, m_txtSek,
                                         m_lblSek, m_lblRichtig, m_lblFalsch, m_chkID3}) {
        shown->setVisible(true);
    }
    // Moves the hint up from 2828 to 2723, which gives it 105 twips more distance from the check
    // box at 2950 and the headings at 3000. The label's box still reaches below them, but they lie
    // in front of it.
    m_lblUnten->move(m_lblUnten->x(), twips(2723));
    m_lblR->setVisible(true);
    m_lblF->setVisible(true);
}

void FrmMain::showInfoBox() {
    const QString text =
        QStringLiteral("TonLotto V " TONLOTTO_VERSION " von " TONLOTTO_MAKER) + kCrLf +
        QStringLiteral("Seit Version 3.00 auch unter Windows XP lauffähig!") + kParagraph +
        QStringLiteral("Aktuelle Version immer auf  " TONLOTTO_WEB " !") + kCrLf +
        QStringLiteral("Ich freue mich über Feedback an " TONLOTTO_MAIL " .");
    // The answer is dropped, since nothing depends on how the box is closed.
    showBox(BoxStyle::Information, QStringLiteral("Info über"), text);
}

void FrmMain::setQuizInput(QuizInput* input) {
    m_quizControls->reportTo(input);
}

MsgAnswer FrmMain::showBox(BoxStyle style, const QString& title, const QString& text) {
    return m_boxes.show(this, style, title, text);
}

void FrmMain::serveWhileSettingUp() {
    m_setUpEvents->serveOnce();
}

// Takes a snapshot that restoreRoundScreen can put back. isHidden() asks for a control's own
// state; isVisible() would be false for all of them while the form itself is not shown, and
// restoring would then hide the lot. answersShown counts from 0, so answer 1 goes to position 0.
RoundScreen FrmMain::roundScreen() const {
    RoundScreen screen{.infoShown = !m_cmdInfo->isHidden(), .upperText = m_lblOben->text()};
    for (int k = 1; k <= 3; ++k) {
        screen.answersShown.at(k - 1) = !cmd(k)->isHidden();
    }
    return screen;
}

// Puts back visibility and the upper text only. Captions and the enabled state of the answers are
// not part of the snapshot and keep their current values.
void FrmMain::restoreRoundScreen(const RoundScreen& screen) {
    m_cmdInfo->setVisible(screen.infoShown);
    m_lblOben->setText(screen.upperText);
    for (int k = 1; k <= 3; ++k) {
        cmd(k)->setVisible(screen.answersShown.at(k - 1));
    }
}

void FrmMain::hideInfoButton() {
    m_cmdInfo->setVisible(false);
}

// The label itself stays visible. Its text has to go because the answer buttons in front of it
// leave gaps, for example from 1455 to 1560, where it would show through.
void FrmMain::clearUpperText() {
    m_lblOben->setText(QString());
}

// Changes visibility only, so an answer locked by disableAnswer appears locked.
void FrmMain::showAnswerButtons() {
    for (QPushButton* answer : m_cmd) {
        answer->setVisible(true);
    }
}

void FrmMain::showCandidate(int index, const QString& caption) {
    // A button takes a single & in its text as the mark of a shortcut letter, so a song name such
    // as "A & B" goes through literalCaption first.
    cmd(index)->setText(literalCaption(caption));
}

QString FrmMain::candidateCaption(int index) const {
    return captionText(cmd(index)->text());
}

// The button stays visible but takes no clicks until showQuizScreen enables all three again.
void FrmMain::disableAnswer(int index) {
    cmd(index)->setEnabled(false);
}

// The two labels are the only store of the score in this class, so whatever setScore wrote is
// parsed back here.
Score FrmMain::score() const {
    // The labels hold only numbers the game wrote; a text that reads as none counts as 0.
    return {.right = readNumber(m_lblR->text()).value_or(0.0),
            .wrong = readNumber(m_lblF->text()).value_or(0.0)};
}

void FrmMain::setScore(const Score& score) {
    // Writing the text is enough for screen readers as well, because spokenName() is put together
    // from the label's current text.
    m_lblR->setText(plainDecimal(score.right));
    m_lblF->setText(plainDecimal(score.wrong));
}

bool FrmMain::tagOptionOn() const {
    return m_chkID3->isChecked();
}

void FrmMain::setTagOption(bool on) {
    // A change made here emits toggled() but not clicked(), which Qt reserves for the user's click
    // and for click().
    m_chkID3->setChecked(on);
}

int FrmMain::chosenSeconds() const {
    return m_VScroll1->value();
}

void FrmMain::setChosenSeconds(int seconds) {
    m_VScroll1->setValue(seconds);
}

QString FrmMain::typedSeconds() const {
    return m_txtSek->text();
}

void FrmMain::setTypedSeconds(const QString& text) {
    m_txtSek->setText(text);
}

// The default action does not return, but a replacement may, so callers cannot count on the
// process being gone after this call.
void FrmMain::endProgram() {
    m_exitAction();
}

// Replaces the action for every way out at once. It must not be empty, because calling an empty
// std::function throws std::bad_function_call in endProgram.
void FrmMain::setExitAction(std::function<void()> action) {
    m_exitAction = std::move(action);
}

// QDialog calls this for Escape, and its own version would hide the dialog while the process ran
// on. click() does nothing on a disabled button, so this way out depends on cmdLinks staying
// enabled; no method here disables it.
void FrmMain::reject() {
    // Escape: the cancel button's click, which ends the program; the window never just hides.
    m_cmdLinks->click();
}

void FrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && m_lblRichtig != nullptr) {
        colourScoreCaptions();  // the desktop's colour scheme has changed
    }
    // The window has one size: a window manager that makes it full screen or maximised anyway
    // (icewm's Alt+F11) would only leave the controls in a corner, so it goes back at once.
    constexpr Qt::WindowStates kLarger = Qt::WindowFullScreen | Qt::WindowMaximized;
    if (event->type() == QEvent::WindowStateChange && (windowState() & kLarger) != 0) {
        setWindowState(windowState() & ~kLarger);
    }
    QDialog::changeEvent(event);
}

void FrmMain::keyPressEvent(QKeyEvent* event) {
    // The desktop's key to quit (Ctrl+Q) ends the game as Escape does.
    if (isQuitKey(*event)) {
        m_cmdLinks->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // Close box, Alt+F4 and the end of the session all take the cmdLinks path.
    endProgram();
    // Reached only when the exit action returns, which the default one does not; the window then
    // closes normally.
    event->accept();
}
