/*
 * Turns command-line arguments into text for the caller and prints nothing itself. One function
 * looks for a help or version request, the other words a complaint about leftovers; both return
 * nullopt when there is nothing to say, and they share only the usage line.
 */
#include "GameArguments.h"

#include <string_view>

#include "app/Version.h"

namespace {

constexpr std::string_view kUsage = "Aufruf: tonlotto [--help | --version]\n";

}  // namespace

namespace GameArguments {

std::optional<std::string> answer(std::span<const char* const> arguments) {
    // The first match wins, so "--version --help" answers with the version; arguments that match
    // neither are passed over.
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            return std::string(kUsage) +
                   "\n"
                   "TonLotto spielt dir die ersten Sekunden eines deiner MP3-Songs vor, und du\n"
                   "errätst, welcher es ist. Die Liste deiner Songs (TonLotto.idx) liegt im\n"
                   "Ordner, in dem das Spiel startet, aus dem Menü in ~/.local/share/tonlotto.\n"
                   "\n"
                   "  --help     zeigt diesen Text\n"
                   "  --version  zeigt die Version\n"
                   "\n"
                   "Die Optionen von Qt gelten auch, etwa -platform wayland.\n";
        }
        if (argument == "--version") {
            return "TonLotto " TONLOTTO_VERSION "\n";
        }
    }
    return std::nullopt;
}

std::optional<std::string> complaint(std::span<const char* const> leftOver) {
    if (leftOver.empty()) {
        return std::nullopt;
    }
    const std::string_view first = leftOver.front();
    // The size test comes first because front() on an empty argument is undefined. A lone "-" has
    // size 1 and so counts as an argument, "-x" as an option.
    const std::string problem = first.size() > 1 && first.front() == '-'
                                    ? "unbekannte Option „" + std::string(first) + "“"
                                    : "unerwartetes Argument „" + std::string(first) + "“";
    return "tonlotto: " + problem + "\n" + std::string(kUsage);
}

}  // namespace GameArguments
