// The records of the fixed-assets files as the report programs cut them:
// the options record (FACOMP.D), the asset record (FAASSET.D) with its three
// book blocks, the class file (FACLS.D, a text file of sixteen lines) and
// the tax file (FATAX.D, 192-byte records of one-byte numbers).
//
// A caller may assume: decoding never reads outside the record (a short
// record reads as blanks and zero bytes), and EncodeAsset(DecodeAsset(r))
// gives r back byte for byte for a 300-byte record, the positions no
// report reads included. Numbers go through the run-time's codec
// (MKI/CVI, MKD/CVD).

#ifndef HTA_ASSETS_FA_RECORDS_H_
#define HTA_ASSETS_FA_RECORDS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace assets {

// ---- Options record (FACOMP.D + company, key "FA") ------------------------

// The record's length is not laid down anywhere: it holds positions 1-79,
// the last the programs read.
inline constexpr std::size_t kOptionsRecordLength = 79;

struct FaOptions {
  std::string Field3;            // 3-10, kept
  std::string Field11;           // 11-18, kept
  char MenuReturnFlag = ' ';     // 19: "N" = the program selections after a task
  char Field20 = ' ', Field21 = ' ';
  std::string GenerationCode;    // 23-24
  char Field25 = ' ', Field26 = ' ';
  char RecaptureSwitch = ' ';    // 27: "N" = no recapture amount
  int FiscalEndMonth = 12;       // 28-29, 1-12 (12 = calendar year)
  char TimingSwitch1 = ' ';      // 30
  char TimingSwitch2 = ' ';      // 31
  char OptionalBookInUse = ' ';  // 32: "Y"
  char Convention = ' ';         // 33: "1" by months, "2" half-year, "3" full first year
  int ShortYearFirstMonth = 0;   // 34-35
  std::string ShortTaxYear;      // 36-37, two digits
  std::string FiscalYear;        // 38-39, two digits
  std::string Field40;           // 40-45, kept
  char Field46 = ' ';
  char OptionalByTaxRules = ' ';  // 47: "Y"
  std::string Flags = std::string(20, 'N');  // 60-79
};

// The options of a record; in a multi-user installation the twenty flags
// are all "N", whatever the record holds.
FaOptions DecodeOptions(std::string_view record, bool multi_user);
std::string EncodeOptions(const FaOptions& options);

// ---- Asset record (FA + "ASSET.D" + company) -------------------------------

inline constexpr std::size_t kAssetRecordLength = 300;
inline constexpr std::size_t kBookBlockLength = 59;
inline constexpr std::int16_t kNotDisposed = -32768;

// The books of an asset, in record order.
enum Book { kTaxBook = 0, kFinancialBook = 1, kOptionalBook = 2 };
inline constexpr std::size_t kBookStart[3] = {99, 158, 217};  // 1-based

// Method codes of a book.
namespace method {
inline constexpr int kStraightLine = 1;
inline constexpr int kSumOfYearsDigits = 2;
inline constexpr int kACRS = 3;
inline constexpr int kAlternateStraightLine = 4;
inline constexpr int kFirstDecliningBalance = 5;
inline constexpr int kLastDecliningBalance = 13;
}  // namespace method

struct BookBlock {
  std::string Unused0 = std::string(8, '\0');  // offset 0, not read
  std::int16_t ItcRate = 0;        // 8, percent
  std::uint8_t TefraCode = 0;      // 10
  double Section179 = 0;           // 11
  double Cost = 0;                 // 19
  double Salvage = 0;              // 27
  double TefraAdjustment = 0;      // 35
  std::uint8_t Method = 0;         // 43: 1 ST-L, 2 SYD, 3 ACRS, 4 AST-L, 5-13 DB, else none
  std::int16_t LifeTenths = 0;     // 44: tenths of a year
  double Accumulated = 0;          // 46
  std::int16_t RecoveryPeriod = 0;  // 54: AST-L years, 0 = the life
  char Flag = ' ';                 // 56, not read
  std::int16_t SwitchYear = 0;     // 57: declining balance to straight line

