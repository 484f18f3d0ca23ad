#include "KRPluginTestSupport.h"

#include <fstream>

using namespace KRPluginTest;
using namespace KRExamplePlugins;

KR_IMPLEMENT_OBJECT_TYPE(CKRCountingSocket, CKRPluginSocket)

namespace {

// The plug-in class type IDs of the example modules and of the broken
// test modules.
constexpr CKRGuid kShapesPluginTypeID = CKRGuid::Literal("{5A3C1E20-7B14-4F0A-9C61-2E8D4B7A1003}");
constexpr CKRGuid kNotesFieldID = CKRGuid::Literal("{5A3C1E20-7B14-4F0A-9C61-2E8D4B7A2302}");
constexpr CKRGuid kBrokenPluginTypeID = CKRGuid::Literal("{0B0B0B0B-0000-4000-8000-00000000B002}");

using CKRPluginManagerTest = CKRPluginTest;

void Copy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

// Loading a folder claims each module's types in a repository of its own
// (with their fields); releasing a plug-in takes it out of its sockets, its
// types out of the type system and its module out of memory, ending first
// an instance of the module's class that the host made and forgot (the leak
// check of the sanitizer build sees it otherwise). Loaded, released and
// loaded again in one process, whichever way the plug-ins are let go, each
// round gets fresh type objects and working plug-ins.
TEST_F(CKRPluginManagerTest, LoadReleaseAndReloadTheSameModules) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto* socket = NewObject<CKRPluginSocketCmd>(CKRPluginSocketCmd::GetCKRPluginSocketCmdType());
    socket->RegisterWithManager();
    CKRPluginManager::LoadPlugins(Wide(KR_EXAMPLE_PLUGIN_DIR));
    ASSERT_EQ(Plugins().size(), 2u);
    CKRPlugin* notes = PluginNamed(L"Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_NE(static_cast<IKRSerializable*>(notes->GetInterface(IID_IKRSerializable))->GetFieldData(kNotesFieldID), nullptr);
    EXPECT_NE(PluginNamed(L"Shapes")->GetType()->GetRepositoryID(), notes->GetType()->GetRepositoryID());
    // By ID: a target that handles the command answers for it (shapes), one
    // whose command another object handles never does (notes).
    EXPECT_EQ(socket->OnCommand(kDrawHexagon, L"", nullptr), 1);
    EXPECT_EQ(socket->OnCommand(kNewNote, L"round", nullptr), 0);
    EXPECT_EQ(notes->GetConfiguration()->m_Description, L"1 notes: round");
    if (round == 0) {
      ASSERT_NE(CKRTypeSystem::FindType(kShapesPluginTypeID)->CreateInstance(CKRGuid()), nullptr);
      CKRPluginManager::ReleasePlugin(PluginNamed(L"Shapes"));
      EXPECT_EQ(socket->GetRegisteredPlugins().GetCount(), 1);
      EXPECT_EQ(CKRTypeSystem::FindType(kShapesPluginTypeID), nullptr);
      EXPECT_FALSE(IsMapped(ExampleModule("shapes")));
      CKRPluginManager::ReleasePlugin(nullptr);
      CKRPluginManager::ReleaseAllPlugins();
      CKRPluginManager::UnregisterSocket(socket);
    } else if (round == 1) {
      CKRPluginManager::Release();
    } else {
      CKRPluginManager::UnregisterSocket(socket);  // keeps its plug-ins until they go
      EXPECT_EQ(socket->GetRegisteredPlugins().GetCount(), 2);
      CKRPluginManager::ReleaseAllPlugins();
    }
    EXPECT_EQ(socket->GetRegisteredPlugins().GetCount(), 0);
    EXPECT_EQ(socket->OnCommand(kDrawHexagon, L"", nullptr), 0);
    socket->Release();
    EXPECT_FALSE(IsMapped(ExampleModule("shapes")) || IsMapped(ExampleModule("notes")));
    EXPECT_EQ(CKRTypeSystem::FindType(kShapesPluginTypeID), nullptr);
  }
}

// One record per path (whatever its case) and per plug-in ID: another file
// whose plug-in has the same ID is discarded and its module unloaded.
TEST_F(CKRPluginManagerTest, OneRecordPerPathAndPerPluginID) {
  CKRScratchFolder scratch;
  Copy(ExampleModule("shapes"), scratch.Path("shapes.plg"));
  Copy(ExampleModule("shapes"), scratch.Path("shapes-copy.plg"));
  CKRString path = Wide(scratch.Path("shapes.plg"));
  CKRPluginManager::LoadPlugin(path);
  CKRPluginManager::LoadPlugin(path);
  CKRPluginManager::LoadPlugin(path.MakeUpper());
  CKRPluginManager::LoadPlugin(Wide(scratch.Path("shapes-copy.plg")));
  EXPECT_EQ(CKRPluginManager::GetManager()->GetRecords().size(), 1u);
  EXPECT_FALSE(IsMapped(scratch.Path("shapes-copy.plg")));
  EXPECT_EQ(CKRTypeSystem::FindType(kShapesPluginTypeID), Plugins()[0]->GetType());
}

