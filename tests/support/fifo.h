// FIFOs standing in for media files, and a guard that turns a call blocked
// on one into a failed expectation instead of a test that never ends.
#pragma once

#include <chrono>
#include <functional>
#include <string>

// Makes a FIFO at path (replacing nothing); false when it cannot be made.
bool make_fifo(const std::string& path);

// Runs call on a thread of its own and waits up to limit for it to return.
// If it has not, the FIFO's write end is opened for a moment, which releases
// a reader waiting in open(), and the call is waited for again. True when it
// returned within limit.
bool returns_within(std::chrono::milliseconds limit, const std::string& fifo,
                    const std::function<void()>& call);
