// Helpers of the XML store's tests: saving and loading
// test records through an XML file archive, and an independent reader of
// the written files (plain string scanning, no XML library) for checks of
// the format byte by byte.
#pragma once

#include <krCoreLib/objectmodel/CKRTypeSystem.h>
#include <krCoreLib/storage/xml/CKRXMLFileArchive.h>
#include <krCoreLib/storage/xml/CKRXMLFileDocument.h>

#include "KRScratchFolder.h"
#include "KRSerialTestObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

inline constexpr CKRGuid kXMLTestRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000E1}");
inline constexpr CKRGuid kXMLTestDocument = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000E2}");

// Every storage test starts with the test types claimed and a scratch
// folder of its own.
class CKRStorageTest : public testing::Test {
protected:
  void SetUp() override { CKRTypeSystem::Initialize(kXMLTestRepository); }
  CKRScratchFolder m_Scratch;
};

inline std::string KRReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void KRWriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::size_t KRFolderEntryCount(const std::string& folder) {
  const std::filesystem::directory_iterator entries(folder);
  return std::size_t(std::distance(begin(entries), end(entries)));
}

inline CKRXMLFileArchive* KRNewXMLArchive(const std::string& path) {
  auto* archive =
      static_cast<CKRXMLFileArchive*>(CKRXMLFileArchive::GetCKRXMLFileArchiveType()->CreateInstance(CKRGuid()));
  archive->SetFile(CKRString::FromUtf8(path));
  return archive;
}

// Saves the roots into one document of a new file; Close's result (false
// also when a root does not save).
inline bool KRSaveXML(const std::string& path, const std::vector<CKRSerialObject*>& roots) {
  CKRXMLFileArchive* archive = KRNewXMLArchive(path);
  CKRDocument* document =
      archive->Open(CKRArchive::AccessWrite) ? archive->CreateNewDocument(kXMLTestDocument, nullptr) : nullptr;
  bool ok = document != nullptr;
  for (CKRSerialObject* root : roots)
    ok = ok && root->SerializeTo(document) != 0;
  ok = bool(archive->Close()) && ok;
  archive->Release();
  return ok;
}

// An archive opened for reading (the caller releases it) and its result.
struct SKRXMLLoad {
  CKRXMLFileArchive* m_pArchive = nullptr;
  bool m_Opened = false;
  CKRDocument* Document() const {
    return static_cast<CKRDocument*>(m_pArchive->GetDocumentCollection()->Find(kXMLTestDocument));
  }
  // The loaded record of that ID (the caller releases it), or null.
  CKRTestRecord* Record(const CKRGuid& id) const {
    return dynamic_cast<CKRTestRecord*>(Document()->GetObject(id, CKRTestRecord::TypeID));
  }
  void Release() {
    if (m_pArchive != nullptr)
      m_pArchive->Release();
    m_pArchive = nullptr;
  }
};
inline SKRXMLLoad KRLoadXML(const std::string& path) {
  SKRXMLLoad load;
  load.m_pArchive = KRNewXMLArchive(path);
  load.m_Opened = load.m_pArchive->Open(CKRArchive::AccessRead);
  return load;
}

// Asks the documents for every object they hold, then releases `owner`
// (the archive or serializer that holds them) and everything that loaded,
// also through links: what a host does with a file it knows nothing about.
inline void KRLoadAllAndRelease(IKRObject* owner, const std::vector<CKRDocument*>& documents) {
  std::set<IKRObject*> loaded;
  for (CKRDocument* document : documents) {
    auto manifests = document->GetTypeManifestIterator();
    for (CKRTypeManifest* manifest = manifests.Next(1); manifest != nullptr; manifest = manifests.Next(0)) {
      auto streams = manifest->GetInstanceFieldStreamIterator();
      for (CKRFieldStream* stream = streams.Next(1); stream != nullptr; stream = streams.Next(0)) {
        document->GetObject(stream->GetStoredInstanceID(), manifest->GetStoredTypeID());
        if (stream->GetResult() != nullptr)
          loaded.insert(stream->GetResult());
      }
    }
  }
  owner->Release();
  for (IKRObject* object : loaded)
    object->Release();
}
inline void KRLoadEverything(SKRXMLLoad& load) {
  std::vector<CKRDocument*> documents;
  auto each = load.m_pArchive->GetDocumentIterator();
  for (CKRDocument* document = each.Next(1); document != nullptr; document = each.Next(0))
    documents.push_back(document);
  KRLoadAllAndRelease(load.m_pArchive, documents);
  load.m_pArchive = nullptr;
}

// The independent reading: an element with its attributes (values as the
// file holds them, references not replaced) and element
// children; text between elements must be whitespace.
struct SKRTestElement {
  std::string m_Name;
  std::map<std::string, std::string> m_Attributes;
  std::vector<SKRTestElement> m_Children;
};

// The root element of a file's text, read by plain pattern matching of the
// tags (no XML library); fails the test on anything else than whitespace
// between them, on unbalanced tags and on more than one root.
inline SKRTestElement KRReadXML(const std::string& text) {
  static const std::regex tag(R"re(<(/?)([\w-]+)((?:\s+[\w-]+=(?:"[^"]*"|'[^']*'))*)\s*(/?)>)re");
  static const std::regex attribute(R"re(([\w-]+)=(?:"([^"]*)"|'([^']*)'))re");
  const auto blank = [](const std::string& between) { return between.find_first_not_of(" \t\r\n") == std::string::npos; };
  const std::size_t declaration = text.rfind("<?xml", 0) == 0 ? text.find("?>") + 2 : 0;
  std::vector<SKRTestElement> open(1);  // open[0] holds the root
  std::string rest;
  for (std::sregex_iterator it(text.begin() + declaration, text.end(), tag), end; it != end; ++it) {
    const std::smatch& match = *it;
    EXPECT_TRUE(blank(match.prefix())) << "text before " << match.str();
    rest = match.suffix();
    if (match[1] == "/") {
      if (open.size() < 2 || open.back().m_Name != match[2]) {
        ADD_FAILURE() << "unbalanced " << match.str();
        break;
      }
      open[open.size() - 2].m_Children.push_back(std::move(open.back()));
      open.pop_back();
      continue;
    }
    SKRTestElement element{match[2], {}, {}};
    const std::string attributes = match[3];
    for (std::sregex_iterator each(attributes.begin(), attributes.end(), attribute), none; each != none; ++each)
      element.m_Attributes.emplace((*each)[1], (*each)[(*each)[2].matched ? 2 : 3]);
    if (match[4] == "/")
      open.back().m_Children.push_back(std::move(element));
    else
      open.push_back(std::move(element));
  }
  EXPECT_TRUE(blank(rest)) << "text after the last tag";
  EXPECT_EQ(open.size(), 1u) << "unterminated elements";
  EXPECT_EQ(open[0].m_Children.size(), 1u) << "not one root";
  return open[0].m_Children.empty() ? SKRTestElement() : open[0].m_Children[0];
}

// The element form of a GUID as the file holds it (ASCII).
inline std::string KRElementForm(const CKRGuid& id) { return id.GetCStringXMLElement().ToUtf8(); }
inline std::string KRXML64(const CKRGuid& id) { return id.GetCStringXML64().ToUtf8(); }
