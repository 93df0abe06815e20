/*
 * Turns the fixed-width records of the fixed-assets files into structs and back, and looks up
 * classes and tax rates in them. Decoders cut fields by 1-based position through Cut and At, which
 * fill in what a short record lacks; encoders start from a blank record of full length and
 * overwrite it in place, so each position must agree between the two directions. The class file
 * takes a longer way: its text is split into items, gathered into classes, packed into
 * 77-character strings, sorted, and copied into a ClassTable that Find searches. Nothing here
 * opens a file; callers pass in the bytes.
 */
#include "assets/fa_records.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/numbers.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"

namespace assets {

namespace {

// The characters at 1-based `position`, `length` long, `fill` past the end.
std::string Cut(std::string_view record, std::size_t position, std::size_t length, char fill = ' ') {
  // Cutting 4 characters at position 3 of "ABCD" gives "CD" and two fills. Position must be at
  // least 1, since position - 1 is unsigned and would wrap at 0.
  std::string out(length, fill);
  for (std::size_t i = 0; i < length; ++i) {
    if (position - 1 + i < record.size()) out[i] = record[position - 1 + i];
  }
  return out;
}

char At(std::string_view record, std::size_t position) { return Cut(record, position, 1)[0]; }

// `value` blank-padded or cut to `length` at 1-based `position` of `record`.
void Put(std::string& record, std::size_t position, std::string_view value, std::size_t length) {
  // The field is made exactly `length` long, so the replace leaves the record's size alone as long
  // as the record already reaches that far.
  std::string field(value.substr(0, std::min(value.size(), length)));
  field.resize(length, ' ');
  record.replace(position - 1, length, field);
}

// Zero bytes as fill make a missing number 0; two blanks would read as 8224.
std::int16_t Int16At(std::string_view record, std::size_t position) {
  return runtime::CVI(Cut(record, position, 2, '\0'));
}
double DoubleAt(std::string_view record, std::size_t position) { return runtime::CVD(Cut(record, position, 8, '\0')); }

// The clamp holds the text to two characters: 6 gives "06", 120 gives "99", -3 gives "00".
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", std::clamp(n, 0, 99));
  return text;
}

// `start` is 1-based and the offsets count from 0, so their sum is again a 1-based position: the
// cost of the block at 158 is cut at 158 + 19 = 177.
BookBlock DecodeBook(std::string_view record, std::size_t start) {
  const auto at = [&](std::size_t offset) { return start + offset; };
  BookBlock b;
  b.Unused0 = Cut(record, at(0), 8, '\0');
  b.ItcRate = Int16At(record, at(8));
  b.TefraCode = static_cast<std::uint8_t>(At(record, at(10)));
  b.Section179 = DoubleAt(record, at(11));
  b.Cost = DoubleAt(record, at(19));
  b.Salvage = DoubleAt(record, at(27));
  b.TefraAdjustment = DoubleAt(record, at(35));
  // Past the end of a short record this byte reads as a blank, 32, which HasMethod rejects.
  b.Method = static_cast<std::uint8_t>(At(record, at(43)));
  b.LifeTenths = Int16At(record, at(44));
  b.Accumulated = DoubleAt(record, at(46));
  b.RecoveryPeriod = Int16At(record, at(54));
  b.Flag = At(record, at(56));
  b.SwitchYear = Int16At(record, at(57));
  return b;
}

// Writes the block over a record that must already cover it. The offsets are those of DecodeBook,
// and each piece replaces as many bytes as it has, so later fields do not move. The last one ends
// at 57 + 2 = 59, the block's length.
void EncodeBook(std::string& record, std::size_t start, const BookBlock& b) {
  const auto put = [&](std::size_t offset, const std::string& bytes) { record.replace(start - 1 + offset, bytes.size(), bytes); };
  std::string unused = b.Unused0;
  // Brought to eight bytes with zeros, so a shorter string does not let the record's blanks show
  // through.
  unused.resize(8, '\0');
  put(0, unused);
  put(8, runtime::MKI(b.ItcRate));
  put(10, std::string(1, static_cast<char>(b.TefraCode)));
  put(11, runtime::MKD(b.Section179));
  put(19, runtime::MKD(b.Cost));
  put(27, runtime::MKD(b.Salvage));
  put(35, runtime::MKD(b.TefraAdjustment));
  put(43, std::string(1, static_cast<char>(b.Method)));
  put(44, runtime::MKI(b.LifeTenths));
  put(46, runtime::MKD(b.Accumulated));
  put(54, runtime::MKI(b.RecoveryPeriod));
  put(56, std::string(1, b.Flag));
  put(57, runtime::MKI(b.SwitchYear));
}

// The items of the class file as the language's INPUT # reads them: items
// are separated by commas and line ends, blanks around an item dropped, a
// quoted item taken as it stands; an empty line holds no item.
std::vector<std::string> InputItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // Only a line of nothing but blanks is skipped; ",," still yields three empty items.
    if (!runtime::TrimBlanks(std::string(line)).empty()) {
      std::size_t p = 0;
      for (;;) {
        while (p < line.size() && line[p] == ' ') ++p;
        std::string item;
        if (p < line.size() && line[p] == '"') {
          const std::size_t close = line.find('"', p + 1);
          // Without a closing quote the item runs to the end of the line. Text between the closing
          // quote and the next comma is dropped.
          item = std::string(line.substr(p + 1, close == std::string_view::npos ? std::string_view::npos : close - p - 1));
          p = close == std::string_view::npos ? line.size() : close + 1;
          const std::size_t comma = line.find(',', p);
          p = comma == std::string_view::npos ? line.size() : comma;
        } else {
          const std::size_t comma = line.find(',', p);
          item = runtime::TrimBlanks(std::string(line.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p)));
          p = comma == std::string_view::npos ? line.size() : comma;
        }
        items.push_back(item);
        if (p >= line.size()) break;
        // Because the loop goes round once more, "a,b," gives three items, the last one empty.
        ++p;  // past the comma: an item follows, empty at the line's end
      }
    }
    if (end == text.size()) break;
    at = end + 1;
    if (at < text.size() && text[end] == '\r' && text[at] == '\n') ++at;
  }
  return items;
}

