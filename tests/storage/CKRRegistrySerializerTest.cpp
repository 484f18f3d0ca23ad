#include <krCoreLib/storage/registry/CKRRegistrySerializer.h>

#include <krCoreLib/framework/CKRGraphNodeVisitor.h>
#include <krCoreLib/framework/CKRPreferences.h>
#include <krCoreLib/storage/registry/CKRRegistryTypeManifest.h>

#include "KRXMLTestSupport.h"

#include <cstdlib>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The archive bytes of a list of ASCII strings, written out by hand (counts
// below 0xFFFF, lengths below 255); `count` overrides the stored count.
Bytes ListBytes(const std::vector<std::string>& strings, int count = -1) {
  const std::size_t stored = count < 0 ? strings.size() : std::size_t(count);
  Bytes bytes{static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8)};
  for (const std::string& text : strings) {
    bytes.insert(bytes.end(), {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(text.size())});
    for (char c : text)
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
  }
  return bytes;
}

template <class T>
T* New(IKRObjectType* type) {
  return static_cast<T*>(type->CreateInstance(CKRGuid()));
}

CKRRegistrySerializer* NewUnplacedSerializer() {
  return static_cast<CKRRegistrySerializer*>(CKRRegistrySerializer::GetCKRRegistrySerializerType()->CreateInstance(CKRGuid()));
}

