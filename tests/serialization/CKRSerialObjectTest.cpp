// Storable objects and their types: fields inherited along the class
// hierarchy, instances created with their field data and not tracked, the
// vetoes, instance names, CloneFieldData, and types released and claimed
// again.
#include <krCoreLib/objectmodel/CKRTypeSystem.h>
#include <krCoreLib/serialization/CKRFieldT.h>

#include "KRSerialTestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace KRTestFields;

namespace {

constexpr CKRGuid kRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-000000000001}");

// A storable type that is not static, with one field of its own: a test
// makes the hierarchy it needs, in repositories of its own.
class CKRLocalSerialType : public CKRSerialObjectTypeImpl {
public:
  CKRLocalSerialType(const wchar_t* name, CKRGuid id, CKRGuid parentID, CKRGuid fieldID) : m_FieldID(fieldID) {
    SetID(id);
    SetParentTypeID(parentID);
    SetName(name);
    SetClassName(name);
    m_IsAbstract = 1;
  }
  void CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) override {
    AppendParentFields(target, object);
    if (target != nullptr && object == nullptr)
      target->AddField(new CKRFieldT<int>(L"Value", L"", m_FieldID, KRDT_INTEGER, this, KRF_READ, 0.0));
  }

protected:
  IKRObject* CTOR() override { return nullptr; }
  void DTOR(IKRObject*) override {}

private:
  CKRGuid m_FieldID;
};

class CKRSerialObjectTest : public testing::Test {
protected:
  void SetUp() override { CKRTypeSystem::Initialize(kRepository); }
};

}  // namespace

TEST_F(CKRSerialObjectTest, FieldsAreInheritedOnceBaseFirst) {
  auto* leafType = CKRTestLeaf::GetCKRTestLeafType();
  auto* baseType = CKRTestBase::GetCKRTestBaseType();
  // Shared, not copied: the base's descriptor, owned by the base.
  EXPECT_EQ(leafType->GetField(kBase), baseType->GetField(kBase));
  EXPECT_EQ(leafType->GetField(kBase)->GetOriginType(), baseType);
  leafType->AppendBaseFields(leafType, nullptr);
  CKRTestMiddle::GetCKRTestMiddleType()->AppendBaseFields(leafType, nullptr);
  EXPECT_EQ(leafType->GetFieldMap().size(), 3u);

  auto* leaf = static_cast<CKRTestLeaf*>(leafType->CreateInstance(CKRGuid()));
  ASSERT_NE(leaf, nullptr);
  std::vector<CKRGuid> ids;
  for (IKRFieldData* data : leaf->GetFieldDataList())
    ids.push_back(data->GetField()->GetFieldID());
  EXPECT_EQ(ids, (std::vector<CKRGuid>{kBase, kMiddle, kLeaf}));
  // Each bound to its own member, with the object as origin.
  leaf->GetFieldData(kMiddle)->SetValueFromString(L"m");
  EXPECT_EQ(leaf->m_Middle, L"m");
  EXPECT_EQ(leaf->GetFieldData(kBase)->GetOriginObject(), leaf);
  EXPECT_EQ(leaf->Release(), 1);

  // A duplicate field ID keeps the first descriptor.
  IKRField* first = leafType->GetField(kLeaf);
  leafType->AddField(new CKRFieldT<CKRString>(L"Dup", L"", kLeaf, KRDT_STRING, leafType, 0, 0.0));
  EXPECT_EQ(leafType->GetField(kLeaf), first);
}

TEST_F(CKRSerialObjectTest, InstancesAreNamedCountedAndNotTracked) {
  // The counter counts each instance made.
  auto* type = CKRTestRecord::GetCKRTestRecordType();
  const CKRString before = type->GetNextInstanceName();
  CKRTestRecord* record = NewRecord(L"r");
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(before.str().starts_with(L"CKRTestRecord "));
  EXPECT_NE(type->GetNextInstanceName(), before);  // the counter moved
  EXPECT_EQ(type->GetInstance(record->GetInstanceID()), nullptr);  // not tracked

  // A refused initialisation destroys the object and its field data, and
  // does not count.
  const int destroyed = CKRTestRecord::s_Destroyed;
  const CKRString counted = type->GetNextInstanceName();
  CKRTestRecord::s_RefuseInitialize = true;
  EXPECT_EQ(NewRecord(), nullptr);
  CKRTestRecord::s_RefuseInitialize = false;
  EXPECT_EQ(CKRTestRecord::s_Destroyed, destroyed + 1);
  EXPECT_EQ(type->GetNextInstanceName(), counted);

  // A refused release keeps the object usable.
  record->m_AllowRelease = 0;
  EXPECT_EQ(record->Release(), 0);
  EXPECT_EQ(record->GetFieldData(kName)->GetStringValue(), L"r");
  record->m_AllowRelease = 1;
  EXPECT_EQ(type->ReleaseInstance(nullptr), 0);
  EXPECT_EQ(CKRTestBase::GetCKRTestBaseType()->ReleaseInstance(record), 0);  // not its type
  EXPECT_EQ(record->Release(), 1);
}

