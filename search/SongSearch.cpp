#include "SongSearch.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include "app/Clock.h"
#include "app/EventPump.h"
#include "app/FrmMain.h"
#include "app/PathText.h"
#include "index/FirstItem.h"
#include "index/IndexListing.h"
#include "index/ListingArguments.h"
#include "index/ListingReport.h"
#include "index/SongIndex.h"
#include "index/SystemErrorText.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr double kWaitSeconds = 10.0;

// The text that Qt turns back into exactly these bytes when it hands it to the system, if there
// is one (on this platform Qt passes names and arguments as UTF-8).
std::optional<QString> losslessText(const std::string& bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text = QString::fromUtf8(raw);
    if (text.toUtf8() != raw) {
        return std::nullopt;
    }
    return text;
}

// The index's absolute path, as the searching screen names it to the player; a current folder
// that has gone leaves the path as it is.
QString indexFileText(const std::filesystem::path& indexFolder) {
    const std::filesystem::path file = indexFolder / SongIndex::kFileName;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    const std::string shown = (error ? file : absolute.lexically_normal()).string();
    return QFile::decodeName(QByteArray::fromStdString(shown));
}

}  // namespace

SongSearch::SongSearch(FrmMain& form, Clock& clock, EventPump& pump,
                       std::filesystem::path listingProgram, std::filesystem::path indexFolder)
    : m_form(form),
      m_clock(clock),
      m_pump(pump),
      m_listingProgram(std::move(listingProgram)),
      m_indexFolder(std::move(indexFolder)) {}

void SongSearch::SuchMP3s(const std::string& Pfad) {
    m_form.setMousePointer(Pointer::Hourglass);
    m_form.showSearchingScreen(indexFileText(m_indexFolder));
    startListing(Pfad);
    waitTenSeconds();
    m_form.cmdRechts()->setEnabled(true);
    const std::string firstItem = readFirstItem(m_indexFolder);
    if (const std::optional<std::error_code> failure = m_listingReport.failure()) {
        m_form.showListNotCreatedScreen(fullPathText(m_indexFolder / SongIndex::kFileName),
                                        QString::fromStdString(systemErrorText(*failure)));
    } else if (firstItem.empty() || firstItem.front() == '(') {
        m_form.showNoFilesScreen();
    } else {
        m_form.showSearchDoneScreen();
    }
    m_form.setMousePointer(Pointer::Default);
}

void SongSearch::startListing(const std::string& Pfad) {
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
        if (!startListingProgram(Pfad, report.sender)) {
            startListingThread(Pfad, std::move(report.sender));
        }
    } catch (const std::exception& failure) {
        std::cerr << "tonlotto: the song search could not start the listing: " << failure.what()
                  << '\n';
    }
}

bool SongSearch::startListingProgram(const std::string& Pfad,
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
    if (const auto folder = losslessText(Pfad)) {
        arguments << QString::fromLatin1(ListingArguments::kEndOfOptions) << *folder;
    } else {
        arguments << QString::fromLatin1(ListingArguments::kHexOption)
                  << QString::fromLatin1(ListingArguments::toHex(Pfad));
    }
    QProcess listing;
    listing.setProgram(*program);
    listing.setArguments(arguments);
    listing.setWorkingDirectory(*workingDirectory);
    listing.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    listing.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* start) { start->flags |= CREATE_NO_WINDOW; });
#endif
    // Detached: the listing runs on when the game ends, and nobody waits for it.
    return listing.startDetached();
}

void SongSearch::startListingThread(const std::string& Pfad, ListingReportSender report) {
    // Two listings must never write the one file at once.
    m_listingThread.request_stop();
    if (m_listingThread.joinable()) {
        m_listingThread.join();
    }
    m_listingThread = std::jthread([folder = std::filesystem::path(Pfad),
                                    index = m_indexFolder / SongIndex::kFileName,
                                    report = std::move(report)](std::stop_token stop) {
        if (const std::error_code failure =
                writeIndexListing(folder, index, std::cerr, std::move(stop))) {
            report.send(failure);
        }
    });
}

void SongSearch::waitTenSeconds() {
    const double start = m_clock.seconds();
    double now = start;
    do {
        m_pump.serveOnce(kWaitSeconds - (now - start));
        now = m_clock.seconds();
    } while (now - start <= kWaitSeconds);
}
