/*
 * Converts the invoice format and message records between fixed-position bytes and structs, and
 * moves them to and from the options file. The decoders keep a full-length copy of the bytes in
 * raw and the encoders write over that copy, so each pair must name the same positions and widths.
 * FormatRecordIO does the file work for the others: MessageRecordIO forces its key, and
 * LoadInvoiceFormat calls it once for each record of a pair. It handles undecoded bytes, so a
 * caller decodes after reading and encodes before saving.
 */
#include "invoicing/sicomm2.h"

#include <algorithm>

#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace invoicing {
namespace {

// Cuts a longer record and fills a shorter one with blanks, so that the encoders have every
// position to write over; "I0" alone becomes its key and 285 blanks.
std::string Sized(std::string_view record) {
  std::string out(record.substr(0, std::min(record.size(), kFormatRecordLength)));
  out.resize(kFormatRecordLength, ' ');
  return out;
}

// Counted from 1, like all positions given to the reader and writer.
constexpr std::size_t kFlagsAt = 3;

}  // namespace

InvoiceFormatRecord1 DecodeFormatRecord1(std::string_view record) {
  const runtime::RecordReader r(record);
  InvoiceFormatRecord1 f;
  f.raw = Sized(record);
  f.Key = r.Text(1, 2);
  // Flag i takes the two bytes from 3 + 2 * i, so the last, i = 53, stands at 109-110. Positions
  // 111-137 belong to no field and are carried only in raw.
  for (std::size_t i = 0; i < f.Flags.size(); ++i) f.Flags[i] = r.Int(kFlagsAt + 2 * i);
  f.BoxCharacter = r.Char(138);
  f.InvoiceNumberLabel = r.Text(139, 17);
  f.DateLabel = r.Text(156, 17);
  f.PageLabel = r.Text(173, 17);
  f.SoldToLabel = {r.Text(190, 7), r.Text(197, 7)};
  f.ShipToLabel = {r.Text(204, 7), r.Text(211, 7)};
  f.ShipViaLabel = r.Text(218, 13);
  f.ShipDateLabel = r.Text(231, 13);
  return f;
}

std::string EncodeFormatRecord1(const InvoiceFormatRecord1& f) {
  // A struct filled without decoding has an empty raw and therefore starts from blanks.
  runtime::RecordWriter w(Sized(f.raw));
  w.Text(1, f.Key, 2);
  for (std::size_t i = 0; i < f.Flags.size(); ++i) w.Int(kFlagsAt + 2 * i, f.Flags[i]);
  w.Char(138, f.BoxCharacter);
  w.Text(139, f.InvoiceNumberLabel, 17);
  w.Text(156, f.DateLabel, 17);
  w.Text(173, f.PageLabel, 17);
  w.Text(190, f.SoldToLabel[0], 7);
  w.Text(197, f.SoldToLabel[1], 7);
  w.Text(204, f.ShipToLabel[0], 7);
  w.Text(211, f.ShipToLabel[1], 7);
  w.Text(218, f.ShipViaLabel, 13);
  w.Text(231, f.ShipDateLabel, 13);
  return w.Done();
}

InvoiceFormatRecord2 DecodeFormatRecord2(std::string_view record) {
  const runtime::RecordReader r(record);
  InvoiceFormatRecord2 f;
  f.raw = Sized(record);
  f.Key = r.Text(1, 2);
  f.DueDateLabel = r.Text(3, 13);
  f.TermsLabel = r.Text(16, 13);
  f.CustomerIdLabel = r.Text(29, 16);
  f.PONumberLabel = r.Text(45, 16);
  f.PODateLabel = r.Text(61, 16);
  f.JobOrderLabel = r.Text(77, 16);
  f.SalesmanLabel = r.Text(93, 16);
  // The headings have unequal widths, so the position is a running sum: the fourth starts at 109 +
  // 18 + 12 + 13 = 152. The seven widths add up to 79, which ends the run just before NetLabel at
  // 188; changing one width without another would run into that field or leave a gap.
  std::size_t at = 109;
  for (std::size_t i = 0; i < f.Headings.size(); ++i) {
    f.Headings[i] = r.Text(at, kColumnHeadingLengths[i]);
    at += kColumnHeadingLengths[i];
  }
  f.NetLabel = r.Text(188, 17);
  f.TaxLabel = r.Text(205, 17);
  f.PaymentsLabel = r.Text(222, 17);
  f.TotalLabel = r.Text(239, 17);
  f.LineSpacing = r.Int(256);
  f.CommentSpacing = r.Int(258);
  f.FloatingFooter = r.Int(260);
  f.DescriptionColumn = r.Int(262);
  f.DiscountColumn = r.Int(264);
  f.SerialColumn = r.Int(266);
  f.BackorderColumn = r.Int(268);
  f.CommentColumn = r.Int(270);
  f.PriceDecimals = r.Int(272);
  f.OrderedDecimals = r.Int(274);
  f.ShippedDecimals = r.Int(276);
  return f;
}

