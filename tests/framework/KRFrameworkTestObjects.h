// Test objects for the framework tests: observations, observers, graph
// places and roads, a visitor that counts its calls, a tool, and a store
// to save them in and load them from.
#pragma once

#include <krCoreLib/framework/CKRGraphNodeVisitor.h>
#include <krCoreLib/framework/CKRObservable.h>
#include <krCoreLib/framework/CKRTool.h>
#include <krCoreLib/geometry/CKRBoundT.h>
#include <krCoreLib/objectmodel/CKRTypeSystem.h>
#include <krCoreLib/ui/CKRMDIChildWnd.h>

#include "KRMemoryStore.h"

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

// The repository the framework tests claim their types into.
inline constexpr CKRGuid kFrameworkTestRepository = CKRGuid::Literal("{6D000000-0000-4000-8000-000000000001}");

// A new object of `type` as a T.
template <class T>
T* NewObject(IKRObjectType* type) {
  return dynamic_cast<T*>(type->CreateInstance(CKRGuid()));
}

// Observation types A (derived from CKRObservation) and B (derived from A).
class CKRTestObservationA : public CKRObservation {
  KR_DECLARE_OBJECT_TYPE(CKRTestObservationA, CKRObjectTypeImpl, "{6A000000-0000-4000-8000-0000000000A1}")
public:
  std::string m_Label;
};

class CKRTestObservationB : public CKRTestObservationA {
  KR_DECLARE_OBJECT_TYPE(CKRTestObservationB, CKRObjectTypeImpl, "{6A000000-0000-4000-8000-0000000000B1}")
};

// Writes "<name>:<what>" to a shared log, then runs a hook.
struct SKRTestLogger {
  std::string m_Name;
  Log* m_pLog = nullptr;
  std::function<void()> m_Hook;

  void Write(const std::string& what) {
    m_pLog->push_back(m_Name + ":" + what);
    if (m_Hook)
      m_Hook();
  }
};

// Logs the label of what it hears ("plain" for observations without one).
class CKRTestObserver : public CKRObserver, public SKRTestLogger {
  KR_DECLARE_OBJECT_TYPE(CKRTestObserver, CKRObjectTypeImpl, "{6A000000-0000-4000-8000-0000000000D1}")
public:
  void OnUpdate(CKRObservation* observation) override {
    auto* labelled = dynamic_cast<CKRTestObservationA*>(observation);
    Write(labelled != nullptr ? labelled->m_Label : "plain");
  }
};

// Graph objects register while alive, so that tests find released ones.
inline std::set<const IKRObject*>& KRLiveGraphObjects() {
  static std::set<const IKRObject*> s_Live;
  return s_Live;
}
inline bool IsAlive(const IKRObject* object) {
  return KRLiveGraphObjects().count(object) != 0;
}

class CKRTestPlace : public CKRGraphNode {
  KR_DECLARE_SERIAL_TYPE(CKRTestPlace, CKRSerialObjectTypeImpl, "{6C000000-0000-4000-8000-000000000001}")
protected:
  CKRTestPlace() { KRLiveGraphObjects().insert(this); }
  ~CKRTestPlace() override { KRLiveGraphObjects().erase(this); }
};

class CKRTestTown : public CKRTestPlace {
  KR_DECLARE_SERIAL_TYPE(CKRTestTown, CKRSerialObjectTypeImpl, "{6C000000-0000-4000-8000-000000000002}")
};

// Followed both ways.
class CKRTestRoad : public CKRGraphEdge {
  KR_DECLARE_SERIAL_TYPE(CKRTestRoad, CKRSerialObjectTypeImpl, "{6C000000-0000-4000-8000-000000000003}")
protected:
  CKRTestRoad() { KRLiveGraphObjects().insert(this); }
  ~CKRTestRoad() override { KRLiveGraphObjects().erase(this); }
};

// Only from the primary to the secondary node; the direction comes with
// the class, so loaded roads have it too.
class CKRTestOneWay : public CKRTestRoad {
  KR_DECLARE_SERIAL_TYPE(CKRTestOneWay, CKRSerialObjectTypeImpl, "{6C000000-0000-4000-8000-000000000004}")
public:
  int OnInitialize() override {
    return CKRGraphEdge::OnInitialize() != 0 && SetDirection(KR_EDGE_PRIMARY_TO_SECONDARY) ? 1 : 0;
  }
};

// Counts its VisitNode calls.
class CKRTestCountingVisitor : public CKRDFSVisitor {
  KR_DECLARE_OBJECT_TYPE(CKRTestCountingVisitor, CKRObjectTypeImpl, "{6C000000-0000-4000-8000-000000000006}")
public:
  long m_Calls = 0;
  int VisitNode(CKRGraphNode* node) override {
    ++m_Calls;
    return CKRDFSVisitor::VisitNode(node);
  }
};

