// Test support for the statement text and the tokenizer: a design_state with
// the shipped keyword file loaded, an empty hold file, and the statement
// text over them.
#ifndef REPORTWRITER_DESIGN_STATEMENT_TEST_SUPPORT_H_
#define REPORTWRITER_DESIGN_STATEMENT_TEST_SUPPORT_H_

#include <fstream>
#include <sstream>
#include <string>

#include "reportwriter/design/design_test_support.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/design/statementtext.h"

class StatementTest : public DesignTest {
 protected:
  void SetUp() override {
    DesignTest::SetUp();
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/resources/qxkwd.dat", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string problem;
    ASSERT_EQ(keyword_load_bytes(s_.keywords, bytes.str(), &problem), 1) << problem;
    p_.hold_work_name = "qxhold.1";
    p_.hold_work_handle = create_unique_file(dos_, p_.hold_work_name);
    ASSERT_GT(p_.hold_work_handle, 0);
  }

  // The hold file's bytes.
  std::string HoldBytes() {
    file_seek(dos_, p_.hold_work_handle, 0, 0);
    return ReadAll(p_.hold_work_handle);
  }

  // Puts statement-file text in place as a loaded statement file.
  void OpenStatementFile(const std::string& text) {
    Write("c/HTA/stmts.txt", text);
    s_.statement_input_handle = Open("stmts.txt", kOpenRead);
    ASSERT_GT(s_.statement_input_handle, 0);
    m_.statement_file_source = 100;
  }

  // Loads view 7 (file 1, VEND.D01) with the given fields and a field
  // MONTHLY that repeats 5 times.
  void LoadVendorView(std::vector<DictionaryRecord> fields) {
    DictionaryRecord monthly = Field("MONTHLY", 1, 5);
    monthly.record.replace(42, 2, "05");  // the occurrences
    std::vector<DictionaryRecord> records = {View("VENDORS", 7, {1}),
                                             Plain(FRecord({1, 277, 25, 0, false, "VEND.D01"})),
                                             Plain(KRecord(1, 1, 6, 0, "VEND.K01")), monthly};
    records.insert(records.end(), fields.begin(), fields.end());
    WriteDictionary(records);
    ASSERT_EQ(load_dictionary_view(s_, 7), 1);
  }

  statement_text t_{s_};
};

#endif  // REPORTWRITER_DESIGN_STATEMENT_TEST_SUPPORT_H_
