#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

// How a traced child ended: killed where it was asked to be, or on its own first.
struct TracedEnd {
    bool killed = false;
    long calls = 0;  // system calls the child entered, counted as below
};

// Runs work in a child process and, from the moment work calls traceFromHere, stops it at every system call it
// enters, as a power cut could stop it anywhere: kills it with SIGKILL as it enters call number killAt (the first
// is 0), or lets it run to its end when killAt is none. With countFrom, calls are counted only from the first
// opening of a file whose path ends so. work may end the child by exec.
TracedEnd runTraced(const std::function<void()>& work, std::optional<long> killAt, const std::string& countFrom = {});
// Called by the work of runTraced in the child where its tracing begins.
void traceFromHere();

// Kill points spread over a work of the given length: every call up to `every`, then `spread` more evenly apart.
std::vector<long> killPoints(long calls, long every, long spread);

}  // namespace qb::test
