/*
 * Implements a wide-string class over a std::wstring member: conversion to and from UTF-8 through
 * SKRUtf8, substring and search helpers that clamp their indices, case changes for ASCII letters
 * only, and printf-style formatting. Formatting first passes the format through TranslateFormat,
 * which rewrites the library's format dialect for the C library's vswprintf. It then writes into a
 * stack buffer and, if that fails, into a growing memory stream. Number parsing and the character
 * classes use the locale from SKRLocale::Get instead of the thread's current one, and the
 * invariant formatting variants switch the calling thread to that locale for the call.
 */
#include <krCoreLib/core/CKRString.h>

#include "KRLocale.h"
#include "KRUtf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <climits>
#include <optional>
#include <cwctype>
#include <wctype.h>

namespace {

// Only ASCII letters change case and every other character passes through unchanged, so MakeUpper,
// MakeLower and CompareNoCase give the same result in any locale.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

// Rewrites a format of the library's printf dialect into the C library's:
// "%s"/"%c" without a length become "%ls"/"%lc", "%S"/"%C" and "%hs"/"%hc"
// become narrow "%s"/"%c", "%ws" becomes "%ls", "%I64"/"%I32"/"%I" become
// "ll"/""/"z". Everything else is copied unchanged.
// `narrowText` tells whether a conversion takes narrow text.
std::wstring TranslateFormat(const wchar_t* format, bool& narrowText) {
  narrowText = false;
  std::wstring out;
  const std::size_t n = std::wcslen(format);
  out.reserve(n + 8);
  std::size_t i = 0;
  auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  while (i < n) {
    if (format[i] != L'%') {
      out += format[i++];
      continue;
    }
    // Where this conversion begins in the output, so that a "%n" can cut the whole conversion off
    // again.
    const std::size_t specStart = out.size();
    out += format[i++];
    if (i < n && format[i] == L'%') {
      out += format[i++];
      continue;
    }
    // Positional argument "%N$".
    std::size_t mark = i;
    while (i < n && isDigit(format[i]))
      ++i;
    // Digits followed by '$' are a positional index and are copied with the '$', as "2$" in
    // "%2$s". Otherwise the digits are a width, as in "%10s", and i goes back so that the width
    // loop below copies them.
    if (i < n && format[i] == L'$' && i > mark)
      out.append(format + mark, ++i - mark);
    else
      i = mark;
    while (i < n && std::wcschr(L"-+ #0'", format[i]) != nullptr)
      out += format[i++];
    // A width may be digits, '*' or a positional "*N$", so '$' is accepted here too; the precision
    // loop below works the same way.
    while (i < n && (isDigit(format[i]) || format[i] == L'*' || format[i] == L'$'))
      out += format[i++];
    if (i < n && format[i] == L'.') {
      out += format[i++];
      while (i < n && (isDigit(format[i]) || format[i] == L'*' || format[i] == L'$'))
        out += format[i++];
    }
    // Length modifier.
    std::wstring length;
    bool narrow = false, wide = false;
    // "%I64d" becomes "%lld" and "%I32d" becomes "%d". A bare "I", as in "%Iu", becomes "z" for a
    // size_t argument.
    if (i + 2 < n && format[i] == L'I' && format[i + 1] == L'6' && format[i + 2] == L'4') {
      length = L"ll";
      i += 3;
    } else if (i + 2 < n && format[i] == L'I' && format[i + 1] == L'3' && format[i + 2] == L'2') {
      i += 3;
    } else if (i < n && format[i] == L'I') {
      length = L"z";
      ++i;
    } else if (i < n && format[i] == L'w') {
      wide = true;
      ++i;
    } else {
      // Any other run of C length letters is kept as it is. Only exactly "h" or "l" marks the text
      // width for the s and c conversions below.
      while (i < n && std::wcschr(L"hlLqjzt", format[i]) != nullptr)
        length += format[i++];
      narrow = (length == L"h");
      wide = (length == L"l");
    }
    // When the format ends inside a conversion, the length collected so far is written and copying
    // stops, leaving that conversion unfinished.
    if (i >= n) {
      out += length;
      break;
    }
    const wchar_t conversion = format[i++];
    // "%n" stores the count written so far through its pointer argument: a
    // format that is data could write anywhere. The output ends before it.
    if (conversion == L'n') {
      out.resize(specStart);
      break;
    }
    switch (conversion) {
    case L's':
    case L'c':
      // In the wide printf functions "%s" reads a narrow char* and "%ls" a wide one. So the
      // library's "%s" becomes "%ls", and "%hs" becomes narrow "%s".
      out += narrow ? L"" : L"l";
      out += conversion;
      narrowText = narrowText || narrow;
      break;
    case L'S':
    case L'C':
      // "%S" and "%C" take narrow text unless a wide length marks them: "%S" becomes "%s", while
      // "%lS" or "%wS" becomes "%ls".
      out += wide ? L"l" : L"";
      out += wchar_t(conversion == L'S' ? L's' : L'c');
      narrowText = narrowText || !wide;
      break;
    default:
      // Other conversions keep whatever length was collected, so "%I64d" is written out as "%lld".
      out += length;
      out += conversion;
      break;
    }
  }
  return out;
}

}  // namespace

