/*
 * Implements the object and serial types of the test classes, gives each storable test class a
 * field list made only of its parent's fields, and builds places and roads for the tests. NewPlace
 * initializes the test repository once, through a function-local static, before the first place is
 * created.
 */
#include "KRFrameworkTestObjects.h"

KR_IMPLEMENT_OBJECT_TYPE(CKRTestObservationA, CKRObservation)
KR_IMPLEMENT_OBJECT_TYPE(CKRTestObservationB, CKRTestObservationA)
KR_IMPLEMENT_OBJECT_TYPE(CKRTestObserver, CKRObserver)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestPlace, CKRGraphNode)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestTown, CKRTestPlace)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestRoad, CKRGraphEdge)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestOneWay, CKRTestRoad)
KR_IMPLEMENT_OBJECT_TYPE(CKRTestCountingVisitor, CKRDFSVisitor)
KR_IMPLEMENT_SERIAL_TYPE(CKRTestTool, CKRTool)

#define KR_TEST_NO_OWN_FIELDS(Class)                                                                   \
  void Class::Class##Type::CreateFields(CKRSerialObjectTypeImpl* target, IKRObject* object) {         \
    AppendParentFields(target, object);                                                                \
  }
KR_TEST_NO_OWN_FIELDS(CKRTestPlace)
KR_TEST_NO_OWN_FIELDS(CKRTestTown)
KR_TEST_NO_OWN_FIELDS(CKRTestRoad)
KR_TEST_NO_OWN_FIELDS(CKRTestOneWay)
KR_TEST_NO_OWN_FIELDS(CKRTestTool)

CKRTestPlace* NewPlace(bool town) {
  // Storable types get their fields when the type system claims them.
  static const bool s_Claimed = (CKRTypeSystem::Initialize(kFrameworkTestRepository), true);
  (void)s_Claimed;
  // A town comes back typed as a place; the chain test makes every tenth node a town by passing i
  // % 10 == 9.
  return town ? NewObject<CKRTestPlace>(CKRTestTown::GetCKRTestTownType())
              : NewObject<CKRTestPlace>(CKRTestPlace::GetCKRTestPlaceType());
}

CKRTestRoad* NewRoad(CKRGraphNode* primary, CKRGraphNode* secondary, IKRObjectType* type) {
  auto* road = NewObject<CKRTestRoad>(type != nullptr ? type : CKRTestRoad::GetCKRTestRoadType());
  // When SetNodes returns 0, the road is still returned, unconnected.
  if (road->SetNodes(primary, secondary) != 0)
    road->Connect();
  return road;
}