TEST_F(CKRSerialObjectTest, CloneFieldDataCopiesCommonFieldsAndNotifiesEach) {
  CKRTestRecord* source = NewRecord(L"source");
  CKRTestRecord* copy = NewRecord(L"copy");
  copy->CloneFieldData(source);
  EXPECT_EQ(copy->m_Name, L"source");
  EXPECT_EQ(copy->m_Changes, int(copy->GetFieldDataList().size()));
  // Only the fields both have: a leaf shares no field with a record.
  CKRTestLeaf* leaf = static_cast<CKRTestLeaf*>(CKRTestLeaf::GetCKRTestLeafType()->CreateInstance(CKRGuid()));
  copy->CloneFieldData(leaf);
  copy->CloneFieldData(nullptr);
  EXPECT_EQ(copy->m_Name, L"source");
  for (IKRObject* object : std::vector<IKRObject*>{source, copy, leaf})
    object->Release();
}

// Released with the type system and claimed again, a storable type keeps
// its descriptors: an instance made before still reads and writes through
// them, and new instances bind the same ones.
TEST_F(CKRSerialObjectTest, TypesReleasedAndClaimedAgainKeepTheirFields) {
  CKRTestRecord* survivor = NewRecord(L"old");
  IKRField* name = CKRTestRecord::GetCKRTestRecordType()->GetField(kName);
  CKRTypeSystem::Release();
  EXPECT_EQ(survivor->GetFieldData(kName)->GetField()->GetName(), L"Name");
  CKRTypeSystem::Initialize(kRepository);
  CKRTestRecord* fresh = NewRecord(L"new");
  EXPECT_EQ(fresh->GetFieldData(kName)->GetField(), name);
  survivor->Release();
  fresh->Release();
}

// A storable type whose base type is claimed in another repository (a
// plug-in extending another plug-in's class): releasing the base's
// repository leaves it claimed in its own, unlinked, and its field maps and
// those of its derived types keep none of the base's descriptors, which go
// with the base's module. When the base is claimed again, they share its
// descriptors again.
TEST_F(CKRSerialObjectTest, DerivedTypesLetGoOfTheirBaseWithItsRepository) {
  constexpr CKRGuid kBaseRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000A1}");
  constexpr CKRGuid kDerivedRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000A2}");
  constexpr CKRGuid kOtherRepository = CKRGuid::Literal("{5D000000-0000-4000-8000-0000000000A3}");
  constexpr CKRGuid kBaseType = CKRGuid::Literal("{5E000000-0000-4000-8000-000000000001}");
  constexpr CKRGuid kDerivedType = CKRGuid::Literal("{5E000000-0000-4000-8000-000000000002}");
  constexpr CKRGuid kLeafType = CKRGuid::Literal("{5E000000-0000-4000-8000-000000000003}");
  constexpr CKRGuid kBaseField = CKRGuid::Literal("{5E000000-0000-4000-8000-0000000000F1}");
  constexpr CKRGuid kDerivedField = CKRGuid::Literal("{5E000000-0000-4000-8000-0000000000F2}");
  constexpr CKRGuid kLeafField = CKRGuid::Literal("{5E000000-0000-4000-8000-0000000000F3}");
  auto base = std::make_unique<CKRLocalSerialType>(L"Base", kBaseType, CKRSerialObject::TypeID, kBaseField);
  CKRTypeSystem::Initialize(kBaseRepository);
  CKRLocalSerialType derived(L"Derived", kDerivedType, kBaseType, kDerivedField);
  CKRLocalSerialType leaf(L"Leaf", kLeafType, kDerivedType, kLeafField);
  CKRTypeSystem::Initialize(kDerivedRepository);
  ASSERT_EQ(leaf.GetField(kBaseField), base->GetField(kBaseField));

  CKRTypeSystem::ReleaseRepository(kBaseRepository);
  CKRTypeSystem::Initialize(kOtherRepository);  // claims nothing of them
  CKRTypeSystem::ReleaseRepository(kOtherRepository);
  EXPECT_EQ(CKRTypeSystem::FindType(kDerivedType), &derived);
  EXPECT_EQ(derived.GetRepositoryID(), kDerivedRepository);
  EXPECT_EQ(derived.GetParentType(), nullptr);
  EXPECT_EQ(leaf.GetParentType(), &derived);
  // Checked before the base goes: a descriptor still shared would dangle.
  ASSERT_EQ(derived.GetField(kBaseField), nullptr);
  ASSERT_EQ(leaf.GetField(kBaseField), nullptr);
  EXPECT_EQ(leaf.GetFieldMap().size(), 2u);

  base.reset();
  base = std::make_unique<CKRLocalSerialType>(L"Base", kBaseType, CKRSerialObject::TypeID, kBaseField);
  CKRTypeSystem::Initialize(kBaseRepository);
  EXPECT_EQ(leaf.IsTypeOf(kBaseType), 1);
  EXPECT_EQ(leaf.GetField(kBaseField), base->GetField(kBaseField));
  EXPECT_EQ(leaf.GetFieldMap().size(), 3u);
  EXPECT_EQ(leaf.GetRepositoryID(), kDerivedRepository);
  CKRTypeSystem::ReleaseRepository(kDerivedRepository);
  CKRTypeSystem::ReleaseRepository(kBaseRepository);
}
