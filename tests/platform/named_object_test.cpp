/*
 * Tests that a named event or mutex exists exactly while some live holder keeps it, that the two
 * kinds have separate names, that it goes when its holding process is killed, and that names able
 * to leave the folder are refused. Each test gets a fresh runtime folder through the fixture.
 */
#include "platform/named_object.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

using platform::NamedObject;
using platform::NamedObjectKind;
using testing_support::ScopedEnv;
using testing_support::TempDir;

class NamedObjectTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Points XDG_RUNTIME_DIR at this test's own folder, so objects left by other tests or programs
  // stay unseen; dir must stay declared first, since env reads dir.path() and members start in
  // declaration order.
  ScopedEnv env{"XDG_RUNTIME_DIR", dir.path().string()};
};

TEST_F(NamedObjectTest, ExistsExactlyWhileHeld) {
  EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Event, "LumivarShutdownEvent"));
  {
    auto event = NamedObject::Create(NamedObjectKind::Event, "LumivarShutdownEvent");
    ASSERT_TRUE(event);
    EXPECT_TRUE(NamedObject::Exists(NamedObjectKind::Event, "LumivarShutdownEvent"));
    // Events and mutexes have separate names.
    EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Mutex, "LumivarShutdownEvent"));
    EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Event, "NetworkQuorbitShutdownEvent"));
  }
  EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Event, "LumivarShutdownEvent"));
}

TEST_F(NamedObjectTest, SeveralHoldersKeepItAlive) {
  auto first = NamedObject::Create(NamedObjectKind::Mutex, "ZLV_Server_Running");
  auto second = NamedObject::Create(NamedObjectKind::Mutex, "ZLV_Server_Running");
  ASSERT_TRUE(first && second);
  first.reset();
  EXPECT_TRUE(NamedObject::Exists(NamedObjectKind::Mutex, "ZLV_Server_Running"));
  // moved is still alive at the next check, so the move must carry the hold that second gave up.
  NamedObject moved = std::move(*second);
  second.reset();
  EXPECT_TRUE(NamedObject::Exists(NamedObjectKind::Mutex, "ZLV_Server_Running"));
}

TEST_F(NamedObjectTest, VanishesWhenItsProcessDies) {
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto event = NamedObject::Create(NamedObjectKind::Event, "LumivarShutdownEvent");
    // The child reports through the pipe, so the parent checks only once the event is really held.
    char ready = event ? 'y' : 'n';
    (void)!::write(toParent[1], &ready, 1);
    ::pause();  // killed by the parent while holding the event
    ::_exit(0);
  }
  char ready = 0;
  ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  EXPECT_TRUE(NamedObject::Exists(NamedObjectKind::Event, "LumivarShutdownEvent"));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Event, "LumivarShutdownEvent"));
  ::close(toParent[0]);
  ::close(toParent[1]);
}

TEST_F(NamedObjectTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // Covers the empty name, parent and sub paths, a leading dot and a space.
  for (const char* name : {"", "../escape", "a/b", ".hidden", "with space"}) {
    EXPECT_FALSE(NamedObject::Create(NamedObjectKind::Event, name)) << name;
    EXPECT_FALSE(NamedObject::Exists(NamedObjectKind::Event, name)) << name;
  }
}

}  // namespace
