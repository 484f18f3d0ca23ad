/*
 * Converts a GUID between its binary fields and several text forms. On output, WriteCanonical
 * produces the 8-4-4-4-12 hex digits; the braced, upper-case, SQL, hyphen-free hex and "GUID_"
 * forms wrap or trim that text. The ADO hex and XML64 forms instead start from SKRGuidImage's
 * little-endian byte image. On input, each parser checks the exact length and parses into a local
 * GUID, assigning m_Guid only on success, so the Set methods, which discard the result, leave the
 * old value on bad text. The base64 and UTF-8 helpers at the end are thin wrappers over SKRBase64
 * and CKRString.
 */
#include <krCoreLib/objectmodel/CKRGuid.h>

#include "KRBase64.h"
#include "KRGuidImage.h"
#include "SKRRandomSource.h"

#include <new>

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr std::size_t kCanonicalLength = 36;
constexpr std::size_t kXML64Length = 22;
// Prefix of the ADO hex form (a binary-literal marker of that format).
constexpr char kADOHexPrefix[] = "80e00a01";

// Writes the 36-character canonical text (8-4-4-4-12 hex digits).
template <class Char>
void WriteCanonical(const GUID& guid, Char* out, const char* digits) {
  // Writes `count` digits most significant first and advances the shared `out`. Example: Data2
  // 0x1a2b with count 4 gives i=3 → (0x1a2b>>12)&15 = 1, then 'a', '2', 'b'.
  auto hex = [&](std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
      *out++ = Char(digits[(value >> (4 * i)) & 15]);
  };
  hex(guid.Data1, 8);
  *out++ = Char('-');
  hex(guid.Data2, 4);
  *out++ = Char('-');
  hex(guid.Data3, 4);
  *out++ = Char('-');
  // Data4[0..1] make the fourth group and Data4[2..7] the fifth, written in array order with no
  // byte swapping.
  hex(guid.Data4[0], 2);
  hex(guid.Data4[1], 2);
  *out++ = Char('-');
  for (int i = 2; i < 8; ++i)
    hex(guid.Data4[i], 2);
}

// Value of a hex digit in either case, or -1 (also for every character
// beyond ASCII, whatever its width).
int HexValue(wchar_t character) {
  // The whole wchar_t is compared, so any character outside these three ranges, including a wide
  // one, yields -1.
  if (character >= L'0' && character <= L'9')
    return character - L'0';
  if (character >= L'a' && character <= L'f')
    return character - L'a' + 10;
  if (character >= L'A' && character <= L'F')
    return character - L'A' + 10;
  return -1;
}

// Reads `count` hex digits into the bytes at `out` (two digits a byte).
bool ReadHexBytes(const wchar_t* text, std::size_t count, unsigned char* out) {
  // `count` must be even, since each step reads text[i] and text[i+1].
  for (std::size_t i = 0; i < count; i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    // An OR of two ints is negative exactly when either one is -1, so one test rejects a bad digit
    // in either place.
    if ((high | low) < 0)
      return false;
    *out++ = static_cast<unsigned char>((high << 4) | low);
  }
  return true;
}

// Parses exactly kCanonicalLength characters of canonical text.
bool ParseCanonical(const wchar_t* text, GUID& guid) {
  // In the 36 characters the hyphens sit at 8, 13, 18 and 23, so the groups start at 0, 9, 14, 19
  // and 24.
  if (text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-')
    return false;
  // The digits of the five groups are the 16 bytes most significant first.
  unsigned char be[16];
  if (!ReadHexBytes(text, 8, be) || !ReadHexBytes(text + 9, 4, be + 4) || !ReadHexBytes(text + 14, 4, be + 6) ||
      !ReadHexBytes(text + 19, 4, be + 8) || !ReadHexBytes(text + 24, 12, be + 10))
    return false;
  // Builds big-endian from the text order, whatever the host: "01020304-…" gives Data1 0x01020304.
  guid.Data1 = (std::uint32_t(be[0]) << 24) | (std::uint32_t(be[1]) << 16) | (std::uint32_t(be[2]) << 8) | be[3];
  guid.Data2 = std::uint16_t((be[4] << 8) | be[5]);
  guid.Data3 = std::uint16_t((be[6] << 8) | be[7]);
  for (int i = 0; i < 8; ++i)
    guid.Data4[i] = be[8 + i];
  return true;
}

BSTR AllocOrThrow(const std::wstring_view text) {
  BSTR result = SysAllocStringLen(text.data(), static_cast<unsigned int>(text.size()));
  // A null result means the allocation failed; it is reported as std::bad_alloc instead of
  // returning null.
  if (result == nullptr)
    throw std::bad_alloc();
  return result;
}

std::wstring_view ViewOf(BSTR text) {
  // A null BSTR becomes an empty view, which every parser then rejects on length before reading
  // anything.
  return text == nullptr ? std::wstring_view() : std::wstring_view(text, SysStringLen(text));
}

}  // namespace

