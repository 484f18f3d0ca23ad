// Walks: pre-order along the directions of edges; session IDs that skip 0;
// a chain of 100,000 nodes on a default stack.
#include "KRFrameworkTestObjects.h"

#include <gtest/gtest.h>

#include <thread>

// Session IDs run up to 65534 and go on with 1, never 0: a walk after the
// wrap still reaches nodes that were never visited (mark 0), depth first,
// not against a one-way edge, and appends them to what an earlier walk
// collected.
TEST(CKRGraphNodeVisitorImpl, SessionIDsSkipZeroWhenTheyWrap) {
  for (int i = 0; i < 65535 && CKRGraphNodeVisitorImpl::GetNextSessionID() != 65533; ++i) {
  }
  auto* visitor = NewObject<CKRTestCountingVisitor>(CKRTestCountingVisitor::GetCKRTestCountingVisitorType());
  CKRTestPlace* a = NewPlace();
  EXPECT_EQ(visitor->Start(a), 1);
  EXPECT_EQ(visitor->GetSessionID(), 65534);
  CKRTestPlace* b = NewPlace();
  CKRTestPlace* c = NewPlace();
  CKRTestPlace* d = NewPlace();
  NewRoad(b, c);
  NewRoad(c, d);
  CKRTestPlace* e = NewPlace();
  NewRoad(b, e);
  NewRoad(c, a, CKRTestOneWay::GetCKRTestOneWayType());
  CKRTestPlace* f = NewPlace();
  NewRoad(f, b, CKRTestOneWay::GetCKRTestOneWayType());
  EXPECT_EQ(visitor->Start(b), 1);
  EXPECT_EQ(visitor->GetSessionID(), 1);
  EXPECT_EQ(Items(visitor->GetDFSNodeIterator()), (std::vector<CKRGraphNode*>{a, b, c, d, e}));
  for (CKRGraphNode* node : Items(visitor->GetDFSNodeIterator()))
    node->Release();
  f->Release();
  visitor->Release();
}

// A chain of 100,000 nodes walked from its head on a thread with the
// default stack: collected in order with one override call per node,
// filtered (the towns only, walking through the other places), then
// released with its edges; the same chain stored and loaded is released
// by a walk as well.
TEST(CKRDFSVisitor, WalksAHundredThousandNodeChainOnADefaultStack) {
  constexpr int kLength = 100000;
  std::vector<CKRGraphNode*> chain;
  for (int i = 0; i < kLength; ++i) {
    chain.push_back(NewPlace(i % 10 == 9));
    if (i > 0)
      NewRoad(chain[i - 1], chain[i], i % 2 != 0 ? nullptr : CKRTestOneWay::GetCKRTestOneWayType());
  }
  auto* counter = NewObject<CKRTestCountingVisitor>(CKRTestCountingVisitor::GetCKRTestCountingVisitorType());
  auto* filtered = NewObject<CKRFilteredDFSVisitor>(CKRFilteredDFSVisitor::GetCKRFilteredDFSVisitorType());
  filtered->AddSeekType(CKRTestTown::TypeID);
  auto* releaser = NewObject<CKRReleaseVisitor>(CKRReleaseVisitor::GetCKRReleaseVisitorType());
  const std::size_t aliveBefore = KRLiveGraphObjects().size();
  CKRFrameworkStore store;
  int walked = 0;
  std::thread([&] {
    CKRGraphNode* loaded = nullptr;
    if (store.Save(chain[0]) != 0)
      loaded = store.Load<CKRGraphNode>(chain[0]->GetInstanceID(), CKRTestPlace::TypeID);
    walked = releaser->Start(loaded) + counter->Start(chain[0]) + filtered->Start(chain[0]);
  }).join();
  EXPECT_EQ(counter->m_Calls, long(kLength));
  EXPECT_TRUE(Items(counter->GetDFSNodeIterator()) == chain);
  EXPECT_EQ(filtered->GetDFSNodeCollection()->GetCount(), kLength / 10);
  counter->ClearDFSNodeList();
  filtered->ClearDFSNodeList();
  std::thread([&] { walked += releaser->Start(chain[0]); }).join();
  EXPECT_EQ(walked, 4);
  // Both chains are gone with their edges.
  EXPECT_EQ(aliveBefore - KRLiveGraphObjects().size(), std::size_t(2 * kLength - 1));
  for (IKRObject* object : std::initializer_list<IKRObject*>{counter, filtered, releaser})
    object->Release();
}