CKRTestPlace* NewPlace(bool town = false);
// A road of `type` (a plain road by default), joined and connected when it can be.
CKRTestRoad* NewRoad(CKRGraphNode* primary, CKRGraphNode* secondary, IKRObjectType* type = nullptr);

// What a library iterator yields, in order: Items(node->GetEdgeIterator()).
template <class TIterator>
auto Items(TIterator it) {
  std::vector<decltype(it.Next(1))> items;
  for (auto item = it.Next(1); item != nullptr; item = it.Next(0))
    items.push_back(item);
  return items;
}

// Logs "on", "off" and "leave"; refuses activation when told to.
class CKRTestTool : public CKRTool, public SKRTestLogger {
  KR_DECLARE_SERIAL_TYPE(CKRTestTool, CKRSerialObjectTypeImpl, "{6A000000-0000-4000-8000-0000000001A1}")
public:
  int m_Refuse = 0;

  int OnSetActivated(CKRWnd* window, int activate) override {
    Write(activate != 0 ? "on" : "off");
    CKRTool::OnSetActivated(window, activate);
    return activate != 0 ? m_Refuse : 0;
  }
  void OnMouseLeave() override { Write("leave"); }
  void OnMouseDown(int button, unsigned int, CKRScreenPoint point, const WorldPoint& world) override {
    Write("down " + Text(button, point.x, point.y, world[0], world[1], world[2], world[3]));
  }
  void OnMouseMove(int button, unsigned int, CKRScreenPoint, const WorldPoint&) override { Write("move " + Text(button)); }
  void OnMouseUp(int button, unsigned int, CKRScreenPoint, const WorldPoint&) override { Write("up " + Text(button)); }
  void OnMouseWheel(short delta, unsigned int, CKRScreenPoint, const WorldPoint&) override { Write("wheel " + Text(delta)); }
  void OnKeyDown(unsigned int key, unsigned int flags, int, int) override { Write("keydown " + Text(key, flags)); }
  void OnKeyUp(unsigned int key, unsigned int flags, int, int) override { Write("keyup " + Text(key, flags)); }
  void OnPaint(CKRDeviceContext, int, CKRScreenSize, const PaintBound& bound, double scale) override {
    Write("paint " + Text(bound.IsEmpty() ? "empty" : "bound", scale));
  }
  void OnFocusChanged(bool gained, CKRWnd* window) override {
    Write(gained ? "focus+ " + window->GetTitle().ToUtf8() : "focus-");
  }

private:
  template <class... T>
  static std::string Text(const T&... values) {
    std::ostringstream text;
    ((text << values << ' '), ...);
    std::string result = text.str();
    result.pop_back();
    return result;
  }
};

// Saves framework objects into the memory store of tests/common and loads
// them back.
class CKRFrameworkStore {
public:
  static constexpr CKRGuid kDocumentID = CKRGuid::Literal("{6D000000-0000-4000-8000-0000000000D0}");

  // The storable test types get their fields.
  CKRFrameworkStore() { CKRTypeSystem::Initialize(kFrameworkTestRepository); }
  ~CKRFrameworkStore() {
    if (m_pReader != nullptr)
      m_pReader->Release();
  }
  CKRFrameworkStore(const CKRFrameworkStore&) = delete;
  CKRFrameworkStore& operator=(const CKRFrameworkStore&) = delete;

  // Saves `root` into one document (once per store): 1 when it was stored.
  int Save(IKRSerializable* root) {
    CKRMemoryArchive* archive = Open(CKRArchive::AccessWrite);
    CKRDocument* document = archive->CreateNewDocument(kDocumentID, nullptr);
    const int result = document != nullptr ? root->SerializeTo(document) : 0;
    archive->Release();
    return result;
  }

  // The stored object `instanceID` of type `typeID` as a T, through one
  // reading archive kept until the end of the store.
  template <class T>
  T* Load(CKRGuid instanceID, CKRGuid typeID) {
    if (m_pReader == nullptr)
      m_pReader = Open(CKRArchive::AccessRead);
    auto* document = static_cast<CKRDocument*>(m_pReader->GetDocumentCollection()->Find(kDocumentID));
    return document != nullptr ? dynamic_cast<T*>(document->GetObject(instanceID, typeID)) : nullptr;
  }

  SKRStoredDocument& Stored() { return m_Medium.m_Documents[kDocumentID]; }

private:
  CKRMemoryArchive* Open(CKRArchive::AccessMode mode) {
    auto* archive = NewObject<CKRMemoryArchive>(CKRMemoryArchive::GetCKRMemoryArchiveType());
    archive->SetMedium(&m_Medium);
    archive->Open(mode);
    return archive;
  }

  SKRStoredMedium m_Medium;
  CKRMemoryArchive* m_pReader = nullptr;
};
