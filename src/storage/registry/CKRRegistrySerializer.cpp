/*
 * Stores a document in a registry-style key store under one root key and location path. A single
 * current key, which the object may or may not own, is where every value call works; typed values
 * go in as DWORD, UTF-16 string or binary archives of numbers and strings. Open lists the
 * location's GUID-named subkeys as types and builds registry type manifests that load their own
 * field streams, then makes the location current again. Each store call leaves its result in
 * m_LastResult, and value reads and writes also record the value's type and size. SetLocation or
 * OpenRegistry must come before Open or OpenStored.
 */
#include <krCoreLib/storage/registry/CKRRegistrySerializer.h>

#include <krCoreLib/storage/registry/CKRRegistryTypeManifest.h>

#include "KRRegistryArchive.h"
#include "core/KRUtf16.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

KR_IMPLEMENT_OBJECT_TYPE(CKRRegistrySerializer, CKRDocument)

namespace {

// A value that changes between asking for its size and reading it is asked
// for again; a few rounds settle any writer that is not rewriting it
// without pause.
constexpr int kQueryRounds = 4;
// Key names in the store are far shorter; a name that does not fit this
// many characters is skipped rather than read into an ever larger buffer.
constexpr std::uint32_t kLongestKeyName = 32767;

// The predefined root keys are fixed handle values, never opened or closed.
bool IsPredefined(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  // The handle is compared as an integer; a handle in this range is never closed by
  // ReplaceCurrentKey and never marked as owned.
  return value >= 0x80000000u && value <= 0x80000006u;
}

// Gives the UTF-16 encoded bytes that Write(text) hands to SetValue as a KRREG_SZ value.
std::vector<std::uint8_t> Utf16Bytes(const CKRString& text) {
  std::vector<std::uint8_t> bytes;
  SKRUtf16::EncodeTerminated(text.str(), bytes);
  return bytes;
}

// The text up to the first null character, or all of it; an odd last byte
// is no character.
CKRString TextOfBytes(const std::vector<std::uint8_t>& bytes) {
  std::wstring text;
  SKRUtf16::DecodeTerminated(bytes.data(), bytes.size(), text);
  return CKRString(std::move(text));
}

}  // namespace

int CKRRegistrySerializer::OnBeforeRelease() {
  CloseRegistry();
  return CKRDocument::OnBeforeRelease();
}

// The old key is closed only when it is owned, differs from the new one and is not predefined, so
// passing the current key again keeps it open. For example, SetLocation passes owned false, so the
// root key is never closed here.
void CKRRegistrySerializer::ReplaceCurrentKey(HKEY key, bool owned) {
  if (m_hCurrentKey != nullptr && m_OwnsCurrentKey && m_hCurrentKey != key && !IsPredefined(m_hCurrentKey))
    KRRegCloseKey(m_hCurrentKey);
  m_hCurrentKey = key;
  m_OwnsCurrentKey = owned && key != nullptr && !IsPredefined(key);
}

// Create mode makes a volatile key. On failure the current key becomes null, so later value calls
// fail with KRERROR_INVALID_HANDLE until a key is opened again.
int CKRRegistrySerializer::OpenCurrent(HKEY base, const CKRString& path, bool create) {
  if (base == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    ReplaceCurrentKey(nullptr, false);
    return 0;
  }
  HKEY key = nullptr;
  m_LastResult = create ? KRRegCreateKeyEx(base, path.GetString(), KRREG_OPTION_VOLATILE, KRKEY_ALL_ACCESS, &key,
                                           nullptr)
                        : KRRegOpenKeyEx(base, path.GetString(), 0, KRKEY_ALL_ACCESS, &key);
  // The new key is opened before the old one is closed: `base` may be it.
  ReplaceCurrentKey(m_LastResult == KRERROR_SUCCESS ? key : nullptr, true);
  return m_LastResult == KRERROR_SUCCESS ? 1 : 0;
}

// An empty subPath opens the location itself; otherwise it opens "location\subPath".
int CKRRegistrySerializer::OpenStored(const CKRString& subPath, bool create) {
  if (m_hRootKey == nullptr || m_Location.IsEmpty()) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    ReplaceCurrentKey(nullptr, false);
    return 0;
  }
  return OpenCurrent(m_hRootKey, subPath.IsEmpty() ? m_Location : m_Location + L"\\" + subPath, create);
}

