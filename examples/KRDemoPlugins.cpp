// Plug-ins: the plug-in folder is loaded, the plug-ins are listed by their
// configuration's name, a menu socket builds the plug-in menu and a command
// socket carries a menu command to its plug-in.
#include "KRDemo.h"

#include "plugins/KRExamplePlugins.h"

namespace {

constexpr CKRGuid kDemoRepository = CKRGuid::Literal("{7E1D5C3B-9A08-4F6E-8D2C-4B0A1F3E5D70}");
constexpr CKRGuid kDemoMenuSocket = CKRGuid::Literal("{7E1D5C3B-9A08-4F6E-8D2C-4B0A1F3E5D71}");

// Walks the menu by position: a separator prints a dashed line, a popup prints its label followed
// by ">" and recurses with the indent widened by four spaces, and any other item prints its label
// padded to 16 columns with its command ID.
void PrintMenu(HMENU menu, const wchar_t* indent) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const unsigned state = GetMenuState(menu, static_cast<unsigned>(i), MF_BYPOSITION);
    if (state == MF_SEPARATOR) {
      Print(CKRString::Formatted(L"%s-----\n", indent));
    } else if ((state & MF_POPUP) != 0) {
      Print(CKRString::Formatted(L"%s%s >\n", indent, GetMenuStringW(menu, i, MF_BYPOSITION).GetString()));
      // The widened indent is a temporary that lives to the end of the full expression, so its
      // text stays valid until the recursive call returns.
      PrintMenu(GetSubMenu(menu, i), (CKRString(indent) + L"    ").GetString());
    } else {
      Print(CKRString::Formatted(L"%s%-16s (command %u)\n", indent, GetMenuStringW(menu, i, MF_BYPOSITION).GetString(),
                                 GetMenuItemID(menu, i)));
    }
  }
}

}  // namespace

void KRDemoPlugins() {
  // The host claims its own types before it loads plug-ins.
  CKRTypeSystem::Initialize(kDemoRepository);
  auto* commands = dynamic_cast<CKRPluginSocketCmd*>(
      CKRPluginSocketCmd::GetCKRPluginSocketCmdType()->CreateInstance(CKRGuid()));
  auto* menu = dynamic_cast<CKRPluginSocketMnu*>(
      CKRPluginSocketMnu::GetCKRPluginSocketMnuType()->CreateInstance(CKRGuid()));
  // Both sockets are registered, and the menu socket is attached to the bar, before any plug-in is
  // loaded.
  commands->RegisterWithManager();
  menu->RegisterWithManager();
  HMENU menuBar = CreatePopupMenu();
  menu->Attach(menuBar, L"&Plugins", kDemoMenuSocket);

  const CKRString folder = CKRString::FromUtf8(KR_DEMO_PLUGIN_DIR);
  Print(CKRString::Formatted(L"1. LoadPlugins(\"%s\") finds these plug-ins; the demo also asks for\n"
                             L"   \"missing.plg\", which does not exist, to show that a failed load is\n"
                             L"   listed as an error plug-in (expected):\n",
                             folder.GetString()));
  CKRPluginManager::LoadPlugins(folder);
  CKRPluginManager::LoadPlugin(folder + L"/missing.plg");  // a failed load is listed too
  auto plugins = CKRPluginManager::GetPluginIterator();
  // Next(1) begins a walk and Next(0) continues it until it returns null; step 3 walks the same
  // iterator again, starting with Next(1).
  for (CKRPlugin* plugin = plugins.Next(1); plugin != nullptr; plugin = plugins.Next(0)) {
    CKRPluginCfg* config = plugin->GetConfiguration();
    Print(CKRString::Formatted(L"   %-12s %s\n", config->m_Name.GetString(), config->m_Description.GetString()));
  }

  Print(L"\n2. The plug-in menu built by the menu socket (error plug-ins never show):\n");
  PrintMenu(menuBar, L"   ");

  Print(L"\n3. The user picks the first command: the command socket routes it.\n");
  HMENU popup = menu->GetPopupMenu();
  // The picked command is the ID of the popup's first item; OnCmdMsg's result tells whether it was
  // handled and is printed below for the Shapes plug-in.
  const unsigned picked = GetMenuItemID(popup, 0);
  const int handled = commands->OnCmdMsg(picked, KR_CN_COMMAND, nullptr, nullptr);
  for (CKRPlugin* plugin = plugins.Next(1); plugin != nullptr; plugin = plugins.Next(0))
    if (plugin->GetConfiguration()->m_PluginID == KRExamplePlugins::kShapesPluginID)
      Print(CKRString::Formatted(L"   command %u handled: %d; the Shapes plug-in says \"%s\"\n", picked, handled,
                                 plugin->GetConfiguration()->m_Description.GetString()));
  // The last popup item's ID goes into a CKRCmdUI, which the update-UI message lets the owning
  // plug-in mark enabled or disabled; the next lines read that state back and look the item's
  // label up by the same ID.
  CKRCmdUI state(GetMenuItemID(popup, GetMenuItemCount(popup) - 1));
  commands->OnCmdMsg(state.m_nID, KR_CN_UPDATE_COMMAND_UI, &state, nullptr);
  Print(CKRString::Formatted(L"   \"%s\" is %s\n", GetMenuStringW(popup, state.m_nID, MF_BYCOMMAND).GetString(),
                             state.IsEnabled() ? L"enabled" : L"disabled (nothing to clear)"));

  // Shutdown: sockets and plug-ins go, the modules are unloaded with their
  // types.
  CKRPluginManager::Release();
  commands->Release();
  menu->Release();
  DestroyMenu(menuBar);
  // The host's repository is released last, once the plug-ins and both sockets are gone.
  CKRTypeSystem::ReleaseRepository(kDemoRepository);
  Print(L"\n4. Released: plug-ins, their modules and the types they brought are gone.\n");
}
