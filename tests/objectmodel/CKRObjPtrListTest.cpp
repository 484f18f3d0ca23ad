#include <krCoreLib/objectmodel/CKRObjPtrList.h>

#include "KRTestObjects.h"
#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

namespace {

using Items = std::vector<CKRTestItem*>;

template <class TIterator>
Items Walk(TIterator&& it) {
  Items seen;
  for (CKRTestItem* item = it.Next(1); item != nullptr; item = it.Next(0))
    seen.push_back(item);
  return seen;
}

}  // namespace

TEST(CKRObjPtrList, AddFindAndRemove) {
  CKRTestItem* a = NewTestItem();
  // An untracked twin: another object with a's instance ID.
  CKRTestItem* twin = NewTestItem(a->GetInstanceID());
  auto* other = static_cast<CKRObjectImpl*>(CKRObjectImpl::GetCKRObjectImplType()->CreateInstance(CKRGuid()));
  CKRObjPtrList<CKRTestItem> list;
  EXPECT_EQ(list.Add(twin), 1);
  EXPECT_EQ(list.Add(a), 1);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(nullptr), 0);
  EXPECT_EQ(list.Add(other), 0);  // not a CKRTestItem
  EXPECT_EQ(list.Find(a->GetInstanceID()), twin);  // the first in list order
  EXPECT_EQ(list.Remove(twin), twin);
  EXPECT_EQ(list.Remove(twin), nullptr);
  EXPECT_EQ(list.Find(a->GetInstanceID()), a);
  // A copy is a list of its own: removing from it leaves the original, and
  // it still refuses what it holds.
  CKRObjPtrList<CKRTestItem> copy = list;
  EXPECT_EQ(copy.Add(a), 0);
  EXPECT_EQ(copy.Remove(a), a);
  EXPECT_TRUE(list.Contains(a) && !copy.Contains(a));
  // Assignment replaces the whole list, itself included; a copy that runs
  // out of memory throws std::bad_alloc rather than ending the process.
  copy = list;
  copy = *&copy;
  EXPECT_EQ(Items(copy.begin(), copy.end()), Items(list.begin(), list.end()));
  EXPECT_FALSE(std::is_nothrow_copy_assignable_v<CKRObjPtrList<CKRTestItem>>);
  // Removing elements leaves an iterator at another position valid.
  CKRTestItem* third = NewTestItem();
  CKRObjPtrList<CKRTestItem> walked;
  for (CKRTestItem* item : {a, twin, third})
    walked.Add(item);
  auto iterator = walked.GetIterator();
  EXPECT_EQ(iterator.Next(1), a);
  walked.Remove(a);
  walked.Remove(third);
  EXPECT_EQ(iterator.Next(0), twin);
  EXPECT_EQ(iterator.Next(0), nullptr);
  for (IKRObject* object : std::vector<IKRObject*>{a, twin, other, third})
    object->Release();
}

// Enough elements for the index to place them by their memory pages and
// to fill a block of 4 MiB:
// removals in random order keep every other one findable and in order,
// and they can be added again.
TEST(CKRObjPtrList, LargeListsKeepEveryElementFindable) {
  std::mt19937 random(KRTestSeed());
  Items items;
  CKRObjPtrList<CKRTestItem> list;
  for (int i = 0; i < 140000; ++i)
    ASSERT_EQ(list.Add(items.emplace_back(NewTestItem())), 1);
  Items removed = items;
  std::shuffle(removed.begin(), removed.end(), random);
  removed.resize(items.size() / 2);
  for (CKRTestItem* item : removed)
    ASSERT_EQ(list.Remove(item), item);
  const std::set<CKRTestItem*> gone(removed.begin(), removed.end());
  Items kept;
  for (CKRTestItem* item : items) {
    ASSERT_EQ(list.Contains(item), gone.count(item) == 0);
    if (gone.count(item) == 0)
      kept.push_back(item);
  }
  EXPECT_EQ(Items(list.begin(), list.end()), kept);
  EXPECT_EQ(Walk(list.GetReverseIterator()), Items(kept.rbegin(), kept.rend()));
  for (CKRTestItem* item : removed)
    ASSERT_EQ(list.Add(item), 1);
  list.RemoveAll(true);
}

TEST(CKRObjPtrList, RemoveAllReleasesEachElementOnce) {
  const int destroyedBefore = CKRTestItem::s_Destroyed;
  CKRObjPtrList<CKRTestItem> list;
  // One element removes itself from the list while it is released, one
  // refuses to be released, one empties the list with release again: each
  // is asked once, and the list ends empty.
  int asked = 0;
  const Items items = {NewTestItem(), NewTestItem(), NewTestItem(), NewTestItem()};
  for (CKRTestItem* item : items) {
    item->m_OnBeforeRelease = [&](CKRTestItem* self) {
      ++asked;
      if (self == items[0]) {
        EXPECT_EQ(list.Remove(self), nullptr);  // it has left the list already
      }
      if (self == items[2])
        list.RemoveAll(true);
    };
    list.Add(item);
  }
  items[1]->m_AllowRelease = 0;
  list.RemoveAll(false);
  EXPECT_EQ(CKRTestItem::s_Destroyed, destroyedBefore);  // none released
  for (CKRTestItem* item : items)
    list.Add(item);
  list.RemoveAll(true);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(CKRTestItem::s_Destroyed, destroyedBefore + 3);
  items[1]->m_AllowRelease = 1;
  EXPECT_EQ(items[1]->Release(), 1);
}
