// Changing one record of a keyed data file in place, for end-to-end tests that
// set up a case the demo company does not have (an options flag, a bad path).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/keyfile/keyfile.h"

namespace suite_test {

// Reads the record whose key 1 is `key` from `data_file`, lets `edit` change
// it and writes it back at its position. Fails the test when any step fails.
inline void EditKeyedRecord(const std::filesystem::path& data_file, const std::string& key,
                            const std::function<void(std::string&)>& edit) {
  keyfile::File* file = nullptr;
  ASSERT_EQ(keyfile::Open(data_file.string(), {}, &file), keyfile::Status::kDone) << data_file;
  keyfile::Entry entry{1, key, 0};
  std::string record;
  const bool found = keyfile::FindEqual(file, &entry) == keyfile::Status::kDone &&
                     keyfile::ReadRecord(file, entry.position, &record) == keyfile::Status::kDone;
  if (found) edit(record);
  const bool written = found && keyfile::WriteRecord(file, entry.position, record) == keyfile::Status::kDone;
  keyfile::Close(file);
  ASSERT_TRUE(found) << "no record " << key << " in " << data_file;
  ASSERT_TRUE(written) << "record " << key << " of " << data_file << " not written back";
}

// Deletes the record whose key 1 is `key` (a key-1-only file: the printer
// assignments of a terminal, say), its key entry first.
inline void RemoveKeyedRecord(const std::filesystem::path& data_file, const std::string& key) {
  keyfile::File* file = nullptr;
  ASSERT_EQ(keyfile::Open(data_file.string(), {}, &file), keyfile::Status::kDone) << data_file;
  keyfile::Entry entry{1, key, 0};
  const bool removed = keyfile::KeyOperation(file, 1, &entry) == keyfile::Status::kDone &&
                       keyfile::RemoveKey(file, entry) == keyfile::Status::kDone &&
                       keyfile::DeleteRecord(file, entry.position) == keyfile::Status::kDone;
  keyfile::Close(file);
  ASSERT_TRUE(removed) << "record " << key << " of " << data_file << " not removed";
}

}  // namespace suite_test
