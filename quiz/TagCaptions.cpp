#include "TagCaptions.h"

#include <exception>

#include <QCheckBox>
#include <QPushButton>

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "player/MediaPlayer.h"

TagCaptions::TagCaptions(FrmMain& form, MessageBoxes& boxes) : m_form(form), m_boxes(boxes) {}

bool TagCaptions::tagStep(int k) {
    try {
        writeTagCaption(k);
        return true;
    } catch (const std::exception&) {
        tagFailure();
        return false;
    }
}

void TagCaptions::writeTagCaption(int k) {
    // Every mention reads the tag anew; nothing is kept between candidates, rounds or refreshes.
    MediaPlayer& id3 = m_form.id3();
    id3.setFileName(m_form.titel(k));
    if (id3.clipInfo(MediaPlayer::kClipAuthor).isEmpty() &&
        id3.clipInfo(MediaPlayer::kClipTitle).isEmpty()) {
        return;
    }
    QPushButton& button = *m_form.cmd(k);
    button.setText(id3.clipInfo(MediaPlayer::kClipAuthor));
    if (!button.text().isEmpty() && !id3.clipInfo(MediaPlayer::kClipTitle).isEmpty()) {
        button.setText(button.text() + QStringLiteral(" - "));
    }
    button.setText(button.text() + id3.clipInfo(MediaPlayer::kClipTitle));
}

void TagCaptions::tagFailure() {
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Fehler beim Lesen des ID3-Tags"),
                 QStringLiteral("Die auf deinem System gefundenen Windows Media - Komponenten sind "
                                "nicht in der Lage, die ID3-Tags korrekt auszulesen."));
    m_form.setMousePointer(Pointer::Default);
    // The box's toggled handler runs at once: a caption refresh that writes the file names.
    m_form.chkID3()->setChecked(false);
}
