// Observables: delivery along the observation's type chain, queued and never
// re-entrant; registration changes and released observers during a pass.
#include <krCoreLib/framework/CKRModel.h>
#include <krCoreLib/objectmodel/CKRTypeSystem.h>

#include "KRFrameworkTestObjects.h"

#include <gtest/gtest.h>

namespace {

constexpr CKRGuid kBase = CKRObservation::TypeID;
constexpr CKRGuid kA = CKRTestObservationA::TypeID;

class CKRObservableTest : public testing::Test {
protected:
  void SetUp() override {
    CKRTypeSystem::Initialize(kFrameworkTestRepository);
    m_pSubject = NewObject<CKRModelVoid>(CKRModelVoid::GetCKRModelVoidType());
  }
  // Registered observers are released before their observable.
  void TearDown() override {
    for (CKRTestObserver* observer : m_Observers)
      observer->Release();
    m_pSubject->Release();
  }

  // An observer registered under `type` (none when null).
  CKRTestObserver* Observer(const char* name, CKRGuid type = kBase) {
    auto* observer = NewObject<CKRTestObserver>(CKRTestObserver::GetCKRTestObserverType());
    observer->m_Name = name;
    observer->m_pLog = &m_Log;
    m_Observers.push_back(observer);
    EXPECT_TRUE(type.IsNull() || m_pSubject->AddObserver(observer, type) == 1);
    return observer;
  }

  // An observation of type A (or B) with a label.
  static CKRTestObservationA* A(const std::string& label, bool b = false) {
    auto* a = b ? NewObject<CKRTestObservationA>(CKRTestObservationB::GetCKRTestObservationBType())
                : NewObject<CKRTestObservationA>(CKRTestObservationA::GetCKRTestObservationAType());
    a->m_Label = label;
    return a;
  }

  CKRObservable* m_pSubject = nullptr;  // a model: the simplest concrete observable
  std::vector<CKRTestObserver*> m_Observers;
  Log m_Log;
};

}  // namespace

// Most derived type first, then each ancestor to CKRObservation; within a
// type in registration order; once per registration.
TEST_F(CKRObservableTest, DeliveryFollowsTheTypeChain) {
  Observer("base");
  Observer("a", kA);
  Observer("b", CKRTestObservationB::TypeID);
  CKRTestObserver* onBoth = Observer("both", kA);
  EXPECT_EQ(m_pSubject->AddObserver(onBoth, kBase), 1);
  EXPECT_EQ(m_pSubject->AddObserver(onBoth, kA), 0);
  EXPECT_EQ(m_pSubject->AddObserver(nullptr, kA), 0);
  m_pSubject->NotifyObservers(A("1", true));
  m_pSubject->NotifyObservers(NewObject<CKRObservation>(CKRObservation::GetCKRObservationType()));
  EXPECT_EQ(m_Log, (Log{"b:1", "a:1", "both:1", "base:1", "both:1", "base:plain", "both:plain"}));
}

// Observations raised by observers wait for the current one to reach
// everybody and are delivered in order in the same pass, without nesting;
// each is released after its pass.
TEST_F(CKRObservableTest, ObservationsRaisedDuringAPassWaitTheirTurn) {
  CKRTestObserver* raiser = Observer("raiser");
  Observer("listener");
  int raised = 0;
  raiser->m_Hook = [&] {
    if (raised < 100)
      m_pSubject->NotifyObservers(A(std::to_string(++raised)));
  };
  m_pSubject->NotifyObservers(A("0"));
  Log expected;
  for (int i = 0; i <= 100; ++i)
    expected.insert(expected.end(), {"raiser:" + std::to_string(i), "listener:" + std::to_string(i)});
  EXPECT_EQ(m_Log, expected);
  EXPECT_EQ(CKRTestObservationA::GetCKRTestObservationAType()->GetInstanceCount(), 0);
}

// Additions and removals during a pass take effect when it ends, under the
// observation type the call named; a removal undone in the pass is
// cancelled. An observer released by another in the middle of a pass is
// never called again, also not under a second registration.
TEST_F(CKRObservableTest, RegistrationChangesDuringAPass) {
  CKRTestObserver* victim = Observer("victim", kA);
  CKRTestObserver* leaver = Observer("leaver");
  CKRTestObserver* late = Observer("late", CKRGuid());
  CKRTestObserver* other = Observer("other");
  m_pSubject->AddObserver(victim, kBase);
  leaver->m_Hook = [&] {
    m_pSubject->RemoveObserver(leaver, kBase);
    m_pSubject->AddObserver(late, kA);
    m_pSubject->RemoveObserver(other, kBase);
    EXPECT_EQ(m_pSubject->AddObserver(other, kBase), 0);
    if (std::erase(m_Observers, victim) != 0)
      victim->Release();
  };
  m_pSubject->NotifyObservers(A("1"));
  m_pSubject->NotifyObservers(A("2"));
  EXPECT_EQ(m_Log, (Log{"victim:1", "leaver:1", "other:1", "late:2", "other:2"}));
}
