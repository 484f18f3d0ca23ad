// Saving and loading a graph through the XML file archive, side by side
// with cereal's XML archive (shared pointers) and Boost.Serialization's XML
// archive (tracked pointers) storing the same nodes and edges: 100,000
// nodes, each joined by an edge to a random earlier node. The archive
// also stores one chain of 100,000 nodes, which the peers, whose saving
// and loading recurse once per link, cannot store on a default stack.
//
// Reported per operation: time, the file's size and the peak heap memory
// of the operation above what the process held before, also as a multiple
// of the file size. A peer that is not installed leaves its benchmarks out.
#include <krCoreLib/framework/CKRGraphNode.h>
#include <krCoreLib/framework/CKRGraphNodeVisitor.h>
#include <krCoreLib/objectmodel/CKRTypeSystem.h>
#include <krCoreLib/storage/xml/CKRXMLFileArchive.h>

#include "KRBenchReport.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>

// Heap bytes in use and their high-water mark (see CKRPeakMemory).
static std::size_t g_InUse = 0;
static std::size_t g_Peak = 0;

void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr)
    throw std::bad_alloc();
  g_InUse += malloc_usable_size(memory);
  g_Peak = std::max(g_Peak, g_InUse);
  return memory;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* memory) noexcept {
  if (memory != nullptr)
    g_InUse -= malloc_usable_size(memory);
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  operator delete(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  operator delete(memory);
}

#if KR_HAVE_CEREAL
#include <cereal/archives/xml.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>
#endif
#if KR_HAVE_XERCES
#include "KRXMLFileTree.h"

#include <fcntl.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#endif
#if KR_HAVE_BOOST
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/vector.hpp>
#endif

namespace {

constexpr int kNodes = 100000;
constexpr unsigned kSeed = 20261206;  // the same graph in every run
constexpr CKRGuid kRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000B7}");
constexpr CKRGuid kDocumentID = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000B8}");

// The random earlier node each node i > 0 is joined to.
const std::vector<int>& Parents() {
  static const std::vector<int> s_Parents = [] {
    std::mt19937 random(kSeed);
    std::vector<int> parents(kNodes, -1);
    for (int i = 1; i < kNodes; ++i)
      parents[i] = std::uniform_int_distribution<int>(0, i - 1)(random);
    return parents;
  }();
  return s_Parents;
}

std::string FilePath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The peak of heap bytes in use above the start, counted by the program's
// global operator new and delete (the XML library allocates through them
// too; so do the peers). Benchmarks run on one thread.
class CKRPeakMemory {
public:
  CKRPeakMemory() : m_Base(g_InUse) { g_Peak = g_InUse; }
  long Peak() const { return long(g_Peak - m_Base); }

private:
  std::size_t m_Base;
};

void Report(benchmark::State& state, const std::string& path, long peak) {
  const double bytes = double(std::filesystem::file_size(path));
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["peak/file"] = double(peak) / bytes;
}

// --- krCoreLib --------------------------------------------------------------

CKRGraphNode* NewNode() {
  return static_cast<CKRGraphNode*>(CKRGraphNode::GetCKRGraphNodeType()->CreateInstance(CKRGuid()));
}

void Join(CKRGraphNode* a, CKRGraphNode* b) {
  auto* edge = static_cast<CKRGraphEdge*>(CKRGraphEdge::GetCKRGraphEdgeType()->CreateInstance(CKRGuid()));
  edge->SetNodes(a, b);
  edge->Connect();
}

// The random graph or the chain; the first node reaches all.
std::vector<CKRGraphNode*> BuildGraph(bool chain) {
  std::vector<CKRGraphNode*> nodes;
  nodes.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    nodes.push_back(NewNode());
    if (i > 0)
      Join(nodes[chain ? i - 1 : Parents()[i]], nodes[i]);
  }
  return nodes;
}

void ReleaseGraph(CKRGraphNode* node) {
  auto* visitor = static_cast<CKRReleaseVisitor*>(CKRReleaseVisitor::GetCKRReleaseVisitorType()->CreateInstance(CKRGuid()));
  visitor->Start(node);
  visitor->Release();
}