CKRString CKRRegistrySerializer::GetTypeKeyPath(CKRGuid typeID) const {
  return m_Location + L"\\" + typeID.GetCString();
}

// The path has the form "location\{type GUID}\{instance GUID}".
CKRString CKRRegistrySerializer::GetObjectKeyPath(CKRGuid typeID, CKRGuid instanceID) const {
  return GetTypeKeyPath(typeID) + L"\\" + instanceID.GetCString();
}

// A null root or an empty path is refused without touching any state. The root becomes current but
// not owned.
int CKRRegistrySerializer::SetLocation(HKEY root, const CKRString& path) {
  if (root == nullptr || path.IsEmpty())
    return 0;
  ReplaceCurrentKey(root, false);
  m_hRootKey = root;
  m_Location = path;
  return 1;
}

int CKRRegistrySerializer::Open() {
  // A location that does not exist yet holds nothing to load; any other
  // failure (no location, a store that cannot be read) fails.
  if (OpenStored(CKRString(), false) == 0)
    return m_LastResult == KRERROR_FILE_NOT_FOUND ? CKRDocument::Open() : 0;
  // Names are taken from the location key that OpenStored just made current.
  CKRRegistryStringList names;
  EnumerateSubKeys(names);
  for (const CKRString& name : names) {
    CKRGuid typeID;
    // Subkeys whose names are not GUIDs, or are the null GUID, are not types and are skipped.
    if (!typeID.ReadCString(name) || typeID.IsNull())
      continue;
    // With no manifest type given, CreateTypeManifest makes a registry manifest bound to this
    // serializer. The cast skips any manifest of another class.
    if (auto* manifest = dynamic_cast<CKRRegistryTypeManifest*>(CreateTypeManifest(typeID, nullptr)))
      manifest->LoadFieldStreams();
  }
  // The manifests opened their own keys: the location is current again.
  OpenStored(CKRString(), false);
  return CKRDocument::Open();
}

// Unlike SetLocation, the root and path are stored even when the key cannot be opened.
int CKRRegistrySerializer::OpenRegistry(HKEY root, const CKRString& path) {
  m_Location = path;
  m_hRootKey = root;
  return OpenCurrent(root, path, false);
}

int CKRRegistrySerializer::CreateKey(HKEY root, const CKRString& path) {
  return OpenCurrent(root, path, true);
}

int CKRRegistrySerializer::VerifyKey(HKEY root, const CKRString& path) {
  return OpenCurrent(root, path, false);
}

int CKRRegistrySerializer::VerifyKey(const CKRString& path) {
  // The path is relative to the current key. On success the subkey replaces it, so repeated calls
  // walk down the tree.
  return OpenCurrent(m_hCurrentKey, path, false);
}

int CKRRegistrySerializer::VerifyValue(const CKRString& name) {
  if (m_hCurrentKey == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return 0;
  }
  // With every output null, this only tests whether the value exists.
  m_LastResult = KRRegQueryValueEx(m_hCurrentKey, name.GetString(), nullptr, nullptr, nullptr);
  return m_LastResult == KRERROR_SUCCESS ? 1 : 0;
}

int CKRRegistrySerializer::CloseRegistry() {
  // The root and location are kept, so OpenStored can reopen them afterwards.
  ReplaceCurrentKey(nullptr, false);
  return 1;
}

int CKRRegistrySerializer::DeleteValue(const CKRString& name) {
  if (m_hCurrentKey == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return 0;
  }
  m_LastResult = KRRegDeleteValue(m_hCurrentKey, name.GetString());
  return m_LastResult == KRERROR_SUCCESS ? 1 : 0;
}

// The key is deleted under the given root; the current key is left as it is.
int CKRRegistrySerializer::DeleteValueKey(HKEY root, const CKRString& path) {
  if (root == nullptr || path.IsEmpty()) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return 0;
  }
  m_LastResult = KRRegDeleteKey(root, path.GetString());
  return m_LastResult == KRERROR_SUCCESS ? 1 : 0;
}