// Every way a module can fail gives an error plug-in that names the reason,
// joins no socket, is hidden by every filter, leaves no module mapped and
// no type of the module registered. The host goes on loading: a folder
// whose new modules are tried together, some of them throwing at load,
// still loads the others.
TEST_F(CKRPluginManagerTest, BrokenModulesBecomeErrorPlugins) {
  CKRScratchFolder scratch;
  std::ofstream(scratch.Path("text.plg")) << std::string(200, 'x');  // longer than an ELF header
  std::ofstream(scratch.Path("empty.plg")).flush();
  std::filesystem::create_directory(scratch.Path("x.plg"));
  // The description, or a part of the loader's text. Whether the exception
  // of kind 6 ends the trial process or comes out of its loader depends on
  // the build: either way the module is refused.
  const std::pair<std::string, const char*> cases[] = {
      {scratch.Path("text.plg"), "invalid ELF header"},   {scratch.Path("empty.plg"), "file too short"},
      {scratch.Path("x.plg"), "Is a directory"},          {scratch.Path("missing.plg"), "No such file or directory"},
      {BrokenModule(1), "undefined symbol: GetPluginType"}, {BrokenModule(2), "Internal Plugin Error"},
      {BrokenModule(3), "Couldn't Load Plugin"},           {BrokenModule(4), "Couldn't Load Plugin"},
      {BrokenModule(5), "Couldn't Load Plugin"},           {BrokenModule(6), "the module's initialisation"},
  };
  CKRCountingSocket* socket = NewObject<CKRCountingSocket>(CKRCountingSocket::GetCKRCountingSocketType());
  socket->RegisterWithManager();
  std::size_t loaded = 0;
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    CKRPluginManager::LoadPlugin(Wide(path));
    ASSERT_EQ(Plugins().size(), ++loaded);
    CKRPluginCfg* error = Plugins().back()->GetConfiguration();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_Name, L"Plugin Error");
    EXPECT_NE(error->m_Description.ToUtf8().find(reason), std::string::npos) << error->m_Description.ToUtf8();
    EXPECT_EQ(Plugins().back()->ShouldFilter(CKRGuid()), 1);
    EXPECT_FALSE(IsMapped(path));
    EXPECT_EQ(CKRTypeSystem::FindType(kBrokenPluginTypeID), nullptr);
  }
  EXPECT_EQ(socket->GetRegisteredPlugins().GetCount(), 0);
  EXPECT_EQ(socket->m_Updates, 1);  // LoadPlugin alone never updates

  CKRScratchFolder folder;
  Copy(ExampleModule("shapes"), folder.Path("a-shapes.plg"));
  Copy(BrokenModule(6), folder.Path("b-throws.plg"));
  Copy(BrokenModule(6), folder.Path("c-throws.plg"));
  Copy(ExampleModule("notes"), folder.Path("d-notes.plg"));
  CKRPluginManager::LoadPlugins(Wide(folder.Root()));
  EXPECT_EQ(socket->GetRegisteredPlugins().GetCount(), 2);
  EXPECT_EQ(socket->m_Updates, 2);  // once, after every module
  // Folders that are missing or files load nothing.
  for (const std::string& path : {scratch.Path("missing"), scratch.Path("text.plg"), std::string()})
    CKRPluginManager::LoadPlugins(Wide(path));
  EXPECT_EQ(Plugins().size(), loaded + 4);
  CKRPluginManager::ReleaseAllPlugins();
  socket->Release();  // leaves the manager on its own
  EXPECT_FALSE(CKRPluginManager::GetSocketIterator().Next(1));
}

// A plug-in that refuses to end keeps its module loaded: its object must
// not outlive its code.
TEST_F(CKRPluginManagerTest, PluginThatRefusesToEndKeepsItsModule) {
  CKRPluginManager::LoadPlugin(Wide(BrokenModule(7)));
  ASSERT_EQ(Plugins().size(), 1u);
  CKRPlugin* stubborn = Plugins()[0];
  CKRPluginManager::ReleasePlugin(stubborn);
  EXPECT_TRUE(Plugins().empty());
  EXPECT_TRUE(IsMapped(BrokenModule(7)));
  EXPECT_EQ(stubborn->Release(), 1);  // it gives in the second time
}

TEST_F(CKRPluginManagerTest, CommandNumbersStartAfreshAfterRelease) {
  CKRPluginCmd first, second;
  CKRPluginManager::SetNextCmdID(100);
  CKRPluginManager::RegisterCmd(&first);
  CKRPluginManager::RegisterCmd(nullptr);
  CKRPluginManager::Release();
  CKRPluginManager::RegisterCmd(&second);
  EXPECT_EQ(first.m_CmdID, 100u);
  EXPECT_EQ(second.m_CmdID, CKRPluginManager::FirstCmdID);
}