CKRString::CKRString(const wchar_t* text) {
  if (text != nullptr)
    m_Text.assign(text);
}

CKRString::CKRString(const wchar_t* text, std::size_t length) {
  if (text != nullptr)
    m_Text.assign(text, length);
}

CKRString CKRString::FromUtf8(const char* text, std::ptrdiff_t length) {
  // A length of -1 means the text ends at its first null. A null text or any other negative length
  // gives an empty string.
  if (text == nullptr || length < -1)
    return CKRString();
  const std::size_t size = length == -1 ? std::char_traits<char>::length(text) : std::size_t(length);
  return FromUtf8(std::string_view(text, size));
}

CKRString CKRString::FromUtf8(std::string_view text) {
  CKRString result;
  SKRUtf8::Decode(text, result.m_Text);
  return result;
}

std::string CKRString::ToUtf8(const wchar_t* text, std::ptrdiff_t length) {
  std::string result;
  if (text == nullptr || length < -1)
    return result;
  const std::size_t size = length == -1 ? std::wcslen(text) : std::size_t(length);
  SKRUtf8::Encode(std::wstring_view(text, size), result);
  return result;
}

std::string CKRString::ToUtf8() const {
  std::string result;
  SKRUtf8::Encode(m_Text, result);
  return result;
}

// An index outside the text gives L'\0' instead of reading out of bounds.
wchar_t CKRString::GetAt(int index) const noexcept {
  if (index < 0 || std::size_t(index) >= m_Text.size())
    return L'\0';
  return m_Text[std::size_t(index)];
}

CKRString& CKRString::operator+=(const wchar_t* text) {
  if (text != nullptr)
    m_Text += text;
  return *this;
}

