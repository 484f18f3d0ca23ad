#include <krCoreLib/system/CKRProgressTaskThread.h>

#include "KRThreadTestSupport.h"

using namespace krtest;

namespace {

// The thread only hands the observer to the task: recording the start and
// the end shows that it arrives.
class CRecordingObserver : public IKRProgressTaskObserver, public CRecords<std::wstring> {
public:
  void Start(CKRString title, int) override { Add((L"start " + title).str()); }
  void StartNextTask(CKRString, int) override {}
  void StartNextSubTask(CKRString) override {}
  void TaskNameChange(CKRString) override {}
  void SubTaskNameChange(CKRString) override {}
  void Finish() override { Add(L"finish"); }
  int IsCanceled() override { return 0; }
  void Error(CKRString) override {}
};

// Reports its start and end and waits inside Run until cancelled (at once
// once it has been cancelled).
class CTestTask : public IKRProgressTask {
public:
  void Run(IKRProgressTaskObserver* observer) override {
    ++m_Runs;
    observer->Start(L"survey", 2);
    m_Running.Open();
    m_Finished = m_Canceled.Wait();
    observer->Finish();
  }
  void Cancel() override {
    ++m_Cancels;
    m_Canceled.Open();
  }

  std::atomic<int> m_Runs{0};
  std::atomic<int> m_Cancels{0};
  std::atomic<bool> m_Finished{false};
  CGate m_Running;

private:
  CGate m_Canceled;
};

}  // namespace

TEST(CKRProgressTaskThread, RunsTheTaskAndCancelTaskEndsIt) {
  CRecordingObserver observer;
  CTestTask task;
  CKRProgressTaskThread thread(&task, &observer);
  thread.Start();
  ASSERT_TRUE(task.m_Running.Wait());
  EXPECT_EQ(thread.WaitForActivityStatus(KRTHREAD_STATUS_TASK_RUNNING, 0), 1);
  // While the task runs, commands are not read.
  unsigned long exitCode = 1;
  EXPECT_EQ(thread.Stop(exitCode, 0), 0);
  EXPECT_TRUE(thread.CancelTask());
  EXPECT_EQ(Stopped(thread), 0u);
  EXPECT_TRUE(task.m_Finished.load());
  EXPECT_EQ(observer.WaitFor(), (std::vector<std::wstring>{L"start survey", L"finish"}));
  // Started again (the task no longer waits), it runs again; Stop queues
  // "stop" behind "started" and the thread ends when the task has.
  EXPECT_EQ(Ran(thread), 0u);
  EXPECT_EQ(task.m_Runs.load(), 2);
  CKRProgressTaskThread empty(nullptr, nullptr);   // without a task it ends at once
  EXPECT_NE(Ran(empty), kNotStopped);

  CTestTask another;
  {
    CKRProgressTaskThread destroyed(&another, &observer);
    destroyed.Start();
    ASSERT_TRUE(another.m_Running.Wait());
  }
  EXPECT_EQ(another.m_Cancels.load(), 1) << "destroying the thread cancels the task";
  EXPECT_TRUE(another.m_Finished.load());
}
