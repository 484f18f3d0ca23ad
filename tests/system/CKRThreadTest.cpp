#include <krCoreLib/system/CKRThread.h>

#include <krCoreLib/system/CKRSystem.h>

#include "KRThreadTestSupport.h"

#include <unistd.h>

using namespace krtest;

TEST(CKRThread, RunsItsHandlerAndStartsAgainAfterItEnded) {
  std::atomic<int> runs{0};
  CGate release[2];   // one per run
  CFunctionThread thread([&](CFunctionThread& self) -> unsigned long {
    const int run = ++runs;
    self.SetActivityStatus(5);
    EXPECT_TRUE(release[run - 1].Wait());
    return 10 + static_cast<unsigned long>(run);
  });
  thread.SetStackSize(1);   // below the platform minimum: raised to it
  for (unsigned long run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    thread.Start();
    EXPECT_EQ(thread.WaitForActivityStatus(5, kGenerousSteps), 1);
    // A handler that reads no commands is not stopped: at once, or in time.
    unsigned long exitCode = 1;
    EXPECT_EQ(thread.Stop(exitCode, run - 1), 0);
    EXPECT_EQ(exitCode, KRTHREAD_STILL_ACTIVE);
    release[run - 1].Open();
    EXPECT_EQ(thread.WaitForActivityStatus(KRTHREAD_STATUS_IDLE, kGenerousSteps), 1);
    EXPECT_EQ(thread.Stop(exitCode, 0), 1) << "not running: the last exit code";
    EXPECT_EQ(exitCode, 10 + run);
  }
}

TEST(CKRThread, StopEndsAReactingHandlerAndNeverWaitsOnItsOwnThread) {
  // Stop ends a handler that reacts to it.
  CFunctionThread reacting([](CFunctionThread& self) -> unsigned long {
    for (int command = KRTHREAD_CMD_NONE; command != KRTHREAD_CMD_STOP;)
      self.WaitForNotification(command, KRTHREAD_INFINITE);
    return 42;
  });
  EXPECT_EQ(Ran(reacting), 42u);

  // Stop called by the handler on its own thread queues "stop" and returns.
  std::atomic<int> ownStop{-1};
  CFunctionThread self([&](CFunctionThread& me) -> unsigned long {
    unsigned long code = 0;
    ownStop = me.Stop(code, kGenerousSteps);
    int command = KRTHREAD_CMD_NONE;
    me.WaitForNotification(command, KRTHREAD_INFINITE);
    return static_cast<unsigned long>(command);
  });
  EXPECT_EQ(Ran(self), static_cast<unsigned long>(KRTHREAD_CMD_STARTED)) << "\"started\" came first";
  EXPECT_EQ(ownStop.load(), 0);
}

TEST(CKRThread, TheProcessLockExcludesAndKillEndsAThreadAtEachKillPoint) {
  // The test thread holds the process lock throughout, so that taking it
  // waits (groups wait alike); the waiting thread's unlock first, holding
  // nothing, is ignored.
  CKRThread::OpenProcessLocking();
  CKRThread::ProcessLock();

  using Wait = std::function<void(CFunctionThread&)>;
  const std::pair<const char*, Wait> cases[] = {
      {"command wait", [](CFunctionThread& self) { IgnoreCommands(self); }},
      // A timed wait, which a cancellation could not end under the address
      // sanitizer.
      {"timed command wait", [](CFunctionThread& self) { IgnoreCommands(self, 60000); }},
      {"process lock", [](CFunctionThread&) {
         CKRThread::ProcessUnlock();
         CKRThread::ProcessLock();
       }},
      {"status wait", [](CFunctionThread& self) { self.WaitForActivityStatus(99, KRTHREAD_INFINITE); }},
      {"computing", [](CFunctionThread&) {
         for (;;)
           CKRThread::KillPoint();
       }},
  };
  std::atomic<int> unwound{0};
  struct SUnwind {
    std::atomic<int>& m_Count;
    ~SUnwind() { ++m_Count; }
  };
  unsigned long run = 0;
  for (const auto& [what, wait] : cases) {
    SCOPED_TRACE(what);
    ++run;
    CGate atKillPoint;
    CFunctionThread thread([&, wait = wait](CFunctionThread& self) -> unsigned long {
      SUnwind unwind{unwound};
      atKillPoint.Open();
      wait(self);
      return 1;
    });
    thread.Kill(5);   // not running: nothing happens
    thread.Start();
    ASSERT_TRUE(atKillPoint.Wait());
    thread.Kill(70 + run);
    EXPECT_EQ(thread.GetExitCode(), 70 + run);
    EXPECT_EQ(thread.m_KillCount.load(), 1);
    EXPECT_EQ(unwound.load(), static_cast<int>(run));
  }
  CKRThread::ProcessUnlock();
  CKRThread::CloseProcessLocking();
}

