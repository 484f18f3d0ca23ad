/*
 * Registers the test item's type and creates new items through that type with a given ID.
 */
#include "KRTestObjects.h"

KR_IMPLEMENT_OBJECT_TYPE(CKRTestItem, CKRObjectImpl)

CKRTestItem* NewTestItem(CKRGuid id) {
  return static_cast<CKRTestItem*>(CKRTestItem::GetCKRTestItemType()->CreateInstance(id));
}
