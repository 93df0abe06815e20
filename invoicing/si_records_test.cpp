/*
 * Checks the record layouts from three sides: random records must survive decoding and encoding
 * unchanged, chosen values must appear at exact bytes, and the keys built by the structs must
 * equal those the key-file catalogue takes from the encoded record. Offsets given to substr and to
 * the index operator count from 0, so each is one less than the position in the record layout.
 */
#include "invoicing/si_records.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/definition.h"
#include "runtime/random_record_test_util.h"
#include "runtime/value_codec.h"

namespace invoicing {
namespace {

using runtime::testing::RandomRecord;

TEST(SIRecords, EveryRecordComesBackByteForByte) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // The generic lambda lets one check serve every pair of decoder and encoder. The length and
    // seed are printed, so a failure names the record that caused it. Tax codes are left to the
    // next test because their flags need set values.
    const auto same = [seed](std::size_t length, auto decode, auto encode) {
      const std::string r = RandomRecord(length, seed);
      EXPECT_EQ(encode(decode(r)), r) << length << " seed " << seed;
    };
    same(kAROptionsLength, DecodeAROptions, EncodeAROptions);
    same(kCustomerLength, DecodeCustomer, EncodeCustomer);
    same(kShipToLength, DecodeShipTo, EncodeShipTo);
    same(kDistributionLength, DecodeDistribution, EncodeDistribution);
    same(kARTransactionLength, DecodeARTransaction, EncodeARTransaction);
    same(kInvoiceHeaderLength, DecodeInvoiceHeader, EncodeInvoiceHeader);
    same(kInvoiceDetailLength, DecodeInvoiceDetail, EncodeInvoiceDetail);
    same(kSupplementalCustomerLength, DecodeSupplementalCustomer, EncodeSupplementalCustomer);
  }
}

TEST(SIRecords, TaxCodesComeBackWhenTheirFlagsAreYOrN) {
  // The bracket flags are read as "Y" or not; a record written by the tax
  // maintenance holds "Y" or "N" there.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::string r = RandomRecord(kTaxCodeLength, seed);
    // Indexes 6 to 8 are the three bracket flags at positions 7 to 9. The third alternates with
    // the seed, so both letters are tried at that level.
    r[6] = 'Y';
    r[7] = 'N';
    r[8] = seed % 2 ? 'Y' : 'N';
    EXPECT_EQ(EncodeTaxCode(DecodeTaxCode(r)), r) << seed;
  }
}

TEST(SIRecords, FieldsSitAtTheirPositions) {
  // Nothing was decoded into this header, so raw is empty and every byte comes from a field or its
  // default.
  InvoiceHeader h;
  h.Number = "001042";
  h.DocumentType = 'C';
  h.CustomerId = "ACME";
  h.Total = 2.5;
  h.Status = 'V';
  h.Periods = 3;
  const std::string r = EncodeInvoiceHeader(h);
  ASSERT_EQ(r.size(), kInvoiceHeaderLength);
  // The leading C is the default flag and the last N the default Printed; the C between them is
  // the document type set above.
  EXPECT_EQ(r.substr(0, 9), "C001042CN");
  EXPECT_EQ(r.substr(9, 2), std::string("\x00\x80", 2));  // no date, little-endian -32768
  EXPECT_EQ(r.substr(11, 6), "ACME  ");
  // Position 334 holds 2.5 as an eight-byte double, low byte first, so the significant bytes 04 40
  // come last.
  EXPECT_EQ(r.substr(333, 8), std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8));
  EXPECT_EQ(r.substr(341, 7), "V      ");
  EXPECT_EQ(r.substr(348, 3), std::string("M\x03\x00", 3));
  EXPECT_EQ(h.Key1(), "C001042");
  EXPECT_EQ(h.Key2(), "CACME  ");

  TaxCode t;
  t.Code = "B10";
  t.Levels[1].Brackets = true;
  t.Levels[1].Rate = 1.5F;
  t.Levels[1].Maximum = 1.0;
  t.Levels[2].Limits[10] = 91;
  const std::string tr = EncodeTaxCode(t);
  // Only the second level has brackets. The flags at positions 7 and 9 stay blank, not 'N',
  // because raw held no 'Y' to switch off.
  EXPECT_EQ(tr.substr(0, 9), "B10A T Y ");
  EXPECT_EQ(tr.substr(107, 4), std::string("\x00\x00\xC0\x3F", 4));  // 1.5 as a single
  EXPECT_EQ(tr.substr(111, 8), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
  // The eleventh limit of the last level starts at 222 + 2 * 10 = 242 and fills the final two
  // bytes; 91 is hexadecimal 5B.
  EXPECT_EQ(tr.substr(241, 2), std::string("\x5B\x00", 2));

  AROptions o;
  o.NextNumber = "000100";
  o.TermsDays1[4] = 30;
  o.Interfaced = 'Y';
  const std::string orr = EncodeAROptions(o);
  ASSERT_EQ(orr.size(), kAROptionsLength);
  EXPECT_EQ(orr.substr(0, 2), "AR");
  // The fifth entry of TermsDays1 starts at 192 + 2 * 4 = 200, and 30 is hexadecimal 1E.
  EXPECT_EQ(orr.substr(199, 2), std::string("\x1E\x00", 2));
  EXPECT_EQ(orr.substr(211, 7), "N000100");
  EXPECT_EQ(orr[231], 'Y');
}