bool SaveGraph(const std::string& path, CKRGraphNode* root) {
  auto* archive = static_cast<CKRXMLFileArchive*>(CKRXMLFileArchive::GetCKRXMLFileArchiveType()->CreateInstance(CKRGuid()));
  archive->SetFile(CKRString::FromUtf8(path));
  bool ok = archive->Open(CKRArchive::AccessWrite);
  ok = ok && root->SerializeTo(archive->CreateNewDocument(kDocumentID, nullptr)) != 0;
  ok = bool(archive->Close()) && ok;
  archive->Release();
  return ok;
}

CKRGraphNode* LoadGraph(const std::string& path, const CKRGuid& rootID) {
  auto* archive = static_cast<CKRXMLFileArchive*>(CKRXMLFileArchive::GetCKRXMLFileArchiveType()->CreateInstance(CKRGuid()));
  archive->SetFile(CKRString::FromUtf8(path));
  CKRGraphNode* root = nullptr;
  if (archive->Open(CKRArchive::AccessRead))
    if (auto* document = static_cast<CKRDocument*>(archive->GetDocumentCollection()->Find(kDocumentID)))
      root = dynamic_cast<CKRGraphNode*>(document->GetObject(rootID, CKRGraphNode::TypeID));
  archive->Close();
  archive->Release();
  return root;
}

void BM_KRSave(benchmark::State& state) {
  const bool chain = state.range(0) != 0;
  const std::vector<CKRGraphNode*> nodes = BuildGraph(chain);
  const std::string path = FilePath("krbench-graph.xml");
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    if (!SaveGraph(path, nodes[0]))
      state.SkipWithError("the save failed");
    peak = memory.Peak();
  }
  Report(state, path, peak);
  ReleaseGraph(nodes[0]);
}

void BM_KRLoad(benchmark::State& state) {
  const bool chain = state.range(0) != 0;
  const std::vector<CKRGraphNode*> nodes = BuildGraph(chain);
  const CKRGuid rootID = nodes[0]->GetInstanceID();
  const std::string path = FilePath("krbench-graph.xml");
  SaveGraph(path, nodes[0]);
  ReleaseGraph(nodes[0]);
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    CKRGraphNode* root = LoadGraph(path, rootID);
    peak = memory.Peak();
    state.PauseTiming();
    if (root == nullptr)
      state.SkipWithError("the load failed");
    else
      ReleaseGraph(root);
    state.ResumeTiming();
  }
  Report(state, path, peak);
}

// --- The peers' graph: the same data in plain structures ----------------------

struct SPeerEdge;
struct SPeerNode {
  int m_ID = 0;
  std::vector<std::shared_ptr<SPeerEdge>> m_Edges;
};
struct SPeerEdge {
  std::shared_ptr<SPeerNode> m_pPrimary;
  std::shared_ptr<SPeerNode> m_pSecondary;
};

struct SRawEdge;
struct SRawNode {
  int m_ID = 0;
  std::vector<SRawEdge*> m_Edges;
};
struct SRawEdge {
  SRawNode* m_pPrimary = nullptr;
  SRawNode* m_pSecondary = nullptr;
};

#if KR_HAVE_CEREAL
template <class Archive>
void serialize(Archive& archive, SPeerNode& node) {
  archive(cereal::make_nvp("id", node.m_ID), cereal::make_nvp("edges", node.m_Edges));
}
template <class Archive>
void serialize(Archive& archive, SPeerEdge& edge) {
  archive(cereal::make_nvp("primary", edge.m_pPrimary), cereal::make_nvp("secondary", edge.m_pSecondary));
}

std::vector<std::shared_ptr<SPeerNode>> BuildShared() {
  std::vector<std::shared_ptr<SPeerNode>> nodes(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    nodes[i] = std::make_shared<SPeerNode>();
    nodes[i]->m_ID = i;
    if (i > 0) {
      auto edge = std::make_shared<SPeerEdge>(SPeerEdge{nodes[Parents()[i]], nodes[i]});
      nodes[Parents()[i]]->m_Edges.push_back(edge);
      nodes[i]->m_Edges.push_back(edge);
    }
  }
  return nodes;
}
// The cycles node -> edge -> node keep shared pointers alive: cut them.
void ReleaseShared(std::vector<std::shared_ptr<SPeerNode>>& nodes) {
  for (auto& node : nodes)
    node->m_Edges.clear();
  nodes.clear();
}

