/*
 * Keeps application settings under SOFTWARE, then a company key, then an application key, using
 * the KRReg calls. Initialize opens those three keys and holds them until the next Initialize or
 * destruction. Each Get or Put goes through OpenSection to reach a section key below the
 * application key, or below a key the caller passes. It then reads or writes one value and closes
 * the section on return. Numbers are stored as four little-endian bytes, texts as null-ended
 * UTF-16, and lists as a multi-string. A GUID map is a subkey whose values are named by braced
 * GUIDs. Each read first sets its output to the default or empty, so a failed read leaves that
 * value.
 */
#include <krCoreLib/system/CKRRegistry.h>

#include "core/KRUtf16.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

constexpr std::uint32_t kAllAccess = KRKEY_ALL_ACCESS;

// Reads a value whole: its size first, then its bytes. KRERROR_MORE_DATA
// for a value beyond CKRRegistry::kMaxValueSize (never allocated).
long ReadValue(HKEY key, const wchar_t* name, std::uint32_t& type, std::string& bytes) {
  // A value that grows between the two calls is asked again (a few times).
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The first query passes no buffer and asks only for the type and the size.
    std::uint32_t size = 0;
    long status = KRRegQueryValueEx(key, name, &type, nullptr, &size);
    if (status != KRERROR_SUCCESS)
      return status;
    // The size is checked before anything is allocated, so an oversized stored value costs no
    // memory.
    if (size > CKRRegistry::kMaxValueSize)
      return KRERROR_MORE_DATA;
    bytes.assign(size, '\0');
    status = KRRegQueryValueEx(key, name, &type, reinterpret_cast<std::uint8_t*>(bytes.data()), &size);
    if (status == KRERROR_SUCCESS) {
      // The second call may report fewer bytes than the first if the value shrank in between, so
      // the string is cut to that count.
      bytes.resize(size);
      return status;
    }
    // Here KRERROR_MORE_DATA means the value grew between the two calls, so the loop asks for the
    // size again. After four such rounds it gives up with the same status.
    if (status != KRERROR_MORE_DATA)
      return status;
  }
  return KRERROR_MORE_DATA;
}

// A stored text: up to its first null, or all of it when it has none.
CKRString DecodeText(const std::string& bytes) {
  std::wstring text;
  SKRUtf16::DecodeTerminated(bytes.data(), bytes.size(), text);
  return CKRString(std::move(text));
}

// Appends the UTF-16 form of `text` and a null unit, as little-endian bytes.
void AppendEncoded(const CKRString& text, std::string& bytes) {
  SKRUtf16::EncodeTerminated(text.str(), bytes);
}

long WriteBytes(HKEY key, const wchar_t* name, std::uint32_t type, const std::string& bytes) {
  return KRRegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         std::uint32_t(bytes.size()));
}

// Closes a key when it goes out of scope.
class CKRKeyCloser {
public:
  // A null key is ignored, so a closer may be made before knowing whether the open worked. Copying
  // is deleted so each key is closed once.
  explicit CKRKeyCloser(HKEY key) noexcept : m_hKey(key) {}
  ~CKRKeyCloser() {
    if (m_hKey != nullptr)
      KRRegCloseKey(m_hKey);
  }
  CKRKeyCloser(const CKRKeyCloser&) = delete;
  CKRKeyCloser& operator=(const CKRKeyCloser&) = delete;

private:
  HKEY m_hKey;
};

// Whether `name` is a braced GUID as GetCString writes it; its value in `guid`.
bool ParseBracedGuid(const wchar_t* name, std::size_t length, CKRGuid& guid) {
  // The braced form is 38 characters: 32 hex digits, four hyphens and two braces. Names of any
  // other length or shape are rejected before ReadCString parses them, and a parsed GUID must also
  // be valid.
  if (length != 38 || name[0] != L'{' || name[37] != L'}')
    return false;
  return guid.ReadCString(CKRString(name, length)) && guid.IsValid();
}

// The names of the values of `key` (null: none could be listed).
bool ValueNames(HKEY key, std::vector<CKRString>& names) {
  std::uint32_t count = 0;
  std::uint32_t longest = 0;
  if (KRRegQueryInfoKey(key, nullptr, nullptr, &count, &longest, nullptr) != KRERROR_SUCCESS)
    return false;
  // One unit more than the longest name reported, for the terminating null.
  std::vector<wchar_t> buffer(std::size_t(longest) + 1);
  for (std::uint32_t index = 0;; ++index) {
    auto length = std::uint32_t(buffer.size());
    const long status = KRRegEnumValue(key, index, buffer.data(), &length, nullptr, nullptr, nullptr);
    if (status == KRERROR_NO_MORE_ITEMS)
      return true;
    if (status == KRERROR_MORE_DATA) {  // a longer name arrived meanwhile
      buffer.resize(std::size_t(length) + 1);
      // The decrement cancels the loop's increment, so the same index is asked again with the
      // larger buffer. At index 0 the unsigned value wraps and the increment brings it back to 0.
      --index;
      continue;
    }
    if (status != KRERROR_SUCCESS)
      return false;
    names.emplace_back(buffer.data(), length);
  }
}