// Names are appended to the list. The return value counts every entry in the list, including
// entries it held before, even when the current key is null.
int CKRRegistrySerializer::EnumerateSubKeys(CKRRegistryStringList& list) {
  if (m_hCurrentKey == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return static_cast<int>(list.size());
  }
  std::uint32_t longest = 0;
  // The query's result is not checked. If it fails, longest stays 0 and the buffer falls back to
  // the 80-character minimum.
  m_LastResult = KRRegQueryInfoKey(m_hCurrentKey, nullptr, &longest, nullptr, nullptr, nullptr);
  // The longest name is clamped to between 79 and kLongestKeyName, plus one for the terminator.
  // For example, 10 gives 80 characters and 40000 gives 32768.
  std::wstring name(std::min(std::max<std::uint32_t>(longest, 79), kLongestKeyName) + 1, L'\0');
  for (std::uint32_t index = 0;;) {
    auto length = static_cast<std::uint32_t>(name.size());
    m_LastResult = KRRegEnumKeyEx(m_hCurrentKey, index, name.data(), &length);
    if (m_LastResult == KRERROR_MORE_DATA) {
      // A longer name arrived since the size was asked: grow once, or
      // skip a name too long for any buffer.
      if (name.size() <= kLongestKeyName) {
        // After growing, the buffer holds 32768 characters, which is more than kLongestKeyName. A
        // second KRERROR_MORE_DATA at the same index therefore skips that name instead of growing
        // again.
        name.assign(kLongestKeyName + 1, L'\0');
        continue;
      }
      ++index;
      continue;
    }
    if (m_LastResult != KRERROR_SUCCESS)
      break;
    // The length is clamped so a reported length beyond the buffer cannot read past it.
    list.emplace_back(name.data(), std::min<std::size_t>(length, name.size()));
    ++index;
  }
  // Running out of names is the normal end of the loop, not an error.
  if (m_LastResult == KRERROR_NO_MORE_ITEMS)
    m_LastResult = KRERROR_SUCCESS;
  return static_cast<int>(list.size());
}

int CKRRegistrySerializer::SetValue(const CKRString& name, std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
  if (m_hCurrentKey == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return 0;
  }
  // A buffer too large for a 32-bit size is refused before the store is called, and m_LastResult
  // keeps its earlier value.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
    return 0;
  m_LastResult = KRRegSetValueEx(m_hCurrentKey, name.GetString(), type, bytes.data(),
                                 static_cast<std::uint32_t>(bytes.size()));
  // The type and size are recorded even when the write failed.
  m_LastValueType = type;
  m_LastValueSize = static_cast<std::uint32_t>(bytes.size());
  return m_LastResult == KRERROR_SUCCESS ? 1 : 0;
}

bool CKRRegistrySerializer::QueryValue(const CKRString& name, std::uint32_t type, std::vector<std::uint8_t>& bytes) {
  if (m_hCurrentKey == nullptr) {
    m_LastResult = KRERROR_INVALID_HANDLE;
    return false;
  }
  for (int round = 0; round < kQueryRounds; ++round) {
    std::uint32_t storedType = KRREG_NONE;
    std::uint32_t size = 0;
    // The first query asks only for the type and size, so the buffer can be sized to fit.
    m_LastResult = KRRegQueryValueEx(m_hCurrentKey, name.GetString(), &storedType, nullptr, &size);
    m_LastValueType = storedType;
    m_LastValueSize = size;
    // A missing value, a value of another type, or one over KRREG_MAX_VALUE_SIZE fails without
    // reading any data.
    if (m_LastResult != KRERROR_SUCCESS || storedType != type || size > KRREG_MAX_VALUE_SIZE)
      return false;
    // The store tells the size of what it holds: the buffer is never
    // larger than the value.
    std::vector<std::uint8_t> data(size);
    std::uint32_t read = size;
    m_LastResult = KRRegQueryValueEx(m_hCurrentKey, name.GetString(), &storedType, data.data(), &read);
    // The value grew between the two queries, so the next round asks for the size again. After
    // kQueryRounds such rounds the call fails with KRERROR_MORE_DATA left in m_LastResult.
    if (m_LastResult == KRERROR_MORE_DATA)
      continue;
    m_LastValueType = storedType;
    m_LastValueSize = read;
    if (m_LastResult != KRERROR_SUCCESS || storedType != type || read > size)
      return false;
    // The value may have shrunk in between, so the buffer is trimmed to what was actually read.
    data.resize(read);
    // The caller's buffer is changed only on success.
    bytes.swap(data);
    return true;
  }
  return false;
}