TEST(SIRecords, ACustomerAddedFromInvoiceEntryStartsAsTheFileExpects) {
  const std::string r = EncodeCustomer(NewInvoiceCustomer("NEW1", ""));
  EXPECT_EQ(r.substr(0, 6), "NEW1  ");
  EXPECT_EQ(r.substr(6, 122), std::string(122, ' '));
  // These are the five one-letter settings N, R, A, 1, 1, followed by 001, which stands in when no
  // first tax code is given.
  EXPECT_EQ(r.substr(128, 8), "NRA11001");
  EXPECT_EQ(r.substr(136, 34), std::string(34, ' '));
  std::string zeros = r.substr(170, 282);
  // The four dates are the only bytes set between 171 and 452.
  for (std::size_t at : {203u, 221u, 239u, 257u}) {
    // The extracted text begins at position 171, so a date at position 203 is found at index 32.
    EXPECT_EQ(zeros.substr(at - 171, 2), runtime::MKI(kNewCustomerDate));
    // Each date is blanked to zero after its check, so that one comparison can then cover all 282
    // bytes.
    zeros.replace(at - 171, 2, std::string(2, '\0'));
  }
  EXPECT_EQ(zeros, std::string(282, '\0'));
  // The discount percent's eight blanks must come back unchanged although they passed through a
  // double.
  EXPECT_EQ(r.substr(452), std::string(8, ' '));
  EXPECT_EQ(DecodeCustomer(EncodeCustomer(NewInvoiceCustomer("N2", "T01"))).TaxCode, "T01");
}

TEST(SIRecords, OnlySaleAndReturnLinesCarryTheItemKey) {
  // "A," lies across two entries of the type list and "S" is too short; both would pass a careless
  // text search.
  const struct {
    const char* type;
    bool keyed;
  } cases[] = {{"SA", true}, {"SS", true}, {"RE", true}, {"RS", true}, {"SN", true}, {"RN", true},
               {"PA", false}, {"FR", false}, {"MD", false}, {"A,", false}, {"S", false}};
  for (const auto& c : cases) {
    InvoiceDetail d;
    d.LineType = c.type;
    EXPECT_EQ(d.HasItemKey(), c.keyed) << c.type;
  }
}

// A rebuilt index holds the entries the programs make: the catalogue's keys
// agree with the keys the records give, and the item key of the invoice
// lines is held for sale and return lines only.
TEST(SIRecords, TheCatalogueKeysAreTheRecordsKeys) {
  const keyfile::CatalogueEntry* details = keyfile::FindInCatalogue("SIDET.D01");
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(details->definition.keys.size(), 2u);
  // The first six types have the item key and the other eight do not, so KeyApplies is tested both
  // ways.
  for (const char* type : {"SA", "SS", "RE", "RS", "SN", "RN", "PA", "CR", "FR", "AD", "MD", "MC", "SC", "TX"}) {
    InvoiceDetail d;
    d.Number = "001040";
    d.LineType = type;
    d.Item = "PHDW HAMMER-16OZ";
    d.ProductCode = '1';
    const std::string r = EncodeInvoiceDetail(d);
    EXPECT_EQ(keyfile::KeyFromRecord(details->definition.keys[0], r), d.Key1()) << type;
    EXPECT_EQ(keyfile::KeyApplies(details->definition.keys[1], r), d.HasItemKey()) << type;
    if (d.HasItemKey()) {
      EXPECT_EQ(keyfile::KeyFromRecord(details->definition.keys[1], r), d.Key2()) << type;
    }
  }

  InvoiceHeader h;
  h.Number = "001040";
  h.CustomerId = "ACME";
  const std::string hr = EncodeInvoiceHeader(h);
  const keyfile::CatalogueEntry* headers = keyfile::FindInCatalogue("SIINV.D01");
  ASSERT_NE(headers, nullptr);
  EXPECT_EQ(keyfile::KeyFromRecord(headers->definition.keys[0], hr), h.Key1());
  EXPECT_EQ(keyfile::KeyFromRecord(headers->definition.keys[1], hr), h.Key2());
  // The same header bytes serve here, since current and repeating invoices share one layout and
  // differ only in how the key is put together.
  EXPECT_EQ(keyfile::KeyFromRecord(keyfile::FindInCatalogue("SIRINV.D01")->definition.keys[0], hr), h.RepeatingKey1());

  ARTransaction t;
  t.CustomerId = "ACME";
  t.InvoiceNumber = "001040";
  t.KeyRest = "01";
  t.Number = "0001";
  const std::string tr = EncodeARTransaction(t);
  const keyfile::CatalogueEntry* transactions = keyfile::FindInCatalogue("AR01TRAN.D01");
  ASSERT_NE(transactions, nullptr);
  EXPECT_EQ(transactions->definition.record_length, kARTransactionLength);
  // The first key ends with the number from bytes 15-18, while the second puts that number in
  // front of the other 14 bytes.
  EXPECT_EQ(keyfile::KeyFromRecord(transactions->definition.keys[0], tr), "ACME  00104001" "0001");
  EXPECT_EQ(keyfile::KeyFromRecord(transactions->definition.keys[1], tr), "0001" "ACME  00104001");
  for (const auto& [name, length] : {std::pair{"AR01TAX.D01", kTaxCodeLength},
                                     std::pair{"AR01SUP.D01", kSupplementalCustomerLength},
                                     std::pair{"AR01CUST.D01", kCustomerLength}}) {
    ASSERT_NE(keyfile::FindInCatalogue(name), nullptr) << name;
    EXPECT_EQ(keyfile::FindInCatalogue(name)->definition.record_length, length) << name;
  }
}

}  // namespace
}  // namespace invoicing