  double Life() const { return LifeTenths / 10.0; }
  // True for a method code the programs compute (1-13).
  bool HasMethod() const { return Method >= 1 && Method <= method::kLastDecliningBalance; }
};

struct AssetRecord {
  std::string AssetCode;    // 1-6
  std::string ClassCode;    // 7-12
  std::string Description;  // 13-37
  std::string SerialNumber;  // 38-47
  std::int16_t PlacedInService = 0;  // 48-49, day number
  char NewUsed = 'N';       // 50
  std::int16_t Department = 0;  // 51-52
  std::string Location;     // 53-60
  std::string Vendor;       // 61-75
  std::int16_t DisposalDate = kNotDisposed;  // 76-77
  double SalesPrice = 0;    // 78-85
  std::string Unread86 = std::string(13, ' ');  // 86-98
  std::array<BookBlock, 3> Books;
  std::array<char, 3> MidQuarter = {' ', ' ', ' '};  // 276-278: "Y"
  std::string Tail = std::string(22, ' ');           // 279-300, not read

  bool Disposed() const { return DisposalDate != kNotDisposed; }
  // The key-1 entry (asset + class), key 2 (class + asset), key 3
  // (location + asset).
  std::string Key1() const;
  std::string Key2() const;
  std::string Key3() const;
};

AssetRecord DecodeAsset(std::string_view record);
std::string EncodeAsset(const AssetRecord& asset);

// ---- Class file (FACLS.D + company) --------------------------------------

inline constexpr int kClassCount = 8;
inline constexpr std::size_t kPackedClassLength = 77;

// Property types of a class.
inline constexpr std::string_view kPropertyTypes = "PFALTNR";

struct AssetClass {
  std::string Code;         // 6
  std::string Description;  // 25
  char Type = ' ';          // P F A L T N R
  int Number1 = 0;
  std::string Account1;
  int Number2 = 0;
  std::string Account2;
  int Number3 = 0;
  std::string Account3, Account4, Account5, Account6;
};

// The 77-character form the program sorts and keeps: code (6),
// description (25), type (1), number 1 (three digits), account 1 (6),
// number 2, account 2, number 3, accounts 3-6.
std::string PackClass(const AssetClass& c);
AssetClass UnpackClass(std::string_view packed);

// The class table of the program: eight packed entries. Entries the last
// load did not fill keep what they held before.
struct ClassTable {
  std::array<std::string, kClassCount> Entries;
  ClassTable();
  // The class of a code (six characters, blank-padded); nothing when no
  // entry has that code or the code is blank.
  std::optional<AssetClass> Find(std::string_view code) const;
};

enum class ClassLoad { kLoaded, kDamaged };

// Loads the class file's text: lines 1-8 "code,description,type", lines
// 9-16 the numbers and accounts of the same classes; an account of any
// length but 6 whose value is 0 becomes "     0". The classes are sorted by
// code (the program's shell sort), those with a blank code dropped, and
// written into the table from its first entry on. kDamaged, and the table
// as it was, when the text ends before its 96 items (the run-time's
// "input past end").
ClassLoad LoadClassTable(std::string_view text, ClassTable& table);

// The class file's text for up to eight classes (the demo, the tests):
// the two halves of sixteen lines, unused classes as empty items.
std::string ClassFileText(const std::array<AssetClass, kClassCount>& classes);

// ---- Tax file (FATAX.D + company) ----------------------------------------

inline constexpr int kTaxRecordLength = 192;
inline constexpr int kTaxRecordCount = 24;

// The number at 1-based `position` of a tax record; 0 past its end.
int TaxByte(std::string_view record, int position);

// Record 1 keeps the declining-balance rates at positions 1-5 (methods
// 5-9) and the used-property limits from position 6 on, so the rate of
// methods 10-13 would be read out of those limits: they have no rate and
// give nothing here, as a method without a rate gives no depreciation.
std::optional<int> DecliningBalanceRate(std::string_view record1, int method);
inline constexpr int kLastRatedMethod = 9;

}  // namespace assets

#endif  // HTA_ASSETS_FA_RECORDS_H_
