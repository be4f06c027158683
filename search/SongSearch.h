#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "index/ListingReport.h"
#include "search/SearchView.h"

class Clock;
class EventPump;

// The song search: starts the listing program into the index, waits ten seconds with the
// searching screen while the window keeps serving events, then reads the index's first item and
// shows the search-done or the no-files screen, or, when the listing has reported by then that it
// could not create or write the index, the list-not-created screen (a cut list removed), or that
// another listing holds the index, the list-busy screen.
class SongSearch final {
public:
    // listingProgram: the tonlotto-list executable. indexFolder: where the index lies (the game's
    // current directory); the listing runs there.
    SongSearch(SearchView& view, Clock& clock, EventPump& pump,
               std::filesystem::path listingProgram, std::filesystem::path indexFolder = ".");

    // pfad: the folder to search, ending with the path separator.
    void SuchMP3s(const std::string& pfad);

private:
    static SearchView::ListLoss removeCutList(const std::filesystem::path& index,
                                              const std::error_code& failure);
    void startListing(const std::string& pfad);
    bool startListingProgram(const std::string& pfad, const ListingReportSender& report) const;
    void startListingThread(const std::string& pfad, ListingReportSender report);

    SearchView& m_view;
    Clock& m_clock;
    EventPump& m_pump;
    std::filesystem::path m_listingProgram;
    std::filesystem::path m_indexFolder;
    // The game's end of the latest search's report channel.
    ListingReportReceiver m_listingReport;
    // The listing when its program cannot be started. It is stopped (whole lines written) when
    // the search goes away, and before another search starts one.
    std::jthread m_listingThread;
};
