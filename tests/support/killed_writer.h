// A writer in a child process that is killed (SIGKILL) in the middle of its work, as a user's kill
// or a crash ends a program: what it had made stays behind as it was.
#pragma once

#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rumo::test {

// Runs `work` in a child; the child is killed once it calls the function it is given.
inline void killed_while_writing(const std::function<void(const std::function<void()>&)>& work) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        work([&] {
            [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
            ::pause();
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    const auto got = ::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the writer ended before it got to write";
}

}  // namespace rumo::test
