#include <krCoreLib/objectmodel/CKRObjGuidPtrMap.h>

#include "KRTestObjects.h"
#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

TEST(CKRObjGuidPtrMap, KeysElementsByInstanceID) {
  CKRTestItem* a = NewTestItem();
  CKRTestItem* twin = NewTestItem(a->GetInstanceID());
  auto* other = static_cast<CKRObjectImpl*>(CKRObjectImpl::GetCKRObjectImplType()->CreateInstance(CKRGuid()));
  CKRObjGuidPtrMap<CKRTestItem> map;
  EXPECT_EQ(map.Add(a), 1);
  EXPECT_EQ(map.Add(twin), 0);  // same instance ID
  EXPECT_EQ(map.Add(nullptr), 0);
  EXPECT_EQ(map.Add(other), 0);  // not a CKRTestItem
  // Removing the twin must not remove the element stored under its ID.
  EXPECT_EQ(map.Remove(twin), nullptr);
  EXPECT_EQ(map.Remove(other), nullptr);
  EXPECT_EQ(map.Find(a->GetInstanceID()), a);
  EXPECT_EQ(map.Remove(a), a);
  EXPECT_EQ(map.GetCount(), 0);
  // The untyped view takes any object.
  CKRObjGuidPtrMap<IKRObject> any;
  EXPECT_EQ(static_cast<IKRCollection&>(any).Add(other), 1);
  for (IKRObject* object : std::vector<IKRObject*>{a, twin, other})
    object->Release();
}

// RemoveAll releases in ascending ID order, each element out of the map
// when it is released.
TEST(CKRObjGuidPtrMap, ReleasesInAscendingIDOrder) {
  CKRObjGuidPtrMap<CKRTestItem> map;
  std::vector<CKRGuid> order;
  for (int i = 0; i < 5; ++i) {
    CKRTestItem* item = NewTestItem();
    map.Add(item);
    item->m_OnBeforeRelease = [&](CKRTestItem* self) {
      EXPECT_EQ(map.Find(self->GetInstanceID()), nullptr);
      order.push_back(self->GetInstanceID());
    };
  }
  map.RemoveAll(true);
  EXPECT_EQ(order.size(), 5u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(map.GetCount(), 0);
}

// Random additions and removals against an ordered map, with walks that
// run while elements come and go: every walk returns exactly the elements
// present, in ascending ID order, going on after its own element left.
TEST(CKRObjGuidPtrMap, RandomEditsKeepOrderDuringWalks) {
  std::mt19937 random(KRTestSeed());
  // Nearly equal IDs: one shared GUID with one or two bytes after Data1
  // changed, so that orders decided late in the ID are exercised.
  const GUID shared = CKRGuid::CreateNewGUID().GetGUID();
  std::set<CKRGuid> ids;
  while (ids.size() < 300) {
    GUID id = shared;
    for (int changes = 1 + int(random() % 2); changes > 0; --changes)
      reinterpret_cast<unsigned char*>(&id)[4 + random() % 12] = static_cast<unsigned char>(random());
    ids.insert(CKRGuid(id));
  }
  std::vector<CKRTestItem*> pool;
  for (const CKRGuid& id : ids)
    pool.push_back(NewTestItem(id));
  CKRObjGuidPtrMap<CKRTestItem> map;
  std::map<CKRGuid, CKRTestItem*> model;
  auto edit = [&] {
    CKRTestItem* item = pool[random() % pool.size()];
    const bool present = model.count(item->GetInstanceID()) != 0;
    if (random() % 2 == 0) {
      EXPECT_EQ(map.Add(item), present ? 0 : 1);
      model.emplace(item->GetInstanceID(), item);
    } else {
      EXPECT_EQ(map.Remove(item), present ? item : nullptr);
      model.erase(item->GetInstanceID());
    }
  };
  using SEntries = std::vector<std::pair<CKRGuid, CKRTestItem*>>;
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 50; ++i)
      edit();
    SEntries entries;
    map.GetEntries(entries);
    ASSERT_EQ(entries, SEntries(model.begin(), model.end())) << "round " << round;
    ASSERT_EQ(SEntries(map.begin(), map.end()), entries);
    // A walk with edits between its steps returns ascending IDs, each
    // present when it is returned.
    auto it = map.GetIterator();
    CKRGuid last;
    for (CKRTestItem* item = it.Next(1); item != nullptr; item = it.Next(0)) {
      ASSERT_EQ(map.Find(item->GetInstanceID()), item);
      ASSERT_TRUE(last.IsNull() || last < item->GetInstanceID());
      last = item->GetInstanceID();
      edit();
    }
  }
  map.RemoveAll(false);
  for (CKRTestItem* item : pool)
    item->Release();
}
