#pragma once

#include <optional>
#include <system_error>

// How the listing tells the game that it could not create or write the index, while the game
// never waits for it: one connected pair of sockets per search. The listing's end sends the
// system's error number once, as decimal text; the game's end reads what has come when the
// search's wait is over. Sending never blocks and never raises SIGPIPE, also when the game has
// gone, so the listing runs on as before.
class ListingReportSender final {
public:
    // Takes over the descriptor; -1 sends nothing.
    explicit ListingReportSender(int descriptor = -1);
    ~ListingReportSender();
    ListingReportSender(ListingReportSender&& other) noexcept;
    ListingReportSender& operator=(ListingReportSender&& other) noexcept;
    ListingReportSender(const ListingReportSender&) = delete;
    ListingReportSender& operator=(const ListingReportSender&) = delete;

    void send(const std::error_code& failure) const;

    // A copy of this end that a program started now inherits (the game's descriptors are closed
    // on exec otherwise); the game closes its copy once the program has started. Sends nothing
    // when the system gives no copy.
    ListingReportSender copyForProgram() const;
    int descriptor() const;

private:
    int m_descriptor;
};

class ListingReportReceiver final {
public:
    explicit ListingReportReceiver(int descriptor = -1);
    ~ListingReportReceiver();
    ListingReportReceiver(ListingReportReceiver&& other) noexcept;
    ListingReportReceiver& operator=(ListingReportReceiver&& other) noexcept;
    ListingReportReceiver(const ListingReportReceiver&) = delete;
    ListingReportReceiver& operator=(const ListingReportReceiver&) = delete;

    // The failure the listing has reported up to now; nullopt when it has reported none (yet).
    // Never waits.
    std::optional<std::error_code> failure() const;

private:
    int m_descriptor;
};

struct ListingReportChannel {
    ListingReportSender sender;
    ListingReportReceiver receiver;
};

// Throws std::system_error when the system gives no sockets.
ListingReportChannel openListingReportChannel();
