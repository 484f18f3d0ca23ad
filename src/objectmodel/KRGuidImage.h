// The memory image of a GUID (its 16 bytes with the fields little-endian)
// and its XML64 text (that image in URL-safe base64, 22 characters without
// padding): shared by CKRGuid's text forms and the XML store, which writes
// and reads a few of them for every object.
#pragma once

#include <krCoreLib/platform/KRGuidDef.h>

#include "KRBase64.h"

#include <cstddef>
#include <cstdint>

struct SKRGuidImage {
  static constexpr std::size_t kXML64Length = 22;

  static void ToBytes(const GUID& guid, unsigned char (&bytes)[16]) {
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<unsigned char>(guid.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
      bytes[4 + i] = static_cast<unsigned char>(guid.Data2 >> (8 * i));
      bytes[6 + i] = static_cast<unsigned char>(guid.Data3 >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
      bytes[8 + i] = guid.Data4[i];
  }

  static GUID FromBytes(const unsigned char (&bytes)[16]) {
    GUID guid{};
    for (int i = 0; i < 4; ++i)
      guid.Data1 |= std::uint32_t(bytes[i]) << (8 * i);
    guid.Data2 = std::uint16_t(bytes[4] | (bytes[5] << 8));
    guid.Data3 = std::uint16_t(bytes[6] | (bytes[7] << 8));
    for (int i = 0; i < 8; ++i)
      guid.Data4[i] = bytes[8 + i];
    return guid;
  }

  // Writes the kXML64Length characters of `guid`'s XML64 text to `out`.
  template <class Char>
  static void WriteXML64(const GUID& guid, Char* out) {
    unsigned char bytes[16];
    ToBytes(guid, bytes);
    std::size_t at = 0;
    // 16 bytes are 22 significant characters and the padding "==".
    SKRBase64::Encode(bytes, sizeof bytes, [&](char c) {
      if (at < kXML64Length)
        out[at++] = Char(c);
    });
  }

  // The GUID of the kXML64Length characters at `text`. Strict: false, and
  // `guid` untouched, when one lies outside the alphabet (decoding would
  // skip it and shift every following bit).
  template <class Char>
  static bool ParseXML64(const Char* text, GUID& guid) {
    for (std::size_t i = 0; i < kXML64Length; ++i)
      if (SKRBase64::ValueOf(text[i]) < 0)
        return false;
    unsigned char bytes[16];
    std::size_t count = 0;
    SKRBase64::Decode(text, kXML64Length, [&](unsigned char byte) {
      if (count < sizeof bytes)
        bytes[count++] = byte;
    });
    if (count != sizeof bytes)
      return false;
    guid = FromBytes(bytes);
    return true;
  }
};