// m_Guid starts zeroed and stays zero when text is null or does not parse.
CKRGuid::CKRGuid(const wchar_t* text) : m_Guid{} {
  if (text != nullptr)
    ParseBraced(text, std::wcslen(text));
}

CKRGuid CKRGuid::CreateNewGUID() {
  GUID guid;
  SKRRandomSource::NewUuid(guid);
  return CKRGuid(guid);
}

// ---- text out ----------------------------------------------------------------

CKRString CKRGuid::GetCString() const {
  // Makes 38 '{' characters; positions 1..36 are overwritten and the last becomes '}', so index 0
  // keeps the '{'.
  std::wstring text(kCanonicalLength + 2, L'{');
  WriteCanonical(m_Guid, &text[1], kLowerDigits);
  text.back() = L'}';
  return CKRString(std::move(text));
}

std::wstring CKRGuid::GetSTLString() const {
  return std::move(GetCString().str());
}

BSTR CKRGuid::GetBString() const {
  return AllocOrThrow(GetCString());
}

CKRString CKRGuid::GetCStringUpperCase() const {
  std::wstring text(kCanonicalLength + 2, L'{');
  WriteCanonical(m_Guid, &text[1], kUpperDigits);
  text.back() = L'}';
  return CKRString(std::move(text));
}

std::wstring CKRGuid::GetSTLStringSQL() const {
  // The same 36 characters with no braces.
  std::wstring text(kCanonicalLength, L'\0');
  WriteCanonical(m_Guid, text.data(), kLowerDigits);
  return text;
}

CKRString CKRGuid::GetCStringHex() const {
  std::wstring text = GetSTLStringSQL();
  // Dropping the four hyphens leaves 32 digits.
  std::erase(text, L'-');
  return CKRString(std::move(text));
}

BSTR CKRGuid::GetBStringHex() const {
  return AllocOrThrow(GetCStringHex());
}

std::wstring CKRGuid::GetSTLStringADOHex() const {
  unsigned char bytes[16];
  // Uses the little-endian image, not text order: Data1 0x01020304 comes out as "04030201" after
  // the 8-character prefix, 40 characters in all.
  SKRGuidImage::ToBytes(m_Guid, bytes);
  std::wstring text(kADOHexPrefix, kADOHexPrefix + 8);
  for (const unsigned char byte : bytes) {
    text += wchar_t(kLowerDigits[byte >> 4]);
    text += wchar_t(kLowerDigits[byte & 15]);
  }
  return text;
}

CKRString CKRGuid::GetCStringXML() const {
  return CKRString(GetSTLStringXML());
}

std::wstring CKRGuid::GetSTLStringXML() const {
  std::wstring text = L"GUID_";
  // Grows "GUID_" to 41 characters, and the canonical text fills from index 5.
  text.resize(5 + kCanonicalLength);
  WriteCanonical(m_Guid, &text[5], kLowerDigits);
  return text;
}

BSTR CKRGuid::GetBStringXML() const {
  return AllocOrThrow(GetSTLStringXML());
}

CKRString CKRGuid::GetCStringXML64() const {
  std::wstring text(kXML64Length, L'\0');
  // WriteXML64 fills exactly the 22 characters and drops the padding.
  SKRGuidImage::WriteXML64(m_Guid, text.data());
  return CKRString(std::move(text));
}

CKRString CKRGuid::GetCStringXML64WS() const {
  unsigned char bytes[16];
  SKRGuidImage::ToBytes(m_Guid, bytes);
  std::string narrow = Encode64(bytes, sizeof bytes);
  // Keeps the first 22 characters, cutting any padding the encoder appended for 16 bytes.
  narrow.resize(kXML64Length);
  return toWideString(narrow.c_str());
}

BSTR CKRGuid::GetBStringXML64() const {
  return AllocOrThrow(GetCStringXML64());
}

BSTR CKRGuid::GetBStringXML64WS() const {
  return AllocOrThrow(GetCStringXML64WS());
}

CKRString CKRGuid::GetCStringXMLElement() const {
  // A 23-character form, which SetCStringXMLElement expects back.
  return L"_" + GetCStringXML64();
}

// ---- text in -----------------------------------------------------------------

bool CKRGuid::ParseBraced(const wchar_t* text, std::size_t length) noexcept {
  // The first and last characters are dropped whatever they are.
  if (length <= 10 || length != kCanonicalLength + 2)
    return false;
  // The GUID is parsed into a local, so m_Guid is untouched when ParseCanonical fails partway.
  GUID guid;
  if (!ParseCanonical(text + 1, guid))
    return false;
  m_Guid = guid;
  return true;
}

bool CKRGuid::ParseXML(const wchar_t* text, std::size_t length) noexcept {
  // The first five characters (normally "GUID_") are dropped unread.
  if (length <= 10 || length != kCanonicalLength + 5)
    return false;
  GUID guid;
  // Skips the five prefix characters whatever they are.
  if (!ParseCanonical(text + 5, guid))
    return false;
  m_Guid = guid;
  return true;
}

