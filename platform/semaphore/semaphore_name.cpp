/*
 * Reduces the spellings of a semaphore name to one form and turns that form into a lock file name.
 * Normalising comes first and yields an empty string when no name remains; the encoding expects
 * its result. Both work on text alone and never consult the file system.
 */
#include "platform/semaphore/semaphore_name.h"

#include <cstdint>
#include <vector>

namespace semaphore {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes that stand for themselves in a lock file name. Everything else,
// including '%', '#' and '~' which the encoding itself uses, is escaped.
bool IsPlainFileNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::uint64_t Fnv1a64(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Room for the directory entry itself (255 on the usual file systems) with a
// margin, so that the suffix and the hash always fit.
constexpr std::size_t kMaxEncodedLength = 200;
// A shortened name has 160 + 1 + 16 = 177 bytes before the suffix.
constexpr std::size_t kShortenedPrefixLength = 160;

}  // namespace

// For example, " c:data\..\sem/x " loses its blanks and drive, DATA is cancelled by "..", and
// "SEM\X" remains.
std::string NormaliseSemaphoreName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') name.remove_prefix(2);

  const bool absolute = !name.empty() && (name.front() == '\\' || name.front() == '/');
  std::vector<std::string> parts;
  std::string part;
  auto finish_part = [&] {
    if (part.empty() || part == ".") {
      // nothing: "a\\b" and "a\.\b" are "a\b"
    } else if (part == "..") {
      // A leading ".." is kept in a relative name but dropped at the root: "..\A" stays, "\..\A"
      // becomes "\A".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : name) {
    if (c == '\\' || c == '/') {
      finish_part();
    } else {
      part.push_back(UpperAscii(c));
    }
  }
  finish_part();

  if (parts.empty()) return "";
  std::string normal = absolute ? "\\" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal.push_back('\\');
    normal += parts[i];
  }
  return normal;
}

// For example, "\DATA\A B" becomes "#DATA#A%20B" plus the suffix.
std::string LockFileName(std::string_view normalised) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : normalised) {
    if (IsPlainFileNameByte(c)) {
      encoded.push_back(c);
    } else if (c == '\\') {
      encoded.push_back('#');
    } else {
      // Without the cast a byte above 0x7F could be negative and index outside kHex.
      const auto byte = static_cast<unsigned char>(c);
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  if (encoded.size() > kMaxEncodedLength) {
    // Hashes the whole name, so long names with the same first 160 encoded bytes still differ.
    std::uint64_t hash = Fnv1a64(normalised);
    encoded.resize(kShortenedPrefixLength);
    encoded.push_back('~');
    for (int shift = 60; shift >= 0; shift -= 4) encoded.push_back(kHex[(hash >> shift) & 0x0F]);
  }
  encoded += kLockFileSuffix;
  return encoded;
}

}  // namespace semaphore
