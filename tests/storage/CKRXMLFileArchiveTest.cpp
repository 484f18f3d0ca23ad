// The XML file archive: opening and closing, the file dialogs through the
// file-chooser hook, round trips of linked objects (a ring of 30,000 on a
// default stack, derived classes), hostile files, and saves that fail (a
// read-only folder, a failing write, a value XML cannot hold) without
// touching the old file.
#include <krCoreLib/platform/KRFileChooser.h>
#include <krCoreLib/storage/xml/CKRXMLFileTypeManifest.h>

#include "KRXMLTestSupport.h"

#include <climits>
#include <csignal>
#include <functional>
#include <thread>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KRTestFields;

namespace {

class CKRXMLFileArchiveTest : public CKRStorageTest {
protected:
  void TearDown() override { SKRFileChooser::SetChooser(nullptr); }
};

// A chooser that answers with `path` (empty: cancel) and counts requests.
struct SKRChooserScript {
  std::wstring m_Path;
  int m_Requests = 0;
  static bool Answer(const SKRFileChooserRequest&, std::wstring& path, void* context) {
    auto* script = static_cast<SKRChooserScript*>(context);
    ++script->m_Requests;
    path = script->m_Path;
    return !path.empty();
  }
};

}  // namespace

// Open and Close pair up: a refused or a second Open changes nothing until
// Close, Save only confirms write access, Close of an archive opened for
// reading never writes. The dialogs come only without a file name: the
// chooser's answer is used, and a cancel leaves the archive as it was
// (closed for Open, open for Close). Documents are written in the order
// they were made, not in ID order. Two archives open at once share the
// XML library: closing one leaves the other working.
TEST_F(CKRXMLFileArchiveTest, OpenAndCloseFollowTheArchiveStates) {
  SKRChooserScript script;
  SKRFileChooser::SetChooser(&SKRChooserScript::Answer, &script);
  const std::string path = m_Scratch.Path("states.xml");
  CKRTestRecord* record = NewRecord(L"kept");
  ASSERT_TRUE(KRSaveXML(path, {record}));
  const std::string saved = KRReadBytes(path);

  CKRXMLFileArchive* archive = KRNewXMLArchive(path);
  EXPECT_FALSE(archive->Open(CKRArchive::AccessMode(3)));
  EXPECT_TRUE(archive->Close());  // a refused Open, as a failed one, still wants its Close
  ASSERT_TRUE(archive->OpenWithUI(CKRArchive::AccessRead));
  EXPECT_FALSE(archive->Open(CKRArchive::AccessWrite));
  EXPECT_EQ(archive->Save().GetMessage(), L"Archive Not Open in Write Mode");
  ::unlink(path.c_str());
  EXPECT_TRUE(archive->CloseWithUI());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(script.m_Requests, 0);
  archive->Release();

  archive = KRNewXMLArchive("");
  EXPECT_FALSE(archive->OpenWithUI(CKRArchive::AccessWrite));
  EXPECT_EQ(archive->CreateNewDocument(kXMLTestDocument, nullptr), nullptr);  // nothing opened
  ASSERT_TRUE(archive->Open(CKRArchive::AccessWrite));
  const CKRGuid later = CKRGuid::Literal("{00000000-0000-4000-8000-000000000001}");
  EXPECT_NE(archive->CreateNewDocument(kXMLTestDocument, nullptr), nullptr);
  EXPECT_EQ(archive->CreateNewDocument(kXMLTestDocument, nullptr), nullptr);
  EXPECT_NE(archive->CreateNewDocument(later, nullptr), nullptr);
  EXPECT_FALSE(archive->CloseWithUI());
  EXPECT_EQ(script.m_Requests, 2);
  script.m_Path = CKRString::FromUtf8(path).str();
  EXPECT_TRUE(archive->CloseWithUI());  // still open: writes now
  const SKRTestElement file = KRReadXML(KRReadBytes(path));
  ASSERT_EQ(file.m_Children.size(), 2u);
  EXPECT_EQ(file.m_Children[1].m_Name, KRElementForm(later));  // in the order they were made
  archive->Release();

  KRWriteBytes(path, saved);
  SKRXMLLoad first = KRLoadXML(path);
  SKRXMLLoad second = KRLoadXML(path);
  ASSERT_TRUE(first.m_Opened && second.m_Opened);
  first.Release();
  EXPECT_NE(second.Record(record->GetInstanceID()), nullptr);
  KRLoadEverything(second);
  record->Release();
}