void BM_CerealSave(benchmark::State& state) {
  std::vector<std::shared_ptr<SPeerNode>> nodes = BuildShared();
  const std::string path = FilePath("krbench-cereal.xml");
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    {
      std::ofstream out(path);
      cereal::XMLOutputArchive archive(out);
      archive(cereal::make_nvp("nodes", nodes));
    }
    peak = memory.Peak();
  }
  Report(state, path, peak);
  ReleaseShared(nodes);
}

void BM_CerealLoad(benchmark::State& state) {
  const std::string path = FilePath("krbench-cereal.xml");
  {
    std::vector<std::shared_ptr<SPeerNode>> nodes = BuildShared();
    std::ofstream out(path);
    cereal::XMLOutputArchive archive(out);
    archive(cereal::make_nvp("nodes", nodes));
    ReleaseShared(nodes);
  }
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    std::vector<std::shared_ptr<SPeerNode>> nodes;
    {
      std::ifstream in(path);
      cereal::XMLInputArchive archive(in);
      archive(cereal::make_nvp("nodes", nodes));
    }
    peak = memory.Peak();
    state.PauseTiming();
    if (nodes.size() != std::size_t(kNodes))
      state.SkipWithError("the load failed");
    ReleaseShared(nodes);
    state.ResumeTiming();
  }
  Report(state, path, peak);
}
#endif

#if KR_HAVE_BOOST
template <class Archive>
void serialize(Archive& archive, SRawNode& node, const unsigned int) {
  archive& boost::serialization::make_nvp("id", node.m_ID);
  archive& boost::serialization::make_nvp("edges", node.m_Edges);
}
template <class Archive>
void serialize(Archive& archive, SRawEdge& edge, const unsigned int) {
  archive& boost::serialization::make_nvp("primary", edge.m_pPrimary);
  archive& boost::serialization::make_nvp("secondary", edge.m_pSecondary);
}

std::vector<SRawNode*> BuildRaw() {
  std::vector<SRawNode*> nodes(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    nodes[i] = new SRawNode{i, {}};
    if (i > 0) {
      auto* edge = new SRawEdge{nodes[Parents()[i]], nodes[i]};
      nodes[Parents()[i]]->m_Edges.push_back(edge);
      nodes[i]->m_Edges.push_back(edge);
    }
  }
  return nodes;
}
// Each edge is listed by its two nodes: deleted by its secondary.
void ReleaseRaw(std::vector<SRawNode*>& nodes) {
  for (SRawNode* node : nodes)
    for (SRawEdge* edge : node->m_Edges)
      if (edge->m_pSecondary == node)
        delete edge;
  for (SRawNode* node : nodes)
    delete node;
  nodes.clear();
}

void BM_BoostSave(benchmark::State& state) {
  std::vector<SRawNode*> nodes = BuildRaw();
  const std::string path = FilePath("krbench-boost.xml");
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    {
      std::ofstream out(path);
      boost::archive::xml_oarchive archive(out);
      archive << boost::serialization::make_nvp("nodes", nodes);
    }
    peak = memory.Peak();
  }
  Report(state, path, peak);
  ReleaseRaw(nodes);
}

void BM_BoostLoad(benchmark::State& state) {
  const std::string path = FilePath("krbench-boost.xml");
  {
    std::vector<SRawNode*> nodes = BuildRaw();
    std::ofstream out(path);
    {
      boost::archive::xml_oarchive archive(out);
      archive << boost::serialization::make_nvp("nodes", nodes);
    }
    ReleaseRaw(nodes);
  }
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    std::vector<SRawNode*> nodes;
    {
      std::ifstream in(path);
      boost::archive::xml_iarchive archive(in);
      archive >> boost::serialization::make_nvp("nodes", nodes);
    }
    peak = memory.Peak();
    state.PauseTiming();
    if (nodes.size() != std::size_t(kNodes))
      state.SkipWithError("the load failed");
    ReleaseRaw(nodes);
    state.ResumeTiming();
  }
  Report(state, path, peak);
}
#endif