int CKRRegistrySerializer::Write(const CKRString& name, int value) {
  // The int is stored as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
  return Write(name, static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
}

int CKRRegistrySerializer::Write(const CKRString& name, unsigned long value) {
  // Where unsigned long is wider than 32 bits, larger values are refused rather than cut.
  if (value > std::numeric_limits<std::uint32_t>::max())
    return 0;
  const auto number = static_cast<std::uint32_t>(value);
  // The bytes are written low byte first, so 0x12345678 is stored as 78 56 34 12.
  return SetValue(name, KRREG_DWORD,
                  {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                   static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)});
}

int CKRRegistrySerializer::Write(const CKRString& name, const CKRString& text) {
  // A string value ends at its first null character, so text holding one could not read back whole
  // and is refused.
  if (SKRUtf16::HoldsNull(text.str()))
    return 0;
  const int written = SetValue(name, KRREG_SZ, Utf16Bytes(text));
  // This turns the recorded byte size into a count of UTF-16 units.
  m_LastValueSize /= 2;
  return written;
}

int CKRRegistrySerializer::Read(const CKRString& name, unsigned long& value) {
  std::vector<std::uint8_t> bytes;
  // A DWORD value that is not exactly 4 bytes is treated as unreadable.
  if (!QueryValue(name, KRREG_DWORD, bytes) || bytes.size() != 4)
    return 0;
  value = static_cast<unsigned long>(bytes[0]) | (static_cast<unsigned long>(bytes[1]) << 8) |
          (static_cast<unsigned long>(bytes[2]) << 16) | (static_cast<unsigned long>(bytes[3]) << 24);
  return 1;
}

int CKRRegistrySerializer::Read(const CKRString& name, int& value) {
  unsigned long number = 0;
  if (Read(name, number) == 0)
    return 0;
  // This reverses Write(int): 0xFFFFFFFF reads back as -1.
  value = static_cast<int>(static_cast<std::uint32_t>(number));
  return 1;
}

int CKRRegistrySerializer::Read(const CKRString& name, CKRString& text) {
  std::vector<std::uint8_t> bytes;
  if (!QueryValue(name, KRREG_SZ, bytes))
    return 0;
  text = TextOfBytes(bytes);
  return 1;
}

template <typename T>
int CKRRegistrySerializer::WriteNumbers(const CKRString& name, const std::vector<T>& numbers) {
  bool ok = false;
  // EncodeNumbers reports through ok whether the numbers could be encoded; if not, nothing is
  // written.
  const std::vector<std::uint8_t> bytes = SKRRegistryArchive::EncodeNumbers(numbers, ok);
  return ok ? SetValue(name, KRREG_BINARY, bytes) : 0;
}

template <typename T>
int CKRRegistrySerializer::ReadNumbers(const CKRString& name, std::vector<T>& numbers) {
  std::vector<std::uint8_t> bytes;
  // The read succeeds only if both the query and the decode succeed.
  return QueryValue(name, KRREG_BINARY, bytes) && SKRRegistryArchive::DecodeNumbers(bytes, numbers) ? 1 : 0;
}

int CKRRegistrySerializer::WriteStrings(const CKRString& name, const std::vector<CKRString>& strings) {
  bool ok = false;
  const std::vector<std::uint8_t> bytes = SKRRegistryArchive::EncodeStrings(strings, ok);
  return ok ? SetValue(name, KRREG_BINARY, bytes) : 0;
}

int CKRRegistrySerializer::ReadStrings(const CKRString& name, std::vector<CKRString>& strings) {
  std::vector<std::uint8_t> bytes;
  return QueryValue(name, KRREG_BINARY, bytes) && SKRRegistryArchive::DecodeStrings(bytes, strings) ? 1 : 0;
}