// An account as the program keeps it: one of any length but 6 whose value
// is 0 is "     0".
std::string KeptAccount(const std::string& account) {
  // "0" and "00000" become "     0", while "000000" has six characters and stays. A short account
  // with a value, such as "1500", is returned unchanged and gets its padding in PackClass.
  if (account.size() != 6 && runtime::NumberValue(account) == 0) return "     0";
  return account;
}

int WholeNumber(const std::string& item) { return static_cast<int>(runtime::NumberValue(item)); }

}  // namespace

// ---- Options ------------------------------------------------------------------

FaOptions DecodeOptions(std::string_view r, bool multi_user) {
  // Positions 22 and 48-59 have no field here, so their contents do not reach the struct.
  FaOptions o;
  o.Field3 = Cut(r, 3, 8);
  o.Field11 = Cut(r, 11, 8);
  o.MenuReturnFlag = At(r, 19);
  o.Field20 = At(r, 20);
  o.Field21 = At(r, 21);
  o.GenerationCode = Cut(r, 23, 2);
  o.Field25 = At(r, 25);
  o.Field26 = At(r, 26);
  o.RecaptureSwitch = At(r, 27);
  o.FiscalEndMonth = static_cast<int>(runtime::NumberValue(Cut(r, 28, 2)));
  o.TimingSwitch1 = At(r, 30);
  o.TimingSwitch2 = At(r, 31);
  o.OptionalBookInUse = At(r, 32);
  o.Convention = At(r, 33);
  o.ShortYearFirstMonth = static_cast<int>(runtime::NumberValue(Cut(r, 34, 2)));
  o.ShortTaxYear = Cut(r, 36, 2);
  o.FiscalYear = Cut(r, 38, 2);
  o.Field40 = Cut(r, 40, 6);
  o.Field46 = At(r, 46);
  o.OptionalByTaxRules = At(r, 47);
  o.Flags = multi_user ? std::string(20, 'N') : Cut(r, 60, 20);
  return o;
}

