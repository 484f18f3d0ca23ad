// Graphs stored in the memory store and loaded back, then torn down node
// by node without any node listing a dead edge.
#include "KRFrameworkTestObjects.h"
#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The nodes of the connected part of `start` in breadth-first order, edges
// taken either way in list order.
std::vector<CKRGraphNode*> Component(CKRGraphNode* start) {
  std::vector<CKRGraphNode*> nodes{start};
  for (std::size_t at = 0; at < nodes.size(); ++at)
    for (CKRGraphEdge* edge : Items(nodes[at]->GetEdgeIterator()))
      for (CKRGraphNode* end : {edge->GetPrimary(), edge->GetSecondary()})
        if (std::find(nodes.begin(), nodes.end(), end) == nodes.end())
          nodes.push_back(end);
  return nodes;
}

// The connected part as text: each node with its ID and class, and its
// edges in list order with their class, ends, direction and connected state.
std::wstring Shape(CKRGraphNode* start) {
  CKRString text;
  for (CKRGraphNode* node : Component(start)) {
    text += node->GetInstanceID().GetCString() + node->GetType()->GetName() + L":";
    for (CKRGraphEdge* edge : Items(node->GetEdgeIterator()))
      text.AppendFormat(L" %s-%s/%d%s%d", edge->GetPrimary()->GetInstanceID().GetCString().GetString(),
                        edge->GetSecondary()->GetInstanceID().GetCString().GetString(), int(edge->GetDirection()),
                        edge->GetType()->GetName().GetString(), int(edge->IsConnected()));
    text += L"\n";
  }
  return text.str();
}

}  // namespace

// Storing any edge stores the whole connected part. Loading gives the same
// shape (classes, edge order, ends, directions, a cycle, parallel edges),
// one live object per stored object. Torn down node by node in random
// order, no live node ever lists a released edge or is joined to a
// released node, and nothing loaded stays alive.
TEST(CKRGraphNode, LoadedGraphsKeepTheirShapeAndReleaseCleanly) {
  std::mt19937 random(KRTestSeed());
  CKRTestPlace* a = NewPlace();
  CKRTestPlace* b = NewPlace(true);
  CKRTestPlace* c = NewPlace(true);
  NewRoad(a, b);
  NewRoad(b, c, CKRTestOneWay::GetCKRTestOneWayType());
  NewRoad(c, a, CKRTestOneWay::GetCKRTestOneWayType());
  NewRoad(a, b);
  NewRoad(NewPlace(), c);
  CKRFrameworkStore store;
  ASSERT_EQ(store.Save(a->GetEdge(0)), 1);
  auto* loaded = store.Load<CKRGraphNode>(a->GetInstanceID(), CKRTestPlace::TypeID);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Shape(loaded), Shape(a));
  std::vector<CKRGraphNode*> nodes = Component(loaded);
  std::set<const IKRObject*> loadedObjects(nodes.begin(), nodes.end());
  for (CKRGraphNode* node : nodes)
    for (CKRGraphEdge* edge : Items(node->GetEdgeIterator()))
      loadedObjects.insert(edge);
  ASSERT_EQ(loadedObjects.size(), store.Stored().m_Objects.size());
  std::shuffle(nodes.begin(), nodes.end(), random);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->Release(), 1);
    for (std::size_t j = i + 1; j < nodes.size(); ++j)
      for (CKRGraphEdge* edge : Items(nodes[j]->GetEdgeIterator()))
        ASSERT_TRUE(IsAlive(edge) && IsAlive(edge->GetPrimary()) && IsAlive(edge->GetSecondary()));
  }
  for (const IKRObject* object : loadedObjects)
    EXPECT_FALSE(IsAlive(object));
  for (CKRGraphNode* node : Component(a))
    node->Release();
}

// A stored edge that only one of its nodes lists (a hostile or damaged
// store) loads unconnected: the other node's release leaves it alone, and
// releasing the listing node releases it without reaching for the other.
TEST(CKRGraphNode, HalfListedStoredEdgeLoadsUnconnected) {
  CKRTestPlace* a = NewPlace();
  CKRTestPlace* b = NewPlace();
  NewRoad(a, b);
  CKRFrameworkStore store;
  ASSERT_EQ(store.Save(a), 1);
  store.Stored().m_Objects.at(b->GetInstanceID()).m_Links.begin()->second.clear();
  auto* loadedA = store.Load<CKRGraphNode>(a->GetInstanceID(), CKRTestPlace::TypeID);
  ASSERT_NE(loadedA, nullptr);
  CKRGraphEdge* loadedEdge = loadedA->GetEdge(0);
  ASSERT_NE(loadedEdge, nullptr);
  EXPECT_FALSE(loadedEdge->IsConnected());
  CKRGraphNode* loadedB = loadedEdge->GetSecondary();
  ASSERT_NE(loadedB, nullptr);
  EXPECT_EQ(loadedB->GetEdgeCollection()->GetCount(), 0);
  EXPECT_EQ(loadedB->Release(), 1);
  EXPECT_EQ(loadedA->Release(), 1);
  EXPECT_FALSE(IsAlive(loadedEdge));
  for (CKRGraphNode* node : Component(a))
    node->Release();
}
