// The written file format, checked with an independent reading of the
// bytes (levels, element names, attributes, orders), and the reading of
// fields from hand-made files: missing values, duplicate field elements,
// names that are no GUID forms, any root name.
#include <krCoreLib/storage/xml/CKRXMLFileFieldStream.h>

#include "KRXMLTestSupport.h"

using namespace KRTestFields;

namespace {

using CKRXMLFileFieldStreamTest = CKRStorageTest;
using Attributes = std::map<std::string, std::string>;

// The names of an element's children, and the element forms of IDs.
std::vector<std::string> ChildNames(const SKRTestElement& element) {
  std::vector<std::string> names;
  for (const SKRTestElement& child : element.m_Children)
    names.push_back(child.m_Name);
  return names;
}
std::vector<std::string> Forms(const std::vector<CKRGuid>& ids) {
  std::vector<std::string> forms;
  for (const CKRGuid& id : ids)
    forms.push_back(KRElementForm(id));
  return forms;
}

}  // namespace

// One object with a string field, an empty link, a set link and a
// two-element collection: four levels below "KRXML", type elements in the
// order their first object was stored, objects in the order their headers
// were written (the root, then what it links, depth first), fields in the
// object's order (ReadOnly is not written), links as "T" and "I", every
// name below the root 23 characters starting with "_" and every ID 22.
TEST_F(CKRXMLFileFieldStreamTest, WritesTheFourLevelsInTheirOrders) {
  CKRTestRecord* root = NewRecord(L"a<b>&\"c'");
  CKRTestRecord* next = NewRecord(L"next");
  CKRTestLeaf* leaf = static_cast<CKRTestLeaf*>(CKRTestLeaf::GetCKRTestLeafType()->CreateInstance(CKRGuid()));
  CKRTestRecord* child = NewRecord(L"child");
  root->m_Count = 7;
  root->m_pNext = next;
  root->m_Children.Add(child);
  root->m_Children.Add(next);
  root->m_WriteOnly = L"w";
  const std::string path = m_Scratch.Path("format.xml");
  ASSERT_TRUE(KRSaveXML(path, {leaf, root}));

  const std::string bytes = KRReadBytes(path);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << bytes.substr(0, 60);
  const SKRTestElement file = KRReadXML(bytes);
  EXPECT_EQ(file.m_Name, "KRXML");
  EXPECT_TRUE(file.m_Attributes.empty());
  ASSERT_EQ(ChildNames(file), Forms({kXMLTestDocument}));
  const SKRTestElement& document = file.m_Children[0];
  ASSERT_EQ(ChildNames(document), Forms({CKRTestLeaf::TypeID, CKRTestRecord::TypeID}));
  const SKRTestElement& records = document.m_Children[1];
  ASSERT_EQ(ChildNames(records), Forms({root->GetInstanceID(), next->GetInstanceID(), child->GetInstanceID()}));
  const SKRTestElement& object = records.m_Children[0];
  ASSERT_EQ(ChildNames(object), Forms({kName, kCount, kRef, kNext, kChildren, kWriteOnly}));
  // "<", "&" and the quote as references; ">" and the apostrophe need none.
  EXPECT_EQ(object.m_Children[0].m_Attributes, (Attributes{{"V", "a&lt;b>&amp;&quot;c'"}}));
  EXPECT_EQ(object.m_Children[1].m_Attributes, (Attributes{{"V", "7"}}));
  const auto link = [](CKRTestRecord* to) {
    return Attributes{{"T", KRXML64(CKRTestRecord::TypeID)}, {"I", KRXML64(to->GetInstanceID())}};
  };
  EXPECT_EQ(object.m_Children[3].m_Attributes, link(next));
  const SKRTestElement& collection = object.m_Children[4];
  EXPECT_TRUE(collection.m_Attributes.empty());
  ASSERT_EQ(ChildNames(collection), (std::vector<std::string>{"L", "L"}));
  EXPECT_EQ(collection.m_Children[0].m_Attributes, link(child));
  EXPECT_EQ(collection.m_Children[1].m_Attributes, link(next));
  EXPECT_TRUE(records.m_Children[2].m_Children[3].m_Attributes.empty());  // the child's empty Next link

  std::vector<std::pair<const SKRTestElement*, int>> walk{{&file, 0}};
  while (!walk.empty()) {
    const auto [element, level] = walk.back();
    walk.pop_back();
    ASSERT_LE(level, 5);
    EXPECT_EQ(element->m_Name == "L", level == 5);
    EXPECT_TRUE(level == 0 || level == 5 || (element->m_Name.size() == 23 && element->m_Name[0] == '_'));
    for (const auto& [key, value] : element->m_Attributes)
      EXPECT_TRUE(key == "V" || value.size() == 22u) << key << "=" << value;
    for (const SKRTestElement& each : element->m_Children)
      walk.emplace_back(&each, level + 1);
  }
  for (IKRObject* each : std::initializer_list<IKRObject*>{root, next, child, leaf})
    each->Release();
}