// Linked objects come back as one live object each: a ring of 30,000
// records (fifteen times the document's bound on native nesting), each
// also holding the first as its child, saved and loaded on threads with
// the default stack, and a derived class with the fields of every level.
TEST_F(CKRXMLFileArchiveTest, LinkedObjectsRoundTrip) {
  constexpr std::size_t kLength = 30000;
  std::vector<CKRTestRecord*> ring;
  for (std::size_t i = 0; i < kLength; ++i)
    ring.push_back(NewRecord(std::to_wstring(i).c_str()));
  for (std::size_t i = 0; i < kLength; ++i) {
    ring[i]->m_pNext = ring[(i + 1) % kLength];
    ring[i]->m_Children.Add(ring[0]);
  }
  auto* leaf = static_cast<CKRTestLeaf*>(CKRTestLeaf::GetCKRTestLeafType()->CreateInstance(CKRGuid()));
  leaf->m_Base = L"base";
  leaf->m_Middle = L"middle";
  leaf->m_Leaf = L"leaf";
  const std::string path = m_Scratch.Path("linked.xml");
  bool saved = false;
  std::thread([&] { saved = KRSaveXML(path, {ring[1], leaf}); }).join();
  ASSERT_TRUE(saved);
  SKRXMLLoad load;
  CKRTestRecord* first = nullptr;
  std::thread([&] {
    load = KRLoadXML(path);
    first = load.m_Opened ? load.Record(ring[0]->GetInstanceID()) : nullptr;
  }).join();
  ASSERT_NE(first, nullptr);
  CKRTestRecord* walk = first;
  for (std::size_t i = 0; i < kLength; ++i) {
    ASSERT_EQ(walk->m_Name, ring[i]->m_Name);
    ASSERT_EQ(walk->m_Children.GetCount(), 1);
    ASSERT_EQ(*walk->m_Children.begin(), first);
    walk = walk->m_pNext;
  }
  auto* loadedLeaf = dynamic_cast<CKRTestLeaf*>(load.Document()->GetObject(leaf->GetInstanceID(), CKRTestLeaf::TypeID));
  ASSERT_NE(loadedLeaf, nullptr);
  EXPECT_EQ(loadedLeaf->m_Base + loadedLeaf->m_Middle + loadedLeaf->m_Leaf, L"basemiddleleaf");
  load.Release();
  for (std::size_t i = 0; i < kLength; ++i) {
    CKRTestRecord* following = walk->m_pNext;
    walk->Release();
    walk = following;
  }
  loadedLeaf->Release();
  leaf->Release();
  ReleaseChains(nullptr, ring);
}

