// The value codecs: numbers as the record bytes hold them.
//
// Records are byte strings; numbers in them are little-endian 2- and 4-byte
// integers and IEEE-754 singles (4 bytes) and doubles (8 bytes). These are
// the only routines that turn numbers into such bytes and back, under the
// names the programs use: MKI/CVI, MKL/CVL, MKS/CVS, MKD/CVD.
//
// The MK routines return exactly 2, 4, 4 or 8 bytes. The CV routines read the
// first 2, 4, 4 or 8 bytes of their argument (a longer text is fine) and raise
// run-time error 5 when it is shorter. Singles and doubles keep their bits:
// what one MK writes the CV of the same width gives back, whatever the bits.

#ifndef HTA_RUNTIME_VALUE_CODEC_H_
#define HTA_RUNTIME_VALUE_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

std::string MKI(std::int16_t value);
std::string MKL(std::int32_t value);
std::string MKS(float value);
std::string MKD(double value);

std::int16_t CVI(std::string_view bytes);
std::int32_t CVL(std::string_view bytes);
float CVS(std::string_view bytes);
double CVD(std::string_view bytes);

}  // namespace runtime

#endif  // HTA_RUNTIME_VALUE_CODEC_H_