// --- The floor: the XML library alone on the library's own file ---------------
//
// The archive reads with the XML library's DOM parser and writes with its
// DOM serializer, in the store's file format: an element per object, per
// field and per link, 700,000 elements for the random graph. Neither can be
// faster than the XML library alone doing the same on the same file:
// - BM_XercesParseOnly: the DOM parser builds the file's tree as the
//   archive has it built (elements and attributes, no text, the table of
//   element names widened as the archive widens it); the parser and the
//   tree are then released.
// - BM_XercesBuildAndWrite: the same tree is made element by element from
//   the file's names and attribute values, written pretty-printed, synced
//   to disk and released.
// The archive's load and save add to these the objects and their fields.
// (The plain DOM parser is no floor: its table of element names is sized
// for a few names, and this file has one per object, so it takes ten times
// the archive's whole load.)
#if KR_HAVE_XERCES
namespace xml = XERCES_CPP_NAMESPACE;

// The library's file of the random graph, written once.
const std::string& FloorFile() {
  static const std::string s_Path = [] {
    const std::vector<CKRGraphNode*> nodes = BuildGraph(false);
    const std::string path = FilePath("krbench-graph.xml");
    SaveGraph(path, nodes[0]);
    ReleaseGraph(nodes[0]);
    return path;
  }();
  return s_Path;
}

class CKRFloorParser : public xml::XercesDOMParser {
public:
  CKRFloorParser() {
    setValidationScheme(Val_Never);
    setDoNamespaces(false);
    setCreateCommentNodes(false);
  }
  void docCharacters(const XMLCh* const, const XMLSize_t, const bool) override {}
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) override {}
  void startElement(const xml::XMLElementDecl& declaration, const unsigned int urlId, const XMLCh* const prefix,
                    const xml::RefVectorOf<xml::XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                    const bool isRoot) override {
    KRNoteNewName(getDocument(), m_Names);
    XercesDOMParser::startElement(declaration, urlId, prefix, attributes, count, isEmpty, isRoot);
  }

private:
  std::size_t m_Names = 0;
};

xml::DOMDocument* ParseFloorFile() {
  CKRFloorParser parser;
  parser.parse(FloorFile().c_str());
  return parser.adoptDocument();
}

void BM_XercesParseOnly(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    xml::DOMDocument* document = ParseFloorFile();
    peak = memory.Peak();
    if (document == nullptr || document->getDocumentElement() == nullptr)
      state.SkipWithError("the parse failed");
    else
      document->release();
  }
  Report(state, FloorFile(), peak);
}

// An element of the tree in document order, with its depth below the root.
struct SFloorElement {
  std::size_t m_Depth = 0;
  std::u16string m_Name;
  std::vector<std::pair<std::u16string, std::u16string>> m_Attributes;
};

void Flatten(xml::DOMElement* element, std::size_t depth, std::vector<SFloorElement>& out) {
  SFloorElement& flat = out.emplace_back();
  flat.m_Depth = depth;
  flat.m_Name = element->getTagName();
  xml::DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
    flat.m_Attributes.emplace_back(attributes->item(i)->getNodeName(), attributes->item(i)->getNodeValue());
  for (xml::DOMElement* child = element->getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling())
    Flatten(child, depth + 1, out);
}