// Hostile files: each gives false from Open (or loads what it can), never
// a crash or a hang; external entities are never read; whatever was read
// stays available. Then the inputs kept from fuzzing
// (tests/storage/fuzz_inputs).
TEST_F(CKRXMLFileArchiveTest, HostileFilesFailCleanly) {
  CKRTestRecord* record = NewRecord(L"valid");
  const std::string valid = m_Scratch.Path("valid.xml");
  ASSERT_TRUE(KRSaveXML(valid, {record}));
  const std::string good = KRReadBytes(valid);
  const std::string secret = m_Scratch.Path("secret.txt");
  KRWriteBytes(secret, "SECRET");
  const std::string document = KRElementForm(kXMLTestDocument);
  const std::string objectEnd = "</" + KRElementForm(record->GetInstanceID());
  // 100,000 levels of elements inside the stored object.
  std::string nested;
  for (int i = 0; i < 100000; ++i)
    nested += "<a>";
  for (int i = 0; i < 100000; ++i)
    nested += "</a>";
  std::string deep = good;
  deep.insert(deep.find(objectEnd), nested);
  struct SKRCase {
    const char* m_Name;
    std::string m_Bytes;
    bool m_Opens;
  };
  const std::vector<SKRCase> cases{
      {"empty file", "", false},
      {"not XML", "this is not XML", false},
      {"billion laughs",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]><r>&h;</r>",
       false},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><KRXML><" + document +
           ">&x;</" + document + "></KRXML>",
       false},
      {"external DTD", "<?xml version=\"1.0\"?><!DOCTYPE KRXML SYSTEM \"file://" + secret + "\"><KRXML/>", false},
      {"23 characters of name garbage", "<KRXML><_......................><x/></_......................></KRXML>", true},
      {"deep nesting", deep, true},
      {"unclosed nesting", "<KRXML>" + nested.substr(0, nested.size() / 2) + "</KRXML>", false},
      {"long attribute", "<KRXML><" + document + " V=\"" + std::string(10 << 20, 'v') + "\"/></KRXML>", true},
  };
  for (const SKRCase& hostile : cases) {
    SCOPED_TRACE(hostile.m_Name);
    const std::string path = m_Scratch.Path("hostile.xml");
    KRWriteBytes(path, hostile.m_Bytes);
    SKRXMLLoad load = KRLoadXML(path);
    EXPECT_EQ(load.m_Opened, hostile.m_Opens);
    KRLoadEverything(load);
  }
  for (const std::string& path : {m_Scratch.Path("missing.xml"), m_Scratch.Root(), std::string()}) {
    SKRXMLLoad load = KRLoadXML(path);
    EXPECT_FALSE(load.m_Opened) << path;
    load.Release();
  }
  for (const auto& entry : std::filesystem::directory_iterator(KR_FUZZ_INPUTS)) {
    SCOPED_TRACE(entry.path().filename().string());
    SKRXMLLoad load = KRLoadXML(entry.path().string());
    KRLoadEverything(load);
  }

  // A truncated file keeps the documents that were read.
  KRWriteBytes(valid, good.substr(0, good.find(objectEnd)));
  SKRXMLLoad load = KRLoadXML(valid);
  EXPECT_FALSE(load.m_Opened);
  EXPECT_NE(load.Document(), nullptr);
  load.Release();
  record->Release();
}