// Every test has a store of its own, in its scratch folder.
class CKRRegistrySerializerTest : public CKRStorageTest {
protected:
  void SetUp() override {
    CKRStorageTest::SetUp();
    ::setenv("KR_REGISTRY_DIR", m_Scratch.Root().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KR_REGISTRY_DIR"); }

  // A serializer at the test's location, opened (loaded) when asked.
  CKRRegistrySerializer* NewSerializer(bool open) {
    CKRRegistrySerializer* serializer = NewUnplacedSerializer();
    EXPECT_EQ(serializer->SetLocation(HKEY_CURRENT_USER, m_Location), 1);
    EXPECT_TRUE(!open || serializer->Open() == 1);
    return serializer;
  }
  bool Save(CKRSerialObject* root) {
    CKRRegistrySerializer* serializer = NewSerializer(false);
    const bool ok = root->SerializeTo(serializer) != 0;
    serializer->Release();
    return ok;
  }
  // Releases the serializer and every object it holds (loading them).
  static void ReleaseLoaded(CKRRegistrySerializer* serializer) { KRLoadAllAndRelease(serializer, {serializer}); }
  CKRString ObjectKey(const CKRGuid& instanceID) const { return m_TypeKey + L"\\" + instanceID.GetCString(); }
  // A stored value's bytes, read with the platform calls; empty when absent.
  Bytes RawValue(const CKRString& path, const wchar_t* name, std::uint32_t* type = nullptr) {
    HKEY key = nullptr;
    Bytes bytes(1 << 20);
    std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    if (KRRegOpenKeyEx(HKEY_CURRENT_USER, path.GetString(), 0, KRKEY_READ, &key) != KRERROR_SUCCESS)
      return {};
    const long result = KRRegQueryValueEx(key, name, type, bytes.data(), &size);
    KRRegCloseKey(key);
    bytes.resize(result == KRERROR_SUCCESS ? size : 0);
    return bytes;
  }
  void SetRaw(const CKRString& path, const wchar_t* name, std::uint32_t type, const Bytes& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(KRRegOpenKeyEx(HKEY_CURRENT_USER, path.GetString(), 0, KRKEY_ALL_ACCESS, &key), KRERROR_SUCCESS);
    EXPECT_EQ(KRRegSetValueEx(key, name, type, bytes.data(), static_cast<std::uint32_t>(bytes.size())), KRERROR_SUCCESS);
    KRRegCloseKey(key);
  }

  const CKRString m_Location = L"Software\\krCoreLibTests";
  const CKRString m_TypeKey = m_Location + L"\\" + CKRTestRecord::TypeID.GetCString();
};

// The stored bytes against the documented layout (the type's name, the
// empty link, 300 links in order, lower-case GUID key names, no value for
// a field that is not written), and the objects loaded back: a text of
// 200,000 characters (a 200-byte buffer would read it back empty) and a
// link list many times 4096 bytes. Subkey names of every length the store
// allows are listed, where a short name buffer would stop at the first
// long one.
TEST_F(CKRRegistrySerializerTest, StoresObjectsInTheDocumentedLayoutAndLoadsThem) {
  CKRTestRecord* record = NewRecord(CKRString(std::size_t(200000), L'\x20AC').GetString());
  record->m_ReadOnly = L"never stored";
  std::vector<CKRTestRecord*> children;
  std::vector<std::string> links;
  for (int i = 0; i < 300; ++i) {
    record->m_Children.Add(children.emplace_back(NewRecord(L"child")));
    links.push_back("T:" + CKRTestRecord::TypeID.GetCString().ToUtf8());
    links.push_back("I:" + children.back()->GetInstanceID().GetCString().ToUtf8());
  }
  ASSERT_TRUE(Save(record));

  std::uint32_t type = 0;
  const Bytes name = RawValue(m_TypeKey, CKRRegistrySerializer::kTypeManifestName, &type);
  EXPECT_EQ(type, KRREG_SZ);
  EXPECT_EQ(std::string(name.begin(), name.end()), std::string("C\0K\0R\0T\0e\0s\0t\0R\0e\0c\0o\0r\0d\0\0\0", 28));
  const CKRString objectKey = ObjectKey(record->GetInstanceID());
  EXPECT_EQ(RawValue(objectKey, L"Next", &type), ListBytes({"", ""}));
  EXPECT_EQ(type, KRREG_BINARY);
  EXPECT_EQ(RawValue(objectKey, L"Children"), ListBytes(links));
  EXPECT_TRUE(RawValue(objectKey, L"ReadOnly").empty());

  CKRRegistrySerializer* loader = NewSerializer(true);
  for (const int length : {80, 254})
    EXPECT_EQ(loader->CreateKey(HKEY_CURRENT_USER, m_TypeKey + L"\\" + CKRString(std::size_t(length), L'k')), 1);
  EXPECT_EQ(loader->CreateKey(HKEY_CURRENT_USER, m_TypeKey + L"\\" + CKRString(std::size_t(255), L'k')), 0);
  CKRRegistryStringList keys;
  ASSERT_EQ(loader->VerifyKey(HKEY_CURRENT_USER, m_TypeKey), 1);
  EXPECT_EQ(loader->EnumerateSubKeys(keys), 303);
  const std::set<CKRString> listed(keys.begin(), keys.end());
  EXPECT_EQ(listed.count(record->GetInstanceID().GetCString()), 1u);
  EXPECT_EQ(listed.count(CKRString(std::size_t(254), L'k')), 1u);
  CKRTestRecord* loaded = dynamic_cast<CKRTestRecord*>(loader->GetObject(record->GetInstanceID(), CKRTestRecord::TypeID));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_Name, record->m_Name);
  EXPECT_EQ(loaded->m_Children.GetCount(), 300);
  ReleaseLoaded(loader);
  ReleaseChains(record, children);
}

// A rectangle is stored as top, bottom, left, right, 0; what would not
// read back whole is refused. Values of another
// type and hostile bytes fail and leave the target as it was. Without a
// location nothing opens, and a missing location loads nothing.
TEST_F(CKRRegistrySerializerTest, TypedValuesAndHostileValues) {
  CKRRegistrySerializer* s = NewSerializer(false);
  ASSERT_EQ(s->CreateKey(HKEY_CURRENT_USER, m_Location), 1);
  EXPECT_EQ(s->Write(L"rect", CKRScreenRect{1, 2, 3, 4}), 1);
  CKRRegistryDWordArray dwords;
  EXPECT_TRUE(s->Read(L"rect", dwords) && dwords == CKRRegistryDWordArray({2, 4, 1, 3, 0}));
  EXPECT_EQ(s->Write(L"too wide", 0x100000000ul), 0);
  EXPECT_EQ(s->Write(L"beyond the store's limit", CKRString(std::size_t(600000), L'x')), 0);
  EXPECT_EQ(s->Write(L"null inside", CKRString(std::wstring(L"a\0b", 3))), 0);

  Bytes longString = ListBytes({"ab"});
  longString[5] = 200;  // 200 characters announced, 2 present
  const struct {
    const char* m_What;
    std::uint32_t m_Type;
    Bytes m_Bytes;
  } cases[] = {
      {"a number", KRREG_DWORD, {1, 0, 0, 0}},
      {"a rectangle", KRREG_BINARY, {5, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"empty", KRREG_BINARY, {}},
      {"count too high", KRREG_BINARY, ListBytes({"a", "b"}, 3)},
      {"count too low", KRREG_BINARY, ListBytes({"a", "b"}, 1)},
      {"string cut short", KRREG_BINARY, longString},
      {"half a count", KRREG_BINARY, {1}},
      {"huge count", KRREG_BINARY, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"marker twice", KRREG_BINARY, {1, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.m_What);
    SetRaw(m_Location, L"list", each.m_Type, each.m_Bytes);
    CKRRegistryStringArray kept{L"kept"};
    EXPECT_EQ(s->Read(L"list", kept), 0);
    EXPECT_EQ(kept, CKRRegistryStringArray{L"kept"});
  }
  // A string value without its terminator reads to its end; an odd byte is
  // no character. A number of 3 bytes is none.
  SetRaw(m_Location, L"text", KRREG_SZ, {'h', 0, 'i', 0, '!'});
  CKRString text;
  EXPECT_TRUE(s->Read(L"text", text) && text == CKRString(L"hi"));
  SetRaw(m_Location, L"short", KRREG_DWORD, {1, 2, 3});
  int number = 9;
  for (const wchar_t* name : {L"short", L"text", L"missing"})
    EXPECT_EQ(s->Read(name, number), 0) << CKRString(name).ToUtf8();
  EXPECT_EQ(s->GetLastResult(), KRERROR_FILE_NOT_FOUND);
  EXPECT_EQ(number, 9);
  s->Release();

  s = NewUnplacedSerializer();
  EXPECT_EQ(s->Open(), 0);
  EXPECT_EQ(s->SetLocation(HKEY_CURRENT_USER, L""), 0);
  EXPECT_EQ(s->SetLocation(HKEY_CURRENT_USER, m_Location + L"\\absent"), 1);
  EXPECT_EQ(s->Open(), 1);
  EXPECT_EQ(s->GetTypeManifestCollection()->GetCount(), 0);
  s->Release();
}

TEST_F(CKRRegistrySerializerTest, HostileStoredFieldsLoadAsTheEmptyValue) {
  const std::string instance = "I:" + CKRGuid::CreateNewGUID().GetCString().ToUtf8();
  const std::string type = "T:" + CKRTestRecord::TypeID.GetCString().ToUtf8();
  const struct {
    const char* m_What;
    const wchar_t* m_Field;
    std::uint32_t m_Type;
    Bytes m_Bytes;
  } cases[] = {
      {"name as a number", L"Name", KRREG_DWORD, {1, 0, 0, 0}},
      {"link not GUIDs", L"Next", KRREG_BINARY, ListBytes({"T:nonsense", "I:{nonsense}"})},
      {"link to nothing stored", L"Next", KRREG_BINARY, ListBytes({type, instance})},
      {"link of another type", L"Next", KRREG_BINARY,
       ListBytes({"T:" + CKRPreferences::TypeID.GetCString().ToUtf8(), instance})},
      {"odd link strings", L"Children", KRREG_BINARY, ListBytes({type, instance, type})},
      {"collection cut short", L"Children", KRREG_BINARY, {4, 0, 0xFF}},
      {"object key gone", nullptr, 0, {}},
  };
  CKRTestRecord* record = NewRecord(L"original");
  record->m_pNext = NewRecord(L"next");
  for (const auto& each : cases) {
    SCOPED_TRACE(each.m_What);
    ASSERT_TRUE(Save(record));
    const CKRString key = ObjectKey(record->GetInstanceID());
    if (each.m_Field != nullptr)
      SetRaw(key, each.m_Field, each.m_Type, each.m_Bytes);
    else
      KRRegDeleteKey(HKEY_CURRENT_USER, key.GetString());
    CKRRegistrySerializer* loader = NewSerializer(true);
    CKRTestRecord* loaded = dynamic_cast<CKRTestRecord*>(loader->GetObject(record->GetInstanceID(), CKRTestRecord::TypeID));
    EXPECT_EQ(loaded != nullptr, each.m_Field != nullptr);
    if (loaded != nullptr) {
      const std::wstring field = each.m_Field;
      EXPECT_EQ(loaded->m_Name, CKRString(field == L"Name" ? L"" : L"original"));
      EXPECT_EQ(loaded->m_pNext == nullptr, field == L"Next");
      EXPECT_EQ(loaded->m_Children.GetCount(), 0);
    }
    ReleaseLoaded(loader);
  }
  ReleaseChains(record, {});
}

// A store file that is not a database: every call fails, where a write
// would otherwise report success.
// The framework's storable classes in one store: preferences with two
// sections and a graph with a cycle come back whole.
TEST_F(CKRRegistrySerializerTest, PreferencesAndGraphsRoundTrip) {
  auto* preferences = New<CKRPreferences>(CKRPreferences::GetCKRPreferencesType());
  for (const wchar_t* name : {L"Display", L"Units"}) {
    auto* section = New<CKRPreferenceSection>(CKRPreferenceSection::GetCKRPreferenceSectionType());
    section->SetName(name);
    preferences->GetPreferenceSectionMap().Add(section);
  }
  CKRGraphNode* nodes[3];
  for (CKRGraphNode*& node : nodes)
    node = New<CKRGraphNode>(CKRGraphNode::GetCKRGraphNodeType());
  for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}}) {
    auto* edge = New<CKRGraphEdge>(CKRGraphEdge::GetCKRGraphEdgeType());
    edge->SetNodes(nodes[a], nodes[b]);
    edge->Connect();
  }
  CKRRegistrySerializer* saver = NewSerializer(false);
  ASSERT_TRUE(preferences->SerializeTo(saver) != 0 && nodes[0]->SerializeTo(saver) != 0);
  saver->Release();

