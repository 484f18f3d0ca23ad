#include <krCoreLib/objectmodel/CKRGuid.h>

#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr CKRGuid kSample = CKRGuid::Literal("{2B7E1516-28AE-42D2-A6AB-F7158809CF4F}");
constexpr CKRGuid kBefore = CKRGuid::Literal("{00112233-4455-6677-8899-AABBCCDDEEFF}");
// Literal values are compile-time constants, usable in any static initialiser.
static_assert(kSample.GetGUID().Data1 == 0x2B7E1516 && kSample.GetGUID().Data4[7] == 0x4F);

std::vector<CKRGuid> RandomGuids(std::size_t count) {
  std::mt19937_64 random(KRTestSeed());
  std::vector<CKRGuid> guids;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t words[2] = {random(), random()};
    GUID raw;
    std::memcpy(&raw, words, sizeof raw);
    guids.emplace_back(raw);
  }
  return guids;
}

// Each text form of kSample and the setter that reads it back (the BSTR
// forms wrap the same texts).
struct STextForm {
  const char* name;
  std::wstring (*get)(const CKRGuid&);
  void (*set)(CKRGuid&, const std::wstring&);
  const wchar_t* sample;
};
#define KR_FORM(Get, Set, sample)                                       \
  {#Get " " #Set, [](const CKRGuid& g) { return std::wstring(g.Get()); }, \
   [](CKRGuid& g, const std::wstring& t) { g.Set(t); }, sample}
const wchar_t kBraced[] = L"{2b7e1516-28ae-42d2-a6ab-f7158809cf4f}";
const wchar_t kHex[] = L"2b7e151628ae42d2a6abf7158809cf4f";
const wchar_t kXML[] = L"GUID_2b7e1516-28ae-42d2-a6ab-f7158809cf4f";
// base64url of 16 15 7e 2b ae 28 d2 42 a6 ab f7 15 88 09 cf 4f.
const wchar_t kXML64[] = L"FhV-K64o0kKmq_cViAnPTw";
const STextForm kForms[] = {
    KR_FORM(GetSTLString, SetSTLString, kBraced),
    KR_FORM(GetCString, SetCString, kBraced),
    KR_FORM(GetCStringUpperCase, SetCString, L"{2B7E1516-28AE-42D2-A6AB-F7158809CF4F}"),
    KR_FORM(GetCStringHex, SetCStringXML64, kHex),
    // Memory order: Data1, Data2 and Data3 least significant byte first.
    KR_FORM(GetSTLStringADOHex, SetSTLStringADOHex, L"80e00a0116157e2bae28d242a6abf7158809cf4f"),
    KR_FORM(GetCStringXML, SetCStringXML, kXML),
    KR_FORM(GetCStringXML, SetCStringXML64, kXML),
    KR_FORM(GetSTLStringXML, SetSTLStringXML, kXML),
    KR_FORM(GetCStringXML64, SetCStringXML64, kXML64),
    KR_FORM(GetCStringXMLElement, SetCStringXMLElement, L"_FhV-K64o0kKmq_cViAnPTw"),
};
#undef KR_FORM

}  // namespace

// Every text form of random values reads back. Values that differ in one
// byte after Data1 (so that Data2, Data3 and Data4 each decide some pairs)
// order as their canonical texts do.
TEST(CKRGuid, EveryTextFormRoundTripsRandomValues) {
  EXPECT_EQ(kSample.GetSTLStringSQL(), L"2b7e1516-28ae-42d2-a6ab-f7158809cf4f");
  for (const STextForm& form : kForms)
    EXPECT_EQ(form.get(kSample), form.sample) << form.name;
  int step = 0;
  for (const CKRGuid& value : RandomGuids(2000)) {
    SCOPED_TRACE(testing::Message() << value.GetCString().ToUtf8());
    GUID near = value.GetGUID();
    reinterpret_cast<unsigned char*>(&near)[4 + step++ % 12] ^= 0x10;
    const std::wstring canonical = value.GetSTLStringSQL(), nearText = CKRGuid(near).GetSTLStringSQL();
    EXPECT_EQ(value.Compare(CKRGuid(near)), canonical < nearText ? -1 : 1);
    for (const STextForm& form : kForms) {
      const std::wstring text = form.get(value);
      ASSERT_EQ(text.size(), std::wcslen(form.sample)) << form.name;
      CKRGuid g;
      form.set(g, text);
      EXPECT_EQ(g, value) << form.name;
    }
    EXPECT_EQ(CKRGuid(value.GetSTLString().c_str()), value);
  }
}