void BM_XercesBuildAndWrite(benchmark::State& state) {
  std::vector<SFloorElement> elements;
  xml::DOMDocument* parsed = ParseFloorFile();
  Flatten(parsed->getDocumentElement(), 0, elements);
  parsed->release();
  const XMLCh ls[] = {'L', 'S', 0};
  auto* implementation = static_cast<xml::DOMImplementationLS*>(xml::DOMImplementationRegistry::getDOMImplementation(ls));
  const std::string out = FilePath("krbench-floor.xml");
  long peak = 0;
  for (auto _ : state) {
    CKRPeakMemory memory;
    xml::DOMDocument* document =
        static_cast<xml::DOMImplementation*>(implementation)->createDocument(nullptr, elements[0].m_Name.c_str(), nullptr);
    std::size_t names = 0;
    std::vector<xml::DOMElement*> open{document->getDocumentElement()};
    for (std::size_t i = 1; i < elements.size(); ++i) {
      open.resize(elements[i].m_Depth);
      KRNoteNewName(document, names);
      xml::DOMElement* element = document->createElement(elements[i].m_Name.c_str());
      for (const auto& [name, value] : elements[i].m_Attributes)
        element->setAttribute(name.c_str(), value.c_str());
      open.push_back(static_cast<xml::DOMElement*>(open.back()->appendChild(element)));
    }
    xml::DOMLSSerializer* writer = implementation->createLSSerializer();
    writer->getDomConfig()->setParameter(xml::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    xml::DOMLSOutput* output = implementation->createLSOutput();
    {
      xml::LocalFileFormatTarget target(out.c_str());
      output->setByteStream(&target);
      if (!writer->write(document, output))
        state.SkipWithError("the write failed");
    }
    output->release();
    writer->release();
    const int file = ::open(out.c_str(), O_RDONLY);
    if (file < 0 || ::fsync(file) != 0)
      state.SkipWithError("the file could not be synced");
    if (file >= 0)
      ::close(file);
    peak = memory.Peak();
    document->release();
  }
  Report(state, out, peak);
}
#endif

class CKRStorageReporter : public CKRBenchReporter {
public:
  // CPU times: steadier than wall-clock time on a shared machine.
  CKRStorageReporter() : CKRBenchReporter(ETime::Cpu, kNodes) {}

protected:
  void Summarize(std::ostream& out) override {
    out << "  per node, 100,000 nodes joined to random earlier nodes (aims: save below both peers,\n"
        << "  load within 1.5x of the faster peer, load memory below 10x the file size):\n";
    for (const char* peer : {"BM_CerealSave", "BM_BoostSave"})
      Ratio(out, std::string("save vs ") + peer, "BM_KRSave/0", peer, 1.0);
    for (const char* peer : {"BM_CerealLoad", "BM_BoostLoad"})
      Ratio(out, std::string("load vs ") + peer, "BM_KRLoad/0", peer, 1.5);
    out << "  the XML library alone on the library's file, the floor of the archive (an aim below\n"
        << "  the floor's ratio cannot be met with this library and file format):\n";
    Ratio(out, "its tree made and written vs BM_BoostSave", "BM_XercesBuildAndWrite", "BM_BoostSave", 0.0);
    Ratio(out, "its DOM parse vs BM_BoostLoad", "BM_XercesParseOnly", "BM_BoostLoad", 0.0);
    Ratio(out, "archive save vs the floor", "BM_KRSave/0", "BM_XercesBuildAndWrite", 0.0);
    Ratio(out, "archive load vs the floor", "BM_KRLoad/0", "BM_XercesParseOnly", 0.0);
    for (const char* name : {"BM_KRSave/0", "BM_KRLoad/0", "BM_KRSave/1", "BM_KRLoad/1", "BM_CerealSave",
                             "BM_CerealLoad", "BM_BoostSave", "BM_BoostLoad", "BM_XercesBuildAndWrite",
                             "BM_XercesParseOnly"}) {
      SKRResult result;
      if (Find(name, result))
        out << "   " << std::left << std::setw(24) << name << std::right << std::setprecision(1) << std::setw(8)
            << result.m_Time * kNodes / 1e6 << " ms  file " << std::setw(6) << Counter(result, "file_MB")
            << " MB  peak " << std::setw(6) << Counter(result, "peak_MB") << " MB  peak/file " << std::setprecision(2)
            << Counter(result, "peak/file") << "\n";
    }
    out << "  (/0 the random graph, /1 the chain of 100,000 nodes, which only the library stores)\n";
  }
};

}  // namespace

BENCHMARK(BM_KRSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KRLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
#if KR_HAVE_CEREAL
BENCHMARK(BM_CerealSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CerealLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
#if KR_HAVE_XERCES
BENCHMARK(BM_XercesBuildAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XercesParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
#if KR_HAVE_BOOST
BENCHMARK(BM_BoostSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoostLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

int main(int argc, char** argv) {
  CKRTypeSystem::Initialize(kRepository);
#if KR_HAVE_XERCES
  xml::XMLPlatformUtils::Initialize();
#endif
  benchmark::Initialize(&argc, argv);
  CKRStorageReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"krbench-graph.xml", "krbench-cereal.xml", "krbench-boost.xml", "krbench-floor.xml"})
    std::remove(FilePath(name).c_str());
#if KR_HAVE_XERCES
  xml::XMLPlatformUtils::Terminate();
#endif
  CKRTypeSystem::Release();
  return 0;
}
