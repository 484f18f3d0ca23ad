#include <krCoreLib/objectmodel/CKRTypeSystem.h>

#include "KRTestObjects.h"
#include "KRTestPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace {

constexpr CKRGuid kHostRepository = CKRGuid::Literal("{AAAAAAAA-0000-4000-8000-000000000001}");
constexpr CKRGuid kPluginRepository = CKRGuid::Literal("{BBBBBBBB-0000-4000-8000-000000000002}");

using Log = std::vector<std::wstring>;
using Types = std::vector<IKRObjectType*>;

// The types of an iteration that a test makes itself, and the library's root
// type: the library's other types and the static test types come and go
// with every Initialize.
Types Walk(CKRTypeIterator it) {
  Types types;
  for (IKRObjectType* type = it.Next(1); type != nullptr; type = it.Next(0))
    if (dynamic_cast<CKRLocalType*>(type) != nullptr || type == CKRObjectImpl::GetCKRObjectImplType())
      types.push_back(type);
  return types;
}

// Every test starts and ends with a fresh type system.
class CKRTypeSystemTest : public testing::Test {
protected:
  void SetUp() override { CKRTypeSystem::Release(); }
  void TearDown() override { CKRTypeSystem::Release(); }
};

}  // namespace

// Initialize links every type to its parent before it initialises any,
// whatever the registration order, and claims the library's root type with
// them; a type with a taken ID is refused. Iterators hand out the types in
// ascending ID order. Release goes leaves first, and the living
// types come back with the next Initialize, linked again.
TEST_F(CKRTypeSystemTest, InitializeLinksEveryTypeBeforeInitialisingAny) {
  Log log;
  CKRLocalType leaf(L"Leaf", kLeafID, kChildID, &log);
  CKRLocalType child(L"Child", kChildID, kRootID, &log);
  CKRLocalType root(L"Root", kRootID, CKRObjectImpl::TypeID, &log);
  CKRLocalType second(L"Second", kRootID, CKRGuid(), &log);
  EXPECT_EQ(CKRTypeSystem::AddType(&second), 0);
  EXPECT_EQ(CKRTypeSystem::AddType(nullptr), 0);
  CKRTypeSystem::Initialize(kHostRepository);
  EXPECT_EQ(log, (Log{L"init Root", L"init Child", L"init Leaf"}));
  EXPECT_TRUE(leaf.m_ParentLinkedAtInitialize && child.m_ParentLinkedAtInitialize && root.m_ParentLinkedAtInitialize);
  EXPECT_EQ(leaf.IsTypeOf(CKRObjectImpl::TypeID), 1);
  EXPECT_EQ(second.GetRepositoryID(), CKRGuid());
  const Types expected = {&root, &child, &leaf, CKRObjectImpl::GetCKRObjectImplType()};
  EXPECT_EQ(Walk(CKRTypeSystem::GetRepositoryIterator(kHostRepository)), expected);
  EXPECT_EQ(Walk(CKRTypeSystem::GetGlobalIterator()), expected);

  log.clear();
  CKRTypeSystem::Release();
  EXPECT_EQ(log, (Log{L"release Leaf", L"release Child", L"release Root"}));
  EXPECT_TRUE(CKRTypeSystem::FindType(CKRObjectImpl::TypeID) == nullptr && CKRTypeSystem::FindType(kRootID) == nullptr);
  CKRTypeSystem::Initialize(kHostRepository);
  EXPECT_EQ(CKRTypeSystem::FindType(CKRObjectImpl::TypeID), CKRObjectImpl::GetCKRObjectImplType());
  EXPECT_EQ(CKRTypeSystem::FindType(kLeafID), &leaf);
  EXPECT_EQ(leaf.IsTypeOf(kRootID), 1);
}

TEST_F(CKRTypeSystemTest, DestroyedTypeLeavesNoDanglingLinks) {
  CKRLocalType root(L"Root", kRootID);
  {
    // Its module goes away without releasing its repository.
    CKRLocalType child(L"Child", kChildID, kRootID);
    CKRTypeSystem::Initialize(kHostRepository);
    EXPECT_EQ(Walk(CKRTypeSystem::GetRepositoryIterator(kHostRepository)).size(), 3u);
  }
  EXPECT_EQ(root.HasDerivedTypes(), 0);
  EXPECT_EQ(CKRTypeSystem::FindType(kChildID), nullptr);
  EXPECT_EQ(Walk(CKRTypeSystem::GetRepositoryIterator(kHostRepository)).size(), 2u);
  // A destroyed parent leaves its derived type unlinked.
  auto parent = std::make_unique<CKRLocalType>(L"Parent", kChildID);
  CKRLocalType orphan(L"Orphan", kLeafID, kChildID);
  ASSERT_EQ(orphan.RegisterWithParentType(parent.get()), 1);
  parent.reset();
  EXPECT_EQ(orphan.GetParentType(), nullptr);
  EXPECT_EQ(orphan.IsTypeOf(kChildID), 0);
  // So does a parent released (its repository went first) and then
  // destroyed before its derived type.
  parent = std::make_unique<CKRLocalType>(L"Parent", kChildID);
  ASSERT_EQ(orphan.RegisterWithParentType(parent.get()), 1);
  EXPECT_EQ(parent->RegisterWithParentType(&orphan), 0);  // a cycle: IsTypeOf must end
  EXPECT_EQ(parent->RegisterWithParentType(parent.get()), 0);
  parent->Release();
  parent.reset();
  EXPECT_EQ(orphan.GetParentType(), nullptr);
  EXPECT_EQ(orphan.IsTypeOf(kChildID), 0);
}