  CKRRegistrySerializer* loader = NewSerializer(true);
  auto* prefs = dynamic_cast<CKRPreferences*>(loader->GetObject(preferences->GetInstanceID(), CKRPreferences::TypeID));
  auto* graph = dynamic_cast<CKRGraphNode*>(loader->GetObject(nodes[0]->GetInstanceID(), CKRGraphNode::TypeID));
  ASSERT_TRUE(prefs != nullptr && graph != nullptr);
  EXPECT_EQ(prefs->GetPreferenceSectionMap().GetCount(), 2);
  auto* walk = New<CKRDFSVisitor>(CKRDFSVisitor::GetCKRDFSVisitorType());
  walk->Start(graph);
  EXPECT_EQ(walk->GetDFSNodeCollection()->GetCount(), 3);
  walk->Release();
  loader->Release();
  auto* release = New<CKRReleaseVisitor>(CKRReleaseVisitor::GetCKRReleaseVisitorType());
  release->Start(graph);
  release->Start(nodes[0]);
  release->Release();
  for (CKRPreferences* each : {prefs, preferences}) {
    each->GetPreferenceSectionMap().RemoveAll(true);
    each->Release();
  }
}

TEST_F(CKRRegistrySerializerTest, AStoreThatIsNotADatabaseFailsEveryCall) {
  for (const char* file : {"registry.db", "krCoreLib-volatile-registry.db"})
    KRWriteBytes(m_Scratch.Path(file), std::string(8192, 'x'));
  CKRRegistrySerializer* s = NewSerializer(false);
  CKRTestRecord* record = NewRecord(L"lost");
  EXPECT_EQ(s->Open(), 0);
  EXPECT_EQ(record->SerializeTo(s), 0);
  EXPECT_EQ(s->CreateKey(HKEY_CURRENT_USER, m_Location), 0);
  EXPECT_EQ(s->GetLastResult(), KRERROR_ACCESS_DENIED);
  record->Release();
  s->Release();
}

}  // namespace
