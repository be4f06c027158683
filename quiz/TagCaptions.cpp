#include "TagCaptions.h"

#include <exception>
#include <new>
#include <string>

#include "QuizView.h"
#include "RoundState.h"
#include "TagText.h"

#include "core/OffThread.h"
#include "player/MediaPlayer.h"
#include "player/decode/SongFile.h"

TagCaptions::TagCaptions(QuizView& view, RoundState& state) : m_view(view), m_state(state) {}

bool TagCaptions::tagStep(int k) {
    try {
        writeTagCaption(k);
    } catch (const NoSongOpens&) {
        tagFailure();
        return false;
    } catch (const std::bad_alloc&) {
        // Out of memory is no failure of the step: the game ends (Game).
        throw;
    } catch (const std::exception&) {
        // A damaged, empty or vanished file has no tags to read: it keeps its file-name
        // caption, as a file without tags does.
    }
    return true;
}

void TagCaptions::writeTagCaption(int k) {
    // Read anew for every candidate; nothing is kept between candidates, rounds or refreshes.
    // The file is read off the window's thread: a slow or hung disk holds up the captions, not
    // the window.
    MediaPlayer& id3 = m_state.id3();
    const std::string& path = m_state.titel(k);
    QString caption;
    runServing(
        [&id3, &path, &caption] {
            id3.setFileName(path);
            caption = tagText(id3);
        },
        [this] { m_view.serveWhileSettingUp(); });
    if (!caption.isEmpty()) {
        m_view.showCandidate(k, caption);
    }
}

void TagCaptions::tagFailure() {
    m_view.showBox(
        BoxStyle::Warning, QStringLiteral("Fehler beim Lesen des ID3-Tags"),
        QStringLiteral("Die auf deinem System gefundenen Windows Media - Komponenten sind "
                       "nicht in der Lage, die ID3-Tags korrekt auszulesen."));
    m_view.setMousePointer(Pointer::Default);
    // The option's handler runs at once: a caption refresh that writes the file names.
    m_view.setTagOption(false);
}
