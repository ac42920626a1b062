#pragma once
// The engine starts its helper processes with every open descriptor inherited.
// Code that starts processes from another thread must not be held up by such a
// helper started at the same moment.

#include <gtest/gtest.h>

#include <functional>

namespace inheriting_processes {

// Runs `work` on a thread of its own while this thread keeps starting long-lived
// processes that inherit every descriptor not closed on exec. Succeeds when `work`
// ended within 20 s; the processes are ended either way.
testing::AssertionResult work_ends_beside_them(const std::function<void()>& work);

}  // namespace inheriting_processes
