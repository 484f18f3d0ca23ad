#include "KRPluginTestSupport.h"

using namespace KRPluginTest;
using namespace KRExamplePlugins;

namespace {

constexpr CKRGuid kMenuSocketID = CKRGuid::Literal("{AAAAAAAA-0000-4000-8000-0000000000F3}");

// An in-process plug-in whose command target the tests fill.
class CKRTestCmdPlugin : public CKRPlugin {
  KR_DECLARE_OBJECT_TYPE(CKRTestCmdPlugin, CKRObjectTypeImpl, "{AAAAAAAA-0000-4000-8000-0000000000F4}")

public:
  void* GetInterface(CKRGuid iid) override {
    if (iid == IID_IKRPluginSocketCmdRegistrant || iid == IID_IKRPluginSocketCmdListener)
      return static_cast<IKRPluginSocketCmdRegistrant*>(&m_Target);
    return CKRPlugin::GetInterface(iid);
  }
  int ShouldFilter(CKRGuid) override { return 0; }
  int ShouldRegister(CKRPluginSocket*) override { return 1; }
  CKRPluginCfg* GetConfiguration() override { return nullptr; }
  CKRPluginCmdTarget m_Target;

protected:
  CKRTestCmdPlugin() = default;
};

KR_IMPLEMENT_OBJECT_TYPE(CKRTestCmdPlugin, CKRPlugin)

// The items of a menu as "text#id", "-" for a separator.
std::vector<std::wstring> Items(HMENU menu) {
  std::vector<std::wstring> items;
  for (unsigned i = 0; i < unsigned(GetMenuItemCount(menu)); ++i)
    items.push_back(GetMenuState(menu, i, MF_BYPOSITION) == MF_SEPARATOR
                        ? L"-"
                        : GetMenuStringW(menu, i, MF_BYPOSITION).str() + L"#" + std::to_wstring(GetMenuItemID(menu, int(i))));
  return items;
}

using CKRPluginSocketTest = CKRPluginTest;

}  // namespace

// The menu lists the menu commands of the visible plug-ins, a separator
// between plug-ins; command numbers are given once, in listing order, and
// kept across rebuilds; filters hide plug-ins, and error plug-ins join no
// socket. Menus route their numbers to the plug-ins through the
// command socket; a parent menu destroyed under the socket leaves it
// harmless.
TEST_F(CKRPluginSocketTest, MenuSocketBuildsStableMenusThatRouteCommands) {
  auto* commands = NewObject<CKRPluginSocketCmd>(CKRPluginSocketCmd::GetCKRPluginSocketCmdType());
  auto* socket = NewObject<CKRPluginSocketMnu>(CKRPluginSocketMnu::GetCKRPluginSocketMnuType());
  commands->RegisterWithManager();
  socket->RegisterWithManager();
  socket->Update();  // no pop-up yet: nothing happens
  HMENU bar = CreatePopupMenu();
  socket->Attach(bar, L"&Plugins", kMenuSocketID);
  socket->Attach(bar, L"&Plugins", kMenuSocketID);  // same parent: no second pop-up
  CKRPluginManager::LoadPlugins(Wide(KR_EXAMPLE_PLUGIN_DIR));
  CKRPluginManager::LoadPlugin(Wide(BrokenModule(2)));  // an error plug-in
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  HMENU popup = socket->GetPopupMenu();
  ASSERT_EQ(GetSubMenu(bar, 0), popup);
  const std::vector<std::wstring> expected = {L"Draw &Hexagon#2345", L"Draw &Square#2346", L"-", L"&New Note#2347",
                                              L"&Clear Notes#2348"};
  EXPECT_EQ(Items(popup), expected);
  socket->ApplyFilter(kHideShapes);
  socket->Update();
  EXPECT_EQ(Items(popup), (std::vector<std::wstring>{L"&New Note#2347", L"&Clear Notes#2348"}));

  // By number (only the low 16 bits name the code); update requests carry
  // the update object; other codes are taken.
  EXPECT_EQ(commands->OnCmdMsg(2346, KR_CN_COMMAND, nullptr, nullptr), 1);
  EXPECT_EQ(commands->OnCmdMsg(2345, 0x10000u, nullptr, nullptr), 1);
  EXPECT_EQ(PluginNamed(L"Shapes")->GetConfiguration()->m_Description, L"Drew a hexagon (2 so far)");
  EXPECT_EQ(commands->OnCmdMsg(1, KR_CN_COMMAND, nullptr, nullptr), 0);
  CKRCmdUI clearState(2348);
  EXPECT_EQ(commands->OnCmdMsg(2348, KR_CN_UPDATE_COMMAND_UI, &clearState, nullptr), 1);
  EXPECT_FALSE(clearState.IsEnabled());  // no notes yet
  DestroyMenu(bar);
  socket->Update();
  commands->Release();
  socket->Release();
}

// Handlers that point at each other's targets pass a command on once and
// come back with 0: no endless loop.
TEST_F(CKRPluginSocketTest, TargetsHandlingEachOthersCommandsDoNotLoop) {
  auto* left = NewObject<CKRTestCmdPlugin>(CKRTestCmdPlugin::GetCKRTestCmdPluginType());
  auto* right = NewObject<CKRTestCmdPlugin>(CKRTestCmdPlugin::GetCKRTestCmdPluginType());
  const CKRGuid id = CKRGuid::CreateNewGUID();
  left->m_Target.AddCmd(CKRPluginCmd(id, L"L", L"", &right->m_Target, 0));
  right->m_Target.AddCmd(CKRPluginCmd(id, L"R", L"", &left->m_Target, 0));
  auto* socket = NewObject<CKRPluginSocketCmd>(CKRPluginSocketCmd::GetCKRPluginSocketCmdType());
  socket->RegisterPlugin(left);
  EXPECT_EQ(socket->OnCommand(id, L"", nullptr), 0);
  socket->Release();
  left->Release();
  right->Release();
}