// A save that cannot be written reports false and leaves the old file as
// it was, with no temporary file left behind: a folder the process may not
// write to, a write that fails half-way, a value the file cannot hold. A
// save that can be written replaces the file. Each failing save runs in a
// child process, which may drop its rights or limit its file size.
TEST_F(CKRXMLFileArchiveTest, FailedSavesKeepTheOldFile) {
  CKRTestRecord* record = NewRecord(std::wstring(200000, L'x').c_str());
  // Values XML 1.0 cannot hold: a control character, a null, a lone
  // surrogate.
  std::vector<CKRTestRecord*> unwritable = {NewRecord(L"bell\x07"), NewRecord(), NewRecord()};
  unwritable[1]->m_Name = CKRString(std::wstring(L"nul\0after", 9));
  unwritable[2]->m_Name = CKRString(std::wstring(L"half\xD800"));
  const std::string old = "<KRXML/>";
  const std::string folder = m_Scratch.Path("folder");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/archive.xml";
  KRWriteBytes(path, old);
  ::chmod(m_Scratch.Root().c_str(), 0755);
  ::chmod(path.c_str(), 0666);
  const std::pair<const char*, std::function<void()>> failures[] = {
      {"a read-only folder, as a user that permissions bind (root's writes ignore them)",
       [&] {
         ::chmod(folder.c_str(), 0555);
         if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
           ::_exit(9);
         CKRXMLFileArchive* archive = KRNewXMLArchive(path);
         archive->Open(CKRArchive::AccessWrite);
         record->SerializeTo(archive->CreateNewDocument(kXMLTestDocument, nullptr));
         const CKRBOOL closed = archive->Close();
         ::_exit(!closed && closed.GetMessage() == L"Archive File Not Written" ? 0 : 1);
       }},
      {"a write that fails after the first bytes: the file-size limit stops the temporary file at 4 KiB",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{4096, 4096};
         if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
           ::_exit(9);
         ::_exit(KRSaveXML(path, {record}) ? 1 : 0);
       }},
      {"a write-protected file in a folder open to all, as a user that permissions bind",
       [&] {
         ::chmod(folder.c_str(), 0777);
         ::chmod(path.c_str(), 0444);
         if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
           ::_exit(9);
         ::_exit(KRSaveXML(path, {record}) ? 1 : 0);
       }},
      {"values XML 1.0 cannot hold",
       [&] {
         for (CKRTestRecord* value : unwritable)
           if (KRSaveXML(path, {value}))
             ::_exit(1);
         ::_exit(0);
       }},
  };
  for (const auto& [what, save] : failures) {
    SCOPED_TRACE(what);
    EXPECT_EXIT(save(), testing::ExitedWithCode(0), "");
    ::chmod(folder.c_str(), 0755);
    ::chmod(path.c_str(), 0666);
    EXPECT_EQ(KRReadBytes(path), old);
    EXPECT_EQ(KRFolderEntryCount(folder), 1u);
  }
  ASSERT_TRUE(KRSaveXML(path, {record}));
  EXPECT_GT(KRReadBytes(path).size(), 200000u);
  EXPECT_EQ(KRFolderEntryCount(folder), 1u);
  record->Release();
  for (CKRTestRecord* value : unwritable)
    value->Release();
}

// A save replaces the file its name leads to: through a symbolic link (the
// link stays), with the old file's permissions and, where the process may
// give it, its owner; a name as long as the file system takes saves too.
// A name with a value that is no character names no file.
TEST_F(CKRXMLFileArchiveTest, SavesReplaceTheFileTheNameLeadsTo) {
  CKRTestRecord* record = NewRecord(L"kept");
  const std::string folder = m_Scratch.Path("replace");
  std::filesystem::create_directory(folder);
  const std::string real = folder + "/real.xml";
  const std::string link = folder + "/link.xml";
  KRWriteBytes(real, "<KRXML/>");
  ::chmod(real.c_str(), 0600);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::symlink("real.xml", link.c_str()), 0);
  ASSERT_TRUE(KRSaveXML(link, {record}));
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
  }
  SKRXMLLoad load = KRLoadXML(real);
  ASSERT_TRUE(load.m_Opened);
  CKRTestRecord* loaded = load.Record(record->GetInstanceID());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_Name, L"kept");
  load.Release();
  loaded->Release();

  const std::string longest = folder + "/" + std::string(NAME_MAX - 4, 'n') + ".xml";
  EXPECT_TRUE(KRSaveXML(longest, {record}));
  EXPECT_EQ(KRFolderEntryCount(folder), 3u);  // no temporary file left

  CKRXMLFileArchive* archive = KRNewXMLArchive(folder);
  archive->SetFile(CKRString(CKRString::FromUtf8(folder).str() + L"/half\xD800.xml"));
  ASSERT_TRUE(archive->Open(CKRArchive::AccessWrite));
  record->SerializeTo(archive->CreateNewDocument(kXMLTestDocument, nullptr));
  EXPECT_FALSE(archive->Close());
  archive->Release();
  EXPECT_EQ(KRFolderEntryCount(folder), 3u);
  record->Release();
}