int CKRString::Compare(const wchar_t* text) const noexcept {
  // A null argument compares as empty text, and the result is reduced to -1, 0 or 1.
  const int order = m_Text.compare(text != nullptr ? text : L"");
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CKRString::CompareNoCase(const wchar_t* text) const noexcept {
  if (text == nullptr)
    text = L"";
  // Both texts are walked with ASCII case folded. The argument ends at its first null, and this
  // string ends at its size. For example, "abc" against "ABD" differs at i = 2 and gives -1, and
  // "ab" against "abc" ends at i = 2 and gives -1 because this string ended first.
  std::size_t i = 0;
  for (;; ++i) {
    const wchar_t a = i < m_Text.size() ? AsciiLower(m_Text[i]) : L'\0';
    const wchar_t b = AsciiLower(text[i]);
    if (i >= m_Text.size() || b == L'\0')
      return (i < m_Text.size()) ? 1 : (b == L'\0' ? 0 : -1);
    if (a != b)
      return a < b ? -1 : 1;
  }
}

CKRString& CKRString::MakeUpper() noexcept {
  std::transform(m_Text.begin(), m_Text.end(), m_Text.begin(), AsciiUpper);
  return *this;
}

CKRString& CKRString::MakeLower() noexcept {
  std::transform(m_Text.begin(), m_Text.end(), m_Text.begin(), AsciiLower);
  return *this;
}

CKRString CKRString::Left(int count) const {
  // A negative count clamps to none; Mid would read it as "to the end".
  return Mid(0, std::max(count, 0));
}

CKRString CKRString::Right(int count) const {
  // The count is clamped to [0, length]. "hello".Right(3) becomes Mid(2, 3), which is "llo", and
  // Right(9) gives the whole text.
  const int length = GetLength();
  count = std::clamp(count, 0, length);
  return Mid(length - count, count);
}

CKRString CKRString::Mid(int first, int count) const {
  const int length = GetLength();
  // The start is clamped into the text, and a negative count means up to the end. "hello".Mid(3,
  // 10) takes the 2 characters available, "lo".
  first = std::clamp(first, 0, length);
  const int available = length - first;
  count = (count < 0) ? available : std::min(count, available);
  return CKRString(m_Text.substr(std::size_t(first), std::size_t(count)));
}

int CKRString::Find(const wchar_t* text, int start) const noexcept {
  // A start equal to the length is allowed and only finds empty text; a start outside the text
  // gives -1.
  if (text == nullptr || start < 0 || start > GetLength())
    return -1;
  const std::size_t at = m_Text.find(text, std::size_t(start));
  return at == std::wstring::npos ? -1 : int(at);
}

int CKRString::Find(wchar_t character, int start) const noexcept {
  if (start < 0 || start > GetLength())
    return -1;
  const std::size_t at = m_Text.find(character, std::size_t(start));
  return at == std::wstring::npos ? -1 : int(at);
}

int CKRString::Replace(const wchar_t* from, const wchar_t* to) {
  // An empty pattern matches at every position without advancing, so it is refused and 0 is
  // returned.
  if (from == nullptr || *from == L'\0')
    return 0;
  const std::wstring_view pattern(from);
  const std::wstring_view replacement(to != nullptr ? to : L"");
  std::wstring result;
  int count = 0;
  // The search resumes after each match, so matches never overlap and inserted text is never
  // searched again: "aaa" with "aa" replaced by "b" becomes "ba", with a count of 1.
  std::size_t position = 0;
  for (std::size_t hit; (hit = m_Text.find(pattern, position)) != std::wstring::npos;
       position = hit + pattern.size(), ++count) {
    result.append(m_Text, position, hit - position);
    result.append(replacement);
  }
  // With no match the text is left unchanged.
  if (count > 0) {
    result.append(m_Text, position);
    m_Text.swap(result);
  }
  return count;
}

CKRString& CKRString::Trim() {
  auto blank = [](wchar_t c) { return IsSpace(c); };
  const auto first = std::find_if_not(m_Text.begin(), m_Text.end(), blank);
  // The search from the back stops at the first non-blank character, so text that is all blanks
  // gives an empty range and an empty string.
  const auto last = std::find_if_not(m_Text.rbegin(), std::make_reverse_iterator(first), blank).base();
  m_Text.assign(first, last);
  return *this;
}

void CKRString::Format(const wchar_t* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  FormatV(format, arguments);
  va_end(arguments);
}

void CKRString::AppendFormat(const wchar_t* format, ...) {
  // Formatted into a temporary and then appended, because FormatV clears the string it formats
  // into.
  CKRString tail;
  std::va_list arguments;
  va_start(arguments, format);
  tail.FormatV(format, arguments);
  va_end(arguments);
  m_Text += tail.m_Text;
}

CKRString CKRString::Formatted(const wchar_t* format, ...) {
  CKRString result;
  std::va_list arguments;
  va_start(arguments, format);
  result.FormatV(format, arguments);
  va_end(arguments);
  return result;
}

void CKRString::FormatV(const wchar_t* format, std::va_list arguments) {
  // Cleared first, so a null format or a format that fails leaves the string empty.
  m_Text.clear();
  if (format == nullptr)
    return;
  bool narrowText = false;
  const std::wstring translated = TranslateFormat(format, narrowText);
  // Narrow arguments are UTF-8 whatever the locale.
  std::optional<SKRUtf8TextScope> utf8;
  if (narrowText)
    utf8.emplace();

  // Most texts are short: one attempt into a stack buffer. vswprintf cannot
  // tell "too small" from an encoding error, so a failure falls back to a
  // growing memory stream, which can.
  wchar_t buffer[512];
  std::va_list attempt;
  // The caller's argument list may have to be read twice, once per attempt, so each attempt reads
  // its own copy.
  va_copy(attempt, arguments);
  const int written = std::vswprintf(buffer, sizeof buffer / sizeof *buffer, translated.c_str(), attempt);
  va_end(attempt);
  if (written >= 0) {
    // The count returned excludes the terminating null.
    m_Text.assign(buffer, std::size_t(written));
    return;
  }
  wchar_t* streamed = nullptr;
  std::size_t size = 0;
  // The stream grows its own malloc'd buffer, and after fclose the buffer and size describe
  // whatever was written. The buffer is freed here once copied.
  if (std::FILE* stream = open_wmemstream(&streamed, &size)) {
    std::va_list second;
    va_copy(second, arguments);
    std::vfwprintf(stream, translated.c_str(), second);
    va_end(second);
    std::fclose(stream);
  }
  if (streamed != nullptr) {
    m_Text.assign(streamed, size);
    std::free(streamed);
  }
}

void CKRString::FormatInvariantV(const wchar_t* format, std::va_list arguments) {
  // uselocale switches the calling thread only, so other threads keep
  // formatting in theirs.
  const locale_t previous = uselocale(SKRLocale::Get());
  FormatV(format, arguments);
  uselocale(previous);
}

CKRString CKRString::FormattedInvariant(const wchar_t* format, ...) {
  CKRString result;
  std::va_list arguments;
  va_start(arguments, format);
  result.FormatInvariantV(format, arguments);
  va_end(arguments);
  return result;
}

double CKRString::ToDouble(const wchar_t* text) noexcept {
  // Parsing stops at the first character that does not fit a number, and text with no number gives
  // 0.
  return text != nullptr ? wcstod_l(text, nullptr, SKRLocale::Get()) : 0.0;
}

int CKRString::ToInt(const wchar_t* text) noexcept {
  if (text == nullptr)
    return 0;
  const long long value = wcstoll_l(text, nullptr, 10, SKRLocale::Get());
  // The parse saturates at the long long limits and is then clamped to int, so "3000000000" gives
  // INT_MAX.
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool CKRString::IsAlpha(wchar_t character) noexcept {
  // Classified in the locale from SKRLocale::Get, as IsAlnum and IsSpace are; Trim relies on
  // IsSpace.
  return iswalpha_l(static_cast<wint_t>(character), SKRLocale::Get()) != 0;
}

bool CKRString::IsAlnum(wchar_t character) noexcept {
  return iswalnum_l(static_cast<wint_t>(character), SKRLocale::Get()) != 0;
}

bool CKRString::IsSpace(wchar_t character) noexcept {
  return iswspace_l(static_cast<wint_t>(character), SKRLocale::Get()) != 0;
}