std::string EncodeOptions(const FaOptions& o) {
  // Starting from blanks leaves the positions without a field blank. The direct indexes below are
  // the position less one: r[18] is position 19.
  std::string r(kOptionsRecordLength, ' ');
  Put(r, 1, "FA", 2);
  Put(r, 3, o.Field3, 8);
  Put(r, 11, o.Field11, 8);
  r[18] = o.MenuReturnFlag;
  r[19] = o.Field20;
  r[20] = o.Field21;
  Put(r, 23, o.GenerationCode, 2);
  r[24] = o.Field25;
  r[25] = o.Field26;
  r[26] = o.RecaptureSwitch;
  Put(r, 28, TwoDigits(o.FiscalEndMonth), 2);
  r[29] = o.TimingSwitch1;
  r[30] = o.TimingSwitch2;
  r[31] = o.OptionalBookInUse;
  r[32] = o.Convention;
  Put(r, 34, TwoDigits(o.ShortYearFirstMonth), 2);
  Put(r, 36, o.ShortTaxYear, 2);
  Put(r, 38, o.FiscalYear, 2);
  Put(r, 40, o.Field40, 6);
  r[45] = o.Field46;
  r[46] = o.OptionalByTaxRules;
  Put(r, 60, o.Flags, 20);
  return r;
}

// ---- Assets -------------------------------------------------------------------

std::string AssetRecord::Key1() const { return Cut(AssetCode, 1, 6) + Cut(ClassCode, 1, 6); }
// Cut pads each part to its full width, so the parts stay in fixed columns: class "EQUIP" and
// asset "A1" give "EQUIP A1    ".
std::string AssetRecord::Key2() const { return Cut(ClassCode, 1, 6) + Cut(AssetCode, 1, 6); }
std::string AssetRecord::Key3() const { return Cut(Location, 1, 8) + Cut(AssetCode, 1, 6); }

AssetRecord DecodeAsset(std::string_view r) {
  AssetRecord a;
  a.AssetCode = Cut(r, 1, 6);
  a.ClassCode = Cut(r, 7, 6);
  a.Description = Cut(r, 13, 25);
  a.SerialNumber = Cut(r, 38, 10);
  a.PlacedInService = Int16At(r, 48);
  a.NewUsed = At(r, 50);
  a.Department = Int16At(r, 51);
  a.Location = Cut(r, 53, 8);
  a.Vendor = Cut(r, 61, 15);
  a.DisposalDate = Int16At(r, 76);
  a.SalesPrice = DoubleAt(r, 78);
  a.Unread86 = Cut(r, 86, 13);
  // The blocks lie end to end, 99-157, 158-216 and 217-275, so the three mid-quarter flags follow
  // directly at 276.
  for (int b = 0; b < 3; ++b) a.Books[static_cast<std::size_t>(b)] = DecodeBook(r, kBookStart[b]);
  for (int b = 0; b < 3; ++b) a.MidQuarter[static_cast<std::size_t>(b)] = At(r, 276 + static_cast<std::size_t>(b));
  a.Tail = Cut(r, 279, 22);
  return a;
}

