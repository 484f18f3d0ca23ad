#include <krCoreLib/core/CKRDebugOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using Texts = std::vector<std::wstring>;

struct SRecorder {
  Texts texts;
  // Handlers currently running; the channel promises one text at a time.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
};

void Record(const wchar_t* text, void* context) {
  auto* recorder = static_cast<SRecorder*>(context);
  if (recorder->inside.fetch_add(1) != 0)
    recorder->overlapped = true;
  recorder->texts.emplace_back(text);
  recorder->inside.fetch_sub(1);
}

}  // namespace

// SetHandler answers the previous handler; null text is ignored. Concurrent
// writers' texts arrive whole, one at a time, formatted in the library's
// dialect.
TEST(CKRDebugOutput, HandlersReceiveWholeTextsOneAtATime) {
  EXPECT_FALSE(CKRDebugOutput::IsEnabled());  // no test leaves a handler installed
  SRecorder recorder;
  EXPECT_EQ(CKRDebugOutput::SetHandler(&Record, &recorder), nullptr);
  CKRDebugOutput::Write(nullptr);
  constexpr int kThreads = 4, kTexts = 500;
  std::latch start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&start, t] {
        start.arrive_and_wait();
        for (int i = 0; i < kTexts; ++i)
          CKRDebugOutput::Printf(L"thread %d text %hs %I64d", t, "\xC2\xB5", std::int64_t(i) << 40);
      });
  }
  EXPECT_EQ(CKRDebugOutput::SetHandler(nullptr), &Record);
  EXPECT_FALSE(recorder.overlapped.load()) << "the handler ran for two texts at once";
  Texts expected;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kTexts; ++i)
      expected.push_back(L"thread " + std::to_wstring(t) + L" text \u00B5 " + std::to_wstring(std::int64_t(i) << 40));
  std::sort(expected.begin(), expected.end());
  std::sort(recorder.texts.begin(), recorder.texts.end());
  EXPECT_EQ(recorder.texts, expected);
}