std::string EncodeFormatRecord2(const InvoiceFormatRecord2& f) {
  runtime::RecordWriter w(Sized(f.raw));
  w.Text(1, f.Key, 2);
  w.Text(3, f.DueDateLabel, 13);
  w.Text(16, f.TermsLabel, 13);
  w.Text(29, f.CustomerIdLabel, 16);
  w.Text(45, f.PONumberLabel, 16);
  w.Text(61, f.PODateLabel, 16);
  w.Text(77, f.JobOrderLabel, 16);
  w.Text(93, f.SalesmanLabel, 16);
  std::size_t at = 109;
  for (std::size_t i = 0; i < f.Headings.size(); ++i) {
    w.Text(at, f.Headings[i], kColumnHeadingLengths[i]);
    at += kColumnHeadingLengths[i];
  }
  w.Text(188, f.NetLabel, 17);
  w.Text(205, f.TaxLabel, 17);
  w.Text(222, f.PaymentsLabel, 17);
  w.Text(239, f.TotalLabel, 17);
  w.Int(256, f.LineSpacing);
  w.Int(258, f.CommentSpacing);
  w.Int(260, f.FloatingFooter);
  w.Int(262, f.DescriptionColumn);
  w.Int(264, f.DiscountColumn);
  w.Int(266, f.SerialColumn);
  w.Int(268, f.BackorderColumn);
  w.Int(270, f.CommentColumn);
  w.Int(272, f.PriceDecimals);
  w.Int(274, f.OrderedDecimals);
  w.Int(276, f.ShippedDecimals);
  return w.Done();
}

// A line counts once it holds a character other than a blank; an empty string counts as blank too,
// since the search finds nothing in it.
bool InvoiceMessageRecord::AnyLine() const {
  return std::any_of(Lines.begin(), Lines.end(),
                     [](const std::string& l) { return l.find_first_not_of(' ') != std::string::npos; });
}

InvoiceMessageRecord DecodeMessageRecord(std::string_view record) {
  const runtime::RecordReader r(record);
  InvoiceMessageRecord m;
  m.raw = Sized(record);
  for (std::size_t i = 0; i < m.Lines.size(); ++i) m.Lines[i] = r.Text(3 + i * kMessageLineLength, kMessageLineLength);
  return m;
}

std::string EncodeMessageRecord(const InvoiceMessageRecord& m) {
  runtime::RecordWriter w(Sized(m.raw));
  // The struct has no key field, so the key comes from the constant, even when raw is empty.
  w.Text(1, kMessageRecordKey, 2);
  for (std::size_t i = 0; i < m.Lines.size(); ++i) w.Text(3 + i * kMessageLineLength, m.Lines[i], kMessageLineLength);
  return w.Done();
}

// Looks the key up in both directions: reading takes the bytes found, while saving uses only the
// status, to choose between rewriting and adding. That choice keeps a second save of the same key
// from adding a second record.
std::int16_t FormatRecordIO(SIState& si, std::string& record, bool save) {
  if (record.size() < 2) record.resize(2, ' ');
  const std::string key = record.substr(0, 2);
  if (key == "  " || key == std::string(2, '\0')) return 0;
  runtime::RunTimeShareBlock& rt = si.rt;
  std::string found;
  const std::int16_t status = shared::ReadRecordByKey(rt, si.slot.Options, key, found);
  if (save) {
    // The rewrite and add calls receive nothing but rt, so the slot number and the record must be
    // set there first; an add is also given its key.
    runtime::FileSlotEntry& entry = rt.Files.slots[static_cast<std::size_t>(si.slot.Options)];
    rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Options);
    entry.SlotRecord = Sized(record);
    if (status == 0) {
      runtime::RecordRewrite(rt);
    } else {
      entry.SlotKeyNumber = 1;
      entry.SlotKey = key;
      runtime::RecordAdd(rt);
    }
  } else if (status == 0) {
    record = Sized(found);
  } else {
    record = key + std::string(kFormatRecordLength - 2, ' ');
  }
  return -1;
}

std::int16_t MessageRecordIO(SIState& si, std::string& record, bool save) {
  if (record.size() < 2) record.resize(2, ' ');
  // Whatever key the caller passed is replaced, so the blank-key exit of FormatRecordIO is not
  // taken and the result is -1.
  record.replace(0, 2, kMessageRecordKey);
  return FormatRecordIO(si, record, save);
}

void LoadInvoiceFormat(SIState& si, std::int16_t format_number, std::string& record1, std::string& record2,
                       bool skip) {
  if (skip) return;
  // Each string holds two keys of two characters, the first record's and then the second's.
  const char* keys = nullptr;
  switch (format_number) {
    case 1:
    case 4: keys = "I0I1"; break;
    case 2: keys = "I4I5"; break;
    case 3: keys = "I2I3"; break;
    default: return;
  }
  // Both strings are reduced to their bare keys, which tell FormatRecordIO what to read. Their
  // former contents are gone even when a record is missing.
  record1 = std::string(keys, 2);
  record2 = std::string(keys + 2, 2);
  FormatRecordIO(si, record1, false);
  FormatRecordIO(si, record2, false);
}

// Only capitals match, so 's' gives 3. The numbers do not follow the order of the keys: 'S' leads
// to "I4"/"I5" and 'C' to "I2"/"I3".
std::int16_t FormatNumberOf(char letter) { return letter == 'I' ? 1 : letter == 'S' ? 2 : 3; }

std::string PadNumber(std::int32_t n, std::size_t width, bool blank_fill) {
  std::string digits = runtime::NumberText(n);
  // A leading blank left in place would end up between fill and digits: 7 at width 3 would give "0
  // 7" instead of "007".
  if (!digits.empty() && digits[0] == ' ') digits.erase(0, 1);
  // With width fill characters in front, the string is never shorter than width, so the
  // subtraction below cannot wrap. 123 at width 2 becomes "00123" and is cut to "23".
  std::string out = std::string(width, blank_fill ? ' ' : '0') + digits;
  return out.substr(out.size() - width);
}

}  // namespace invoicing