// Sets `value` to the default, then to the stored 32 bits (sign-extended for
// signed types) when `get` reads them.
template <class T, class Get>
_EKRRegistryErrors ReadNumber(T& value, T defaultValue, Get get) {
  // The default is set first, so any failure, including KRREGISTRY_WRONG_TYPE, leaves it in place.
  value = defaultValue;
  std::uint32_t number = 0;
  const _EKRRegistryErrors result = get(number);
  if (result == KRREGISTRY_SUCCESS)
    value = std::is_signed_v<T> ? T(std::int32_t(number)) : T(number);
  return result;
}

}  // namespace

CKRRegistry::CKRRegistry(const wchar_t* company, const wchar_t* application, HKEY root) {
  Initialize(company, application, root);
}

CKRRegistry::~CKRRegistry() {
  CloseKeys();
}

void CKRRegistry::CloseKeys() noexcept {
  // Each handle is reset to null after closing, so CloseKeys may run again safely, as it does from
  // Initialize and then from the destructor.
  for (HKEY* key : {&m_hApplicationKey, &m_hCompanyKey, &m_hSoftwareKey}) {
    if (*key != nullptr)
      KRRegCloseKey(*key);
    *key = nullptr;
  }
}

_EKRRegistryErrors CKRRegistry::Initialize(const wchar_t* company, const wchar_t* application, HKEY root) {
  // Earlier keys are closed first, so calling Initialize again does not leak them. On a failure,
  // the keys from that step on stay null and m_eState names the step that failed.
  CloseKeys();
  // SOFTWARE itself is only opened, for reading. The company and application keys below it are
  // made with all access.
  if (KRRegOpenKeyEx(root, L"SOFTWARE", 0, KRKEY_READ, &m_hSoftwareKey) != KRERROR_SUCCESS) {
    m_hSoftwareKey = nullptr;
    return m_eState = KRREGISTRY_NO_SOFTWARE_KEY;
  }
  // A null or empty company name fails without any call, reported as KRREGISTRY_NO_COMPANY_KEY.
  if (company == nullptr || company[0] == L'\0' ||
      KRRegCreateKeyEx(m_hSoftwareKey, company, KRREG_OPTION_NON_VOLATILE, kAllAccess, &m_hCompanyKey, nullptr) !=
          KRERROR_SUCCESS) {
    m_hCompanyKey = nullptr;
    return m_eState = KRREGISTRY_NO_COMPANY_KEY;
  }
  if (application == nullptr || application[0] == L'\0' ||
      KRRegCreateKeyEx(m_hCompanyKey, application, KRREG_OPTION_NON_VOLATILE, kAllAccess, &m_hApplicationKey,
                       nullptr) != KRERROR_SUCCESS) {
    m_hApplicationKey = nullptr;
    return m_eState = KRREGISTRY_NO_APPLICATION_KEY;
  }
  return m_eState = KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::OpenSection(const wchar_t* section, HKEY key, HKEY& opened) const {
  opened = nullptr;
  // Any failed step of Initialize leaves one of these null, so sections are refused until it fully
  // succeeds.
  if (m_hApplicationKey == nullptr || m_hCompanyKey == nullptr || m_hSoftwareKey == nullptr)
    return KRREGISTRY_NOT_INITIALIZED;
  // A caller-given key replaces the application key as the parent of the section.
  const HKEY base = key != nullptr ? key : m_hApplicationKey;
  if (KRRegCreateKeyEx(base, section, KRREG_OPTION_NON_VOLATILE, kAllAccess, &opened, nullptr) != KRERROR_SUCCESS) {
    opened = nullptr;
    return KRREGISTRY_FAILED;
  }
  return KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::ReadEntry(const wchar_t* section, const wchar_t* entry, HKEY key,
                                          std::uint32_t type, std::string& bytes) const {
  HKEY opened = nullptr;
  const _EKRRegistryErrors result = OpenSection(section, key, opened);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  // The section key is closed on every return below.
  CKRKeyCloser closer(opened);
  std::uint32_t stored = 0;
  if (ReadValue(opened, entry, stored, bytes) != KRERROR_SUCCESS)
    return KRREGISTRY_FAILED;
  // A value of another type still fills `bytes`, but it is reported as KRREGISTRY_WRONG_TYPE,
  // apart from plain failure.
  return stored == type ? KRREGISTRY_SUCCESS : KRREGISTRY_WRONG_TYPE;
}

_EKRRegistryErrors CKRRegistry::WriteEntry(const wchar_t* section, const wchar_t* entry, HKEY key,
                                           std::uint32_t type, const std::string& bytes) const {
  HKEY opened = nullptr;
  const _EKRRegistryErrors result = OpenSection(section, key, opened);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  CKRKeyCloser closer(opened);
  return WriteBytes(opened, entry, type, bytes) == KRERROR_SUCCESS ? KRREGISTRY_SUCCESS : KRREGISTRY_FAILED;
}

_EKRRegistryErrors CKRRegistry::GetNumber(const wchar_t* section, const wchar_t* entry, std::uint32_t& number,
                                          HKEY key) const {
  std::string bytes;
  const _EKRRegistryErrors result = ReadEntry(section, entry, key, KRREG_DWORD, bytes);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  // Only exactly four bytes form a number. For example, stored bytes 78 56 34 12 assemble to
  // 0x12345678.
  if (bytes.size() != 4)
    return KRREGISTRY_FAILED;
  number = std::uint32_t(std::uint8_t(bytes[0])) | std::uint32_t(std::uint8_t(bytes[1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[2])) << 16 | std::uint32_t(std::uint8_t(bytes[3])) << 24;
  return KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::PutNumber(const wchar_t* section, const wchar_t* entry, std::uint32_t number,
                                          HKEY key) const {
  // The same little-endian layout that GetNumber reads back.
  const char bytes[4] = {char(number), char(number >> 8), char(number >> 16), char(number >> 24)};
  return WriteEntry(section, entry, key, KRREG_DWORD, std::string(bytes, 4));
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry, int& value,
                                            int defaultValue, HKEY key) {
  return ReadNumber(value, defaultValue, [&](std::uint32_t& number) { return GetNumber(section, entry, number, key); });
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry, long& value,
                                            long defaultValue, HKEY key) {
  return ReadNumber(value, defaultValue, [&](std::uint32_t& number) { return GetNumber(section, entry, number, key); });
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry, unsigned long& value,
                                            unsigned long defaultValue, HKEY key) {
  return ReadNumber(value, defaultValue, [&](std::uint32_t& number) { return GetNumber(section, entry, number, key); });
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry, int value, HKEY key) {
  // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and reads back as -1 through the
  // signed overloads.
  return PutNumber(section, entry, std::uint32_t(value), key);
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry, long value, HKEY key) {
  // Type 4 holds 32 bits; a wider number would read back as another one.
  if (value < INT32_MIN || value > INT32_MAX)
    return KRREGISTRY_FAILED;
  // A long within the 32-bit range is narrowed first, so negative values keep their
  // two's-complement bits.
  return PutNumber(section, entry, std::uint32_t(std::int32_t(value)), key);
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry, unsigned long value,
                                            HKEY key) {
  // Where unsigned long is wider than 32 bits, a larger value would lose its high bits, so it is
  // refused instead.
  if (value > UINT32_MAX)
    return KRREGISTRY_FAILED;
  return PutNumber(section, entry, std::uint32_t(value), key);
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry, CKRString& value,
                                            const CKRString& defaultValue, HKEY key) {
  // On any failure, including a value of another type, `value` keeps the default.
  value = defaultValue;
  std::string bytes;
  const _EKRRegistryErrors result = ReadEntry(section, entry, key, KRREG_SZ, bytes);
  if (result == KRREGISTRY_SUCCESS)
    value = DecodeText(bytes);
  return result;
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry, const CKRString& value,
                                            HKEY key) {
  // A null inside the text would end it early when it is read back through DecodeText.
  if (SKRUtf16::HoldsNull(value.str()))
    return KRREGISTRY_FAILED;
  std::string bytes;
  AppendEncoded(value, bytes);
  return WriteEntry(section, entry, key, KRREG_SZ, bytes);
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry,
                                            std::vector<CKRString>& value, HKEY key) {
  // On failure the list is left empty.
  value.clear();
  std::string bytes;
  const _EKRRegistryErrors result = ReadEntry(section, entry, key, KRREG_MULTI_SZ, bytes);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  // Strings up to the empty one that ends the list; a last string without
  // its null still counts.
  for (std::size_t start = 0; start + 1 < bytes.size();) {
    std::wstring text;
    // DecodeTerminated returns the bytes it consumed, so `start` moves to the next string. The
    // loop ends when fewer than two bytes, one UTF-16 unit, remain.
    start += SKRUtf16::DecodeTerminated(bytes.data() + start, bytes.size() - start, text);
    // The empty string is the list's terminator.
    if (text.empty())
      break;
    value.push_back(CKRString(std::move(text)));
  }
  return KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry,
                                            const std::vector<CKRString>& value, HKEY key) {
  // An empty string, or one with a null, would end the list early on reading.
  std::string bytes;
  for (const CKRString& text : value) {
    if (text.IsEmpty() || SKRUtf16::HoldsNull(text.str()))
      return KRREGISTRY_FAILED;
    AppendEncoded(text, bytes);
  }
  // The final null unit forms the empty string that ends the list. For example, {"a"} becomes 61
  // 00 00 00 00 00, six bytes in all.
  bytes.append(2, '\0');
  // A list larger than kMaxValueSize could be written but not read back, because ReadValue refuses
  // it.
  if (bytes.size() > kMaxValueSize)
    return KRREGISTRY_FAILED;
  return WriteEntry(section, entry, key, KRREG_MULTI_SZ, bytes);
}

_EKRRegistryErrors CKRRegistry::OpenMapKey(const wchar_t* section, const wchar_t* entry, HKEY key, bool create,
                                           HKEY& map) const {
  map = nullptr;
  HKEY opened = nullptr;
  const _EKRRegistryErrors result = OpenSection(section, key, opened);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  CKRKeyCloser closer(opened);
  // The entry names the map's own subkey, so it must not be empty. This is checked after the
  // section is opened, so the section may exist by now anyway.
  if (entry == nullptr || entry[0] == L'\0')
    return KRREGISTRY_FAILED;
  // Reads only open the map key, so an absent map fails. Writes create it.
  const long status = create ? KRRegCreateKeyEx(opened, entry, KRREG_OPTION_NON_VOLATILE, kAllAccess, &map, nullptr)
                             : KRRegOpenKeyEx(opened, entry, 0, kAllAccess, &map);
  if (status != KRERROR_SUCCESS) {
    map = nullptr;
    return KRREGISTRY_FAILED;
  }
  return KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::GetRegValue(const wchar_t* section, const wchar_t* entry,
                                            std::map<CKRGuid, CKRString>& value, HKEY key) {
  value.clear();
  HKEY map = nullptr;
  const _EKRRegistryErrors result = OpenMapKey(section, entry, key, false, map);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  CKRKeyCloser mapCloser(map);
  std::vector<CKRString> names;
  if (!ValueNames(map, names))
    return KRREGISTRY_FAILED;
  for (const CKRString& name : names) {
    CKRGuid guid;
    std::uint32_t type = 0;
    std::string bytes;
    // Values whose names are not braced GUIDs, that cannot be read, or that are not text are
    // skipped silently.
    if (!ParseBracedGuid(name.GetString(), name.size(), guid) ||
        ReadValue(map, name.GetString(), type, bytes) != KRERROR_SUCCESS || type != KRREG_SZ)
      continue;
    value[guid] = DecodeText(bytes);
  }
  return KRREGISTRY_SUCCESS;
}

_EKRRegistryErrors CKRRegistry::PutRegValue(const wchar_t* section, const wchar_t* entry,
                                            const std::map<CKRGuid, CKRString>& value, HKEY key) {
  // Every text is checked before the map is touched, so a refused text leaves the stored map
  // unchanged.
  for (const auto& [guid, text] : value)
    if (SKRUtf16::HoldsNull(text.str()))
      return KRREGISTRY_FAILED;
  HKEY map = nullptr;
  const _EKRRegistryErrors result = OpenMapKey(section, entry, key, true, map);
  if (result != KRREGISTRY_SUCCESS)
    return result;
  CKRKeyCloser mapCloser(map);
  // Listed first, deleted after: deleting while listing would skip values.
  std::vector<CKRString> names;
  if (!ValueNames(map, names))
    return KRREGISTRY_FAILED;
  for (const CKRString& name : names) {
    CKRGuid guid;
    // Only GUID-named values are deleted. Other values in the map key survive a write.
    if (ParseBracedGuid(name.GetString(), name.size(), guid) &&
        KRRegDeleteValue(map, name.GetString()) != KRERROR_SUCCESS)
      return KRREGISTRY_FAILED;
  }
  for (const auto& [guid, text] : value) {
    std::string bytes;
    AppendEncoded(text, bytes);
    // GetCString's form is what ParseBracedGuid accepts, so each written value is found again by
    // the read overload.
    if (WriteBytes(map, guid.GetCString().GetString(), KRREG_SZ, bytes) != KRERROR_SUCCESS)
      return KRREGISTRY_FAILED;
  }
  return KRREGISTRY_SUCCESS;
}

int CKRRegistry::Save() {
  // Each Put writes to the registry at once, so there is nothing to flush here and success is
  // reported.
  return 1;
}

int CKRRegistry::Load() {
  // Reads go to the registry on each Get, so there is nothing to preload.
  return 1;
}
