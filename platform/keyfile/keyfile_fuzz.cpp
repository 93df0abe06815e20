// Fuzz target: opening a keyed data file or its index with damaged bytes.
// Whatever the bytes, the engine answers with a status (and the rebuild
// either rebuilds or refuses); it never crashes or reads out of bounds.
//
// The first input byte picks what is damaged:
//   0  the data file's header area is replaced by the input
//   1  the whole data file is the input
//   2  the index file gets the input applied as (offset, xor) pairs
//   3  the whole index file is the input (a sound index of 300 records,
//      some pages, is put in the corpus directory as the seed to mutate)
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/rebuild.h"

namespace {

struct Scratch {
  std::string data, index, good_data, good_index;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const Scratch& Files() {
  static const Scratch* s = [] {
    auto* sc = new Scratch;
#ifdef SUITE_TEST_TMP
    std::filesystem::create_directories(SUITE_TEST_TMP);
    static std::string dir = std::string(SUITE_TEST_TMP) + "/keyfile-fuzz-XXXXXX";
#else
    static std::string dir = "/tmp/keyfile-fuzz-XXXXXX";
#endif
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(dir); });
    sc->data = dir + "/FUZZ.D01";
    sc->index = dir + "/FUZZ.K01";
    keyfile::FileDefinition def;
    def.record_length = 24;
    def.keys.push_back({8, false, 0, {{1, 8}}});
    def.keys.push_back({4, true, 0, {{9, 4}}});
    if (keyfile::Create(sc->data, def) != keyfile::Status::kDone) std::abort();
    keyfile::File* f = nullptr;
    if (keyfile::Open(sc->data, {}, &f) != keyfile::Status::kDone) std::abort();
    for (int i = 0; i < 300; ++i) {
      char rec[32];
      std::snprintf(rec, sizeof rec, "K%07dD%03d-----------", i, i % 17);
      uint32_t pos = 0;
      keyfile::AddRecord(f, std::string(rec, 24), 1, std::string(rec, 8), &pos);
      keyfile::AddKey(f, {2, std::string(rec + 8, 4), pos});
      if (i % 9 == 0) keyfile::DeleteRecord(f, pos);
    }
    keyfile::Close(f);
    sc->good_data = Slurp(sc->data);
    sc->good_index = Slurp(sc->index);
    return sc;
  }();
  return *s;
}

void Exercise(const std::string& path) {
  keyfile::File* f = nullptr;
  if (keyfile::Open(path, {}, &f) == keyfile::Status::kDone) {
    const int keys = static_cast<int>(keyfile::Definition(f).keys.size());
    std::string rec;
    for (int k = 1; k <= keys; ++k) {
      keyfile::Entry e{k, ""};
      int n = 0;
      for (keyfile::Status st = keyfile::First(f, &e);
           (st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged) && n < 2000;
           st = keyfile::Next(f, &e), ++n)
        keyfile::ReadRecord(f, e.position, &rec);
      keyfile::Entry last{k, ""};
      keyfile::Last(f, &last);
      keyfile::Previous(f, &last);
      keyfile::Entry probe{k, "K00001"};
      keyfile::FindAtOrAfter(f, &probe);
    }
    keyfile::Close(f);
  }
  keyfile::RebuildReport report;
  if (keyfile::RebuildIndex(path, &report) == keyfile::Status::kDone &&
      keyfile::Open(path, {}, &f) == keyfile::Status::kDone) {
    keyfile::Entry e{1, ""};
    keyfile::First(f, &e);
    keyfile::Close(f);
  }
}

}  // namespace

// Seeds the corpus directory given on the command line with the sound
// index, so that the search starts from whole index pages.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = (*argv)[i];
    if (arg.empty() || arg[0] == '-' || !std::filesystem::is_directory(arg)) continue;
    Spill(arg + "/seed-sound-index", "\3" + Files().good_index);
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Scratch& s = Files();
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string bytes_d = s.good_data, bytes_k = s.good_index;
  switch (data[0] % 4) {
    case 3:
      bytes_k = input;
      break;
    case 0:
      bytes_d.replace(0, std::min(input.size(), bytes_d.size()), input.substr(0, bytes_d.size()));
      break;
    case 1:
      bytes_d = input;
      break;
    default:
      for (size_t i = 0; i + 2 < input.size(); i += 3) {
        const size_t at = (static_cast<uint8_t>(input[i]) | (static_cast<size_t>(static_cast<uint8_t>(input[i + 1])) << 8)) %
                          bytes_k.size();
        bytes_k[at] = static_cast<char>(bytes_k[at] ^ input[i + 2]);
      }
      break;
  }
  Spill(s.data, bytes_d);
  Spill(s.index, bytes_k);
  ::unlink((s.index + "-lock").c_str());
  Exercise(s.data);
  return 0;
}
