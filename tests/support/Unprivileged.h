#pragma once

#include <cstdlib>
#include <functional>
#include <iostream>

#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

// Root may read and write whatever the modes say (CI runs as root), so a test of missing rights
// runs its step as the unprivileged user "nobody" (user and group 65534), in a child process that
// switches before the step. As an ordinary user the test's own rights show the fault already.
inline constexpr uid_t kNobody = 65534;

inline bool becomeUnprivileged() {
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Runs step, with its expectations, in a child that has become unprivileged first: a death test
// that starts this test anew up to here, so that no thread of the test is copied. The child's
// failed expectations go to its error output, which the test shows, and end it with status 1.
inline void runUnprivileged(const std::function<void()>& step) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!becomeUnprivileged()) {
                std::cerr << "cannot become user " << kNobody << '\n';
                std::_Exit(2);
            }
            ::testing::TestPartResultArray results;
            {
                const ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                step();
            }
            bool failed = false;
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult& result = results.GetTestPartResult(i);
                if (result.failed()) {
                    failed = true;
                    std::cerr << (result.file_name() != nullptr ? result.file_name() : "?") << ':'
                              << result.line_number() << ": " << result.message() << '\n';
                }
            }
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