// Values of every kind of character survive: markup characters, line
// ends, tabs, leading and trailing spaces, characters beyond the BMP and
// very long texts.
TEST_F(CKRXMLFileFieldStreamTest, ValuesRoundTripCharacterForCharacter) {
  const std::vector<std::wstring> values{L"", L"<&>\"'", L"line\nend\r\n\ttab", L"  spaced  ",
                                         L"\u00e9\u4e2d\U0001F600\U0010FFFD", std::wstring(100000, L'x')};
  const std::string path = m_Scratch.Path("values.xml");
  for (const std::wstring& value : values) {
    SCOPED_TRACE(CKRString(value).ToUtf8().substr(0, 40));
    CKRTestRecord* record = NewRecord(value.c_str());
    ASSERT_TRUE(KRSaveXML(path, {record}));
    SKRXMLLoad load = KRLoadXML(path);
    ASSERT_TRUE(load.m_Opened);
    CKRTestRecord* loaded = load.Record(record->GetInstanceID());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Name.str(), value);
    KRLoadEverything(load);
    record->Release();
  }
}

// Reading hand-made files: a missing "V" reads as empty text, a missing
// field element leaves the field as it is; a field whose element occurs
// twice fails alone (the other fields read and the object loads); any root
// name works; text, comments and processing instructions are passed over;
// null-GUID and wrongly sized names are skipped; links to a type or an
// object the file does not hold read as null.
TEST_F(CKRXMLFileFieldStreamTest, ReadsFieldsAsTheFileHasThem) {
  const CKRGuid id = CKRGuid::CreateNewGUID();
  const auto field = [](const CKRGuid& fieldID, const std::string& attributes) {
    return "<" + KRElementForm(fieldID) + " " + attributes + "/>";
  };
  const std::string name = field(kName, "V=\"n\"");
  const std::string skipped =
      "<_" + std::string(22, 'A') + "/><_short/><" + KRElementForm(CKRGuid::CreateNewGUID()) + "x/>";
  struct SKRCase {
    const char* m_What;
    std::string m_Root;
    std::string m_Fields;
    const wchar_t* m_Name;
    int m_Count;
  };
  const SKRCase cases[] = {
      {"no value, any root", "AnyRoot", field(kName, "") + field(kCount, "V=\"5\""), L"", 5},
      {"duplicate field", "KRXML", name + field(kCount, "V=\"1\"") + field(kCount, "V=\"2\""), L"n", 0},
      {"other nodes", "KRXML",
       "text<!-- a comment -->" + name + "<?pi data?><![CDATA[<x/>]]>&amp;" + field(kCount, "V=\"3\"") + "\n  ", L"n", 3},
      {"names that are no GUID forms", "KRXML", skipped + name + skipped, L"n", 0},
      {"links to a type and to an object the file does not hold", "KRXML",
       field(kNext, "T=\"" + KRXML64(CKRGuid::CreateNewGUID()) + "\" I=\"" + KRXML64(id) + "\"") + "<" +
           KRElementForm(kChildren) + "><L T=\"" + KRXML64(CKRTestRecord::TypeID) + "\" I=\"" +
           KRXML64(CKRGuid::CreateNewGUID()) + "\"/></" + KRElementForm(kChildren) + ">",
       L"", 0},
  };
  const std::string path = m_Scratch.Path("made.xml");
  for (const SKRCase& each : cases) {
    SCOPED_TRACE(each.m_What);
    std::string text = "<" + each.m_Root + ">" + skipped;
    for (const CKRGuid& level : {kXMLTestDocument, CKRTestRecord::TypeID, id})
      text += "<" + KRElementForm(level) + ">";
    text += each.m_Fields;
    for (const CKRGuid& level : {id, CKRTestRecord::TypeID, kXMLTestDocument})
      text += "</" + KRElementForm(level) + ">";
    KRWriteBytes(path, text + "</" + each.m_Root + ">");
    SKRXMLLoad load = KRLoadXML(path);
    ASSERT_TRUE(load.m_Opened);
    EXPECT_EQ(load.m_pArchive->GetDocumentCollection()->GetCount(), 1);
    CKRTestRecord* record = load.Record(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Name, each.m_Name);
    EXPECT_EQ(record->m_Count, each.m_Count);
    EXPECT_EQ(record->m_pNext, nullptr);
    EXPECT_EQ(record->m_Children.GetCount(), 0);
    KRLoadEverything(load);
  }
}