// Releasing a repository only unlinks the types of other repositories that
// derive from its types: they stay claimed, and found, in their own. When
// the base type is claimed again (here a new type object, as after its
// module was unloaded and loaded again), they are linked to it again.
TEST_F(CKRTypeSystemTest, DerivedTypeOfAnotherRepositoryIsLinkedAgainToItsBase) {
  auto root = std::make_unique<CKRLocalType>(L"Root", kRootID);
  CKRTypeSystem::Initialize(kHostRepository);
  CKRLocalType child(L"Child", kChildID, kRootID);
  CKRTypeSystem::Initialize(kPluginRepository);
  ASSERT_EQ(child.GetParentType(), root.get());
  CKRTypeSystem::ReleaseRepository(kHostRepository);
  EXPECT_EQ(CKRTypeSystem::FindType(kChildID), &child);
  EXPECT_EQ(child.GetRepositoryID(), kPluginRepository);
  EXPECT_EQ(child.GetParentType(), nullptr);
  root.reset();
  root = std::make_unique<CKRLocalType>(L"Root", kRootID);
  CKRTypeSystem::Initialize(kHostRepository);
  EXPECT_EQ(child.GetParentType(), root.get());
  EXPECT_EQ(child.IsTypeOf(kRootID), 1);
  EXPECT_EQ(child.GetRepositoryID(), kPluginRepository);
}

// A plug-in module built with default options, which uses interface and
// data-type IDs, a storable class and a singleton of its own: loaded,
// claimed, used, released and unloaded three times, its types are found after
// every load, its live instances go with its repository while the host's
// types stay, and the loader really unmaps it. Then the same while the loader
// keeps it mapped (RTLD_NODELETE): its static type objects are never
// constructed again, and still its types come back with the next Initialize.
TEST_F(CKRTypeSystemTest, PluginModuleTypesComeBackAfterReload) {
  using namespace KRTestPlugin;
  CKRTypeSystem::Initialize(kHostRepository);
  CKRTestSharedSingleton* shared = CKRTestSharedSingleton::GetInstance();
  for (const bool keepMapped : {false, true}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << "keep mapped " << keepMapped << ", round " << round);
      void* module = dlopen(KR_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
      ASSERT_NE(module, nullptr) << dlerror();
      auto use = reinterpret_cast<UseFunction>(dlsym(module, kUseFunctionName));
      auto sharedInModule = reinterpret_cast<SharedFunction>(dlsym(module, kSharedFunctionName));
      ASSERT_TRUE(use != nullptr && sharedInModule != nullptr);
      CKRTypeSystem::Initialize(kPluginRepository);
      IKRObjectType* thing = CKRTypeSystem::FindType(kThingTypeID);
      IKRObjectType* record = CKRTypeSystem::FindType(kRecordTypeID);
      ASSERT_TRUE(thing != nullptr && record != nullptr);
      EXPECT_EQ(thing->GetRepositoryID(), kPluginRepository);
      EXPECT_EQ(thing->IsTypeOf(CKRObjectImpl::TypeID), 1);
      IKRObject* object = thing->CreateInstance(CKRGuid());
      ASSERT_NE(object, nullptr);
      const CKRGuid live = object->GetInstanceID();  // left to the repository's release
      IKRObject* stored = record->CreateInstance(CKRGuid());
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(use(stored), 1);
      EXPECT_EQ(stored->Release(), 1);
      EXPECT_EQ(sharedInModule(), shared);
      CKRTypeSystem::ReleaseRepository(kPluginRepository);
      EXPECT_TRUE(CKRTypeSystem::FindType(kThingTypeID) == nullptr && CKRTypeSystem::FindType(kRecordTypeID) == nullptr);
      EXPECT_EQ(thing->GetInstance(live), nullptr);
      EXPECT_EQ(CKRTypeSystem::FindType(CKRObjectImpl::TypeID), CKRObjectImpl::GetCKRObjectImplType());
      Types derived;
      CKRObjectImpl::GetCKRObjectImplType()->GetDerivedTypes(derived);
      EXPECT_EQ(std::count(derived.begin(), derived.end(), thing), 0);
      ASSERT_EQ(dlclose(module), 0);
      void* still = dlopen(KR_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
      EXPECT_EQ(still != nullptr, keepMapped);
      if (still != nullptr)
        dlclose(still);
    }
  }
  CKRTestSharedSingleton::ReleaseInstance();
}
