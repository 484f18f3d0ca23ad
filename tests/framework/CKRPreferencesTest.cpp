// Preferences and sections: round trips through the memory store with
// zero, one and many sections; a stored map naming one section twice.
#include <krCoreLib/framework/CKRPreferences.h>

#include "KRFrameworkTestObjects.h"

#include <gtest/gtest.h>

namespace {

constexpr CKRGuid kSectionMapField = CKRGuid::Literal("{63E0D0E3-3024-4831-9C71-FDACA82F6FA4}");

// Each section as "ID name|description", in map order.
std::vector<std::wstring> Sections(CKRPreferences* preferences) {
  std::vector<std::wstring> sections;
  for (auto [id, section] : preferences->GetPreferenceSectionMap())
    sections.push_back((id.GetCString() + L" " + section->GetName() + L"|" + section->GetDescription()).str());
  return sections;
}

}  // namespace

// Zero, one, two and many sections (random IDs) are stored as one link
// collection and come back with the same IDs, names and descriptions. A
// stored map that names a section twice loads it once.
TEST(CKRPreferences, RoundTripsWithAnyNumberOfSections) {
  for (const int count : {0, 1, 2, 60}) {
    SCOPED_TRACE(testing::Message() << count << " sections");
    CKRFrameworkStore store;
    auto* preferences = NewObject<CKRPreferences>(CKRPreferences::GetCKRPreferencesType());
    for (int i = 0; i < count; ++i) {
      auto* section = NewObject<CKRPreferenceSection>(CKRPreferenceSection::GetCKRPreferenceSectionType());
      section->SetName(L"Section " + CKRString(std::to_wstring(i).c_str()));
      if (i % 3 != 0)
        section->SetDescription(L"");
      ASSERT_EQ(preferences->GetPreferenceSectionMap().Add(section), 1);
    }
    ASSERT_EQ(store.Save(preferences), 1);
    auto& links = store.Stored().m_Objects.at(preferences->GetInstanceID()).m_Links.at(kSectionMapField);
    if (count == 1)
      links.push_back(links.front());
    auto* loaded = store.Load<CKRPreferences>(preferences->GetInstanceID(), CKRPreferences::TypeID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Sections(loaded), Sections(preferences));
    for (CKRPreferences* owner : {loaded, preferences}) {
      owner->GetPreferenceSectionMap().RemoveAll(true);
      owner->Release();
    }
  }
}