int CKRRegistrySerializer::Write(const CKRString& name, const CKRRegistryByteArray& bytes) {
  return WriteNumbers(name, bytes);
}
int CKRRegistrySerializer::Write(const CKRString& name, const CKRRegistryWordArray& numbers) {
  return WriteNumbers(name, numbers);
}
int CKRRegistrySerializer::Write(const CKRString& name, const CKRRegistryDWordArray& numbers) {
  return WriteNumbers(name, numbers);
}
int CKRRegistrySerializer::Write(const CKRString& name, const CKRRegistryStringArray& strings) {
  return WriteStrings(name, strings);
}
int CKRRegistrySerializer::Write(const CKRString& name, const CKRRegistryStringList& strings) {
  // The list is copied into a vector, because the archive encodes vectors.
  return WriteStrings(name, std::vector<CKRString>(strings.begin(), strings.end()));
}

int CKRRegistrySerializer::Write(const CKRString& name, const CKRScreenRect& rect) {
  // Five numbers are stored, in the order top, bottom, left, right, then a trailing zero.
  // Read(rect) needs at least four and ignores the rest.
  return WriteNumbers(name, CKRRegistryDWordArray{static_cast<std::uint32_t>(rect.top),
                                                  static_cast<std::uint32_t>(rect.bottom),
                                                  static_cast<std::uint32_t>(rect.left),
                                                  static_cast<std::uint32_t>(rect.right), 0});
}

int CKRRegistrySerializer::Write(const CKRString& name, const CKRScreenPoint& point) {
  // The point is stored as x and y followed by three zeros, and Read(point) uses only the first
  // two.
  return WriteNumbers(name, CKRRegistryDWordArray{static_cast<std::uint32_t>(point.x),
                                                  static_cast<std::uint32_t>(point.y), 0, 0, 0});
}

int CKRRegistrySerializer::Read(const CKRString& name, CKRRegistryByteArray& bytes) {
  return ReadNumbers(name, bytes);
}
int CKRRegistrySerializer::Read(const CKRString& name, CKRRegistryWordArray& numbers) {
  return ReadNumbers(name, numbers);
}
int CKRRegistrySerializer::Read(const CKRString& name, CKRRegistryDWordArray& numbers) {
  return ReadNumbers(name, numbers);
}
int CKRRegistrySerializer::Read(const CKRString& name, CKRRegistryStringArray& strings) {
  return ReadStrings(name, strings);
}

int CKRRegistrySerializer::Read(const CKRString& name, CKRRegistryStringList& strings) {
  std::vector<CKRString> read;
  if (ReadStrings(name, read) == 0)
    return 0;
  // The list is replaced only after a successful read.
  strings.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return 1;
}

int CKRRegistrySerializer::Read(const CKRString& name, CKRScreenRect& rect) {
  CKRRegistryDWordArray numbers;
  // Negative coordinates come back through their 32-bit pattern, so -5 round-trips as -5.
  if (ReadNumbers(name, numbers) == 0 || numbers.size() < 4)
    return 0;
  rect.top = static_cast<int>(numbers[0]);
  rect.bottom = static_cast<int>(numbers[1]);
  rect.left = static_cast<int>(numbers[2]);
  rect.right = static_cast<int>(numbers[3]);
  return 1;
}

int CKRRegistrySerializer::Read(const CKRString& name, CKRScreenPoint& point) {
  CKRRegistryDWordArray numbers;
  if (ReadNumbers(name, numbers) == 0 || numbers.size() < 2)
    return 0;
  point.x = static_cast<int>(numbers[0]);
  point.y = static_cast<int>(numbers[1]);
  return 1;
}

CKRTypeManifest* CKRRegistrySerializer::CreateTypeManifest(CKRGuid typeID, IKRObjectType* manifestType) {
  // An explicit manifest type is passed through unchanged and is not bound to this serializer.
  if (manifestType != nullptr)
    return CKRDocument::CreateTypeManifest(typeID, manifestType);
  CKRTypeManifest* manifest =
      CKRDocument::CreateTypeManifest(typeID, CKRRegistryTypeManifest::GetCKRRegistryTypeManifestType());
  // Made by the manifest type of this store: its class.
  if (manifest != nullptr)
    static_cast<CKRRegistryTypeManifest*>(manifest)->SetSerializer(this);
  return manifest;
}