// Together the fields cover positions 1 to 300 without a gap. A new field must therefore come out
// of Unread86 or Tail, in DecodeAsset as well, or the bytes no longer survive a round trip.
std::string EncodeAsset(const AssetRecord& a) {
  std::string r(kAssetRecordLength, ' ');
  Put(r, 1, a.AssetCode, 6);
  Put(r, 7, a.ClassCode, 6);
  Put(r, 13, a.Description, 25);
  Put(r, 38, a.SerialNumber, 10);
  // The index is the position less one, and MKI supplies exactly the two bytes replaced; the
  // doubles take eight through MKD.
  r.replace(47, 2, runtime::MKI(a.PlacedInService));
  r[49] = a.NewUsed;
  r.replace(50, 2, runtime::MKI(a.Department));
  Put(r, 53, a.Location, 8);
  Put(r, 61, a.Vendor, 15);
  r.replace(75, 2, runtime::MKI(a.DisposalDate));
  r.replace(77, 8, runtime::MKD(a.SalesPrice));
  Put(r, 86, a.Unread86, 13);
  for (int b = 0; b < 3; ++b) EncodeBook(r, kBookStart[b], a.Books[static_cast<std::size_t>(b)]);
  for (int b = 0; b < 3; ++b) r[275 + static_cast<std::size_t>(b)] = a.MidQuarter[static_cast<std::size_t>(b)];
  Put(r, 279, a.Tail, 22);
  return r;
}

// ---- Classes ------------------------------------------------------------------

std::string PackClass(const AssetClass& c) {
  // A wider number would push the later fields out of their columns, so 1 gives "001" and 1500 is
  // held at "999".
  const auto number = [](int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", std::clamp(n, 0, 999));
    return std::string(text);
  };
  std::string p;
  const auto add = [&](const std::string& s, std::size_t length) { p += Cut(s, 1, length); };
  add(c.Code, 6);
  add(c.Description, 25);
  p += c.Type;
  p += number(c.Number1);
  add(c.Account1, 6);
  p += number(c.Number2);
  add(c.Account2, 6);
  p += number(c.Number3);
  add(c.Account3, 6);
  add(c.Account4, 6);
  add(c.Account5, 6);
  add(c.Account6, 6);
  return p;
}

// The positions are running sums of the widths in PackClass: 6 + 25 puts the type at 32, number 1
// at 33 and account 1 at 36. A width changed there moves the cuts here.
AssetClass UnpackClass(std::string_view p) {
  AssetClass c;
  c.Code = Cut(p, 1, 6);
  c.Description = Cut(p, 7, 25);
  c.Type = At(p, 32);
  c.Number1 = WholeNumber(Cut(p, 33, 3));
  c.Account1 = Cut(p, 36, 6);
  c.Number2 = WholeNumber(Cut(p, 42, 3));
  c.Account2 = Cut(p, 45, 6);
  c.Number3 = WholeNumber(Cut(p, 51, 3));
  c.Account3 = Cut(p, 54, 6);
  c.Account4 = Cut(p, 60, 6);
  c.Account5 = Cut(p, 66, 6);
  c.Account6 = Cut(p, 72, 6);
  return c;
}

ClassTable::ClassTable() { Entries.fill(std::string(kPackedClassLength, ' ')); }

std::optional<AssetClass> ClassTable::Find(std::string_view code) const {
  const std::string wanted = Cut(code, 1, 6);
  // Unfilled entries are blank, so a blank code would otherwise match one of them and return an
  // empty class.
  if (wanted == std::string(6, ' ')) return std::nullopt;
  for (const std::string& entry : Entries) {
    // The first match wins when two classes share a code.
    if (entry.compare(0, 6, wanted) == 0) return UnpackClass(entry);
  }
  return std::nullopt;
}

