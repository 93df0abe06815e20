/*
 * Encodes amounts as stored key bytes, decodes stored numbers into amounts, and looks a key up in
 * a file of sorted records. The integer forms go through the low 32 bits of the amount; the
 * sortable ones then have their bytes reversed and the sign bit flipped. The search compares raw
 * bytes, so its key must already be in the file's stored form and the records ascending in
 * unsigned byte order.
 */
#include "reportwriter/run/storedforms.h"

#include <cstring>
#include <vector>

#include "reportwriter/foundation/datetime.h"

namespace {

void put_le(std::uint32_t v, unsigned char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The amount's value as a 32-bit two's-complement word (its low bits).
std::uint32_t low_bits(const amount& a) {
  return static_cast<std::uint32_t>(amount_to_long(a));
}

}  // namespace

int encode_key_value(const amount& value, unsigned char* destination, int width, int form,
                     const key_date_form& date) {
  switch (form) {
    case kKeyDigits: {
      // Digits are filled from the right and the sign is dropped. A value too wide loses its
      // leading digits: 12345 over width 3 gives 345.
      std::uint64_t m = amount_magnitude(value);
      for (int i = width - 1; i >= 0; --i) {
        destination[i] = static_cast<unsigned char>('0' + m % 10);
        m /= 10;
      }
      return width > 0 ? width : 0;
    }
    case kKeyInt16:
      put_le(low_bits(value), destination, 2);
      return 2;
    case kKeyInt32:
      put_le(low_bits(value), destination, 4);
      return 4;
    case kKeySortable16:
    case kKeySortable32: {
      const int n = form == kKeySortable16 ? 2 : 4;
      unsigned char le[4];
      put_le(low_bits(value), le, n);
      // The scratch array is needed because the reversal cannot run in place. In 16 bits, -1
      // becomes 7F FF and 1 becomes 80 01, so the negative sorts first.
      reverse_and_flip_sign(le, destination, n);
      return n;
    }
    case kKeyDate: {
      const bool none = amount_magnitude(value) == 0;
      if (date.code == 'C') {
        int month = 0, day = 0, year = 0;
        if (!none) day_number_to_date(value, month, day, year);
        destination[0] = static_cast<unsigned char>(day);
        destination[1] = static_cast<unsigned char>(month);
        put_le(static_cast<std::uint32_t>(year), destination + 2, 2);
        return 4;
      }
      if (date.code == 'B') {
        const std::uint32_t code =
            none ? 0x8000u : static_cast<std::uint32_t>(amount_to_long(value) - kSuiteDayBase);
        put_le(code, destination, 2);
        return 2;
      }
      // Widths sit at the odd places of the picture, so Y4M2D2 gives 4 + 2 + 2 = 8; the width
      // argument plays no part in dates.
      int total = 0;
      for (int i = 1; i < 6; i += 2) {
        const char w = date.picture[i];
        if (w > '0' && w <= '4') total += w - '0';
      }
      if (none) {
        std::memset(destination, '0', static_cast<std::size_t>(total));
      } else {
        day_number_to_text(value, reinterpret_cast<char*>(destination), date.picture, ' ');
      }
      return total;
    }
    default:
      return 0;
  }
}

void reverse_and_flip_sign(const unsigned char* source, unsigned char* destination, int n) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) destination[n - 1 - i] = source[i];
  destination[0] ^= 0x80;
}

std::uint32_t big_endian_to_long(const unsigned char* bytes, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 256 + bytes[i];
  return v;
}

void packed_decimal_to_amount(const unsigned char* bytes, int available, int digits,
                              amount& out) {
  // Five digits take 5 / 2 + 1 = 3 bytes: 12 34 5D reads as 12345, and the closing D makes it
  // negative.
  int n = digits / 2 + 1;
  if (n > available) n = available;
  std::uint64_t v = 0;
  bool negative = false;
  for (int i = 0; i < n && !negative; ++i) {
    const int nibbles[2] = {bytes[i] >> 4, bytes[i] & 0x0F};
    for (int half = 0; half < 2; ++half) {
      const int d = nibbles[half];
      if (d <= 9) {
        v = v * 10 + static_cast<std::uint64_t>(d);
      } else if (half == 1 && d == 0x0D) {
        negative = true;
        break;
      }
    }
  }
  out = make_amount(negative, v);
}

void twos_complement_to_amount(const unsigned char* bytes, int n, amount& out) {
  if (n < 1 || n > 8) return;
  le_binary_to_amount(bytes, n, kSignedLittleEndian, out);
}

int search_sorted_records(dos_file_layer& dos, const file_node& file, const unsigned char* key,
                          int k) {
  // The same -16 covers bad sizes, a failed seek or read and an absent key, so a caller cannot
  // tell them apart.
  if (k <= 0 || file.record_length <= 0 || file.record_count <= 0) return -16;
  std::int32_t key_offset = 1;
  if (!file.keys.empty() && file.keys.front().part_position > 0) {
    key_offset = file.keys.front().part_position;
  }
  if (key_offset - 1 + k > file.record_length) return -16;
  std::vector<unsigned char> probe(static_cast<std::size_t>(k));
  std::int64_t low = 1;
  std::int64_t high = file.record_count;
  while (low <= high) {
    const std::int64_t middle = low + (high - low) / 2;
    // Records count from 1: with 8-byte records after a 4-byte header, record 3 starts at 2 * 8 +
    // 4 = 20.
    const std::int64_t start = (middle - 1) * file.record_length + file.data_offset;
    if (file_seek(dos, file.data_handle, start + key_offset - 1, 0) < 0) return -16;
    if (file_read(dos, file.data_handle, probe.data(), k) != k) return -16;
    const int c = std::memcmp(probe.data(), key, static_cast<std::size_t>(k));
    if (c == 0) {
      // Reading the probe moved the file past the key, so it goes back to the record's start.
      // Among equal keys this need not be the first.
      if (file_seek(dos, file.data_handle, start, 0) < 0) return -16;
      return 1;
    }
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -16;
}
