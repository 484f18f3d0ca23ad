// Tools in their host: switching during delivery, refusal, and tools loaded
// from a store.
#include "KRFrameworkTestObjects.h"

#include <gtest/gtest.h>

namespace {

class CKRToolTest : public testing::Test {
protected:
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
