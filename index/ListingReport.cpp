/*
 * Carries an error number as text over a pair of connected sockets. openListingReportChannel makes
 * the pair, and each end owns its descriptor: moving hands it on, destruction closes it, and -1
 * stands for none. send writes the number and a line feed, and failure looks at what has arrived
 * without taking it out.
 */
#include "index/ListingReport.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        // Marks it as closed, so that the number is not closed again after the system has reused
        // it.
        descriptor = -1;
    }
}

}  // namespace

ListingReportSender::ListingReportSender(int descriptor) : m_descriptor(descriptor) {}

ListingReportSender::~ListingReportSender() {
    closeDescriptor(m_descriptor);
}

ListingReportSender::ListingReportSender(ListingReportSender&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

ListingReportSender& ListingReportSender::operator=(ListingReportSender&& other) noexcept {
    // Moving an end onto itself would otherwise close the very descriptor it is to keep.
    if (this != &other) {
        closeDescriptor(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

void ListingReportSender::send(const std::error_code& failure) const {
    if (m_descriptor < 0) {
        return;
    }
    // Only the value travels, not its category; 28 goes out as "28\n".
    const std::string text = std::to_string(failure.value()) + '\n';
    // A game that has gone reads nothing any more; the listing goes on regardless.
    ::send(m_descriptor, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

ListingReportSender ListingReportSender::copyForProgram() const {
    // A duplicate does not inherit the close-on-exec flag.
    return ListingReportSender(m_descriptor < 0 ? -1 : ::dup(m_descriptor));
}

int ListingReportSender::descriptor() const {
    // Only lent: this object still closes it.
    return m_descriptor;
}

ListingReportReceiver::ListingReportReceiver(int descriptor) : m_descriptor(descriptor) {}

ListingReportReceiver::~ListingReportReceiver() {
    closeDescriptor(m_descriptor);
}

ListingReportReceiver::ListingReportReceiver(ListingReportReceiver&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

ListingReportReceiver& ListingReportReceiver::operator=(ListingReportReceiver&& other) noexcept {
    if (this != &other) {
        closeDescriptor(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

std::optional<std::error_code> ListingReportReceiver::failure() const {
    if (m_descriptor < 0) {
        return std::nullopt;
    }
    char text[32];
    // Because the bytes are only peeked at, a later call gives the same answer.
    const ssize_t received = ::recv(m_descriptor, text, sizeof text, MSG_DONTWAIT | MSG_PEEK);
    if (received <= 0) {
        return std::nullopt;  // nothing yet, or the listing has ended without a failure
    }
    int value = 0;
    // The line feed ends the number, so the text needs no terminating zero. Text without a
    // positive number still means that something was reported, so it counts as a general
    // input/output error.
    if (std::from_chars(text, text + received, value).ec != std::errc() || value <= 0) {
        return std::make_error_code(std::errc::io_error);
    }
    return std::error_code(value, std::generic_category());
}

ListingReportChannel openListingReportChannel() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "no report channel");
    }
    // Each descriptor gets its owner at once; both are closed on exec.
    return {ListingReportSender(ends[0]), ListingReportReceiver(ends[1])};
}
