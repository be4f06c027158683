/*
 * Writes one tone clip per case with the given tags, loads each into the same player and compares
 * what tagText makes of it. Nothing is played: setting the file name is enough for the tags to be
 * read.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "player/MediaPlayer.h"
#include "quiz/TagText.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/TempFolder.h"

namespace {

struct TagTextCase {
    const char* name;
    // Left as {} for a clip without tags, which must give the same empty text as tags whose fields
    // are empty.
    TagContent tags;
    const char* text;
};

TEST(TagTextTest, AuthorDashTitleOrWhicheverIsThere) {
    const TempFolder folder;
    MediaPlayer id3(std::make_unique<CaptureOutput>());
    // One player for all the clips, as the game keeps id3: nothing of one clip may stay.
    for (const TagTextCase& c : {
             // The " - " stands only between two filled fields; a single one appears without it.
             TagTextCase{"both",
                         {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2},
                         "Die Ärzte - Schrei nach Liebe"},
             TagTextCase{"title only", {"", "Nur der Titel", TagKind::Id3v2}, "Nur der Titel"},
             TagTextCase{"author only", {"Nur der Autor", "", TagKind::Id3v1}, "Nur der Autor"},
             TagTextCase{"both empty", {"", "", TagKind::Id3v2}, ""},
             TagTextCase{"no tags", {}, ""},
             TagTextCase{"markup stays text",
                         {"<b>Fett</b> & Co", "<i>Kursiv</i>", TagKind::Ape},
                         "<b>Fett</b> & Co - <i>Kursiv</i>"},
             // An override in the author turns neither it nor the title around.
             TagTextCase{"direction controls",
                         {"\u202Eabc", "x\u2066y\u200F", TagKind::Id3v2},
                         "\uFFFDabc - x\uFFFDy\uFFFD"},
         }) {
        // The case name becomes the file name, so each clip has its own path.
        id3.setFileName(makeToneMp3(folder.path(), std::string(c.name) + ".mp3", {}, c.tags));
        EXPECT_EQ(tagText(id3), QString::fromUtf8(c.text)) << c.name;
    }
}

}  // namespace
