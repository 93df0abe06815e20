// A run's file layer over a scratch tree for the tests of the run side's
// readers: the DOS layer of the foundation's tests, a program and a model
// over it, the keyed-file interface ready, and helpers that write data
// files and the suite's keyed files as the accounting programs write them.

#ifndef REPORTWRITER_RUN_RUN_FILES_TEST_SUPPORT_H_
#define REPORTWRITER_RUN_RUN_FILES_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/foundation/mainloop_test_support.h"
#include "reportwriter/run/recordread.h"

class RunFilesTest : public DosLayerTest {
 protected:
  void SetUp() override {
    DosLayerTest::SetUp();
    p_.dos = &dos_;
    p_.batch_flag = true;
    p_.display = std::make_unique<FakeDisplay>(trace_);
    ASSERT_EQ(isam_init(3, kIsamFileNumbers, 4), 0);
  }
  void TearDown() override {
    isam_init(3, kIsamFileNumbers, 4);
    DosLayerTest::TearDown();
  }

  file_node& AddFile(int id, int kind, int record_length, const std::string& dos_path) {
    file_node* f = append_file_node(m_);
    f->file_id = static_cast<std::int16_t>(id);
    f->file_kind = static_cast<std::int16_t>(kind);
    f->record_length = static_cast<std::int16_t>(record_length);
    f->data_path = dos_path;
    f->record_buffer.assign(static_cast<size_t>(record_length) + 2, 0);
    return *f;
  }

  // A keyed file c/<name> of fixed-length records with one text key of
  // key_length bytes at the start of the record (duplicates allowed when
  // asked), holding the records in the order given.
  void WriteKeyedFile(const std::string& name, int record_length, int key_length,
                      const std::vector<std::string>& records, bool duplicates = false) {
    keyfile::FileDefinition d;
    d.record_length = static_cast<std::uint32_t>(record_length);
    d.keys.push_back({static_cast<std::uint8_t>(key_length), duplicates, 0,
                      {{1, static_cast<std::uint16_t>(key_length)}}});
    const std::string path = Path("c/" + name);
    ASSERT_EQ(keyfile::Create(path, d), keyfile::Status::kDone);
    keyfile::File* writer = nullptr;
    ASSERT_EQ(keyfile::Open(path, {}, &writer), keyfile::Status::kDone);
    for (std::string rec : records) {
      rec.resize(static_cast<size_t>(record_length), ' ');
      std::uint32_t pos = 0;
      ASSERT_EQ(keyfile::AddRecord(writer, rec, 1, rec.substr(0, static_cast<size_t>(key_length)), &pos),
                keyfile::Status::kDone);
    }
    keyfile::Close(writer);
  }

  // A key descriptor: key number, leading part or not, position, width.
  static k_node Key(int number, int position, int width, const std::string& key_file) {
    k_node k;
    k.key_number = static_cast<std::int16_t>(number);
    k.part_type = 1;
    k.part_value = position;
    k.part_width = static_cast<std::int16_t>(width);
    k.key_file = key_file;
    return k;
  }

  // Hangs the file under the parent by a link of the kind given over the
  // first `length` bytes of both records (link mode 1: the child's records
  // must hold the parent's value).
  static void LinkUnder(file_node& f, file_node& parent, int link_kind, int length) {
    f.parent_file_id = parent.file_id;
    f.parent = &parent;
    f.linked = 1;
    l_node l;
    l.link_kind = static_cast<std::int16_t>(link_kind);
    l.link_mode = 1;
    l.child_position = 1;
    l.child_length = static_cast<std::int16_t>(length);
    l.parent_position = 1;
    l.parent_length = static_cast<std::int16_t>(length);
    l.third_position = 1;
    l.third_length = static_cast<std::int16_t>(length);
    f.links.push_back(l);
  }

  std::string Record(const file_node& f) const {
    return std::string(f.record_buffer.begin(), f.record_buffer.begin() + f.record_length);
  }

  Trace trace_;  // what the display showed: the file-error screens and their names
  rw_program p_;
  report_model m_;
  run_reading r_{p_, m_};
};

#endif  // REPORTWRITER_RUN_RUN_FILES_TEST_SUPPORT_H_
