// The sandbox's trial run starts on a thread of its own, beside the engine.
#include "shell/gtk/engine/sandbox.h"

#include <gtest/gtest.h>

#include "inheriting_processes.h"

namespace {

TEST(SandboxCheck, EndsWhileTheEngineStartsItsHelpers) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(inheriting_processes::work_ends_beside_them([] { shell::gtk::SandboxCheck{}.wait(); }))
        << "round " << round;
  }
}

}  // namespace
