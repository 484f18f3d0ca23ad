/*
 * Registers the test storable types and builds their field descriptors. Each CreateFields appends
 * the parent type's fields first and then binds its own members, so a type's field list runs from
 * base to leaf. NewRecord makes a named record through its type, and ReleaseChains lets go of
 * linked records by walking m_pNext.
 */
#include "KRSerialTestObjects.h"

#include <krCoreLib/serialization/CKRFieldT.h>
#include <krCoreLib/serialization/CKRObjCollectionFieldT.h>
#include <krCoreLib/serialization/CKRObjFieldT.h>

using namespace KRTestFields;

KR_IMPLEMENT_SERIAL_TYPE(CKRTestRecord, CKRSerialObject)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestBase, CKRSerialObject)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestMiddle, CKRTestBase)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestLeaf, CKRTestMiddle)
KR_IMPLEMENT_OBJECT_TYPE(CKRTestPlain, CKRObjectImpl)

namespace {
// Fields that are read, written and shown; ReadOnly and WriteOnly below take a single flag
// instead.
constexpr int kStored = KRF_READ | KRF_WRITE | KRF_VISIBLE;
}

void CKRTestRecord::CKRTestRecordType::CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) {
  // Parent fields go first, which gives the base, middle, leaf order the inheritance test expects.
  AppendParentFields(target, object);
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestRecord::m_Name, L"Name", L"The name", kName, KRDT_STRING, kStored);
  BindField<CKRFieldT<int>>(target, object, &CKRTestRecord::m_Count, L"Count", L"A count", kCount, KRDT_INTEGER, kStored);
  BindField<CKRFieldT<CKRGuid>>(target, object, &CKRTestRecord::m_Ref, L"Ref", L"An identifier", kRef, KRDT_GUID, kStored);
  BindField<CKRObjFieldT<CKRTestRecord>>(target, object, &CKRTestRecord::m_pNext, L"Next", L"", kNext, KRDT_OBJECT_LINK, kStored);
  BindField<CKRObjCollectionFieldT<CKRObjPtrList<CKRTestRecord>>>(target, object, &CKRTestRecord::m_Children, L"Children",
                                                                  L"Child records", kChildren, KRDT_OBJECT_COLLECTION, kStored);
  // Read only: the registry test expects no stored value for this field even when it is set.
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestRecord::m_ReadOnly, L"ReadOnly", L"", kReadOnly, KRDT_STRING, KRF_READ);
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestRecord::m_WriteOnly, L"WriteOnly", L"", kWriteOnly, KRDT_STRING,
                                  KRF_WRITE);
}

void CKRTestBase::CKRTestBaseType::CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) {
  AppendParentFields(target, object);
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestBase::m_Base, L"Base", L"", kBase, KRDT_STRING, kStored);
}

void CKRTestMiddle::CKRTestMiddleType::CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) {
  AppendParentFields(target, object);
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestMiddle::m_Middle, L"Middle", L"", kMiddle, KRDT_STRING, kStored);
}

void CKRTestLeaf::CKRTestLeafType::CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) {
  AppendParentFields(target, object);
  BindField<CKRFieldT<CKRString>>(target, object, &CKRTestLeaf::m_Leaf, L"Leaf", L"", kLeaf, KRDT_STRING, kStored);
}

CKRTestRecord* NewRecord(const wchar_t* name, CKRGuid id) {
  // CreateInstance returns null when OnInitialize refuses, so the name is set only on success.
  auto* record = static_cast<CKRTestRecord*>(CKRTestRecord::GetCKRTestRecordType()->CreateInstance(id));
  if (record != nullptr)
    record->m_Name = name;
  return record;
}

void ReleaseChains(CKRTestRecord* first, const std::vector<CKRTestRecord*>& originals) {
  while (first != nullptr) {
    // The next link is read before Release, because the release may destroy the record it is read
    // from.
    CKRTestRecord* following = first->m_pNext;
    first->Release();
    first = following;
  }
  // The originals are released after the chain, one Release each.
  for (CKRTestRecord* record : originals)
    record->Release();
}