// Texts that are no form of a GUID, of every length from 0 to 60, leave
// the value unchanged whatever setter reads them.
TEST(CKRGuid, RejectedTextsLeaveTheValueUnchanged) {
  EXPECT_TRUE(CKRGuid(static_cast<const wchar_t*>(nullptr)).IsNull() == 1);
  const std::wstring valid = kSample.GetSTLString();
  using namespace std::string_literals;
  std::vector<std::wstring> texts = {
      L"{2b7e151-628ae-42d2-a6ab-f7158809cf4f}",       // hyphen misplaced
      L"{2b7e1516-28ae-42d2-a6ab-f7158809cf\uff14f}",  // a full-width digit
      L"{2b7e1516-28ae-42d2-a6ab-f715\0809cf4f}"s,     // embedded NUL
      L"FhV+K64o0kKmq/cViAnPTw",                       // base64 of the other alphabet
      L"2b7e151628ae42d2a6abf7158809cfzz",
  };
  const std::size_t made = texts.size();
  for (std::size_t length = 0; length <= 60; ++length) {
    texts.push_back(std::wstring(length, L'a'));
    if (length != 38)
      texts.push_back(valid.substr(0, std::min(length, valid.size())) + std::wstring(length > 38 ? length - 38 : 0, L'0'));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::wstring& text = texts[i];
    SCOPED_TRACE(CKRString::ToUtf8(text.data(), std::ptrdiff_t(text.size())));
    for (const STextForm& form : kForms) {
      // The base64 setters take the generated texts of 22, 23 and 32
      // characters as their own forms.
      if (i >= made && (text.size() == 23 ? std::wcslen(form.sample) == 23
                                          : (text.size() == 22 || text.size() == 32) && std::strstr(form.name, "XML64")))
        continue;
      CKRGuid g = kBefore;
      form.set(g, text);
      EXPECT_EQ(g, kBefore) << form.name;
    }
  }
}

TEST(CKRGuid, NewValuesAreVersion4AndDistinctAcrossThreads) {
  constexpr int kThreads = 4, kPerThread = 5000;
  std::vector<std::vector<CKRGuid>> made(kThreads);
  {
    std::vector<std::jthread> threads;
    for (auto& list : made)
      threads.emplace_back([&list] { std::generate_n(std::back_inserter(list), kPerThread, CKRGuid::CreateNewGUID); });
  }
  std::set<CKRGuid> all;
  for (const auto& list : made)
    for (const CKRGuid& g : list) {
      ASSERT_TRUE(g.GetGUID().Data3 >> 12 == 4 && (g.GetGUID().Data4[0] & 0xC0) == 0x80) << g.GetCString().ToUtf8();
      ASSERT_TRUE(all.insert(g).second) << g.GetCString().ToUtf8();
    }
}

// However the child is made (fork runs the fork handlers, _Fork and a raw
// clone run none), it never hands out what the parent hands out next.
TEST(CKRGuid, ForkedChildNeverRepeatsTheParent) {
  struct Case {
    const char* how;
    pid_t (*spawn)();
  };
  const Case cases[] = {
      {"fork", [] { return fork(); }},
      {"_Fork", [] { return _Fork(); }},
      {"clone", [] { return pid_t(syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CKRGuid::CreateNewGUID();  // fill this thread's pool
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = c.spawn();
    if (child == 0) {
      GUID made[64];
      std::generate(std::begin(made), std::end(made), [] { return CKRGuid::CreateNewGUID().GetGUID(); });
      _exit(write(ends[1], made, sizeof made) == sizeof made ? 0 : 1);
    }
    close(ends[1]);
    std::set<CKRGuid> parent;
    std::generate_n(std::inserter(parent, parent.end()), 64, CKRGuid::CreateNewGUID);
    GUID fromChild[64];
    EXPECT_EQ(read(ends[0], fromChild, sizeof fromChild), ssize_t(sizeof fromChild));  // one atomic pipe write
    for (const GUID& raw : fromChild)
      EXPECT_EQ(parent.count(CKRGuid(raw)), 0u);
    close(ends[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// A truncated multibyte sequence at the end is replaced, never overread.
TEST(CKRGuid, NarrowAndWideConversions) {
  const char truncated[2] = {'x', '\xe2'};
  EXPECT_EQ(CKRGuid::toWideString(truncated, 2), L"x\ufffd");
  EXPECT_EQ(CKRGuid::toNarrowString(L"\u00b5m\0x", -1), "\xc2\xb5m");
  EXPECT_TRUE(CKRGuid::toWideString(nullptr, -1).IsEmpty() && CKRGuid::toWideString("abc", -7).IsEmpty());
}