bool CKRGuid::ParseXML64(const wchar_t* text, std::size_t length) noexcept {
  // Only three lengths are accepted: 22 (XML64), 32 (bare hex) and 41 ("GUID_" form). Anything
  // else is false.
  if (length == kXML64Length)
    return SKRGuidImage::ParseXML64(text, m_Guid);
  if (length == 32) {
    // The hex form: hyphens go after the 8th, 12th, 16th and 20th digit.
    wchar_t canonical[kCanonicalLength];
    std::size_t at = 0;
    // Rebuilds the canonical text: the 32 digits gain hyphens, which land at 8, 13, 18 and 23 of
    // the 36 output characters.
    for (std::size_t i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20)
        canonical[at++] = L'-';
      canonical[at++] = text[i];
    }
    GUID guid;
    if (!ParseCanonical(canonical, guid))
      return false;
    m_Guid = guid;
    return true;
  }
  if (length == kCanonicalLength + 5)
    return ParseXML(text, length);
  return false;
}

void CKRGuid::SetSTLString(const std::wstring& text) noexcept {
  // The parse result is dropped, so invalid text keeps the previous value; ReadCString is the
  // variant that reports it.
  ParseBraced(text.data(), text.size());
}

void CKRGuid::SetCString(const CKRString& text) noexcept {
  ParseBraced(text.GetString(), text.size());
}

bool CKRGuid::ReadCString(const CKRString& text) noexcept {
  return ParseBraced(text.GetString(), text.size());
}

void CKRGuid::SetBString(BSTR text) noexcept {
  const std::wstring_view view = ViewOf(text);
  ParseBraced(view.data(), view.size());
}

void CKRGuid::SetSTLStringXML(const std::wstring& text) noexcept {
  ParseXML(text.data(), text.size());
}

void CKRGuid::SetCStringXML(const CKRString& text) noexcept {
  ParseXML(text.GetString(), text.size());
}

void CKRGuid::SetBStringXML(BSTR text) noexcept {
  const std::wstring_view view = ViewOf(text);
  ParseXML(view.data(), view.size());
}

void CKRGuid::SetCStringXML64(const CKRString& text) noexcept {
  ParseXML64(text.GetString(), text.size());
}

void CKRGuid::SetBStringXML64(BSTR text) noexcept {
  const std::wstring_view view = ViewOf(text);
  ParseXML64(view.data(), view.size());
}

void CKRGuid::SetCStringXMLElement(const CKRString& text) noexcept {
  // Any length other than 23 is ignored, and the first character is skipped unread.
  if (text.size() == kXML64Length + 1)
    ParseXML64(text.GetString() + 1, kXML64Length);
}

void CKRGuid::SetSTLStringADOHex(const std::wstring& text) noexcept {
  // The 8-character prefix plus 32 digits.
  if (text.size() != 8 + 32)
    return;
  // Compares digit values, not characters, so "80E00A01" matches too; a non-hex character gives
  // -1, which never equals a prefix digit.
  for (std::size_t i = 0; i < 8; ++i)
    if (HexValue(text[i]) != HexValue(wchar_t(kADOHexPrefix[i])))
      return;
  unsigned char bytes[16];
  // The digits are read in text order as the little-endian image, mirroring GetSTLStringADOHex.
  if (ReadHexBytes(text.data() + 8, 32, bytes))
    m_Guid = SKRGuidImage::FromBytes(bytes);
}

// ---- conversions and base64 --------------------------------------------------

CKRString CKRGuid::toWideString(const char* text, int length) {
  return CKRString::FromUtf8(text, length);
}

std::string CKRGuid::toNarrowString(const wchar_t* text, int length) {
  return CKRString::ToUtf8(text, length);
}

std::string CKRGuid::Encode64(const unsigned char* data, std::size_t size) {
  std::string text;
  // Null data yields an empty string; each encoded character is appended in turn.
  if (data != nullptr)
    SKRBase64::Encode(data, size, [&](char c) { text += c; });
  return text;
}

std::vector<unsigned char> CKRGuid::Decode64(const char* text, std::size_t length) {
  std::vector<unsigned char> bytes;
  // Null text yields an empty vector; each decoded byte is appended in order.
  if (text != nullptr)
    SKRBase64::Decode(text, length, [&](unsigned char byte) { bytes.push_back(byte); });
  return bytes;
}

CKRString CKRGuid::Encode64WS(const unsigned char* data, std::size_t size) {
  return toWideString(Encode64(data, size).c_str());
}

std::vector<unsigned char> CKRGuid::Decode64WS(const wchar_t* text, std::size_t length) {
  std::vector<unsigned char> bytes;
  // Wide text goes through the same decoder as the narrow form.
  if (text != nullptr)
    SKRBase64::Decode(text, length, [&](unsigned char byte) { bytes.push_back(byte); });
  return bytes;
}
