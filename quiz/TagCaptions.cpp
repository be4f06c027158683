#include "TagCaptions.h"

#include <exception>

#include <QCheckBox>
#include <QPushButton>

#include "RoundState.h"
#include "TagText.h"

#include "app/FrmMain.h"
#include "app/LiteralCaption.h"
#include "app/MessageBoxes.h"
#include "player/MediaPlayer.h"

TagCaptions::TagCaptions(FrmMain& form, RoundState& state, MessageBoxes& boxes)
    : m_form(form), m_state(state), m_boxes(boxes) {}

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
    // Read anew for every candidate; nothing is kept between candidates, rounds or refreshes.
    MediaPlayer& id3 = m_state.id3();
    id3.setFileName(m_state.titel(k));
    const QString caption = tagText(id3);
    if (!caption.isEmpty()) {
        m_form.cmd(k)->setText(literalCaption(caption));
    }
}

void TagCaptions::tagFailure() {
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Fehler beim Lesen des ID3-Tags"),
                 QStringLiteral("Die auf deinem System gefundenen Windows Media - Komponenten sind "
                                "nicht in der Lage, die ID3-Tags korrekt auszulesen."));
    m_form.setMousePointer(Pointer::Default);
    // The box's toggled handler runs at once: a caption refresh that writes the file names.
    m_form.chkID3()->setChecked(false);
}
