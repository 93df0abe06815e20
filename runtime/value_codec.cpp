/*
 * Converts numbers to record bytes and back by way of unsigned bit patterns. The MK routines pass
 * the pattern to LittleEndian; the CV routines get it from FromLittleEndian and cast it back.
 * Shifts fix the byte order, whatever the machine's own order is.
 */
#include "runtime/value_codec.h"

#include <bit>
#include <cstddef>

#include "runtime/error_trap.h"

namespace runtime {

namespace {

// The low `width` bytes of `bits`, least significant first.
std::string LittleEndian(std::uint64_t bits, std::size_t width) {
  std::string bytes(width, '\0');
  // For 300, which is 0x012C, this stores 2C and then 01.
  for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::uint64_t FromLittleEndian(std::string_view bytes, std::size_t width, const char* routine) {
  if (bytes.size() < width) {
    RaiseError(error::kIllegalFunctionCall, std::string(routine) + " needs " + std::to_string(width) + " bytes, got " +
                                                std::to_string(bytes.size()));
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // A plain char may be signed, and 0xFF would then widen to all ones and spoil the higher
    // bytes. Widening comes before the shift, which reaches 56 bits.
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return bits;
}

}  // namespace

std::string MKI(std::int16_t value) { return LittleEndian(static_cast<std::uint16_t>(value), 2); }
std::string MKL(std::int32_t value) { return LittleEndian(static_cast<std::uint32_t>(value), 4); }
// bit_cast keeps the pattern, 0x3F800000 for 1.0f, where a static_cast would give the integer 1.
std::string MKS(float value) { return LittleEndian(std::bit_cast<std::uint32_t>(value), 4); }
std::string MKD(double value) { return LittleEndian(std::bit_cast<std::uint64_t>(value), 8); }

std::int16_t CVI(std::string_view bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(FromLittleEndian(bytes, 2, "CVI")));
}
std::int32_t CVL(std::string_view bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(FromLittleEndian(bytes, 4, "CVL")));
}
float CVS(std::string_view bytes) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(FromLittleEndian(bytes, 4, "CVS")));
}
double CVD(std::string_view bytes) { return std::bit_cast<double>(FromLittleEndian(bytes, 8, "CVD")); }

}  // namespace runtime
