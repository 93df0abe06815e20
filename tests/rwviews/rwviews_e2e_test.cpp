// The suite's data dictionary on the demo installation: each view loads,
// its file names are bound to the chosen company's module directories and
// generation, and its fields work file is what the field lists will read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/dos/safe_files.h"
#include "reportwriter/design/design_test_support.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/design/startup.h"
#include "runtime/installation.h"
#include "tests/support/golden.h"
#include "tools/demo/demo_company.h"

namespace {

// The demo companies in the test's tree (drive C; the system directory is
// the current directory), and the suite's dictionary opened from there.
class DemoViews : public DesignTest {
 protected:
  void SetUp() override {
    DesignTest::SetUp();
    Write("hta.cfg", "program_dir = bin\nsystem_dir = c/HTA\ndrive.C = c\nterminal = 07\n");
    const runtime::InstallationResult inst = runtime::ParseInstallation(Read("hta.cfg"), root_);
    ASSERT_TRUE(inst.ok) << inst.error;
    runtime::ApplyCreationPolicy(inst.installation, "");
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(inst.installation, &why)) << why;
    settings_ = inst.installation.path_map.settings;
    Restart();
    open_dictionary(s_);
    p_.fields_work_name = "qxflds.1";
    p_.fields_work_handle = create_unique_file(dos_, p_.fields_work_name);
    ASSERT_GT(p_.fields_work_handle, 0);
    s_.env_ht3id = "07";  // the station the launcher would give
    ASSERT_EQ(read_terminal_id(s_), 1);
  }

  // The fields work file as text: one entry a line, its parts apart and
  // the offset of its D record in decimal.
  std::string FieldsWorkFileText() {
    const std::string bytes = FieldsWorkFile();
    std::string text = "entries " + std::to_string(static_cast<unsigned char>(bytes[0]) |
                                                     (static_cast<unsigned char>(bytes[1]) << 8)) +
                       "\n";
    for (std::size_t at = 2; at + kFieldEntryBytes <= bytes.size(); at += kFieldEntryBytes) {
      const std::string e = bytes.substr(at, kFieldEntryBytes);
      std::uint32_t offset = 0;
      for (int i = 3; i >= 0; --i) offset = (offset << 8) | static_cast<unsigned char>(e[34 + i]);
      text += e.substr(0, 20) + "|" + e.substr(20, 2) + "|" + e.substr(22, 2) + "|" + e.substr(24, 3) +
              "|" + e.substr(27, 2) + "|" + e.substr(29, 4) + "|" + e.substr(33, 1) + "|" +
              std::to_string(offset) + "\n";
    }
    return text;
  }
};

TEST_F(DemoViews, VendorInvoicesOfCompany01BindToItsPayablesDirectoryAndGeneration) {
  EXPECT_TRUE(s_.multi_user_installation);
  prompts_.answers = {"01"};
  ASSERT_EQ(load_dictionary_view(s_, 3), 1);
  EXPECT_EQ(trace_, (Trace{"ask 215 line 24"}));
  ASSERT_EQ(m_.file_chain.size(), 4u);
  const file_node& vendors = *m_.file_chain[0];
  const file_node& invoices = *m_.file_chain[1];
  const file_node& detail = *m_.file_chain[2];
  EXPECT_EQ(vendors.data_path, "C:\\CO01\\AP\\AP01VEND.D01");
  EXPECT_EQ(vendors.keys.at(0).key_file, "C:\\CO01\\AP\\AP01VEND.K01");
  EXPECT_EQ(vendors.generation_flag, 1);
  EXPECT_EQ(invoices.data_path, "C:\\CO01\\AP\\AP01INV.D01");
  EXPECT_EQ(detail.data_path, "C:\\CO01\\AP\\AP01DTL.D01");
  // The company file stays where the installation keeps it.
  EXPECT_EQ(m_.file_chain[3]->data_path, "COMP.D@@");
  // Invoices hang from their vendor, detail lines from their invoice.
  EXPECT_EQ(invoices.parent, &vendors);
  EXPECT_EQ(detail.parent, &invoices);
  EXPECT_EQ(s_.options_module_code, "AP");
  // Every bound name is a file the demo made.
  for (const auto& f : m_.file_chain) {
    EXPECT_TRUE(dos::ResolveDosPath(dos_.paths, f->data_path, dos::PathUse::kExisting).ok()) << f->data_path;
  }
  suite_test::ExpectMatchesGolden("rwviews/vendor_invoices.qxflds", FieldsWorkFileText());
}

// The job-cost files of company 02 are read in its job-cost directory; the
// totals hang from the job, the phase and the cost code from the totals.
TEST_F(DemoViews, JobPhasesAndTotalsOfCompany02BindToItsJobCostDirectory) {
  prompts_.answers = {"02"};
  ASSERT_EQ(load_dictionary_view(s_, 10), 1);
  ASSERT_EQ(m_.file_chain.size(), 5u);
  const file_node& jobs = *m_.file_chain[0];
  const file_node& totals = *m_.file_chain[1];
  EXPECT_EQ(jobs.data_path, "C:\\CO02\\JC\\JCJOBMAS.D02");
  EXPECT_EQ(jobs.keys.at(0).key_file, "C:\\CO02\\JC\\JCJOBMAS.K02");
  EXPECT_EQ(totals.data_path, "C:\\CO02\\JC\\JCJOBTOT.D02");
  EXPECT_EQ(totals.parent, &jobs);
  EXPECT_EQ(m_.file_chain[2]->data_path, "C:\\CO02\\JC\\JCPHAMAS.D02");
  EXPECT_EQ(m_.file_chain[2]->parent, &totals);
  EXPECT_EQ(m_.file_chain[3]->data_path, "C:\\CO02\\JC\\JCCOSMAS.D02");
  EXPECT_EQ(m_.file_chain[3]->parent, &totals);
  EXPECT_EQ(s_.options_module_code, "JC");
}

TEST_F(DemoViews, EveryViewOfTheSuiteDictionaryLoadsForBothCompanies) {
  for (const char* company : {"01", "02"}) {
    for (int view = 1; view <= 18; ++view) {
      prompts_.answers = {company};
      trace_.clear();
      // Company 02 marks inventory installed but keeps no inventory files
      // (its orders are not interfaced): the item view says its options are
      // not found and binds nothing.
      if (std::string(company) == "02" && view == 8) {
        EXPECT_EQ(load_dictionary_view(s_, view), -15);
        EXPECT_NE(std::find(trace_.begin(), trace_.end(), "tell 375"), trace_.end()) << ::testing::PrintToString(trace_);
        continue;
      }
      EXPECT_EQ(load_dictionary_view(s_, view), 1) << company << " view " << view;
      for (const auto& f : m_.file_chain) {
        EXPECT_TRUE(dos::ResolveDosPath(dos_.paths, f->data_path, dos::PathUse::kExisting).ok())
            << company << " view " << view << ": " << f->data_path;
      }
    }
  }
}

}  // namespace