ClassLoad LoadClassTable(std::string_view text, ClassTable& table) {
  const std::vector<std::string> items = InputItems(text);
  // Counted before the table is touched, so a damaged text cannot leave it half loaded. Items
  // after the 96th are ignored.
  if (items.size() < static_cast<std::size_t>(kClassCount * 12)) return ClassLoad::kDamaged;
  std::array<std::string, kClassCount> packed;
  for (int i = 0; i < kClassCount; ++i) {
    const auto item = [&](std::size_t k) { return items[k]; };
    const std::size_t head = static_cast<std::size_t>(i) * 3;
    // The second half starts after 8 * 3 = 24 items and has nine for each class, so the class at i
    // = 2 takes items 6-8 and 42-50.
    const std::size_t tail = static_cast<std::size_t>(kClassCount) * 3 + static_cast<std::size_t>(i) * 9;
    AssetClass c;
    c.Code = item(head);
    c.Description = item(head + 1);
    // An empty item has no first character; indexing it would put a zero byte into the packed
    // string.
    c.Type = item(head + 2).empty() ? ' ' : item(head + 2)[0];
    c.Number1 = WholeNumber(item(tail));
    c.Account1 = KeptAccount(item(tail + 1));
    c.Number2 = WholeNumber(item(tail + 2));
    c.Account2 = KeptAccount(item(tail + 3));
    c.Number3 = WholeNumber(item(tail + 4));
    c.Account3 = KeptAccount(item(tail + 5));
    c.Account4 = KeptAccount(item(tail + 6));
    c.Account5 = KeptAccount(item(tail + 7));
    c.Account6 = KeptAccount(item(tail + 8));
    packed[static_cast<std::size_t>(i)] = PackClass(c);
  }
  // The program's shell sort on the whole packed strings.
  for (int gap = 7; gap > 0; gap /= 2) {
    // The gaps run 7, 3, 1, and the last pass is a plain insertion sort, which settles the order.
    // As whole strings are compared, equal codes fall in order of description.
    for (int i = 0; i <= kClassCount - 1 - gap; ++i) {
      for (int j = i; j >= 0 && packed[static_cast<std::size_t>(j)] > packed[static_cast<std::size_t>(j + gap)]; j -= gap) {
        std::swap(packed[static_cast<std::size_t>(j)], packed[static_cast<std::size_t>(j + gap)]);
      }
    }
  }
  // Counts the entries kept, not those seen: blank codes sort ahead of letters and digits, and the
  // first real class must still land in entry 0.
  std::size_t next = 0;
  for (const std::string& entry : packed) {
    if (entry.compare(0, 6, std::string(6, ' ')) == 0) continue;
    table.Entries[next++] = entry;
  }
  return ClassLoad::kLoaded;
}

std::string ClassFileText(const std::array<AssetClass, kClassCount>& classes) {
  std::string text;
  for (const AssetClass& c : classes) {
    // Items are written without quotes, so a code or description must not contain a comma. An
    // unused class becomes ",,", which InputItems still counts as three items.
    text += runtime::TrimBlanks(c.Code) + "," + runtime::TrimBlanks(c.Description) + "," +
            (c.Type == ' ' ? std::string() : std::string(1, c.Type)) + "\r\n";
  }
  for (const AssetClass& c : classes) {
    // An account "     0" is read back as "0", its blanks dropped, and KeptAccount pads it again.
    text += std::to_string(c.Number1) + "," + c.Account1 + "," + std::to_string(c.Number2) + "," + c.Account2 + "," +
            std::to_string(c.Number3) + "," + c.Account3 + "," + c.Account4 + "," + c.Account5 + "," + c.Account6 +
            "\r\n";
  }
  return text;
}

// ---- Tax file -----------------------------------------------------------------

int TaxByte(std::string_view record, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > record.size()) return 0;
  // Going through unsigned char keeps bytes above 127 positive: 200 stays 200 instead of -56.
  return static_cast<unsigned char>(record[static_cast<std::size_t>(position - 1)]);
}

std::optional<int> DecliningBalanceRate(std::string_view record1, int m) {
  if (m < method::kFirstDecliningBalance || m > kLastRatedMethod) return std::nullopt;
  // Method 5 reads position 1 and method 9 position 5. A record too short for the position gives a
  // rate of 0, not an empty result.
  return TaxByte(record1, m - 4);
}

}  // namespace assets
