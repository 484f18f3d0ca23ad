#include <krCoreLib/objectmodel/CKRObjectTypeImpl.h>

#include "KRTestObjects.h"

#include <krCoreLib/core/CKRDebugOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Collect(const wchar_t* text, void* context) {
  static_cast<std::vector<std::wstring>*>(context)->push_back(text);
}

}  // namespace

// A type tracks the instances it made and releases only those: an untracked
// twin (another object with the same instance ID) and an object of another
// type are not released in the tracked one's place.
TEST(CKRObjectTypeImpl, TracksItsOwnInstancesAndReleasesOnlyThem) {
  auto* type = CKRTestItem::GetCKRTestItemType();
  IKRObject* fresh = type->CreateInstance(CKRGuid());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetInterface(IID_IKRObject), fresh);
  EXPECT_TRUE(fresh->GetInstanceID().IsValid() && type->GetInstance(fresh->GetInstanceID()) == fresh);
  const CKRGuid chosen = CKRGuid::Literal("{ABCDEF00-1234-4321-8765-0123456789AB}");
  IKRObject* named = type->CreateInstance(chosen);
  IKRObject* twin = type->CreateInstance(chosen);
  ASSERT_TRUE(twin != nullptr && twin != named);
  EXPECT_EQ(type->GetInstanceCount(), 2);
  EXPECT_EQ(twin->Release(), 1);
  EXPECT_EQ(type->GetInstance(chosen), named);
  EXPECT_EQ(CKRObjectImpl::GetCKRObjectImplType()->ReleaseInstance(named), 0);
  EXPECT_EQ(type->GetInstance(chosen), named);
  EXPECT_EQ(fresh->Release(), 1);
  EXPECT_EQ(named->Release(), 1);
  EXPECT_EQ(type->GetInstanceCount(), 0);
}

// A refused OnInitialize destroys the object, which was never handed out,
// even when it would also refuse its release; a refused release keeps it.
TEST(CKRObjectTypeImpl, VetoesAreHonoured) {
  auto* type = CKRTestItem::GetCKRTestItemType();
  const int destroyedBefore = CKRTestItem::s_Destroyed;
  CKRTestItem::s_RefuseInitialize = true;
  CKRTestItem::s_AllowReleaseOfNew = 0;
  EXPECT_EQ(type->CreateInstance(CKRGuid()), nullptr);
  CKRTestItem::s_RefuseInitialize = false;
  CKRTestItem::s_AllowReleaseOfNew = 1;
  EXPECT_EQ(CKRTestItem::s_Destroyed, destroyedBefore + 1);
  EXPECT_EQ(type->GetInstanceCount(), 0);

  CKRTestItem* stubborn = NewTestItem();
  stubborn->m_AllowRelease = 0;
  EXPECT_EQ(stubborn->Release(), 0);
  EXPECT_EQ(type->GetInstance(stubborn->GetInstanceID()), stubborn);
  stubborn->m_AllowRelease = 1;
  EXPECT_EQ(stubborn->Release(), 1);
  EXPECT_EQ(CKRTestItem::s_Destroyed, destroyedBefore + 2);
}

// Releasing a type ends its live instances and reports them once; it
// leaves its parent.
TEST(CKRObjectTypeImpl, ReleaseEndsLiveInstancesAndReportsThem) {
  CKRLocalType root(L"Root", kRootID);
  CKRLocalType child(L"Child", kChildID, kRootID);
  ASSERT_EQ(child.RegisterWithParentType(&root), 1);
  child.CreateInstance(CKRGuid());
  child.CreateInstance(CKRGuid());
  std::vector<std::wstring> texts;
  const CKRDebugOutput::Handler previous = CKRDebugOutput::SetHandler(&Collect, &texts);
  child.Release();
  root.Release();  // without live instances there is nothing to report
  CKRDebugOutput::SetHandler(previous);
  EXPECT_EQ(texts, std::vector<std::wstring>{L"Warning! 2 instances of class Child were not released\n"});
  EXPECT_EQ(child.GetInstanceCount(), 0);
  EXPECT_EQ(root.HasDerivedTypes(), 0);
  EXPECT_EQ(child.GetParentType(), nullptr);
}