namespace {

// A thread class without a destructor of its own: the base's destructor
// deals with a thread still running. The handler takes what it needs
// before it lets the test go on to destroy the object, then reads a pipe
// (not a kill point) and waits for commands (one).
class CBareThread : public CKRThread {
public:
  CBareThread(CGate& entered, std::FILE* input) : m_Entered(entered), m_pInput(input) {
    SetUsesNotification(1);
    SetKillTimeout(1);
  }

protected:
  unsigned long ThreadHandler() override {
    std::FILE* input = m_pInput;
    m_Entered.Open();
    unsigned char byte = 0;
    CKRSystem::Read1(input, 1, &byte);
    for (int command = KRTHREAD_CMD_NONE;;)
      WaitForNotification(command, KRTHREAD_INFINITE);
  }

private:
  CGate& m_Entered;
  std::FILE* m_pInput;
};

}  // namespace

// Kill never cancels from outside: the library's input and output runs to
// its end, and a thread inside it that does not come out in time is
// reported, the process going on.
TEST(CKRThread, KillAndDestructionAreBoundedAndNeverEndTheProcess) {
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  std::FILE* input = ::fdopen(channel[0], "rb");
  ASSERT_NE(input, nullptr);
  // A thread class without a destructor of its own, reading an empty pipe.
  CGate entered;
  auto running = std::make_unique<CBareThread>(entered, input);
  running->SetSynchronicity(1, L"destroyed");
  running->Start();
  ASSERT_TRUE(entered.Wait());
  try {
    running->Kill(5);
    ADD_FAILURE() << "a thread reading an empty pipe was killed";
  } catch (CKRThreadException* exception) {
    EXPECT_EQ(exception->GetType(), KRTHREAD_ERROR_TERMINATE_FAILED);
    exception->Delete();
  }
  EXPECT_EQ(running->IsAlive(), 1);

  // Destroying it reports the kill that failed and waits for the read to
  // end, which the feeder lets happen once the wait was reported.
  CDebugRecorder recorder;
  std::thread feeder([&] {
    EXPECT_TRUE(WaitUntil([&] { return recorder.Texts().size() >= 2; }) && ::write(channel[1], "x", 1) == 1);
  });
  running.reset();
  feeder.join();
  const std::vector<std::wstring> texts = recorder.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find(L"killed"), std::wstring::npos);
  EXPECT_NE(texts[1].find(L"waiting for it to end"), std::wstring::npos);
  std::fclose(input);
  ::close(channel[1]);

  // A stream of commands: the thread always finds one queued, yet ends.
  std::atomic<long> taken{0};
  CFunctionThread flooded([&](CFunctionThread& self) -> unsigned long {
    for (int command = KRTHREAD_CMD_NONE;; ++taken)
      self.WaitForNotification(command, KRTHREAD_INFINITE);
  });
  flooded.Start();
  std::atomic<bool> flooding{true}, floodEnded{false};
  std::thread flooder([&] {
    const auto end = std::chrono::steady_clock::now() + kGenerous;
    while (flooding.load() && std::chrono::steady_clock::now() < end) {
      flooded.Pause();
      flooded.Continue();
    }
    floodEnded = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return taken.load() > 1000; }));
  flooded.Kill(9);
  EXPECT_FALSE(floodEnded.load()) << "Kill returned only when the commands stopped";
  flooding = false;
  flooder.join();
  EXPECT_EQ(flooded.GetExitCode(), 9u);
}

TEST(CKRThread, GroupMembersExcludeEachOtherAndARunEndingInsideTheLockReleasesIt) {
  CDebugRecorder recorder;
  constexpr int kRounds = 2000;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  long long shared = 0;
  auto body = [&](CFunctionThread& self) -> unsigned long {
    for (int i = 0; i < kRounds; ++i) {
      self.Lock();
      self.Lock();   // recursive
      overlapped = overlapped || inside++ != 0;
      shared = shared + 1;
      --inside;
      self.Unlock();
      self.Unlock();
    }
    return 0;
  };
  CFunctionThread first(body), second(body);
  // One member is killed holding the lock; `member` stays in the group
  // throughout, so the group lives on.
  CGate locked, memberMayEnd;
  CFunctionThread killed([&](CFunctionThread& self) -> unsigned long {
    self.Lock();
    locked.Open();
    IgnoreCommands(self);
  });
  CFunctionThread member([&](CFunctionThread&) -> unsigned long { return memberMayEnd.Wait() ? 0 : 1; });
  for (CFunctionThread* thread : {&first, &second, &killed, &member})
    thread->SetSynchronicity(1, L"counter");
  member.Start();
  first.Start();
  second.Start();
  EXPECT_NE(Stopped(first), kNotStopped);
  EXPECT_NE(Stopped(second), kNotStopped);
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(shared, 2LL * kRounds);

  killed.Start();
  ASSERT_TRUE(locked.Wait());
  killed.Kill(1);
  EXPECT_NE(Ran(first), kNotStopped);
  EXPECT_EQ(shared, 3LL * kRounds);
  memberMayEnd.Open();
  EXPECT_NE(Stopped(member), kNotStopped);
  // A thread ending inside the lock reports it, just after its run ended.
  EXPECT_TRUE(WaitUntil([&] { return recorder.Texts().size() == 1; }));
}
