#include <cerrno>
#include <future>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "index/SystemErrorText.h"

namespace {

// The reasons a player meets with files read in German; any other keeps the system's own text
// rather than none.
TEST(SystemErrorTextTest, GermanForFileReasonsTheSystemsTextOtherwise) {
    struct Case {
        std::error_code error;
        std::string text;
    };
    for (const Case& c : {
             Case{{EACCES, std::generic_category()}, "Keine Berechtigung"},
             Case{{EISDIR, std::system_category()}, "Ist ein Verzeichnis"},
             Case{std::make_error_code(std::errc::no_space_on_device),
                  "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
             Case{{EHOSTDOWN, std::generic_category()}, std::generic_category().message(EHOSTDOWN)},
             Case{std::make_error_code(std::future_errc::broken_promise),
                  std::make_error_code(std::future_errc::broken_promise).message()},
         }) {
        EXPECT_EQ(systemErrorText(c.error), c.text) << c.error.message();
    }
}

}  // namespace
