#include "SongSearch.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "SearchView.h"

#include "core/PathText.h"
#include "core/TimedWait.h"
#include "index/FirstItem.h"
#include "index/IndexListing.h"
#include "index/IndexLock.h"
#include "index/ListingArguments.h"
#include "index/ListingReport.h"
#include "index/ReadableName.h"
#include "index/SongIndex.h"
#include "index/SystemErrorText.h"

namespace {

constexpr double kWaitSeconds = 10.0;

// The text that Qt turns back into exactly these bytes when it hands it to the system, if there
// is one (on this platform Qt passes names and arguments as UTF-8).
std::optional<QString> losslessText(const std::string& bytes) {
    if (!isValidUtf8(bytes)) {
        return std::nullopt;
    }
    return QString::fromStdString(bytes);
}

}  // namespace

SongSearch::SongSearch(SearchView& view, Clock& clock, EventPump& pump,
                       std::filesystem::path listingProgram, std::filesystem::path indexFolder)
    : m_view(view),
      m_clock(clock),
      m_pump(pump),
      m_listingProgram(std::move(listingProgram)),
      m_indexFolder(std::move(indexFolder)) {}

void SongSearch::SuchMP3s(const std::string& pfad) {
    m_view.setMousePointer(Pointer::Hourglass);
    m_view.showSearchingScreen(fullPathText(m_indexFolder / SongIndex::kFileName));
    startListing(pfad);
    // A reading exactly at the end does not end the wait.
    timedWait(m_clock, m_pump, kWaitSeconds, WaitEnd::PastLength);
    m_view.enableCmdRechts();
    const std::string firstItem = readFirstItem(m_indexFolder);
    const std::filesystem::path index = m_indexFolder / SongIndex::kFileName;
    if (const std::optional<std::error_code> failure = m_listingReport.failure()) {
        if (*failure == std::errc::device_or_resource_busy) {
            m_view.showListBusyScreen(fullPathText(index));
        } else {
            m_view.showListNotCreatedScreen(fullPathText(index),
                                            QString::fromStdString(systemErrorText(*failure)),
                                            removeCutList(index, *failure));
        }
    } else if (firstItem.empty() || firstItem.front() == '(') {
        m_view.showNoFilesScreen();
    } else {
        m_view.showSearchDoneScreen();
    }
    m_view.setMousePointer(Pointer::Default);
}

SearchView::ListLoss SongSearch::removeCutList(const std::filesystem::path& index,
                                               const std::error_code& failure) {
    // Only a write that failed midway leaves a cut list; a failure to create or open the index
    // leaves whatever was there (an older list that the game may not rewrite) untouched.
    const bool failedWhileWriting = failure == std::errc::no_space_on_device ||
                                    failure == std::errc::file_too_large ||
                                    failure == std::errc::io_error || failure.value() == EDQUOT;
    std::error_code error;
    if (!failedWhileWriting || !std::filesystem::is_regular_file(index, error)) {
        return SearchView::ListLoss::NotCreated;
    }
    // The listing left whole lines, but not all of them: the next click must not play from them.
    // A listing that holds the index again (another game's) is left to write it.
    if (!IndexLock::isClaimed(index)) {
        std::filesystem::remove(index, error);
    }
    return SearchView::ListLoss::Cut;
}

void SongSearch::startListing(const std::string& pfad) {
    // A failing start is skipped: the search goes on, and an index that never appears leads to
    // the no-files screen.
    try {
        // Without a channel the listing still runs; only its failure goes unseen.
        ListingReportChannel report;
        try {
            report = openListingReportChannel();
        } catch (const std::exception& failure) {
            std::cerr << "tonlotto: " << failure.what() << '\n';
        }
        m_listingReport = std::move(report.receiver);
        if (!startListingProgram(pfad, report.sender)) {
            startListingThread(pfad, std::move(report.sender));
        }
    } catch (const std::exception& failure) {
        std::cerr << "tonlotto: the song search could not start the listing: " << failure.what()
                  << '\n';
    }
}

bool SongSearch::startListingProgram(const std::string& pfad,
                                     const ListingReportSender& report) const {
    const auto program = losslessText(m_listingProgram.string());
    const auto workingDirectory = losslessText(m_indexFolder.string());
    if (!program || !workingDirectory) {
        return false;
    }
    const ListingReportSender reportForProgram = report.copyForProgram();
    QStringList arguments;
    if (reportForProgram.descriptor() >= 0) {
        arguments << QString::fromLatin1(ListingArguments::kReportOption)
                  << QString::number(reportForProgram.descriptor());
    }
    if (const auto folder = losslessText(pfad)) {
        arguments << QString::fromLatin1(ListingArguments::kEndOfOptions) << *folder;
    } else {
        arguments << QString::fromLatin1(ListingArguments::kHexOption)
                  << QString::fromLatin1(ListingArguments::toHex(pfad));
    }
    QProcess listing;
    listing.setProgram(*program);
    listing.setArguments(arguments);
    listing.setWorkingDirectory(*workingDirectory);
    listing.setStandardInputFile(QProcess::nullDevice());
    // Detached: the listing runs on when the game ends, and nobody waits for it.
    return listing.startDetached();
}

void SongSearch::startListingThread(const std::string& pfad, ListingReportSender report) {
    // Two listings must never write the one file at once.
    m_listingThread.request_stop();
    if (m_listingThread.joinable()) {
        m_listingThread.join();
    }
    m_listingThread = std::jthread([folder = std::filesystem::path(pfad),
                                    index = m_indexFolder / SongIndex::kFileName,
                                    report = std::move(report)](std::stop_token stop) {
        if (const std::error_code failure =
                writeIndexListing(folder, index, std::cerr, std::move(stop))) {
            report.send(failure);
        }
    });
}
