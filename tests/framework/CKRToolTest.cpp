// Tools in their host: dispatch by kind, switching during delivery,
// refusal, and tools loaded from a store.
#include "KRFrameworkTestObjects.h"

#include <gtest/gtest.h>

namespace {

class CKRToolTest : public testing::Test {
protected:
  // Tools get their observers when the type system is up.
  void SetUp() override { CKRTypeSystem::Initialize(kFrameworkTestRepository); }

  // A tool in the host's table, logging under `name`.
  CKRTestTool* AddTool(const char* name, CKRTestTool* tool = nullptr) {
    if (tool == nullptr)
      tool = NewObject<CKRTestTool>(CKRTestTool::GetCKRTestToolType());
    tool->m_Name = name;
    tool->m_pLog = &m_Log;
    EXPECT_GE(m_Host.AddTool(tool), 0);
    return tool;
  }
  void Leave() {
    auto* event = NewObject<CKRToolEvent>(CKRToolEvent::GetCKRToolEventType());
    event->m_Kind = CKRToolEvent::KIND_MOUSE_LEAVE;
    m_Host.RaiseEvent(event);
  }

  Log m_Log;  // outlives the host, whose tools log when it closes
  CKRMDIChildWnd m_Host{L"host"};
};

}  // namespace

// Each kind reaches its own handler with the event's values (the world
// point gains w = 1); unknown kinds, focus changes and plain observations
// reach no handler of another kind.
TEST_F(CKRToolTest, DispatchesEachKindToItsHandler) {
  AddTool("t");
  ASSERT_EQ(m_Host.SetActiveTool(0), 1);
  const std::pair<int, const char*> cases[] = {
      {CKRToolEvent::KIND_MOUSE_DOWN, "t:down 7 9 -10 1.5 2.5 3.5 1"}, {CKRToolEvent::KIND_MOUSE_MOVE, "t:move 7"},
      {CKRToolEvent::KIND_MOUSE_UP, "t:up 7"},          {CKRToolEvent::KIND_KEY_DOWN, "t:keydown 7 8"},
      {CKRToolEvent::KIND_KEY_UP, "t:keyup 7 8"},       {CKRToolEvent::KIND_PAINT, "t:paint empty 1"},
      {CKRToolEvent::KIND_MOUSE_WHEEL, "t:wheel -120"}, {CKRToolEvent::KIND_MOUSE_LEAVE, "t:leave"},
      {CKRToolEvent::KIND_IGNORED, nullptr},            {9, nullptr},
      {-1, nullptr},
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(kind);
    auto* event = NewObject<CKRToolEvent>(CKRToolEvent::GetCKRToolEventType());
    event->m_Kind = kind;
    event->m_FirstParameter = 7;
    event->m_SecondParameter = 8;
    event->m_PositionX = 9;
    event->m_PositionY = -10;
    event->m_WheelDelta = -120;
    event->m_WorldX = 1.5;
    event->m_WorldY = 2.5;
    event->m_WorldZ = 3.5;
    m_Log.clear();
    m_Host.RaiseEvent(event);
    EXPECT_EQ(m_Log, expected != nullptr ? Log{expected} : Log{});
  }
  m_Log.clear();
  CKRWnd other(L"other");
  auto* focus = NewObject<CKRFocusEvent>(CKRFocusEvent::GetCKRFocusEventType());
  focus->m_Gained = true;
  focus->m_pWindow = &other;
  m_Host.RaiseEvent(focus);
  m_Host.RaiseEvent(NewObject<CKRFocusEvent>(CKRFocusEvent::GetCKRFocusEventType()));
  m_Host.RaiseEvent(NewObject<CKRObservation>(CKRObservation::GetCKRObservationType()));
  EXPECT_EQ(m_Log, (Log{"t:focus+ other", "t:focus-"}));
}

// A switch made while an event is delivered takes effect when the pass
// ends: an event raised inside it still reaches the tool that was active.
// A tool that refuses is told it is off again and the default takes over;
// when the default refuses too, no tool is active. A loaded tool (its
// observer made anew) works as the default.
TEST_F(CKRToolTest, SwitchingRefusalAndFallBack) {
  CKRFrameworkStore store;
  auto* stored = NewObject<CKRTestTool>(CKRTestTool::GetCKRTestToolType());
  ASSERT_EQ(store.Save(stored), 1);
  auto* loaded = store.Load<CKRTestTool>(stored->GetInstanceID(), CKRTestTool::TypeID);
  stored->Release();
  ASSERT_TRUE(loaded != nullptr && loaded->GetObserver() != nullptr);
  CKRTestTool* first = AddTool("t0", loaded);
  CKRTestTool* second = AddTool("t1");
  AddTool("t2")->m_Refuse = 1;
  EXPECT_EQ(m_Host.AddTool(first), -1);
  EXPECT_EQ(m_Host.AddTool(nullptr), -1);
  ASSERT_EQ(m_Host.SetActiveTool(1), 1);
  EXPECT_EQ(m_Host.SetActiveTool(3), 0);
  second->m_Hook = [&] {
    if (m_Log.back() == "t1:leave") {
      second->m_Hook = nullptr;
      EXPECT_EQ(m_Host.SetActiveTool(2), 1);
      Leave();
    }
  };
  Leave();
  Leave();
  EXPECT_EQ(m_Log, (Log{"t1:on", "t1:leave", "t1:off", "t2:on", "t2:off", "t0:on", "t1:leave", "t0:leave"}));
  first->m_Refuse = 1;
  EXPECT_EQ(m_Host.SetActiveTool(2), 0);
  EXPECT_EQ(m_Host.GetActiveToolID(), -1);
  m_Log.clear();
  Leave();
  EXPECT_EQ(m_Log, (Log{}));
}
